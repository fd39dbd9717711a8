/*
 * Draws its label as a row of dot-matrix glyph cells copied from a wxBitmapFont atlas. Create
 * makes the font; SetLabel and SetFontStyle change what is shown and resize the control to
 * DoGetBestSize. Each resize or change refreshes the control, so OnPaint calls Render into a
 * buffered DC. The best size follows the label's character count, the font's cell size, the fixed
 * margins and the border.
 */
#include "timeservice/wxMatrixDisplay.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

wxIMPLEMENT_DYNAMIC_CLASS(wxMatrixDisplay, wxControl);

wxBEGIN_EVENT_TABLE(wxMatrixDisplay, wxControl)
    EVT_PAINT(wxMatrixDisplay::OnPaint)
    EVT_ERASE_BACKGROUND(wxMatrixDisplay::OnEraseBackground)
    EVT_SIZE(wxMatrixDisplay::OnSize)
wxEND_EVENT_TABLE()

namespace {

// What the border takes of the best size, both sides together.
int BorderAllowance(wxBorder border) {
    switch (border) {
    case wxBORDER_SIMPLE:
    case wxBORDER_STATIC:
        return 2;
    case wxBORDER_RAISED:
    case wxBORDER_SUNKEN:
    case wxBORDER_THEME:
        return 4;
    default:
        return 0;
    }
}

}  // namespace

wxMatrixDisplay::wxMatrixDisplay() = default;

wxMatrixDisplay::wxMatrixDisplay(wxWindow* parent, wxWindowID id, const wxString& text,
                                 const wxPoint& pos, const wxSize& size, long fontType,
                                 const wxValidator& validator, const wxString& name) {
    Create(parent, id, text, pos, size, fontType, validator, name);
}

bool wxMatrixDisplay::Create(wxWindow* parent, wxWindowID id, const wxString& text,
                             const wxPoint& pos, const wxSize& size, long fontType,
                             const wxValidator& validator, const wxString& name) {
    // Made before the window exists. DoGetBestSize falls back to wxControl's size while font_ is
    // null, and Render uses font_ without a check.
    font_ = std::make_unique<wxBitmapFont>(static_cast<int>(fontType));
    // Render clears and draws the whole client area, so no erase is needed; wxAutoBufferedPaintDC
    // expects this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_THEME, validator, name))
        return false;
    wxControl::SetLabel(text);
    SetInitialSize(size);
    return true;
}

wxMatrixDisplay::~wxMatrixDisplay() = default;

void wxMatrixDisplay::SetLabel(const wxString& text) {
    // Compared before the label changes. Only the character count affects the best size, so an
    // update of the same length just repaints.
    const bool otherLength = text.length() != GetLabel().length();
    wxControl::SetLabel(text);
    if (otherLength) {
        InvalidateBestSize();
        SetSize(GetBestSize());
    }
    Refresh();
}

void wxMatrixDisplay::SetFontStyle(int type, int scheme, int dotWidth, int dotHeight,
                                   int dotGapX, int dotGapY, int spacingX, int spacingY) {
    wxCHECK_RET(font_, "the display was not created");
    font_->BuildFont(type, scheme, dotWidth, dotHeight, dotGapX, dotGapY, spacingX, spacingY);
    InvalidateBestSize();
    SetSize(GetBestSize());
    Refresh();
}

wxSize wxMatrixDisplay::DoGetBestSize() const {
    if (!font_)
        return wxControl::DoGetBestSize();
    const int border = BorderAllowance(GetBorder());
    const int characters = static_cast<int>(GetLabel().length());
    // For example, 4 x 4 dots with gaps of 1 and spacing of 2 make a cell 27 wide and 37 high.
    // "12:34" with the themed border (4) then comes to 5 x 27 + 2 + 2 + 4 = 143 wide by 37 + 2 + 2
    // + 4 = 45 high.
    return wxSize(characters * font_->GetCellWidth() + marginLeft_ + marginRight_ + border,
                  font_->GetCellHeight() + marginTop_ + marginBottom_ + border);
}

void wxMatrixDisplay::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    Refresh();
}

void wxMatrixDisplay::Render(wxDC& dc) const {
    dc.SetBackground(wxBrush(font_->GetBackgroundColour()));
    dc.Clear();

    const wxBitmap& atlas = font_->GetAtlas();
    if (!atlas.IsOk())
        return;
    wxMemoryDC glyphs;
    glyphs.SelectObjectAsSource(atlas);
    const wxRect inside(atlas.GetSize());
    const int step = font_->GetCellWidth();
    int x = marginLeft_;
    // Every character advances one cell, so a character outside 32 to 127 leaves a gap of
    // background.
    for (const wxUniChar ch : GetLabel()) {
        const wxRect cell = font_->GetGlyphRect(ch);
        if (inside.Contains(cell))
            dc.Blit(x, marginTop_, cell.width, cell.height, &glyphs, cell.x, cell.y);
        x += step;
    }
}

void wxMatrixDisplay::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Render(dc);
}
