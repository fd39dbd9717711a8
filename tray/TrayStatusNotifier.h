// The tray icon on desktops whose panel shows StatusNotifierItems instead
// of holding XEmbed icons. It behaves as the XEmbed icon does by handing the
// tray the same events: an activation is a left press (two within the
// double-click time a double click as well), a click in the exported menu
// is the menu command, and a host's request for the item's own menu pops up
// the same kept menu. Hosts send no hover, so the balloon's title and text
// are the tooltip, kept current to the minute.
#pragma once

#include "tray/DoubleActivation.h"

#include <wx/event.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <vector>

class StatusNotifierItem;
class TaskBarBaloon;
class wxMenu;
class wxTaskBarIcon;
class wxPopupWindow;

class TrayStatusNotifier : public wxEvtHandler {
public:
    /// Whether the session has a bus an item could be shown through.
    static bool Possible();
    /// Whether a watcher is on the session bus now.
    static bool WatcherPresent();

    /// An item for `tray` that exports the menu `menu` gives (asked when a
    /// panel first wants it) and takes its tooltip from `balloon`; the tray,
    /// menu and balloon must outlive it. `shownChanged` hears, from the
    /// event loop, whenever a host starts or stops showing the item.
    TrayStatusNotifier(wxTaskBarIcon& tray, std::function<wxMenu*()> menu,
                       const TaskBarBaloon& balloon, std::function<void(bool shown)> shownChanged);
    ~TrayStatusNotifier() override;

    /// The icon's pictures, one for each size offered.
    void SetIcon(const std::vector<wxImage>& sizes);
    /// Composes the tooltip again; hosts hear of it when it changed, once no
    /// menu of the item is open.
    void RefreshToolTip();

    /// Whether a host shows the item now.
    bool IsShown() const;
    /// The item on the bus.
    const StatusNotifierItem& Item() const { return *item_; }

private:
    void PopupMenuAt(int x, int y);
    void OnShownChanged(bool shown);
    void OnToolTipTimer(wxTimerEvent& event);

    wxTaskBarIcon& tray_;
    std::function<wxMenu*()> menu_;
    const TaskBarBaloon& balloon_;
    std::function<void(bool)> shownChanged_;
    std::unique_ptr<StatusNotifierItem> item_;
    DoubleActivation activations_;
    wxTimer toolTipTimer_;
    wxPopupWindow* anchor_ = nullptr;
    bool menuShown_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
