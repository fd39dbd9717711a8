/*
 * Publishes the program's tray icon over D-Bus on the shared session connection. Impl registers
 * the item object, owns a per-process bus name and watches the watcher's name. Once the name is
 * owned and the watcher is up, Register builds the menu (first time only) and asynchronously calls
 * RegisterStatusNotifierItem; the reply leads to a host query that decides `shown`. Icon and
 * tooltip setters store values, and Announce emits NewIcon or NewToolTip only for what differs
 * from the announced copies, and only while no menu is open. The wx menu is mirrored into a
 * libdbusmenu tree that is re-synced before each show and after each click.
 */
#include "platform/StatusNotifierItem.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/mstream.h>

#include <gio/gio.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

const char kWatcherName[] = "org.kde.StatusNotifierWatcher";
const char kWatcherPath[] = "/StatusNotifierWatcher";
const char kItemInterface[] = "org.kde.StatusNotifierItem";
// The object path offered as Menu when no menu source is set.
const char kNoMenuPath[] = "/NO_DBUSMENU";
// The exported menu item's wx id.
const char kWxIdKey[] = "tessivar-wx-id";
// A watcher that does not answer must not keep the icon away for long.
constexpr int kCallTimeoutMs = 5000;

// Introspection data for the item object: OnGetProperty answers each of the sixteen properties
// declared here, and OnMethodCall receives the four methods.
const char kItemXml[] =
    "<node><interface name='org.kde.StatusNotifierItem'>"
    "<property name='Category' type='s' access='read'/>"
    "<property name='Id' type='s' access='read'/>"
    "<property name='Title' type='s' access='read'/>"
    "<property name='Status' type='s' access='read'/>"
    "<property name='WindowId' type='i' access='read'/>"
    "<property name='IconThemePath' type='s' access='read'/>"
    "<property name='IconName' type='s' access='read'/>"
    "<property name='IconPixmap' type='a(iiay)' access='read'/>"
    "<property name='OverlayIconName' type='s' access='read'/>"
    "<property name='OverlayIconPixmap' type='a(iiay)' access='read'/>"
    "<property name='AttentionIconName' type='s' access='read'/>"
    "<property name='AttentionIconPixmap' type='a(iiay)' access='read'/>"
    "<property name='AttentionMovieName' type='s' access='read'/>"
    "<property name='ToolTip' type='(sa(iiay)ss)' access='read'/>"
    "<property name='ItemIsMenu' type='b' access='read'/>"
    "<property name='Menu' type='o' access='read'/>"
    "<method name='ContextMenu'><arg type='i' direction='in'/><arg type='i' direction='in'/></method>"
    "<method name='Activate'><arg type='i' direction='in'/><arg type='i' direction='in'/></method>"
    "<method name='SecondaryActivate'><arg type='i' direction='in'/><arg type='i' direction='in'/></method>"
    "<method name='Scroll'><arg type='i' direction='in'/><arg type='s' direction='in'/></method>"
    "<signal name='NewTitle'/>"
    "<signal name='NewIcon'/>"
    "<signal name='NewAttentionIcon'/>"
    "<signal name='NewOverlayIcon'/>"
    "<signal name='NewToolTip'/>"
    "<signal name='NewStatus'><arg type='s'/></signal>"
    "</interface></node>";

// The process's shared session connection (libdbusmenu exports on it, and
// the menu must be on the item's connection); null when the session names
// no bus or it cannot be reached.
GDBusConnection* SessionBus() {
    // Checked first so that g_bus_get_sync never starts a bus that no panel would be on.
    if (!StatusNotifierItem::SessionBusKnown())
        return nullptr;
    // The process-wide singleton comes with a new reference, which the caller must release.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return nullptr;
    // GIO keeps handing out the cached singleton even after it has closed, so a closed one is
    // refused here.
    if (g_dbus_connection_is_closed(bus)) {
        g_object_unref(bus);
        return nullptr;
    }
    // Losing the bus costs the icon, not the program: the tray falls back
    // to another route instead of the process being terminated.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
}

