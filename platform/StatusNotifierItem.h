// The program's icon as a StatusNotifierItem: the D-Bus protocol through
// which today's panels (KDE Plasma, GNOME with the AppIndicator extension,
// the Xfce, LXQt and wlroots panels) show application icons, where no
// XEmbed notification area exists. The item registers with the session's
// org.kde.StatusNotifierWatcher, again whenever the watcher restarts, and
// exports a wxMenu through libdbusmenu; hosts draw that menu themselves.
//
// Everything runs on the GUI thread: the bus delivers its calls through the
// main loop that GTK and wx share. The handlers are called from inside that
// delivery, so they should queue their work rather than open windows or
// destroy the item.
#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class wxImage;
class wxMenu;

class StatusNotifierItem {
public:
    struct Handlers {
        /// The host's primary action (usually a left click) at screen point x, y.
        std::function<void(int x, int y)> activate;
        /// The host asks the item to show its own menu at screen point x, y.
        std::function<void(int x, int y)> contextMenu;
        /// An entry of the exported menu was clicked: its wx id and, for a
        /// check item, its new state (the item is toggled already).
        std::function<void(int id, bool checked)> menuCommand;
        /// A host shows the item now, or no longer does.
        std::function<void(bool shown)> shownChanged;
    };

    /// The object paths of the item and of its menu on the bus.
    static constexpr const char* kItemPath = "/StatusNotifierItem";
    static constexpr const char* kMenuPath = "/MenuBar";

    /// Whether the session names a bus. None is started just to ask: a bus
    /// started that way has no panel on it.
    static bool SessionBusKnown();
    /// Whether org.kde.StatusNotifierWatcher has an owner on the session bus now.
    static bool WatcherPresent();

    /// An item named `id` (a short, stable name) with the display title
    /// `title`. It takes its bus name at once and registers whenever a
    /// watcher is there. Without a session bus it stays hidden.
    StatusNotifierItem(const wxString& id, const wxString& title, Handlers handlers);
    /// Leaves the bus: hosts drop the item.
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    /// The icon, one picture for each size offered (hosts take the nearest
    /// to their own), sent as ARGB32 pixels; hosts hear of a change (see
    /// IsMenuOpen).
    void SetIcon(const std::vector<wxImage>& sizes);
    /// The icon's name in the icon theme, and the folder of icon themes
    /// (".../share/icons") that holds it; hosts that look icons up by name
    /// use it before the pictures. Empty: none.
    void SetIconName(const wxString& name, const wxString& themePath);
    /// The tooltip's title and text; hosts hear of a change (see IsMenuOpen).
    void SetToolTip(const wxString& title, const wxString& text);
    /// The menu to export: `source` is asked for it once, just before the
    /// item first registers (no panel, no menu built). It must outlive the
    /// item. Every entry, separator, sub-menu, check item and picture goes
    /// out; labels, checks and enabled states are read again whenever a
    /// host is about to show the menu.
    void SetMenu(std::function<wxMenu*()> source);
    /// Reads the exported menu again now (after a change the host should see
    /// without opening it).
    void MenuChanged();

    /// Whether a menu of the item is open: the exported one, from a host's
    /// "opened" to its "closed", or one the program shows itself
    /// (SetOwnMenuOpen). Hosts hear of a new icon or tooltip only while none
    /// is, since a panel shows the new tooltip over its menu: what changed
    /// meanwhile goes out once the menu has closed.
    bool IsMenuOpen() const;
    /// The program shows the item's menu itself now, or no longer does.
    void SetOwnMenuOpen(bool open);

    /// Whether the item is registered with a watcher that has a host.
    bool IsShown() const;
    /// The item's name on the bus; empty without a bus.
    wxString BusName() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
