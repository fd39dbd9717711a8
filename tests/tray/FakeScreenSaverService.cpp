// A stand-in for the desktop's screen-saver services on a private session
// bus: owns org.freedesktop.ScreenSaver and/or org.gnome.SessionManager,
// answers Inhibit with fresh cookies and writes one line per call to a log
// file, plus "gone <caller>" when a caller that holds a cookie disconnects.
//
// Usage: FakeScreenSaverService LOG [--freedesktop] [--gnome]
// Writes "ready" once it owns its names; ends on SIGTERM.
#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

// Inhibit takes two strings (application and reason) and returns a uint cookie; UnInhibit takes
// that cookie back.
const char* const kFreedesktopXml =
    "<node><interface name='org.freedesktop.ScreenSaver'>"
    "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "<method name='UnInhibit'><arg type='u' direction='in'/></method>"
    "</interface></node>";
// Inhibit here takes an application, a uint window id, a reason and uint flags. The release method
// is spelled Uninhibit, and the log records whichever spelling was called.
const char* const kGnomeXml =
    "<node><interface name='org.gnome.SessionManager'>"
    "<method name='Inhibit'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "<method name='Uninhibit'><arg type='u' direction='in'/></method>"
    "</interface></node>";

// Opened in append mode, so lines from earlier runs stay ahead of this run's lines.
FILE* logFile = nullptr;
// One counter is shared by both interfaces, so the first Inhibit on either gets 41 and the next
// gets 42.
guint32 nextCookie = 41;
// Names requested but not yet acquired; "ready" is logged when this drops to zero.
int namesWanted = 0;
std::set<std::string> watched;

// Flushing after each line lets a test read the log while the service keeps running.
void Log(const std::string& line) {
    fprintf(logFile, "%s\n", line.c_str());
    fflush(logFile);
}

void OnCallerVanished(GDBusConnection*, const gchar* name, gpointer) {
    Log(std::string("gone\t") + name);
}

// A sender is watched only the first time it is seen, so it gets one watcher however many cookies
// it takes.
void Watch(GDBusConnection* bus, const char* sender) {
    if (watched.insert(sender).second)
        g_bus_watch_name_on_connection(bus, sender, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
                                       OnCallerVanished, nullptr, nullptr);
}

// Any method other than Inhibit is handled as a release that carries one uint cookie. That works
// because each interface has exactly two methods.
void OnCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar* interface,
            const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
            gpointer) {
    const bool gnome = std::strcmp(interface, "org.gnome.SessionManager") == 0;
    const std::string service = gnome ? "gnome" : "freedesktop";
    if (std::strcmp(method, "Inhibit") == 0) {
        const guint32 cookie = nextCookie++;
        if (gnome) {
            const gchar* app;
            guint32 xid;
            const gchar* reason;
            guint32 flags;
            g_variant_get(parameters, "(&su&su)", &app, &xid, &reason, &flags);
            // Fields are tab-separated: method, service, application, reason, flags, cookie,
            // sender. The freedesktop line puts "-" in place of flags so both layouts have the
            // same columns.
            Log("Inhibit\t" + service + "\t" + app + "\t" + reason + "\t" + std::to_string(flags) +
                "\t" + std::to_string(cookie) + "\t" + sender);
        } else {
            const gchar* app;
            const gchar* reason;
            g_variant_get(parameters, "(&s&s)", &app, &reason);
            Log("Inhibit\t" + service + "\t" + app + "\t" + reason + "\t-\t" +
                std::to_string(cookie) + "\t" + sender);
        }
        // Only callers that have called Inhibit are watched, so only they can produce a "gone"
        // line.
        Watch(bus, sender);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", cookie));
    } else {
        guint32 cookie = 0;
        g_variant_get(parameters, "(u)", &cookie);
        Log(std::string(method) + "\t" + service + "\t" + std::to_string(cookie) + "\t" + sender);
        // A null value sends an empty reply, which matches a method with no out arguments.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

// Only method calls are handled; the object exposes no properties.
const GDBusInterfaceVTable vtable = {OnCall, nullptr, nullptr, {nullptr}};

void OnNameAcquired(GDBusConnection*, const gchar*, gpointer) {
    if (--namesWanted == 0)
        Log("ready");
}

void OnNameLost(GDBusConnection*, const gchar* name, gpointer) {
    Log(std::string("lost\t") + name);
}

// The count rises before the name is requested, so an early acquisition cannot take namesWanted to
// zero while another name is still pending.
void Serve(GDBusConnection* bus, const char* xml, const char* name, const char* path) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    g_dbus_connection_register_object(bus, path, node->interfaces[0], &vtable, nullptr, nullptr,
                                      nullptr);
    g_dbus_node_info_unref(node);
    ++namesWanted;
    g_bus_own_name_on_connection(bus, name, G_BUS_NAME_OWNER_FLAGS_NONE, OnNameAcquired,
                                 OnNameLost, nullptr, nullptr);
}

// Returning G_SOURCE_REMOVE makes the SIGTERM handler act once and then stop the loop.
gboolean Quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

// Exits with 2 when the log argument is missing or cannot be opened, and with 1 (after logging "no
// bus") when there is no session bus.
int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    logFile = fopen(argv[1], "a");
    if (!logFile)
        return 2;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) {
        Log("no bus");
        return 1;
    }
    // Unknown arguments are ignored.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--freedesktop") == 0)
            Serve(bus, kFreedesktopXml, "org.freedesktop.ScreenSaver",
                  "/org/freedesktop/ScreenSaver");
        else if (std::strcmp(argv[i], "--gnome") == 0)
            Serve(bus, kGnomeXml, "org.gnome.SessionManager", "/org/gnome/SessionManager");
    }
    // With neither flag given, no name is awaited, so the service is ready at once.
    if (namesWanted == 0)
        Log("ready");
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGTERM, Quit, loop);
    // Blocks until SIGTERM, then releases the loop, the bus and the log.
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    g_object_unref(bus);
    fclose(logFile);
    return 0;
}
