/*
 * Stands in for the tray icon with a plain frame holding an IconPanel and a menu button. Presses,
 * double clicks, right-button releases and moves over the panel become wxTaskBarIconEvents on the
 * tray through SendToTray, and the button sends a right-button release so the tray opens its menu.
 * Menu commands that reach the frame go to the tray, and a close request becomes the tray's exit
 * command. After DetachTray, nothing is forwarded and closing simply destroys the window.
 */
#include "tray/TrayFallbackWindow.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/taskbar.h>

namespace {

// Space between the picture and the text, and the sizer border around the panel and the button.
constexpr int kGap = 6;
// Distance kept between the window and the work area's right and bottom edges.
constexpr int kCornerGap = 3;

}  // namespace

const long TrayFallbackWindow::ID_PANEL_ICON = wxNewId();
const long TrayFallbackWindow::ID_BUTTON_MENU = wxNewId();

// The picture and two lines of text, drawn on one window so that every
// press, double click and movement over them arrives in one place.
class TrayFallbackWindow::IconPanel : public wxPanel {
public:
    explicit IconPanel(wxWindow* parent)
        : wxPanel(parent, ID_PANEL_ICON, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                  "ID_PANEL_ICON") {
        // The paint handler clears the whole background itself, which the buffered paint DC needs.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        title_ = _("Tessivar");
        hint_ = _("Right-click for the menu, double-click for a new note.");
        Bind(wxEVT_PAINT, &IconPanel::OnPaint, this);
    }

    void SetImage(const wxBitmap& image) {
        image_ = image;
        // The best size depends on the picture's size, so the sizer must ask for it again.
        InvalidateBestSize();
        Refresh();
    }

protected:
    // Width is picture plus gap plus the wider text line; height is the larger of the picture and
    // both lines stacked. Example: a 16x16 picture, a 60x15 title and a 280x14 hint give
    // 16+6+280=302 by max(16,29)=29.
    wxSize DoGetBestSize() const override {
        // wxClientDC needs a non-const window only to measure text.
        wxClientDC dc(const_cast<IconPanel*>(this));
        dc.SetFont(TitleFont());
        const wxSize title = dc.GetTextExtent(title_);
        dc.SetFont(GetFont());
        const wxSize hint = dc.GetTextExtent(hint_);
        const wxSize picture = ImageSize();
        const int textWidth = std::max(title.x, hint.x);
        const int height = std::max(picture.y, title.y + hint.y);
        return wxSize(picture.x + kGap + textWidth, height);
    }

private:
    wxFont TitleFont() const { return GetFont().Bold(); }

    wxSize ImageSize() const {
        // With no picture, 16x16 is still reserved so the text keeps its place.
        return image_.IsOk() ? image_.GetSize() : wxSize(16, 16);
    }

    void OnPaint(wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        const wxSize size = GetClientSize();
        const wxSize picture = ImageSize();
        if (image_.IsOk())
            dc.DrawBitmap(image_, 0, (size.y - picture.y) / 2, true);
        const int x = picture.x + kGap;
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
        dc.SetFont(TitleFont());
        const wxSize title = dc.GetTextExtent(title_);
        dc.SetFont(GetFont());
        const wxSize hint = dc.GetTextExtent(hint_);
        // The two lines are centred as one block.
        const int top = (size.y - title.y - hint.y) / 2;
        dc.SetFont(TitleFont());
        dc.DrawText(title_, x, top);
        dc.SetFont(GetFont());
        dc.DrawText(hint_, x, top + title.y);
    }

    wxBitmap image_;
    wxString title_;
    wxString hint_;
};

TrayFallbackWindow::TrayFallbackWindow(wxTaskBarIcon* tray, int exitCommandId)
    : tray_(tray), exitCommandId_(exitCommandId) {
    // A normal, task-bar-listed window: with no notification area, the task
    // bar and the window switcher are how the user finds the program.
    Create(nullptr, wxID_ANY, _("Tessivar"), wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxCLOSE_BOX | wxMINIMIZE_BOX | wxSYSTEM_MENU, "ID_FRAME_TRAY");
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));

    wxPanel* panel = new wxPanel(this, wxID_ANY);
    iconPanel_ = new IconPanel(panel);
    menuButton_ = new wxButton(panel, ID_BUTTON_MENU, _("Menu"), wxDefaultPosition,
                               wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON_MENU");
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(iconPanel_, wxSizerFlags(1).Expand().Border(wxALL, kGap));
    row->Add(menuButton_, wxSizerFlags().Centre().Border(wxALL, kGap));
    panel->SetSizer(row);
    wxBoxSizer* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(panel, wxSizerFlags(1).Expand());
    SetSizerAndFit(frameSizer);

    // Skipped so the panel's default handling of the press still runs.
    iconPanel_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        SendToTray(wxEVT_TASKBAR_LEFT_DOWN);
        e.Skip();
    });
    iconPanel_->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { SendToTray(wxEVT_TASKBAR_LEFT_DCLICK); });
    iconPanel_->Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent&) { SendToTray(wxEVT_TASKBAR_RIGHT_UP); });
    iconPanel_->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
        SendToTray(wxEVT_TASKBAR_MOVE);
        e.Skip();
    });
    menuButton_->Bind(wxEVT_BUTTON, &TrayFallbackWindow::OnMenuButton, this);
    // The tray menu pops up from this window; its commands belong to the tray.
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        if (tray_)
            tray_->ProcessEvent(e);
    });
    Bind(wxEVT_CLOSE_WINDOW, &TrayFallbackWindow::OnClose, this);
}

void TrayFallbackWindow::SetImage(const wxBitmap& image) {
    iconPanel_->SetImage(image);
    if (image.IsOk()) {
        wxIcon icon;
        icon.CopyFromBitmap(image);
        SetIcon(icon);
    }
    // The picture changes the best size, so the hints and the frame size are recomputed.
    GetSizer()->SetSizeHints(this);
    Fit();
}

void TrayFallbackWindow::PlaceInCorner() {
    const int display = wxDisplay::GetFromWindow(this);
    // A window on no display is placed on the first one.
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    const wxSize size = GetSize();
    // GetRight is inclusive, hence the +1. Example: a 1920-wide area from x 0 and a 300-wide
    // window give 1920-300-3=1617.
    Move(area.GetRight() + 1 - size.x - kCornerGap, area.GetBottom() + 1 - size.y - kCornerGap);
}

void TrayFallbackWindow::SendToTray(wxEventType type) {
    if (!tray_)
        return;
    // The tray is the event's icon, while this window is its object.
    wxTaskBarIconEvent event(type, tray_);
    event.SetEventObject(this);
    tray_->SafelyProcessEvent(event);
}

void TrayFallbackWindow::OnMenuButton(wxCommandEvent&) {
    SendToTray(wxEVT_TASKBAR_RIGHT_UP);
}

void TrayFallbackWindow::OnClose(wxCloseEvent& event) {
    // This window is the program's only handle: closing it ends the program
    // the way "Exit" does, saving everything.
    if (!tray_) {
        Destroy();
        return;
    }
    // Kept open when possible; the exit command decides how the program ends.
    if (event.CanVeto())
        event.Veto();
    wxCommandEvent exit(wxEVT_MENU, exitCommandId_);
    exit.SetEventObject(this);
    tray_->ProcessEvent(exit);
}
