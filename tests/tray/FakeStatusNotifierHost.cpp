// A stand-in for a desktop panel that shows StatusNotifierItems, on a
// private session bus: it owns org.kde.StatusNotifierWatcher, takes item
// registrations, and acts as the host that shows them, reading an item's
// properties and menu and clicking it as a panel would when told to.
//
// Usage: FakeStatusNotifierHost LOG [--no-host]
// With --no-host the watcher says that no host is registered.
//
// Writes one tab-separated line per event to LOG ("ready" once it owns the
// watcher name):
//   registered SERVICE SENDER    an item registered
//   gone SERVICE                 a registered item left the bus
//   signal MEMBER SERVICE        an item sent NewIcon, NewToolTip, ...
//   host-registered NAME         RegisterStatusNotifierHost(NAME) was called
// Commands, one a line on standard input, act on the item registered last:
//   activate N    N Activate calls sent back to back; then "activated N"
//   context X Y   ContextMenu(X, Y); then "context X Y"
//   props         "prop NAME VALUE" per plain property, "pixmap W H HEX" per
//                 icon pixmap (ARGB bytes), "tooltip-title TEXT",
//                 "tooltip-text TEXT"; then "props-end"
//   layout        AboutToShow(0) and GetLayout(0, -1, []): "menu DEPTH ID
//                 TYPE LABEL TOGGLE-TYPE TOGGLE-STATE ENABLED PICTURE
//                 CHILDREN-DISPLAY" per entry in menu order, PICTURE being
//                 empty, "WxH" or "WxH blank" (nothing visible in it); then
//                 "layout-end"
//   click ID      Event(ID, "clicked"); then "clicked ID"
//   event ID NAME Event(ID, NAME), as a panel sends "opened" and "closed"
//                 for the menus it shows; then "evented ID NAME"
// A failed call writes "error COMMAND MESSAGE". Texts escape "\", tab and
// line breaks as \\, \t and \n. Ends on SIGTERM.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <glib-unix.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Introspection data for the watcher object. main registers only `interfaces[0]`, so the watcher
// interface must stay the first one in this node. Its methods and properties are answered by
// OnWatcherCall and OnWatcherProperty.
const char* const kWatcherXml =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
    "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
    "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "<property name='ProtocolVersion' type='i' access='read'/>"
    "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
    "<signal name='StatusNotifierItemUnregistered'><arg type='s'/></signal>"
    "<signal name='StatusNotifierHostRegistered'/>"
    "<signal name='StatusNotifierHostUnregistered'/>"
    "</interface></node>";
const char* const kWatcherName = "org.kde.StatusNotifierWatcher";
const char* const kItemInterface = "org.kde.StatusNotifierItem";
const char* const kMenuInterface = "com.canonical.dbusmenu";
// Used for every call this program makes, synchronous or not. An item that never answers ends as
// an "error" line rather than a hang.
constexpr int kCallTimeoutMs = 10000;

// One registered item. `service` is the string it registered with; `busName` and `path` are where
// host calls go. `signalId` and `watchId` must both be released whenever the entry is replaced or
// removed.
struct Item {
    std::string service;  // as registered
    std::string busName;  // where to call it
    std::string path;
    guint signalId = 0;
    guint watchId = 0;
};

// Opened by main in append mode before anything is logged.
FILE* logFile = nullptr;
// The session connection that the host side calls items over.
GDBusConnection* bus = nullptr;
// The answer to IsStatusNotifierHostRegistered; cleared by --no-host.
bool hostRegistered = true;
// Kept in registration order; commands act on `items.back()`, the item registered last.
std::vector<Item> items;
// Bytes read from standard input that do not yet end in a line break; OnInput keeps them until the
// rest of the line arrives.
std::string input;

// Keeps a text inside one tab-separated field on one line. For example, the label "Quit<tab>now"
// is logged as `Quit\tnow`, with a backslash and a "t". Other bytes, carriage returns included,
// pass unchanged.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Flushes after each line, because the tests poll the file and must see a line as soon as it is
// written.
void Log(const std::string& line) {
    fprintf(logFile, "%s\n", line.c_str());
    fflush(logFile);
}

// ---- The watcher ----------------------------------------------------------

void OnItemSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                  GVariant*, gpointer data) {
    // `data` is the service string copied at subscription time. It stays valid until the
    // subscription is dropped, which frees it.
    Log(std::string("signal\t") + signal + "\t" + static_cast<const char*>(data));
}

// Runs when the watched bus name loses its owner. Only the first entry with that bus name is
// handled; registration keeps at most one entry per bus name. The function returns right after
// `erase`, because the iterator is invalid from then on.
void OnItemVanished(GDBusConnection* connection, const gchar* name, gpointer) {
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->busName != name)
            continue;
        Log("gone\t" + it->service);
        g_dbus_connection_emit_signal(connection, nullptr, "/StatusNotifierWatcher", kWatcherName,
                                      "StatusNotifierItemUnregistered",
                                      g_variant_new("(s)", it->service.c_str()), nullptr);
        g_dbus_connection_signal_unsubscribe(connection, it->signalId);
        g_bus_unwatch_name(it->watchId);
        items.erase(it);
        return;
    }
}

// Both watcher methods take one string, so the argument is read before the method is told apart.
void OnWatcherCall(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*,
                   const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                   gpointer) {
    const gchar* service = nullptr;
    g_variant_get(parameters, "(&s)", &service);
    // Registration accepts a bus name or an object path. For example, sender ":1.42" registering
    // "/Tray/1" gives busName ":1.42" and path "/Tray/1". Registering "org.example.Tray" gives
    // busName "org.example.Tray" and path "/StatusNotifierItem".
    if (std::strcmp(method, "RegisterStatusNotifierItem") == 0) {
        Item item;
        item.service = service;
        // A path alone names an object of the caller.
        item.busName = service[0] == '/' ? sender : service;
        item.path = service[0] == '/' ? service : "/StatusNotifierItem";
        // A new registration from the same bus name replaces the old entry. Its handles are
        // dropped first, so signals and vanishing are not reported twice.
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (it->busName == item.busName) {
                g_dbus_connection_signal_unsubscribe(connection, it->signalId);
                g_bus_unwatch_name(it->watchId);
                items.erase(it);
                break;
            }
        }
        // A heap copy for the subscription, since the Item itself is copied into the vector.
        // g_free, passed as the destroy function, frees it when the subscription goes.
        char* label = g_strdup(item.service.c_str());
        // Signals are matched on the caller's own name and the item's path, with any member name.
        // Every signal the item sends on its interface becomes a "signal" line.
        item.signalId = g_dbus_connection_signal_subscribe(
            connection, sender, kItemInterface, nullptr, item.path.c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, OnItemSignal, label, g_free);
        // Only vanishing is watched. OnItemVanished does the cleanup.
        item.watchId = g_bus_watch_name_on_connection(connection, item.busName.c_str(),
                                                      G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
                                                      OnItemVanished, nullptr, nullptr);
        items.push_back(item);
        // The bus has taken the subscription once it answers a later call
        // (it handles a connection's messages in order): from the logged
        // registration on, no signal of the item is missed.
        if (GVariant* id = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus",
                                                       "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                       "GetId", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                       kCallTimeoutMs, nullptr, nullptr))
            g_variant_unref(id);
        // Logged before the reply is returned. A registering client that has its answer will
        // therefore always find the "registered" line already in the log.
        Log(std::string("registered\t") + service + "\t" + sender);
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // The Registered signal follows the reply, as seen from the bus.
        g_dbus_connection_emit_signal(connection, nullptr, "/StatusNotifierWatcher", kWatcherName,
                                      "StatusNotifierItemRegistered", g_variant_new("(s)", service),
                                      nullptr);
    } else {
        // Any method other than item registration is answered with an empty reply; only host
        // registration is logged.
        if (std::strcmp(method, "RegisterStatusNotifierHost") == 0)
            Log(std::string("host-registered\t") + service);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

// The two named properties are answered directly. Any other name gets the registered services as
// they were given, in registration order, which serves RegisteredStatusNotifierItems.
GVariant* OnWatcherProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                            const gchar* name, GError**, gpointer) {
    if (std::strcmp(name, "IsStatusNotifierHostRegistered") == 0)
        return g_variant_new_boolean(hostRegistered);
    if (std::strcmp(name, "ProtocolVersion") == 0)
        return g_variant_new_int32(0);
    GVariantBuilder names;
    g_variant_builder_init(&names, G_VARIANT_TYPE("as"));
    for (const Item& item : items)
        g_variant_builder_add(&names, "s", item.service.c_str());
    return g_variant_builder_end(&names);
}

// ---- The host ----------------------------------------------------------------

GVariant* Call(const Item& item, const char* path, const char* interface, const char* method,
               GVariant* parameters, const char* command) {
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, item.busName.c_str(), path, interface, method, parameters,
                                    nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (!reply) {
        Log(std::string("error\t") + command + "\t" + Escape(error->message));
        g_error_free(error);
    }
    return reply;
}

// Reads the item's Menu property. An empty result means the call failed and the error is already
// logged; callers stop on it. The error line is tagged "layout" whichever command asked.
std::string MenuPath(const Item& item) {
    GVariant* reply = Call(item, item.path.c_str(), "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", kItemInterface, "Menu"), "layout");
    if (!reply)
        return {};
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::string path = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
    g_variant_unref(reply);
    return path;
}

