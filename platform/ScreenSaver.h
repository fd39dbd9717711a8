// Keeping the desktop's screen saver off while the program asks for it.
// Runtime only: nothing is written to the user's settings, and the
// inhibition ends with the object or with the process.
#pragma once

#include <wx/string.h>

#include <memory>

class ScreenSaverInhibitor {
public:
    /// The services that can hold the inhibition.
    enum Route : unsigned {
        FreedesktopScreenSaver = 1,  ///< org.freedesktop.ScreenSaver on the session bus
        GnomeSessionManager = 2,     ///< org.gnome.SessionManager, idle flag
        X11ScreenSaver = 4,          ///< XScreenSaverSuspend, when no bus service answers
    };

    /// `application` and `reason` are what desktops show for the inhibition.
    ScreenSaverInhibitor(const wxString& application, const wxString& reason);
    /// Lifts an inhibition still held.
    ~ScreenSaverInhibitor();
    ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
    ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

    /// With true turns the screen saver off; with false lets it run again.
    void SetInhibited(bool inhibit);
    /// Whether the screen saver is asked to stay off.
    bool IsInhibited() const { return inhibited_; }
    /// The routes holding the inhibition now (Route bits; 0 when none could).
    unsigned ActiveRoutes() const;

private:
    struct Hold;
    wxString application_;
    wxString reason_;
    bool inhibited_ = false;
    std::unique_ptr<Hold> hold_;
};
