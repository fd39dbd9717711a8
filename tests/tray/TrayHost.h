// Looking at the notification area host (trayer) and the tray icon's window
// the way the desktop sees them, and driving the pointer with xdotool.
#pragma once

#include <wx/gdicmn.h>

#include <string>

namespace traytest {

/// The host's top-level window (WM_CLASS "trayer"), 0 when there is none.
unsigned long TrayHostWindow();

/// Whether `window` lies inside `ancestor` in the X window tree.
bool IsInside(unsigned long window, unsigned long ancestor);

/// Makes the host reserve its strip of the screen, as desktop panels do, so
/// that the work area (and the balloon in its corner) ends above it.
/// Returns false when the work area did not follow.
bool ReserveTrayHostSpace();

/// Waits (bounded) until `window` is viewable, larger than 1 x 1 and keeps
/// its place between two looks (the host lays its icons out after taking them).
bool WaitUntilSettled(unsigned long window);

/// The window's rectangle in root coordinates.
wxRect ScreenRect(unsigned long window);

/// Runs xdotool with `arguments`; returns its exit code.
int Xdotool(const std::string& arguments);

/// Moves the pointer to the middle of `window` and runs the xdotool
/// `action` there (for example "click 3").
int ActAt(unsigned long window, const std::string& action);

}  // namespace traytest