// Borrows the string out of the dictionary. A missing key gives "".
std::string StringProperty(GVariant* properties, const char* name) {
    const gchar* value = nullptr;
    return g_variant_lookup(properties, name, "&s", &value) ? value : "";
}

// A menu entry's picture (PNG bytes) as the layout logs it.
std::string Picture(GVariant* png) {
    gsize size = 0;
    const guchar* bytes = static_cast<const guchar*>(g_variant_get_fixed_array(png, &size, 1));
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    const bool loaded = gdk_pixbuf_loader_write(loader, bytes, size, nullptr) &&
                        gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = loaded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::string picture = "unreadable";
    if (pixbuf) {
        const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
        bool visible = !gdk_pixbuf_get_has_alpha(pixbuf);
        for (int y = 0; y < height && !visible; ++y) {
            const guchar* row = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf);
            for (int x = 0; x < width && !visible; ++x)
                visible = row[4 * x + 3] != 0;
        }
        picture = std::to_string(width) + "x" + std::to_string(height) + (visible ? "" : " blank");
    }
    // The pixbuf belongs to the loader, so this unref also releases it.
    g_object_unref(loader);
    return picture;
}

// Walks the tree depth first and logs a node before its children, so lines come in menu order. The
// root at depth 0 is only a container and is not logged. For example, root → {1 → {3}, 2} logs
// depth 1 id 1, depth 2 id 3, depth 1 id 2.
void LogLayout(GVariant* layout, int depth) {
    gint32 id = 0;
    GVariant* properties = nullptr;
    GVariant* children = nullptr;
    g_variant_get(layout, "(i@a{sv}@av)", &id, &properties, &children);
    if (depth > 0) {
        // Defaults when a property is absent: toggle-state -1, enabled true, and type logged as
        // "standard". A missing icon-data leaves the picture field empty.
        gint32 toggleState = -1;
        g_variant_lookup(properties, "toggle-state", "i", &toggleState);
        gboolean enabled = TRUE;
        g_variant_lookup(properties, "enabled", "b", &enabled);
        std::string picture;
        if (GVariant* icon = g_variant_lookup_value(properties, "icon-data", G_VARIANT_TYPE_BYTESTRING)) {
            picture = Picture(icon);
            g_variant_unref(icon);
        }
        std::string type = StringProperty(properties, "type");
        Log("menu\t" + std::to_string(depth) + "\t" + std::to_string(id) + "\t" +
            (type.empty() ? "standard" : type) + "\t" +
            Escape(StringProperty(properties, "label")) + "\t" +
            StringProperty(properties, "toggle-type") + "\t" + std::to_string(toggleState) +
            "\t" + (enabled ? "true" : "false") + "\t" + picture + "\t" +
            StringProperty(properties, "children-display"));
    }
    GVariantIter iter;
    g_variant_iter_init(&iter, children);
    GVariant* child = nullptr;
    // Each child arrives wrapped in a variant.
    while (g_variant_iter_next(&iter, "v", &child)) {
        LogLayout(child, depth + 1);
        g_variant_unref(child);
    }
    g_variant_unref(properties);
    g_variant_unref(children);
}

