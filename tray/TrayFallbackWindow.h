// Stands in for the tray icon on a desktop without a notification area (or
// while none holds the icon), so that the program stays reachable and can
// be ended: a small window with the program's picture that answers the mouse
// as the icon does and whose menu button opens the tray menu.
#pragma once

#include <wx/bitmap.h>
#include <wx/frame.h>

class wxButton;
class wxTaskBarIcon;

class TrayFallbackWindow : public wxFrame {
public:
    static const long ID_PANEL_ICON;
    static const long ID_BUTTON_MENU;

    /// A hidden window whose mouse events reach `tray` as its icon's events
    /// (with this window as their event object), and which forwards the menu
    /// commands it receives to `tray`. Closing it sends `tray` the menu
    /// command `exitCommandId` instead of closing.
    TrayFallbackWindow(wxTaskBarIcon* tray, int exitCommandId);

    /// The picture shown beside the title (the tray icon's image).
    void SetImage(const wxBitmap& image);

    /// Stops forwarding to the tray (which is going away).
    void DetachTray() { tray_ = nullptr; }

    /// Places the window at the bottom-right corner of the work area, where
    /// a notification area would be.
    void PlaceInCorner();

private:
    class IconPanel;

    void SendToTray(wxEventType type);
    void OnMenuButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxTaskBarIcon* tray_;
    int exitCommandId_;
    IconPanel* iconPanel_ = nullptr;
    wxButton* menuButton_ = nullptr;
};
