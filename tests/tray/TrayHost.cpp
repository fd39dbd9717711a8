/*
 * Helpers for tests that find the "trayer" notification area host in the X window tree, check
 * whether one window lies inside another, measure windows in root coordinates and drive the
 * pointer through xdotool. Every call goes through GDK's default X display, so GDK must already be
 * running on an X11 display. ReserveTrayHostSpace builds on TrayHostWindow and ScreenRect. ActAt
 * builds on ScreenRect and Xdotool. WaitUntilSettled and ReserveTrayHostSpace poll through
 * testsupport::WaitFor rather than blocking on X events.
 */
#include "TrayHost.h"

#include "TestSupport.h"

#include <wx/display.h>

#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>

namespace traytest {

namespace {

Display* Dpy() {
    return gdk_x11_get_default_xdisplay();
}

// Matches on the class part of WM_CLASS only. Both strings XGetClassHint hands back are freed
// before returning.
bool IsTrayer(Display* d, Window w) {
    XClassHint hint = {nullptr, nullptr};
    if (!XGetClassHint(d, w, &hint))
        return false;
    const bool trayer = hint.res_class && std::strcmp(hint.res_class, "trayer") == 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return trayer;
}

// Depth-first, stopping at the first match. Called with depth 3 from the root, it looks at the
// root and at windows one, two and three levels below it. At depth 0 only the window itself is
// checked.
Window Find(Display* d, Window w, int depth) {
    if (IsTrayer(d, w))
        return w;
    if (depth == 0)
        return 0;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    // A failed XQueryTree leaves found at 0, so that branch counts as no match.
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = Find(d, children[i], depth - 1);
        if (children)
            XFree(children);
    }
    return found;
}

}  // namespace

unsigned long TrayHostWindow() {
    Display* d = Dpy();
    return Find(d, DefaultRootWindow(d), 3);
}

// Walks up through the parents, so `window` itself never counts as its own ancestor. Because the
// parent is compared with `ancestor` before it is compared with root, passing the root as
// `ancestor` yields true for any window below it.
bool IsInside(unsigned long window, unsigned long ancestor) {
    Display* d = Dpy();
    Window w = window;
    while (w) {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        if (parent == ancestor)
            return true;
        if (parent == root)
            return false;
        w = parent;
    }
    return false;
}

bool ReserveTrayHostSpace() {
    Display* d = Dpy();
    const unsigned long host = TrayHostWindow();
    if (!host)
        return false;
    const wxRect rect = ScreenRect(host);
    const int screenHeight = DisplayHeight(d, DefaultScreen(d));
    const int screenWidth = DisplayWidth(d, DefaultScreen(d));
    // EWMH strut order is left, right, top, bottom, then start/end pairs. Here only the bottom
    // strip is reserved, across x 0 to screenWidth-1. For example, a 768-pixel-high screen with
    // the host at y 744 reserves 24 pixels.
    const long bottom = screenHeight - rect.y;
    const long strut[12] = {0, 0, 0, bottom, 0, 0, 0, 0, 0, 0, 0, screenWidth - 1};
    XChangeProperty(d, host, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
    // Flushes so the window manager receives the property before the wait starts.
    XFlush(d);
    // Succeeds once the work area's bottom edge lies above the host's top edge.
    return testsupport::WaitFor(
        [&] { return wxDisplay(0u).GetClientArea().GetBottom() < rect.y; });
}

bool WaitUntilSettled(unsigned long window) {
    wxRect last;
    // Window 0 returns false without waiting. `last` starts empty, and a viewable window is wider
    // than 1, so the first sample never matches it: success needs two equal samples in a row.
    return window && testsupport::WaitFor([&] {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(Dpy(), window, &attributes) ||
            attributes.map_state != IsViewable || attributes.width <= 1 ||
            attributes.height <= 1)
            return false;
        const wxRect rect = ScreenRect(window);
        const bool same = rect == last;
        last = rect;
        return same;
    });
}

wxRect ScreenRect(unsigned long window) {
    Display* d = Dpy();
    XWindowAttributes attributes;
    // An empty rectangle stands for a window whose attributes cannot be read.
    if (!XGetWindowAttributes(d, window, &attributes))
        return wxRect();
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, window, attributes.root, 0, 0, &x, &y, &child);
    return wxRect(x, y, attributes.width, attributes.height);
}

// -1 is returned if RunTool leaves `code` unwritten.
int Xdotool(const std::string& arguments) {
    int code = -1;
    testsupport::RunTool("xdotool " + arguments, &code);
    return code;
}

int ActAt(unsigned long window, const std::string& action) {
    // The centre is the origin plus half the size. For example, a rectangle (100, 740, 24, 24)
    // gives "mousemove 112 752" followed by the action. An empty action only moves the pointer.
    const wxPoint centre = ScreenRect(window).GetPosition() +
                           wxPoint(ScreenRect(window).width / 2, ScreenRect(window).height / 2);
    return Xdotool("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y) + " " +
                   action);
}

}  // namespace traytest
