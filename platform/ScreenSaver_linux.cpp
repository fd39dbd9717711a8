/*
 * Turns the screen saver off through session bus services and, when neither answers, through the
 * X11 screen saver extension. Each SetInhibited(true) builds a Hold, which opens its own bus
 * connection and asks two services for cookies: the freedesktop one, trying two paths, and the
 * GNOME session manager. It falls back to XScreenSaverSuspend only when no cookie came back.
 * Destroying the Hold returns each cookie it got, closes the connection and lifts the X11
 * suspension. ScreenSaverInhibitor only creates and drops Holds, so a Hold exists exactly while
 * inhibited_ is true.
 */
#include "platform/ScreenSaver.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#include <X11/extensions/scrnsaver.h>
#endif
#include <gio/gio.h>

namespace {

// A hung service must not freeze the menu for long.
constexpr int kCallTimeoutMs = 3000;

// Each name serves as both the destination and the interface, since CallForCookie and
// CallWithCookie pass it twice.
const char* const kFreedesktopName = "org.freedesktop.ScreenSaver";
// The freedesktop.org path first, then the one older desktops use.
const char* const kFreedesktopPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
const char* const kGnomeName = "org.gnome.SessionManager";
const char* const kGnomePath = "/org/gnome/SessionManager";
// Passed as the flags argument of the GNOME Inhibit call.
constexpr guint32 kGnomeInhibitIdle = 8;

// A connection of our own (not the process's shared one): closing it ends
// every inhibition made through it, even if a service missed the UnInhibit.
GDBusConnection* OpenSessionBus() {
    // Only resolves the session bus address, so the connection made below is a new one and not the
    // shared singleton; null when no address can be found.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!address)
        return nullptr;
    // The message-bus flag makes GIO register with the bus daemon so services can be called; on
    // failure the result is null and Hold skips every bus route.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    return connection;
}

// Calls a method answering one uint32; false when the service did not answer.
bool CallForCookie(GDBusConnection* bus, const char* name, const char* path,
                   const char* method, GVariant* parameters, guint32* cookie) {
    // A reply of any shape other than one uint32 fails the type check and counts as no answer.
    GVariant* reply = g_dbus_connection_call_sync(bus, name, path, name, method, parameters,
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
                                                  kCallTimeoutMs, nullptr, nullptr);
    if (!reply)
        return false;
    // The cookie is written only on success, so a failed call leaves the caller's field as it was.
    g_variant_get(reply, "(u)", cookie);
    g_variant_unref(reply);
    return true;
}

void CallWithCookie(GDBusConnection* bus, const char* name, const char* path, const char* method,
                    guint32 cookie) {
    // The outcome is ignored: a service that has already forgotten the cookie, or has left the
    // bus, changes nothing here.
    GVariant* reply = g_dbus_connection_call_sync(bus, name, path, name, method,
                                                  g_variant_new("(u)", cookie), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
                                                  nullptr);
    if (reply)
        g_variant_unref(reply);
}

#ifdef GDK_WINDOWING_X11
// The X display of the GUI when it runs on X11 and offers suspension (1.1).
Display* SuspendableDisplay() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return nullptr;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    int event = 0, error = 0, major = 0, minor = 0;
    // A missing extension or a 1.0 version gives null; any major version above 1 passes.
    if (!XScreenSaverQueryExtension(x, &event, &error) ||
        !XScreenSaverQueryVersion(x, &major, &minor) || (major == 1 && minor < 1))
        return nullptr;
    return x;
}
#endif

}  // namespace

// One attempt at inhibition, recording what each route obtained so that the destructor releases
// exactly those.
struct ScreenSaverInhibitor::Hold {
    GDBusConnection* bus = nullptr;
    const char* freedesktopPath = nullptr;  // set while that service holds a cookie
    guint32 freedesktopCookie = 0;
    bool gnome = false;
    guint32 gnomeCookie = 0;
    bool x11 = false;

    Hold(const wxString& application, const wxString& reason) {
        // The UTF-8 buffers must stay alive until the variants are built, and g_variant_new copies
        // the strings.
        const wxScopedCharBuffer app = application.utf8_str();
        const wxScopedCharBuffer why = reason.utf8_str();
        bus = OpenSessionBus();
        if (bus) {
            // The first path that answers wins and the second is not asked, so at most one
            // freedesktop cookie is held.
            for (const char* path : kFreedesktopPaths) {
                if (CallForCookie(bus, kFreedesktopName, path, "Inhibit",
                                  g_variant_new("(ss)", app.data(), why.data()),
                                  &freedesktopCookie)) {
                    freedesktopPath = path;
                    break;
                }
            }
            // GNOME is asked even when freedesktop answered, so both bus routes may hold at the
            // same time.
            gnome = CallForCookie(bus, kGnomeName, kGnomePath, "Inhibit",
                                  g_variant_new("(susu)", app.data(), 0u, why.data(),
                                                kGnomeInhibitIdle),
                                  &gnomeCookie);
        }
#ifdef GDK_WINDOWING_X11
        // X11 is the last resort: it is used only when no bus route returned a cookie, which
        // includes having no bus connection at all.
        if (!freedesktopPath && !gnome) {
            if (Display* x = SuspendableDisplay()) {
                XScreenSaverSuspend(x, True);
                // Flushing sends the request to the server now rather than with later X traffic.
                XFlush(x);
                x11 = true;
            }
        }
#endif
    }

    ~Hold() {
        if (bus) {
            // Cookies are returned on the connection that obtained them, before that connection is
            // closed.
            if (freedesktopPath)
                CallWithCookie(bus, kFreedesktopName, freedesktopPath, "UnInhibit",
                               freedesktopCookie);
            if (gnome)
                CallWithCookie(bus, kGnomeName, kGnomePath, "Uninhibit", gnomeCookie);
            // The connection is closed even when a release call timed out.
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
#ifdef GDK_WINDOWING_X11
        if (x11) {
            // The display is looked up again; if it is no longer suspendable, the suspension is
            // left in place.
            if (Display* x = SuspendableDisplay()) {
                XScreenSaverSuspend(x, False);
                XFlush(x);
            }
        }
#endif
    }

    // Maps held routes to Route bits; for example, freedesktop and GNOME both holding gives 1 | 2
    // = 3.
    unsigned Routes() const {
        return (freedesktopPath ? FreedesktopScreenSaver : 0u) | (gnome ? GnomeSessionManager : 0u) |
               (x11 ? X11ScreenSaver : 0u);
    }
};

ScreenSaverInhibitor::ScreenSaverInhibitor(const wxString& application, const wxString& reason)
    : application_(application), reason_(reason) {}

// Defaulted here, where Hold is complete, so unique_ptr can destroy it; destroying hold_ releases
// any inhibition still held.
ScreenSaverInhibitor::~ScreenSaverInhibitor() = default;

void ScreenSaverInhibitor::SetInhibited(bool inhibit) {
    // A repeated value does nothing, so a second true never opens another connection or asks for
    // new cookies.
    if (inhibit == inhibited_)
        return;
    inhibited_ = inhibit;
    // Creating the Hold makes up to three blocking bus calls of at most kCallTimeoutMs each;
    // resetting it makes the release calls.
    if (inhibit)
        hold_ = std::make_unique<Hold>(application_, reason_);
    else
        hold_.reset();
}

unsigned ScreenSaverInhibitor::ActiveRoutes() const {
    // Returns 0 while not inhibited, and still 0 while inhibited if no route succeeded.
    return hold_ ? hold_->Routes() : 0u;
}