// An empty, floating pixmap list for properties that have no picture.
GVariant* NoPixmaps() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// The images as the protocol's pixmap list: width, height and ARGB32 pixels
// in network byte order (A, R, G, B for every pixel, rows top down).
GVariant* PixmapsOf(const std::vector<wxImage>& images) {
    GVariantBuilder pixmaps;
    g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
    for (const wxImage& image : images) {
        if (!image.IsOk())
            continue;
        const int width = image.GetWidth();
        const int height = image.GetHeight();
        // Computed in size_t so large images cannot overflow int; for example, 256×256 gives 65536
        // pixels and 262144 ARGB bytes.
        const std::size_t count = std::size_t(width) * std::size_t(height);
        const unsigned char* rgb = image.GetData();
        // wxImage keeps RGB and alpha in separate planes; without an alpha plane every pixel is
        // opaque unless a mask colour applies.
        const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
        unsigned char maskR = 0, maskG = 0, maskB = 0;
        // The mask colour is consulted only when there is no alpha plane.
        const bool masked = !alpha && image.GetOrFindMaskColour(&maskR, &maskG, &maskB);
        std::vector<unsigned char> argb(count * 4);
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
            unsigned char a = alpha ? alpha[i] : 255;
            // For example, with mask colour (255,0,255), a pixel with exactly those values gets
            // alpha 0 and every other pixel keeps 255.
            if (masked && r == maskR && g == maskG && b == maskB)
                a = 0;
            argb[4 * i] = a;
            argb[4 * i + 1] = r;
            argb[4 * i + 2] = g;
            argb[4 * i + 3] = b;
        }
        // The fixed array copies argb, so the vector may go out of scope afterwards.
        GVariant* bytes =
            g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
        g_variant_builder_add(&pixmaps, "(ii@ay)", width, height, bytes);
    }
    // Ref-sinking yields a strong reference that Impl stores and later unrefs; an empty vector, or
    // only invalid images, gives an empty list.
    return g_variant_ref_sink(g_variant_builder_end(&pixmaps));
}

// A wx label ("&" marks the mnemonic, "&&" is an ampersand, a tab starts
// the accelerator) as a dbusmenu label ("_" marks it, "__" is an underscore).
std::string MenuLabel(const wxString& wxLabel) {
    // The accelerator text after the tab is dropped from the label.
    const wxString label = wxLabel.BeforeFirst('\t');
    wxString out;
    // For example, "Save && _Quit\tCtrl+Q" becomes "Save & __Quit", "&Open" becomes "_Open", and a
    // lone trailing "&" becomes "_".
    for (std::size_t i = 0; i < label.length(); ++i) {
        const wxUniChar c = label[i];
        if (c == '&') {
            if (i + 1 < label.length() && label[i + 1] == '&') {
                out += '&';
                ++i;
            } else {
                out += '_';
            }
        } else if (c == '_') {
            out += "__";
        } else {
            out += c;
        }
    }
    return std::string(out.utf8_str());
}

// Gives the entry its picture as PNG bytes; an invalid image or a failed encoding leaves the entry
// without a picture.
void SetIconData(DbusmenuMenuitem* node, const wxImage& image) {
    if (!image.IsOk())
        return;
    wxLogNull quiet;  // no PNG handler: no picture, and nothing to tell the user
    wxMemoryOutputStream png;
    if (!image.SaveFile(png, wxBITMAP_TYPE_PNG))
        return;
    // The stream's contents are copied out because the property setter takes a pointer and a
    // length.
    std::vector<unsigned char> bytes(png.GetSize());
    png.CopyTo(bytes.data(), bytes.size());
    dbusmenu_menuitem_property_set_byte_array(node, DBUSMENU_MENUITEM_PROP_ICON_DATA, bytes.data(),
                                              bytes.size());
}

// The size of the largest picture among the entries of `menu`; empty when none has one.
wxSize PictureSize(const wxMenu& menu) {
    // IncTo grows each dimension separately, so the result may combine the widest and the tallest
    // pictures; for example, 16×24 and 20×16 give 20×24.
    wxSize size;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        const wxBitmap& bitmap = item->GetBitmap();
        if (!item->IsSeparator() && bitmap.IsOk())
            size.IncTo(bitmap.GetSize());
    }
    return size;
}

// A picture of nothing, for the entries without one beside entries with one:
// GTK hosts put a picture before the label, and the labels of the entries
// without would stand further left.
wxImage Blank(const wxSize& size) {
    // wxImage(size) starts with black pixels; the alpha plane zeroed below makes every pixel
    // transparent.
    wxImage blank(size);
    blank.InitAlpha();
    std::memset(blank.GetAlpha(), 0, std::size_t(size.x) * std::size_t(size.y));
    return blank;
}

