#include "tray/TrayStatusNotifier.h"

#include "core/ShippedFiles.h"
#include "platform/StatusNotifierItem.h"
#include "tray/TaskBarBaloon.h"

#include <wx/app.h>
#include <wx/popupwin.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/stdpaths.h>
#include <wx/taskbar.h>

#include <chrono>

namespace {

// GTK's double-click time where the desktop sets none.
constexpr int kDefaultDoubleClickMs = 400;
// The tooltip's clock is read again just after each minute begins.
constexpr long long kMinuteMs = 60000;
constexpr int kAfterMinuteMs = 50;

std::chrono::milliseconds DoubleClickTime() {
    const int ms = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
    return std::chrono::milliseconds(ms > 0 ? ms : kDefaultDoubleClickMs);
}

int MsToNextMinute() {
    using namespace std::chrono;
    const long long now =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<int>(kMinuteMs - now % kMinuteMs) + kAfterMinuteMs;
}

}  // namespace

bool TrayStatusNotifier::Possible() {
    return StatusNotifierItem::SessionBusKnown();
}

bool TrayStatusNotifier::WatcherPresent() {
    return StatusNotifierItem::WatcherPresent();
}

TrayStatusNotifier::TrayStatusNotifier(wxTaskBarIcon& tray, std::function<wxMenu*()> menu,
                                       const TaskBarBaloon& balloon,
                                       std::function<void(bool)> shownChanged)
    : tray_(tray),
      menu_(std::move(menu)),
      balloon_(balloon),
      shownChanged_(std::move(shownChanged)),
      activations_(DoubleClickTime()),
      toolTipTimer_(this) {
    // The item calls these while the bus delivers: each hands its work to
    // the event loop, so that nothing opens or ends inside the delivery.
    StatusNotifierItem::Handlers handlers;
    handlers.activate = [this](int, int) {
        // Timed on arrival: the pair is the user's two clicks, however
        // late the loop gets to them.
        const bool isDouble = activations_.IsDouble(DoubleActivation::Clock::now());
        wxQueueEvent(&tray_, new wxTaskBarIconEvent(wxEVT_TASKBAR_LEFT_DOWN, &tray_));
        if (isDouble)
            wxQueueEvent(&tray_, new wxTaskBarIconEvent(wxEVT_TASKBAR_LEFT_DCLICK, &tray_));
    };
    handlers.contextMenu = [this](int x, int y) { CallAfter([this, x, y] { PopupMenuAt(x, y); }); };
    handlers.menuCommand = [this](int id, bool checked) {
        // The same command the menu on screen sends, to the same handlers.
        wxCommandEvent* command = new wxCommandEvent(wxEVT_MENU, id);
        command->SetInt(checked);
        command->SetEventObject(menu_());
        wxQueueEvent(&tray_, command);
    };
    handlers.shownChanged = [this](bool shown) { CallAfter([this, shown] { OnShownChanged(shown); }); };

    const wxString name = wxTheApp ? wxTheApp->GetAppName() : wxString("tessivar");
    const wxString title = wxTheApp ? wxTheApp->GetAppDisplayName() : name;
    item_ = std::make_unique<StatusNotifierItem>(name, title, std::move(handlers));
    item_->SetMenu(menu_);
    // Installed, the icon has a name in the desktop's icon theme, which
    // hosts that look icons up by name use; the pictures stay, since only
    // they show the day.
    const wxString executable = wxStandardPaths::Get().GetExecutablePath();
    for (const wxString& themes : ShippedFileFolders(executable, ShippedKind::IconThemes)) {
        if (!FindShippedFile("hicolor/48x48/apps/" + name + ".png", {themes}).empty()) {
            item_->SetIconName(name, themes);
            break;
        }
    }
    RefreshToolTip();
    Bind(wxEVT_TIMER, &TrayStatusNotifier::OnToolTipTimer, this, toolTipTimer_.GetId());
}

TrayStatusNotifier::~TrayStatusNotifier() {
    *alive_ = false;
    toolTipTimer_.Stop();
    item_.reset();
    // Under an open menu the anchor goes once the menu has closed.
    if (anchor_ && !menuShown_)
        anchor_->Destroy();
}

void TrayStatusNotifier::SetIcon(const std::vector<wxImage>& sizes) {
    item_->SetIcon(sizes);
    // A new picture comes with a new day, and so a new date in the tooltip.
    RefreshToolTip();
}

void TrayStatusNotifier::RefreshToolTip() {
    // To the minute: it changes once a minute, and never shows seconds that
    // stand still until the next change.
    const BalloonTexts texts = balloon_.CurrentTexts(TimeShown::ToTheMinute);
    item_->SetToolTip(texts.title, texts.body);
}

bool TrayStatusNotifier::IsShown() const {
    return item_->IsShown();
}

void TrayStatusNotifier::PopupMenuAt(int x, int y) {
    if (menuShown_)
        return;
    if (!anchor_) {
        // A one-pixel window at the requested point for the menu to open
        // from (a popup: placed at once, as no window manager places it);
        // its menu events are the tray's, as with the icon's own menu.
        anchor_ = new wxPopupWindow(nullptr, wxBORDER_NONE);
        const auto toTray = [this](wxEvent& e) { tray_.ProcessEvent(e); };
        anchor_->Bind(wxEVT_MENU, toTray);
        anchor_->Bind(wxEVT_MENU_OPEN, toTray);
        anchor_->Bind(wxEVT_MENU_CLOSE, toTray);
    }
    menuShown_ = true;
    item_->SetOwnMenuOpen(true);
    const std::shared_ptr<bool> alive = alive_;
    wxPopupWindow* anchor = anchor_;
    anchor->SetSize(x, y, 1, 1);
    anchor->Show();
    anchor->PopupMenu(menu_(), 0, 0);
    if (!*alive) {
        // The program ended while the menu was open.
        anchor->Destroy();
        return;
    }
    anchor->Hide();
    menuShown_ = false;
    item_->SetOwnMenuOpen(false);
}

void TrayStatusNotifier::OnShownChanged(bool shown) {
    if (shown) {
        RefreshToolTip();
        toolTipTimer_.StartOnce(MsToNextMinute());
    } else {
        toolTipTimer_.Stop();
    }
    if (shownChanged_)
        shownChanged_(shown);
}

void TrayStatusNotifier::OnToolTipTimer(wxTimerEvent&) {
    RefreshToolTip();
    toolTipTimer_.StartOnce(MsToNextMinute());
}