void Layout(const Item& item) {
    const std::string path = MenuPath(item);
    if (path.empty())
        return;
    // As a panel does before it shows the menu.
    if (GVariant* reply = Call(item, path.c_str(), kMenuInterface, "AboutToShow",
                               g_variant_new("(i)", 0), "layout"))
        g_variant_unref(reply);
    // GetLayout is asked from root 0 with depth -1 and an empty property list. The revision it
    // returns is not used.
    GVariant* reply = Call(item, path.c_str(), kMenuInterface, "GetLayout",
                           g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)),
                           "layout");
    if (!reply)
        return;
    guint32 revision = 0;
    GVariant* layout = nullptr;
    g_variant_get(reply, "(u@(ia{sv}av))", &revision, &layout);
    LogLayout(layout, 0);
    g_variant_unref(layout);
    g_variant_unref(reply);
    Log("layout-end");
}

// One GetAll. Strings, object paths, booleans and 32-bit integers become "prop" lines. IconPixmap
// and ToolTip get their own lines. Values of any other type are skipped. Lines follow the order of
// the reply.
void Props(const Item& item) {
    GVariant* reply = Call(item, item.path.c_str(), "org.freedesktop.DBus.Properties", "GetAll",
                           g_variant_new("(s)", kItemInterface), "props");
    if (!reply)
        return;
    GVariant* all = nullptr;
    g_variant_get(reply, "(@a{sv})", &all);
    GVariantIter iter;
    g_variant_iter_init(&iter, all);
    const gchar* name = nullptr;
    GVariant* value = nullptr;
    while (g_variant_iter_next(&iter, "{&sv}", &name, &value)) {
        const std::string key = name;
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
            g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) {
            Log("prop\t" + key + "\t" + Escape(g_variant_get_string(value, nullptr)));
        } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) {
            Log("prop\t" + key + "\t" + (g_variant_get_boolean(value) ? "true" : "false"));
        } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) {
            Log("prop\t" + key + "\t" + std::to_string(g_variant_get_int32(value)));
        } else if (key == "IconPixmap") {
            GVariantIter pixmaps;
            g_variant_iter_init(&pixmaps, value);
            gint32 width = 0, height = 0;
            GVariant* bytes = nullptr;
            while (g_variant_iter_next(&pixmaps, "(ii@ay)", &width, &height, &bytes)) {
                gsize size = 0;
                const guchar* data =
                    static_cast<const guchar*>(g_variant_get_fixed_array(bytes, &size, 1));
                std::string hex;
                char pair[3];
                for (gsize i = 0; i < size; ++i) {
                    snprintf(pair, sizeof pair, "%02x", data[i]);
                    hex += pair;
                }
                Log("pixmap\t" + std::to_string(width) + "\t" + std::to_string(height) + "\t" + hex);
                g_variant_unref(bytes);
            }
        } else if (key == "ToolTip") {
            const gchar* title = nullptr;
            const gchar* text = nullptr;
            // The tooltip's icon name and pixmaps are passed over; only title and text are logged.
            g_variant_get(value, "(&s@a(iiay)&s&s)", nullptr, nullptr, &title, &text);
            Log("tooltip-title\t" + Escape(title));
            Log("tooltip-text\t" + Escape(text));
        }
        g_variant_unref(value);
    }
    g_variant_unref(all);
    g_variant_unref(reply);
    Log("props-end");
}

// Shared by the `wanted` asynchronous Activate calls. The callback that brings the count of
// answers up to `wanted` writes "activated" and deletes it.
struct Activations {
    int wanted;
    int answered = 0;
};

// A failure counts as an answer too, so "activated N" follows every "error activate" line of the
// batch.
void OnActivated(GObject* source, GAsyncResult* result, gpointer data) {
    Activations* activations = static_cast<Activations*>(data);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply) {
        g_variant_unref(reply);
    } else {
        Log(std::string("error\tactivate\t") + Escape(error->message));
        g_error_free(error);
    }
    if (++activations->answered == activations->wanted) {
        Log("activated\t" + std::to_string(activations->wanted));
        delete activations;
    }
}