// Reads back the wx id that Fill stored on the node; a node without one yields 0.
int WxId(DbusmenuMenuitem* node) {
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(node), kWxIdKey));
}

}  // namespace

// Never connects; it only looks at the environment and checks the socket with stat.
bool StatusNotifierItem::SessionBusKnown() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    // Where systemd-style sessions put the bus without naming it.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat info;
    // For example, XDG_RUNTIME_DIR=/run/user/1000 checks /run/user/1000/bus, which must be a
    // socket, not merely exist.
    return stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Makes a synchronous round trip to the bus daemon that blocks for up to kCallTimeoutMs; a failed
// call counts as absent.
bool StatusNotifierItem::WatcherPresent() {
    GDBusConnection* bus = SessionBus();
    if (!bus)
        return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
    gboolean present = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &present);
        g_variant_unref(reply);
    }
    // Drops the reference that SessionBus added.
    g_object_unref(bus);
    return present;
}

// All the state of one item. Every GLib callback the constructor registers gets this pointer as
// user data, so the destructor removes them all before the memory goes.
struct StatusNotifierItem::Impl {
    Handlers handlers;
    std::string id;
    std::string title;
    std::string busName;
    GDBusConnection* bus = nullptr;
    GCancellable* cancellable = nullptr;
    guint objectId = 0;
    guint ownerId = 0;
    guint watcherWatchId = 0;
    guint hostSignalId = 0;

    // The registration state: shown is watcherUp && registered && hostPresent, recomputed by
    // UpdateShown, while nameOwned and watcherUp gate Register.
    bool nameOwned = false;
    bool watcherUp = false;
    bool registered = false;
    bool hostPresent = false;
    bool shown = false;

    // Current icon and tooltip values, served on property reads; comparing them with the announced
    // copies decides whether a change signal is due.
    GVariant* pixmaps = nullptr;
    std::string iconName;
    std::string iconThemePath;
    std::string tipTitle;
    std::string tipText;
    // What hosts were last told of.
    GVariant* announcedPixmaps = nullptr;
    std::string announcedIconName;
    std::string announcedIconThemePath;
    std::string announcedTipTitle;
    std::string announcedTipText;
    // The exported menus (by entry id, 0 the root) a host shows now.
    std::set<int> openMenus;
    // Set by the program through SetOwnMenuOpen; together with openMenus it makes up MenuOpen.
    bool ownMenuOpen = false;

    // menu is the pointer that menuSource returned, kept so that clicks and syncs can look entries
    // up; menuRoot is the exported tree, referenced by this object.
    std::function<wxMenu*()> menuSource;
    DbusmenuServer* menuServer = nullptr;
    DbusmenuMenuitem* menuRoot = nullptr;
    wxMenu* menu = nullptr;

    // Handles the reply of a call to the watcher; null when the call failed.
    using ReplyHandler = void (Impl::*)(GVariant* reply);

    // What a reply needs: the item, unless it went away meanwhile (then the
    // cancellable says so).
    struct Pending {
        // The cancellable carries its own reference, so OnReply can still test it after ~Impl has
        // released its copy.
        Impl* self;
        GCancellable* cancellable;
        ReplyHandler handler;
    };

