#include "calendar/wxStatic.h"

#include "calendar/ParentAttributes.h"

#include "core/ResourceArchive.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

wxIMPLEMENT_DYNAMIC_CLASS(wxStatic, wxControl);

wxBEGIN_EVENT_TABLE(wxStatic, wxControl)
    EVT_PAINT(wxStatic::OnPaint)
    EVT_ERASE_BACKGROUND(wxStatic::OnEraseBackground)
wxEND_EVENT_TABLE()

wxStatic::wxStatic(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                   const wxSize& size, long flags, const wxValidator& validator,
                   const wxString& name) {
    Create(parent, id, label, pos, size, flags, validator, name);
}

bool wxStatic::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                      const wxPoint& pos, const wxSize& size, long flags,
                      const wxValidator& validator, const wxString& name) {
    // The control paints all of its area; an erase first would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE,
                           validator, name))
        return false;
    modeFlags_ = flags;
    if ((flags & PICTURE_MODE) && !label.empty()) {
        // The label keeps the picture's location; the mode stays "picture".
        wxControl::SetLabel(label);
        LoadBitmap(label);
    } else
        SetLabel(label);
    SetInitialSize(size);
    return true;
}

void wxStatic::SetMode(long mode) {
    modeFlags_ = (modeFlags_ & ~long(TEXT_MODE | PICTURE_MODE)) | mode;
}

void wxStatic::SetLabel(const wxString& label) {
    // The same text keeps its measured size; the month control sets its
    // title on every month shown.
    if (!(modeFlags_ & TEXT_MODE) || label != GetLabel()) {
        SetMode(TEXT_MODE);
        wxControl::SetLabel(label);  // forgets the cached best size too
    }
    SetSize(wxDefaultCoord, wxDefaultCoord, wxDefaultCoord, wxDefaultCoord, wxSIZE_AUTO);
    Refresh();
}

bool wxStatic::SetFont(const wxFont& font) {
    if (!wxControl::SetFont(font))
        return false;
    InvalidateBestSize();
    SetSize(wxDefaultCoord, wxDefaultCoord, wxDefaultCoord, wxDefaultCoord, wxSIZE_AUTO);
    Refresh();
    return true;
}

void wxStatic::SetBitmap(const wxBitmap& bitmap) {
    SetMode(PICTURE_MODE);
    bitmap_ = bitmap;
    InvalidateBestSize();
    Refresh();
}

void wxStatic::SetIcon(const wxIcon& icon) {
    wxBitmap bitmap;
    if (icon.IsOk())
        bitmap.CopyFromIcon(icon);
    SetBitmap(bitmap);
}

bool wxStatic::LoadBitmap(const wxString& location) {
    const wxImage image = LoadImage(wxString(), location);
    SetBitmap(image.IsOk() ? wxBitmap(image) : wxBitmap());
    return bitmap_.IsOk();
}

void wxStatic::SetBackgroundBitmap(const wxBitmap& bitmap) {
    backgroundBitmap_ = bitmap;
    Refresh();
}

wxSize wxStatic::DoGetBestSize() const {
    if (modeFlags_ & TEXT_MODE) {
        wxMemoryDC dc;
        dc.SetFont(GetFont());
        return dc.GetMultiLineTextExtent(GetLabel());
    }
    if (modeFlags_ & PICTURE_MODE)
        return bitmap_.IsOk() ? bitmap_.GetSize() : wxControl::DoGetBestSize();
    return wxSize(0, 0);
}

void wxStatic::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    // Content is centred: any change of size moves all of it.
    Refresh();
}

wxVisualAttributes wxStatic::GetDefaultAttributes() const {
    return ParentAttributes(this, wxControl::GetClassDefaultAttributes());
}

void wxStatic::Render(wxDC& dc) const {
    const wxRect area(GetClientSize());
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(area);
    if (backgroundBitmap_.IsOk())
        dc.DrawBitmap(backgroundBitmap_, 0, 0, true);

    if (modeFlags_ & TEXT_MODE) {
        dc.SetTextForeground(GetForegroundColour());
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetFont(GetFont());
        // Drawn as it stands: an '&' in a label is text, not a mnemonic.
        dc.DrawLabel(GetLabel(), area, wxALIGN_CENTRE);
    } else if ((modeFlags_ & PICTURE_MODE) && bitmap_.IsOk()) {
        dc.DrawBitmap(bitmap_, (area.width - bitmap_.GetWidth()) / 2,
                      (area.height - bitmap_.GetHeight()) / 2, true);
    }
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
}

void wxStatic::OnPaint(wxPaintEvent&) {
    // On GTK the window system already double-buffers; elsewhere this buffers.
    wxAutoBufferedPaintDC dc(this);
    Render(dc);
}

void wxStatic::OnEraseBackground(wxEraseEvent&) {
    // Painting covers every pixel.
}
