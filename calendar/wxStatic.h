// A borderless label of the program's own: one line of text or one picture,
// centred in its area and painted flicker-free, on its parent's colours
// unless it has colours of its own.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/icon.h>

class wxDC;

class wxStatic : public wxControl {
public:
    /// Mode bits of the flags given to Create; other bits are carried along.
    enum {
        TEXT_MODE = 0x1,
        PICTURE_MODE = 0x2
    };

    /// Default constructor for two-phase creation (and creation by class name).
    wxStatic() = default;
    /// Creates the control at once (see Create).
    wxStatic(wxWindow* parent, wxWindowID id, const wxString& label,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long flags = 0, const wxValidator& validator = wxDefaultValidator,
             const wxString& name = "wxStatic");
    /// Creates the borderless control. With the picture bit and a non-empty
    /// label the label is the location of a picture to load; otherwise the
    /// label becomes the text (text mode).
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long flags = 0, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "wxStatic");

    /// Text mode with this text; the control takes its new best size at once.
    void SetLabel(const wxString& label) override;
    /// Sets the font; the control takes its new best size at once.
    bool SetFont(const wxFont& font) override;
    /// Picture mode with this picture (no resize of its own).
    void SetBitmap(const wxBitmap& bitmap);
    /// Picture mode with the icon's picture.
    void SetIcon(const wxIcon& icon);
    /// Picture mode with the picture at `location` (a file or virtual-file
    /// location, any image format); false when it could not be loaded.
    bool LoadBitmap(const wxString& location);
    /// A picture drawn at the top-left corner over the background fill.
    void SetBackgroundBitmap(const wxBitmap& bitmap);

    const wxBitmap& GetBitmap() const { return bitmap_; }
    /// The flags given at creation with the current mode bits.
    long GetModeFlags() const { return modeFlags_; }

    /// Draws the control as it looks now onto `dc`, client origin at the DC's origin.
    void Render(wxDC& dc) const;

    wxVisualAttributes GetDefaultAttributes() const override;

protected:
    wxSize DoGetBestSize() const override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags = wxSIZE_AUTO) override;

private:
    void SetMode(long mode);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    wxBitmap bitmap_;
    wxBitmap backgroundBitmap_;
    long modeFlags_ = 0;

    wxDECLARE_DYNAMIC_CLASS(wxStatic);
    wxDECLARE_EVENT_TABLE();
};