    // Both pixmap pointers start on one empty list, so no NewIcon is due until SetIcon changes it.
    // Without a session bus the values are still kept, but nothing registers and Emit drops every
    // signal.
    Impl(const wxString& itemId, const wxString& itemTitle, Handlers itemHandlers)
        : handlers(std::move(itemHandlers)),
          id(itemId.utf8_str()),
          title(itemTitle.utf8_str()),
          pixmaps(g_variant_ref_sink(NoPixmaps())),
          announcedPixmaps(g_variant_ref(pixmaps)) {
        bus = SessionBus();
        if (!bus)
            return;
        cancellable = g_cancellable_new();
        // For example, process 4242 asks for org.kde.StatusNotifierItem-4242-1.
        busName = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";

        // Static because GDBus keeps using the vtable pointer while the object stays registered;
        // there is no setter, since every property is read-only.
        static const GDBusInterfaceVTable vtable = {OnMethodCall, OnGetProperty, nullptr, {nullptr}};
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
        // interfaces[0] is the only interface in kItemXml; the registration holds its own
        // reference, so the node info can be released right away.
        objectId = g_dbus_connection_register_object(bus, StatusNotifierItem::kItemPath,
                                                     node->interfaces[0], &vtable, this, nullptr,
                                                     nullptr);
        g_dbus_node_info_unref(node);

        // Matches every signal the watcher sends from its path; OnWatcherSignal picks out the ones
        // it needs by name.
        hostSignalId = g_dbus_connection_signal_subscribe(
            bus, nullptr, kWatcherName, nullptr, kWatcherPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            OnWatcherSignal, this, nullptr);
        // Owning the name and watching the watcher both report asynchronously; Register is tried
        // from both callbacks and goes through only once both have reported.
        ownerId = g_bus_own_name_on_connection(bus, busName.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                               OnNameAcquired, OnNameLost, this, nullptr);
        watcherWatchId = g_bus_watch_name_on_connection(bus, kWatcherName,
                                                        G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                        OnWatcherAppeared, OnWatcherVanished,
                                                        this, nullptr);
    }

