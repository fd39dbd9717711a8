// The tray icon's pointer events that wxTaskBarIcon leaves out on GTK.
//
// wx 3.2 on GTK shows the icon through GtkStatusIcon and reports a left press
// (wxEVT_TASKBAR_LEFT_DOWN, again for the second press of a double click) and
// a right press (wxEVT_TASKBAR_CLICK and wxEVT_TASKBAR_RIGHT_DOWN) only: no
// release, no double click, nothing while the pointer moves over the icon.
// This watches the icon's own window, the XEmbed plug that the notification
// area holds, and queues the missing events to the icon as ordinary
// wxTaskBarIconEvents: wxEVT_TASKBAR_MOVE, _LEFT_UP, _RIGHT_UP,
// _LEFT_DCLICK and _RIGHT_DCLICK. It also tells the size the notification
// area gives the icon, so that a picture of that size need not be scaled.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>
#include <memory>

class wxImage;
class wxTaskBarIcon;

class TrayIconEvents {
public:
    /// Watches `icon`, which must outlive this object.
    explicit TrayIconEvents(wxTaskBarIcon& icon);
    ~TrayIconEvents();
    TrayIconEvents(const TrayIconEvents&) = delete;
    TrayIconEvents& operator=(const TrayIconEvents&) = delete;

    /// Sets the icon's picture (with alpha) and tooltip through the
    /// toolkit; the first call also finds the icon's window and starts
    /// watching it.
    bool SetIcon(const wxImage& picture, const wxString& tooltip);

    /// Whether a notification area holds the icon now.
    bool IsEmbedded() const;
    /// The X window of the icon; 0 before the first SetIcon or off X11.
    unsigned long XWindow() const;
    /// Where the icon is on the screen; empty while no notification area holds it.
    wxRect ScreenRect() const;
    /// Called with the new state whenever a notification area takes or loses the icon.
    void OnEmbeddedChanged(std::function<void(bool embedded)> handler);

    /// The size in pixels of a picture the icon shows as it is: the
    /// thickness of the notification area, but no larger than the stock
    /// icon size nearest it, to which GTK scales larger pictures down; 0
    /// while no notification area has given the icon its place.
    int PictureSize() const;
    /// Called, from the event loop, whenever PictureSize changes.
    void OnPictureSizeChanged(std::function<void(int size)> handler);

private:
    struct Watch;
    wxTaskBarIcon& icon_;
    std::unique_ptr<Watch> watch_;
};