// The first word picks the command and the rest are its arguments. Empty lines are ignored. Every
// command needs at least one registered item.
void Run(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command.empty())
        return;
    if (items.empty()) {
        Log("error\t" + command + "\tno item");
        return;
    }
    const Item& item = items.back();
    if (command == "activate") {
        int count = 1;
        words >> count;
        // All sent before any answer is awaited, as two quick clicks are.
        Activations* activations = new Activations{count};
        // With a count of 0 no call is sent, so no "activated" line is written.
        for (int i = 0; i < count; ++i)
            g_dbus_connection_call(bus, item.busName.c_str(), item.path.c_str(), kItemInterface,
                                   "Activate", g_variant_new("(ii)", 0, 0), nullptr,
                                   G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, OnActivated,
                                   activations);
    } else if (command == "context") {
        // Coordinates that are missing or not numbers leave 0.
        int x = 0, y = 0;
        words >> x >> y;
        if (GVariant* reply = Call(item, item.path.c_str(), kItemInterface, "ContextMenu",
                                   g_variant_new("(ii)", x, y), "context")) {
            g_variant_unref(reply);
            Log("context\t" + std::to_string(x) + "\t" + std::to_string(y));
        }
    } else if (command == "props") {
        Props(item);
    } else if (command == "layout") {
        Layout(item);
    } else if (command == "click" || command == "event") {
        // Both commands send Event on the menu path with an int32 0 as data and a timestamp of 0.
        // "click" always uses the name "clicked".
        int id = 0;
        std::string name = "clicked";
        words >> id;
        if (command == "event")
            words >> name;
        const std::string path = MenuPath(item);
        if (path.empty())
            return;
        if (GVariant* reply = Call(item, path.c_str(), kMenuInterface, "Event",
                                   g_variant_new("(isvu)", id, name.c_str(), g_variant_new_int32(0), 0u),
                                   command.c_str())) {
            g_variant_unref(reply);
            Log(command == "click" ? "clicked\t" + std::to_string(id)
                                   : "evented\t" + std::to_string(id) + "\t" + name);
        }
    } else {
        Log("error\t" + command + "\tunknown command");
    }
}

// Reads at most 512 bytes per wakeup and runs each complete line. For example, "props\nlay" runs
// props and keeps "lay" for the next read. End of input or a read error removes this source, but
// the process keeps running until SIGTERM.
gboolean OnInput(gint fd, GIOCondition, gpointer) {
    char buffer[512];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0)
        return G_SOURCE_REMOVE;  // nobody to take orders from; the watcher stays
    input.append(buffer, std::size_t(count));
    std::size_t end;
    while ((end = input.find('\n')) != std::string::npos) {
        const std::string line = input.substr(0, end);
        input.erase(0, end + 1);
        Run(line);
    }
    return G_SOURCE_CONTINUE;
}

// No set_property entry, matching the read-only properties.
const GDBusInterfaceVTable watcherVtable = {OnWatcherCall, OnWatcherProperty, nullptr, {nullptr}};

// "ready" is written only once the watcher name is owned. Tests that wait for it can register
// items straight away.
void OnNameAcquired(GDBusConnection*, const gchar*, gpointer) {
    Log("ready");
}

void OnNameLost(GDBusConnection*, const gchar* name, gpointer) {
    Log(std::string("lost\t") + name);
}

gboolean Quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

// Exits with 2 on a missing log argument or an unopenable log, and with 1 when there is no session
// bus; otherwise it runs until SIGTERM.
int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    logFile = fopen(argv[1], "a");
    if (!logFile)
        return 2;
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--no-host") == 0)
            hostRegistered = false;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) {
        Log("no bus");
        return 1;
    }
    // Keeps the process alive if the bus connection closes, so it still ends only on SIGTERM.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
    // The object is registered before the name is requested, so it already exists by the time a
    // client can reach the name.
    g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0],
                                      &watcherVtable, nullptr, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    g_bus_own_name_on_connection(bus, kWatcherName, G_BUS_NAME_OWNER_FLAGS_NONE, OnNameAcquired,
                                 OnNameLost, nullptr, nullptr);

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // G_IO_HUP is included so that end of input also wakes OnInput, which then removes the source.
    g_unix_fd_add(STDIN_FILENO, GIOCondition(G_IO_IN | G_IO_HUP), OnInput, nullptr);
    g_unix_signal_add(SIGTERM, Quit, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    g_object_unref(bus);
    fclose(logFile);
    return 0;
}