    ~Impl() {
        if (cancellable) {
            // Cancelling first makes any reply still in flight skip its handler in OnReply, which
            // may run after this object is gone.
            g_cancellable_cancel(cancellable);
            g_object_unref(cancellable);
        }
        // No callback of these runs after they are dropped.
        if (watcherWatchId)
            g_bus_unwatch_name(watcherWatchId);
        if (ownerId)
            g_bus_unown_name(ownerId);
        if (hostSignalId)
            g_dbus_connection_signal_unsubscribe(bus, hostSignalId);
        if (objectId)
            g_dbus_connection_unregister_object(bus, objectId);
        // Handlers are removed from every node because they hold `this`.
        if (menuRoot) {
            // The entries may outlive the item by a reference held elsewhere.
            dbusmenu_menuitem_foreach(menuRoot, Disconnect, this);
            g_object_unref(menuRoot);
        }
        if (menuServer)
            g_object_unref(menuServer);
        g_variant_unref(pixmaps);
        g_variant_unref(announcedPixmaps);
        if (bus) {
            // Flushing makes the unregistration and the name release reach the bus before the
            // reference is dropped.
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
    }

    // Asynchronous: handler runs later from the main loop with the reply, or with null on an error
    // or a timeout.
    void CallWatcher(const char* interface, const char* method, GVariant* parameters,
                     const GVariantType* replyType, ReplyHandler handler) {
        Pending* pending =
            new Pending{this, static_cast<GCancellable*>(g_object_ref(cancellable)), handler};
        g_dbus_connection_call(bus, kWatcherName, kWatcherPath, interface, method, parameters,
                               replyType, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, cancellable,
                               OnReply, pending);
    }

    static void OnReply(GObject* source, GAsyncResult* result, gpointer data) {
        // Taking ownership first frees the Pending on every path.
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        // Reads the Pending's own reference to the cancellable; a cancelled call also finishes
        // with an error, and its handler is skipped.
        const bool gone = g_cancellable_is_cancelled(pending->cancellable);
        g_object_unref(pending->cancellable);
        if (!gone)
            (pending->self->*pending->handler)(reply);
        if (reply)
            g_variant_unref(reply);
    }

    // With a bus, emit_signal consumes a floating parameters variant; without one, the variant is
    // sunk and released here.
    void Emit(const char* signal, GVariant* parameters = nullptr) {
        if (bus)
            g_dbus_connection_emit_signal(bus, nullptr, StatusNotifierItem::kItemPath,
                                          kItemInterface, signal, parameters, nullptr);
        else if (parameters)
            g_variant_unref(g_variant_ref_sink(parameters));
    }

    // ---- News of the icon and the tooltip -----------------------------------

    bool MenuOpen() const { return ownMenuOpen || !openMenus.empty(); }

    // Tells hosts what changed since they last heard, unless a menu is open.
    void Announce() {
        // While a menu is open, changes are only stored; the close event, ForgetHostMenus and
        // SetOwnMenuOpen call Announce again to deliver them.
        if (MenuOpen())
            return;
        // Pixmaps, icon name and theme path share one NewIcon signal, so a change to any of them
        // sends just one.
        if (!g_variant_equal(pixmaps, announcedPixmaps) || iconName != announcedIconName ||
            iconThemePath != announcedIconThemePath) {
            g_variant_unref(announcedPixmaps);
            // The announced copy shares the current variant; SetIcon replaces impl's variant
            // instead of changing it, so the shared one still shows what was announced.
            announcedPixmaps = g_variant_ref(pixmaps);
            announcedIconName = iconName;
            announcedIconThemePath = iconThemePath;
            Emit("NewIcon");
        }
        if (tipTitle != announcedTipTitle || tipText != announcedTipText) {
            announcedTipTitle = tipTitle;
            announcedTipText = tipText;
            Emit("NewToolTip");
        }
    }

    // A host that went away took its open menus along.
    void ForgetHostMenus() {
        openMenus.clear();
        Announce();
    }

    // ---- Registration with the watcher ------------------------------------

    void UpdateShown() {
        // For example, with the item registered and the watcher up but a host answer of false,
        // shown stays false; the handler runs only on a change.
        const bool now = watcherUp && registered && hostPresent;
        if (now == shown)
            return;
        shown = now;
        if (handlers.shownChanged)
            handlers.shownChanged(shown);
    }

    void Register() {
        // Runs again whenever the watcher reappears, so a restarted watcher learns of the item
        // anew.
        if (!nameOwned || !watcherUp)
            return;
        // The menu is built only the first time registration is tried; SetMenu rebuilds it
        // afterwards.
        if (!menuServer && menuSource)
            ExportMenu(menuSource());
        // The watcher's name doubles as its interface name.
        CallWatcher(kWatcherName, "RegisterStatusNotifierItem",
                    g_variant_new("(s)", busName.c_str()), nullptr, &Impl::OnRegistered);
    }

    void OnRegistered(GVariant* reply) {
        // A reply that arrives after the watcher has vanished does not count, because watcherUp is
        // checked again.
        registered = reply && watcherUp;
        if (registered)
            AskForHost();
        else
            UpdateShown();
    }

    // Whether the watcher has a host, that is, whether anything shows the item.
    void AskForHost() {
        // Reads the watcher's property through the standard Properties interface; the value comes
        // back as a variant inside a tuple.
        CallWatcher("org.freedesktop.DBus.Properties", "Get",
                    g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"),
                    G_VARIANT_TYPE("(v)"), &Impl::OnHostAnswer);
    }

    void OnHostAnswer(GVariant* reply) {
        // A watcher that does not say is taken at its word that it shows items.
        hostPresent = true;
        if (reply) {
            GVariant* value = nullptr;
            g_variant_get(reply, "(v)", &value);
            // A value of any other type keeps the default of true.
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
                hostPresent = g_variant_get_boolean(value);
            g_variant_unref(value);
        }
        UpdateShown();
    }

    // The watcher forgets the item when either side leaves the bus.
    void Dropped() {
        // shown turns false first; then menus opened from a host are forgotten, and news held back
        // meanwhile goes out.
        registered = false;
        UpdateShown();
        ForgetHostMenus();
    }

    static void OnNameAcquired(GDBusConnection*, const gchar*, gpointer data) {
        static_cast<Impl*>(data)->nameOwned = true;
        static_cast<Impl*>(data)->Register();
    }

    // Without the name, the item is no longer registered with the watcher.
    static void OnNameLost(GDBusConnection*, const gchar*, gpointer data) {
        static_cast<Impl*>(data)->nameOwned = false;
        static_cast<Impl*>(data)->Dropped();
    }

    // Also fires when a restarted watcher appears, which registers the item again.
    static void OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        static_cast<Impl*>(data)->watcherUp = true;
        static_cast<Impl*>(data)->Register();
    }

    static void OnWatcherVanished(GDBusConnection*, const gchar*, gpointer data) {
        static_cast<Impl*>(data)->watcherUp = false;
        static_cast<Impl*>(data)->Dropped();
    }

