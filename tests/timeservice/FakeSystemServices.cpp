// Stand-ins for the system's timedated and login1 on a private bus: they
// own org.freedesktop.timedate1 and org.freedesktop.login1, perform nothing
// and write one line per call to a log file:
//   SetTime <usec> <relative> <interactive> <allow-interactive-authorization>
//   PowerOff <interactive> <allow-interactive-authorization>
// With --refuse every call is answered with the error timedated gives while
// automatic time synchronisation is on (login1: access denied). With --hold
// calls wait unanswered, as while polkit asks the user for a password,
// until SIGUSR1 answers those that wait.
//
// Usage: FakeSystemServices LOG BUS-ADDRESS [--refuse | --hold]
// Writes "ready" once it owns its names; ends on SIGTERM.
#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kTimedateXml =
    "<node><interface name='org.freedesktop.timedate1'>"
    "<method name='SetTime'><arg type='x' direction='in'/><arg type='b' direction='in'/>"
    "<arg type='b' direction='in'/></method>"
    "</interface></node>";
const char* const kLoginXml =
    "<node><interface name='org.freedesktop.login1.Manager'>"
    "<method name='PowerOff'><arg type='b' direction='in'/></method>"
    "</interface></node>";

FILE* logFile = nullptr;
bool refuse = false;
bool hold = false;
int namesWanted = 0;
std::vector<GDBusMethodInvocation*> held;

void Log(const std::string& line) {
    fprintf(logFile, "%s\n", line.c_str());
    fflush(logFile);
}

std::string Flag(bool value) {
    return value ? "true" : "false";
}

// Writes the call's line to the log.
void Record(const gchar* method, GVariant* parameters, bool mayAsk) {
    if (std::strcmp(method, "SetTime") == 0) {
        gint64 usec = 0;
        gboolean relative = FALSE, interactive = FALSE;
        g_variant_get(parameters, "(xbb)", &usec, &relative, &interactive);
        Log("SetTime\t" + std::to_string(usec) + "\t" + Flag(relative) + "\t" + Flag(interactive) +
            "\t" + Flag(mayAsk));
    } else {
        gboolean interactive = FALSE;
        g_variant_get(parameters, "(b)", &interactive);
        Log("PowerOff\t" + Flag(interactive) + "\t" + Flag(mayAsk));
    }
}

void Answer(GDBusMethodInvocation* invocation) {
    if (!refuse) {
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (std::strcmp(g_dbus_method_invocation_get_method_name(invocation), "SetTime") == 0) {
        g_dbus_method_invocation_return_dbus_error(
            invocation, "org.freedesktop.timedate1.AutomaticTimeSyncEnabled",
            "Automatic time synchronization is enabled");
    } else {
        g_dbus_method_invocation_return_dbus_error(
            invocation, "org.freedesktop.DBus.Error.AccessDenied", "Access denied");
    }
}

void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
    const bool mayAsk = g_dbus_message_get_flags(g_dbus_method_invocation_get_message(invocation)) &
                        G_DBUS_MESSAGE_FLAGS_ALLOW_INTERACTIVE_AUTHORIZATION;
    Record(method, parameters, mayAsk);
    if (hold)
        held.push_back(invocation);
    else
        Answer(invocation);
}

gboolean AnswerHeld(gpointer) {
    for (GDBusMethodInvocation* invocation : held)
        Answer(invocation);
    held.clear();
    Log("answered");
    return G_SOURCE_CONTINUE;
}

const GDBusInterfaceVTable vtable = {OnCall, nullptr, nullptr, {nullptr}};

void OnNameAcquired(GDBusConnection*, const gchar*, gpointer) {
    if (--namesWanted == 0)
        Log("ready");
}

void Serve(GDBusConnection* bus, const char* xml, const char* name, const char* path) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    g_dbus_connection_register_object(bus, path, node->interfaces[0], &vtable, nullptr, nullptr,
                                      nullptr);
    g_dbus_node_info_unref(node);
    ++namesWanted;
    g_bus_own_name_on_connection(bus, name, G_BUS_NAME_OWNER_FLAGS_NONE, OnNameAcquired, nullptr,
                                 nullptr, nullptr);
}

gboolean Quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    logFile = fopen(argv[1], "a");
    if (!logFile)
        return 2;
    refuse = argc > 3 && std::strcmp(argv[3], "--refuse") == 0;
    hold = argc > 3 && std::strcmp(argv[3], "--hold") == 0;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        argv[2],
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!bus) {
        Log("no bus");
        return 1;
    }
    Serve(bus, kTimedateXml, "org.freedesktop.timedate1", "/org/freedesktop/timedate1");
    Serve(bus, kLoginXml, "org.freedesktop.login1", "/org/freedesktop/login1");
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGTERM, Quit, loop);
    g_unix_signal_add(SIGUSR1, AnswerHeld, nullptr);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    g_object_unref(bus);
    fclose(logFile);
    return 0;
}
