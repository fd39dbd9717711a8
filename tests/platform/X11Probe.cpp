/*
 * Helpers that let tests see windows as the X server and the window manager see them. XidOf turns
 * a wx top-level window into its X id through GTK and GDK, and every other helper works on that
 * id. Window-manager properties are read by running xprop and pulling values out of its text with
 * regular expressions. Geometry, shape and pixels are queried directly with Xlib and GDK on the
 * toolkit's own display connection. WaitUntilMapped combines both routes: the X map state and the
 * WM_STATE that xprop reports.
 */
#include "X11Probe.h"

#include "TestSupport.h"

#include <wx/toplevel.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <regex>

namespace x11probe {

namespace {

// The connection GTK already opened, so these queries go to the same server the toolkit's requests
// went to.
Display* XDisplay() {
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

// Errors are merged into the output by 2>&1, so a missing window or property gives text with no
// match, and callers return false, an empty set or nullopt.
std::string Xprop(unsigned long xid, const char* property) {
    char command[128];
    snprintf(command, sizeof command, "xprop -id 0x%lx %s 2>&1", xid, property);
    return testsupport::RunTool(command);
}

}  // namespace

// This is 0 until the widget is realized, because there is no GdkWindow yet.
unsigned long XidOf(const wxTopLevelWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(static_cast<GtkWidget*>(window->GetHandle()));
    return gdk ? GDK_WINDOW_XID(gdk) : 0;
}

// Viewable alone is not enough, because the window manager may not have set WM_STATE yet; both
// conditions must hold together.
bool WaitUntilMapped(const wxTopLevelWindow* window) {
    const bool mapped = testsupport::WaitFor([&] {
        const unsigned long xid = XidOf(window);
        XWindowAttributes attributes{};
        return xid && XGetWindowAttributes(XDisplay(), xid, &attributes) &&
               attributes.map_state == IsViewable && IsManaged(xid);
    });
    // The server sent the map notification before its answer above, so it
    // waits in our queue now: let the toolkit take it.
    testsupport::PumpEvents();
    return mapped;
}

wxPoint RootPosition(unsigned long xid) {
    Display* display = XDisplay();
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return wxPoint(x, y);
}

// Only the Normal state counts, so iconic and withdrawn windows are reported as unmanaged.
bool IsManaged(unsigned long xid) {
    return Xprop(xid, "WM_STATE").find("Normal") != std::string::npos;
}

// Every atom name in xprop's text is collected; an unset property yields an empty set.
std::set<std::string> NetWmState(unsigned long xid) {
    const std::string out = Xprop(xid, "_NET_WM_STATE");
    std::set<std::string> atoms;
    static const std::regex atom("_NET_WM_STATE_[A-Z_]+");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), atom); it != std::sregex_iterator(); ++it)
        atoms.insert(it->str());
    return atoms;
}

namespace {

// This takes the first decimal after "= ", which is how xprop prints a CARDINAL; it is nullopt
// when the property is unset.
std::optional<unsigned long> Cardinal(unsigned long xid, const char* property) {
    const std::string out = Xprop(xid, property);
    std::smatch match;
    static const std::regex value("= ([0-9]+)");
    if (!std::regex_search(out, match, value))
        return std::nullopt;
    return std::stoul(match[1].str());
}

}  // namespace

// _NET_WM_DESKTOP 0xFFFFFFFF is the EWMH value for all desktops; either that or the sticky state
// counts.
bool OnEveryDesktop(unsigned long xid) {
    return NetWmState(xid).count("_NET_WM_STATE_STICKY") ||
           Cardinal(xid, "_NET_WM_DESKTOP") == 0xFFFFFFFFul;
}

std::optional<unsigned long> WindowOpacity(unsigned long xid) {
    return Cardinal(xid, "_NET_WM_WINDOW_OPACITY");
}

// Only the bounding flag decides the result; the clip flag and all extents are ignored.
bool IsShaped(unsigned long xid) {
    Bool bounding = False, clip = False;
    int bx, by, cx, cy;
    unsigned bw, bh, cw, ch;
    XShapeQueryExtents(XDisplay(), xid, &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy, &cw, &ch);
    return bounding;
}

// The rectangles are in window coordinates; none gives an empty region.
wxRegion BoundingShape(unsigned long xid) {
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(XDisplay(), xid, ShapeBounding, &count, &ordering);
    wxRegion region;
    for (int i = 0; i < count; ++i)
        region.Union(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    if (rects)
        XFree(rects);
    return region;
}

void SetRootColour(const wxColour& colour) {
    Display* display = XDisplay();
    const Window root = DefaultRootWindow(display);
    XColor x{};
    // Multiplying by 257 widens 8-bit channels to 16 bits, so 255 becomes 65535.
    x.red = colour.Red() * 257;
    x.green = colour.Green() * 257;
    x.blue = colour.Blue() * 257;
    XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &x);
    XSetWindowBackground(display, root, x.pixel);
    XClearWindow(display, root);
    // The sync ensures the clear is done before the caller samples screen pixels.
    XSync(display, False);
}

wxColour ScreenPixel(const wxPoint& at) {
    // This reads what the screen shows at that point, including windows on top; failure gives an
    // invalid wxColour.
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.x, at.y, 1, 1);
    if (!pixbuf)
        return wxColour();
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
    wxColour colour(p[0], p[1], p[2]);
    g_object_unref(pixbuf);
    return colour;
}

bool SaveScreen(const std::string& path) {
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                   gdk_window_get_height(root));
    if (!pixbuf)
        return false;
    const bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    return saved;
}

}  // namespace x11probe