    static void OnWatcherSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* signal, GVariant*, gpointer data) {
        Impl* self = static_cast<Impl*>(data);
        // Before registration a host signal says nothing about this item, and OnHostAnswer will
        // settle the question later.
        if (!self->registered)
            return;
        if (std::strcmp(signal, "StatusNotifierHostRegistered") == 0) {
            self->hostPresent = true;
            self->UpdateShown();
        } else if (std::strcmp(signal, "StatusNotifierHostUnregistered") == 0) {
            self->AskForHost();  // another host may remain
        }
    }

    // ---- The item object ---------------------------------------------------

    static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer data) {
        // Every call gets an empty reply at once, before any handler runs, so a slow handler never
        // keeps the host waiting.
        Impl* self = static_cast<Impl*>(data);
        gint x = 0, y = 0;
        // Activate, ContextMenu and SecondaryActivate carry (ii), while Scroll carries (is) and
        // stops here; SecondaryActivate is answered but calls no handler.
        const bool pointed = g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ii)"));
        if (pointed)
            g_variant_get(parameters, "(ii)", &x, &y);
        g_dbus_method_invocation_return_value(invocation, nullptr);
        if (!pointed)
            return;  // Scroll: nothing to scroll through
        if (std::strcmp(method, "Activate") == 0 && self->handlers.activate)
            self->handlers.activate(x, y);
        else if (std::strcmp(method, "ContextMenu") == 0 && self->handlers.contextMenu)
            self->handlers.contextMenu(x, y);
    }

    static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* name, GError** error, gpointer data) {
        // Answers from the stored values; each branch returns a new floating value or an added
        // reference for GDBus to take.
        Impl* self = static_cast<Impl*>(data);
        const std::string property = name;
        if (property == "Category")
            return g_variant_new_string("ApplicationStatus");
        if (property == "Id")
            return g_variant_new_string(self->id.c_str());
        if (property == "Title")
            return g_variant_new_string(self->title.c_str());
        if (property == "Status")
            return g_variant_new_string("Active");
        if (property == "WindowId")
            return g_variant_new_int32(0);
        if (property == "IconPixmap")
            return g_variant_ref(self->pixmaps);
        if (property == "OverlayIconPixmap" || property == "AttentionIconPixmap")
            return NoPixmaps();
        if (property == "IconName")
            return g_variant_new_string(self->iconName.c_str());
        if (property == "IconThemePath")
            return g_variant_new_string(self->iconThemePath.c_str());
        if (property == "OverlayIconName" || property == "AttentionIconName" ||
            property == "AttentionMovieName")
            return g_variant_new_string("");
        // The tooltip is an empty icon name, no pixmaps, then the title and the text.
        if (property == "ToolTip")
            return g_variant_new("(s@a(iiay)ss)", "", NoPixmaps(), self->tipTitle.c_str(),
                                 self->tipText.c_str());
        if (property == "ItemIsMenu")
            return g_variant_new_boolean(FALSE);
        // Any source that is set selects kMenuPath; without one, the item offers kNoMenuPath.
        if (property == "Menu")
            return g_variant_new_object_path(self->menuSource ? StatusNotifierItem::kMenuPath
                                                              : kNoMenuPath);
        // A name not declared in kItemXml gets the unknown-property error.
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", name);
        return nullptr;
    }

    // ---- The menu ------------------------------------------------------------

    void ExportMenu(wxMenu* newMenu) {
        // A null newMenu exports an empty root.
        menu = newMenu;
        // There is one server per item; later calls only swap its root.
        if (!menuServer)
            menuServer = dbusmenu_server_new(StatusNotifierItem::kMenuPath);
        DbusmenuMenuitem* root = dbusmenu_menuitem_new();
        // The root gets the same open, close and about-to-show handlers as every sub-menu node.
        ConnectMenuNode(root);
        if (menu)
            Fill(root, *menu);
        // The new root is installed before the old one is disconnected and released, so the server
        // always has a tree.
        dbusmenu_server_set_root(menuServer, root);
        if (menuRoot) {
            dbusmenu_menuitem_foreach(menuRoot, Disconnect, this);
            g_object_unref(menuRoot);
        }
        menuRoot = root;
        ForgetHostMenus();  // their entries are gone
    }

    void MenuChanged() {
        // There is nothing to sync before the first export or when no menu was supplied.
        if (menuRoot && menu)
            Sync(menuRoot, *menu);
    }

    // A node that holds a menu: the root, or an entry with a sub-menu.
    void ConnectMenuNode(DbusmenuMenuitem* node) {
        g_signal_connect(node, DBUSMENU_MENUITEM_SIGNAL_ABOUT_TO_SHOW, G_CALLBACK(OnAboutToShow),
                         this);
        g_signal_connect(node, DBUSMENU_MENUITEM_SIGNAL_EVENT, G_CALLBACK(OnMenuEvent), this);
    }

    static gboolean OnMenuEvent(DbusmenuMenuitem* node, const gchar* name, GVariant*, guint,
                                gpointer data) {
        Impl* self = static_cast<Impl*>(data);
        const int id = dbusmenu_menuitem_get_id(node);
        // Opens and closes are tracked by node id, so each nested sub-menu stays in openMenus
        // until its own close.
        if (std::strcmp(name, DBUSMENU_MENUITEM_EVENT_OPENED) == 0) {
            self->openMenus.insert(id);
        } else if (std::strcmp(name, DBUSMENU_MENUITEM_EVENT_CLOSED) == 0) {
            self->openMenus.erase(id);
            // A close is when held-back icon and tooltip news goes out, provided no other menu is
            // still open.
            self->Announce();
        }
        return FALSE;  // the menu's own handling goes on
    }

    static void Disconnect(DbusmenuMenuitem* node, gpointer data) {
        // Removes every handler connected with this Impl as data, on root, sub-menu and leaf nodes
        // alike.
        g_signal_handlers_disconnect_by_data(node, data);
    }

    // Refreshes labels and states from the wx menu just before the host shows it.
    static gboolean OnAboutToShow(DbusmenuMenuitem*, gpointer data) {
        static_cast<Impl*>(data)->MenuChanged();
        return FALSE;
    }

    // What may change in a kept menu: label, enabled state, check.
    static void Update(DbusmenuMenuitem* node, const wxMenuItem& item) {
        // Runs for both new and kept entries; toggle properties are set only for checkable items,
        // so a plain entry gets none.
        dbusmenu_menuitem_property_set(node, DBUSMENU_MENUITEM_PROP_LABEL,
                                       MenuLabel(item.GetItemLabel()).c_str());
        dbusmenu_menuitem_property_set_bool(node, DBUSMENU_MENUITEM_PROP_ENABLED, item.IsEnabled());
        if (item.IsCheckable()) {
            dbusmenu_menuitem_property_set(node, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                                           item.IsRadio() ? DBUSMENU_MENUITEM_TOGGLE_RADIO
                                                          : DBUSMENU_MENUITEM_TOGGLE_CHECK);
            dbusmenu_menuitem_property_set_int(node, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                               item.IsChecked()
                                                   ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                                   : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
        }
    }

    void Fill(DbusmenuMenuitem* parent, wxMenu& from) {
        // Computed for each menu level, so padding pictures match only the entries beside them.
        const wxSize pictures = PictureSize(from);
        for (wxMenuItem* item : from.GetMenuItems()) {
            DbusmenuMenuitem* node = dbusmenu_menuitem_new();
            // Every node, separators included, carries its wx id, which Sync compares and
            // OnItemActivated looks up.
            g_object_set_data(G_OBJECT(node), kWxIdKey, GINT_TO_POINTER(item->GetId()));
            if (item->IsSeparator()) {
                dbusmenu_menuitem_property_set(node, DBUSMENU_MENUITEM_PROP_TYPE, "separator");
            } else {
                Update(node, *item);
                const wxBitmap& bitmap = item->GetBitmap();
                // An entry's own bitmap wins; otherwise it gets a blank of the level's largest
                // picture size when any entry beside it has one.
                if (bitmap.IsOk())
                    SetIconData(node, bitmap.ConvertToImage());
                else if (pictures != wxSize())
                    SetIconData(node, Blank(pictures));
                // Sub-menu entries get the menu-node handlers and no activation handler; leaf
                // entries get only the activation handler.
                if (wxMenu* sub = item->GetSubMenu()) {
                    dbusmenu_menuitem_property_set(node, DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY,
                                                   DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
                    ConnectMenuNode(node);
                    Fill(node, *sub);
                } else {
                    g_signal_connect(node, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                                     G_CALLBACK(OnItemActivated), this);
                }
            }
            dbusmenu_menuitem_child_append(parent, node);
            g_object_unref(node);  // the parent holds it
        }
    }

    // Brings the exported entries in step with the menu: properties in
    // place while the entries are the same, a new set of children otherwise.
    void Sync(DbusmenuMenuitem* parent, wxMenu& from) {
        GList* children = dbusmenu_menuitem_get_children(parent);
        const wxMenuItemList& items = from.GetMenuItems();
        // The structure is kept when the count and the wx ids, in order, are the same; for
        // example, inserting an entry or swapping two ids rebuilds this level.
        bool same = g_list_length(children) == items.size();
        GList* child = children;
        for (auto it = items.begin(); same && it != items.end(); ++it, child = child->next)
            same = WxId(DBUSMENU_MENUITEM(child->data)) == (*it)->GetId();
        if (!same) {
            // take_children hands over the parent's references to the old children, and they are
            // released here.
            GList* old = dbusmenu_menuitem_take_children(parent);
            g_list_free_full(old, g_object_unref);
            Fill(parent, from);
            return;
        }
        child = children;
        for (wxMenuItem* item : items) {
            DbusmenuMenuitem* node = DBUSMENU_MENUITEM(child->data);
            child = child->next;
            // Separators have no properties to update.
            if (item->IsSeparator())
                continue;
            Update(node, *item);
            // Recursion means a sub-menu whose own entries changed is rebuilt at its level only.
            if (wxMenu* sub = item->GetSubMenu())
                Sync(node, *sub);
        }
    }

    static void OnItemActivated(DbusmenuMenuitem* node, guint, gpointer data) {
        Impl* self = static_cast<Impl*>(data);
        // FindItem also searches sub-menus, so one lookup covers every level of the exported tree.
        const int id = WxId(node);
        wxMenuItem* item = self->menu ? self->menu->FindItem(id) : nullptr;
        // Disabled entries do nothing, even if a host let them be clicked.
        if (!item || !item->IsEnabled())
            return;
        // A check item changes its state on the click, as in a menu on screen.
        if (item->IsCheck())
            item->Check(!item->IsChecked());
        else if (item->IsRadio())
            item->Check(true);
        // For example, clicking an unchecked check item checks it and reports true; a plain entry
        // reports false.
        const bool checked = item->IsCheckable() && item->IsChecked();
        // The menu is re-synced first so hosts see the new toggle state, and then the program
        // handles the command.
        self->MenuChanged();
        if (self->handlers.menuCommand)
            self->handlers.menuCommand(id, checked);
    }
};

StatusNotifierItem::StatusNotifierItem(const wxString& id, const wxString& title,
                                       Handlers handlers)
    : impl_(std::make_unique<Impl>(id, title, std::move(handlers))) {}

// Defaulted here, where Impl is complete; its destructor leaves the bus.
StatusNotifierItem::~StatusNotifierItem() = default;

void StatusNotifierItem::SetIcon(const std::vector<wxImage>& sizes) {
    // PixmapsOf returns a strong reference, which takes the place of the one released below.
    GVariant* pixmaps = PixmapsOf(sizes);
    g_variant_unref(impl_->pixmaps);
    impl_->pixmaps = pixmaps;
    impl_->Announce();
}

void StatusNotifierItem::SetIconName(const wxString& name, const wxString& themePath) {
    impl_->iconName = name.utf8_str();
    impl_->iconThemePath = themePath.utf8_str();
    impl_->Announce();
}

void StatusNotifierItem::SetToolTip(const wxString& title, const wxString& text) {
    impl_->tipTitle = title.utf8_str();
    impl_->tipText = text.utf8_str();
    impl_->Announce();
}

void StatusNotifierItem::SetMenu(std::function<wxMenu*()> source) {
    // Before registration only the source is stored, and Register builds the menu from it.
    impl_->menuSource = std::move(source);
    // Registered already: the panel reads the menu at once.
    if (impl_->registered)
        impl_->ExportMenu(impl_->menuSource ? impl_->menuSource() : nullptr);
}

void StatusNotifierItem::MenuChanged() {
    impl_->MenuChanged();
}

bool StatusNotifierItem::IsMenuOpen() const {
    return impl_->MenuOpen();
}

void StatusNotifierItem::SetOwnMenuOpen(bool open) {
    // Closing the program's own menu delivers news held back meanwhile, unless a host menu is
    // still open.
    impl_->ownMenuOpen = open;
    impl_->Announce();
}

bool StatusNotifierItem::IsShown() const {
    return impl_->shown;
}

wxString StatusNotifierItem::BusName() const {
    // Empty when the constructor found no bus, since busName is then never set.
    return wxString::FromUTF8(impl_->busName.c_str());
}
