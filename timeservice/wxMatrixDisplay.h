// A short text shown the way an LED or LCD dot-matrix panel shows it:
// every character a 5 x 7 grid of square dots. The text is the label.
#pragma once

#include "timeservice/wxBitmapFont.h"

#include <wx/control.h>

#include <memory>

class wxMatrixDisplay : public wxControl {
public:
    wxMatrixDisplay();
    /// `fontType` (0 or 1) takes the place of the usual style argument: the
    /// display always has the themed border. The default size is the best size.
    wxMatrixDisplay(wxWindow* parent, wxWindowID id, const wxString& text,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long fontType = 0, const wxValidator& validator = wxDefaultValidator,
                    const wxString& name = "wxMatrixDisplay");
    bool Create(wxWindow* parent, wxWindowID id, const wxString& text,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long fontType = 0, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "wxMatrixDisplay");
    ~wxMatrixDisplay() override;

    /// Shows `text`; a text of another length resizes the display to its best size.
    void SetLabel(const wxString& text) override;

    /// Renders the glyphs in a new style and resizes the display to its best size.
    void SetFontStyle(int type, int scheme, int dotWidth, int dotHeight, int dotGapX,
                      int dotGapY, int spacingX, int spacingY);

    const wxBitmapFont& GetBitmapFont() const { return *font_; }

    /// Draws the display's client area into `dc`: the scheme's background,
    /// then one glyph cell per character from the top-left margin.
    void Render(wxDC& dc) const;

protected:
    wxBorder GetDefaultBorder() const override { return wxBORDER_THEME; }
    wxSize DoGetBestSize() const override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}  // the paint covers everything
    void OnSize(wxSizeEvent& event) { event.Skip(); }

    int marginLeft_ = 2;
    int marginRight_ = 2;
    int marginTop_ = 2;
    int marginBottom_ = 2;
    std::unique_ptr<wxBitmapFont> font_;

    wxDECLARE_DYNAMIC_CLASS(wxMatrixDisplay);
    wxDECLARE_EVENT_TABLE();
};
