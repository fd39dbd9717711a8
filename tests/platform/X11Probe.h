// Reading what the X server and the window manager hold about our windows,
// the way a desktop sees them (xprop, the Shape extension, the root's pixels).
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/region.h>

#include <optional>
#include <set>
#include <string>

class wxTopLevelWindow;

namespace x11probe {

/// The X window of a shown (or at least realised) top-level window.
unsigned long XidOf(const wxTopLevelWindow* window);

/// Waits until the window manager has mapped and manages the window, and the
/// toolkit has taken the map notification in. Hiding a window before then
/// lets that late notification make wx believe the window is still shown.
bool WaitUntilMapped(const wxTopLevelWindow* window);

/// Whether the window manager manages the window as a normal (mapped) one.
bool IsManaged(unsigned long xid);

/// The atoms of _NET_WM_STATE, read with xprop (for example "_NET_WM_STATE_BELOW").
std::set<std::string> NetWmState(unsigned long xid);

/// Where the window's top-left corner is on the screen, as the X server has it.
wxPoint RootPosition(unsigned long xid);

/// Whether the window shows on every workspace: sticky in _NET_WM_STATE, or
/// _NET_WM_DESKTOP 0xFFFFFFFF (the form openbox uses for sticky windows).
bool OnEveryDesktop(unsigned long xid);

/// _NET_WM_WINDOW_OPACITY, read with xprop; none when the property is not set.
std::optional<unsigned long> WindowOpacity(unsigned long xid);

/// Whether the window has a bounding shape of its own (Shape extension).
bool IsShaped(unsigned long xid);

/// The window's bounding shape as rectangles relative to the window.
wxRegion BoundingShape(unsigned long xid);

/// Paints the root window in `colour`, so that see-through parts show it.
void SetRootColour(const wxColour& colour);

/// The colour of one screen pixel as the X server composes it now.
wxColour ScreenPixel(const wxPoint& at);

/// Saves the whole screen as a PNG file.
bool SaveScreen(const std::string& path);

}  // namespace x11probe
