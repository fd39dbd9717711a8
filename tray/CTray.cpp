#include "tray/CTray.h"

#include "core/MainController.h"
#include "core/ResourceArchive.h"
#include "platform/DefaultApplication.h"
#include "platform/FileIcon.h"
#include "platform/Launcher.h"
#include "platform/ScreenSaver.h"
#include "platform/TrayIconEvents.h"
#include "tray/DayIcon.h"
#include "tray/Shortcuts.h"
#include "tray/TaskBarBaloon.h"
#include "tray/TrayFallbackWindow.h"
#include "tray/TrayStatusNotifier.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/windowid.h>

#include <algorithm>

namespace {

constexpr int kShortcutIdCount = static_cast<int>(kMaxShortcutEntries);

// The menu's ids, one consecutive block taken from the toolkit's id pool as
// the program starts: the ten commands, "Add more Shortcuts", then one id
// per possible shortcut entry. Reserved ids are never handed out again, so
// no window of the program can take one of them.
const int firstCommandId = wxIdManager::ReserveId(CTray::kCommandCount + 1 + kShortcutIdCount);
const int addShortcutsId = firstCommandId + CTray::kCommandCount;
const int lastShortcutId = addShortcutsId + kShortcutIdCount;

// A picture of the archive as a menu or window bitmap (null when missing).
wxBitmap ArchiveBitmap(const wxString& name) {
    const wxImage image = LoadImage(resourceBase, name);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

wxMenuItem* NewItem(wxMenu* menu, int id, const wxString& label, const wxString& image = {},
                    wxMenu* subMenu = nullptr) {
    wxMenuItem* item = new wxMenuItem(menu, id, label, wxEmptyString, wxITEM_NORMAL, subMenu);
    if (!image.empty()) {
        const wxBitmap bitmap = ArchiveBitmap(image);
        if (bitmap.IsOk())
            item->SetBitmap(bitmap);
    }
    return item;
}

// A file name as menu text: "&" would turn into a mnemonic and a tab would
// start an accelerator.
wxString MenuText(wxString text) {
    text.Replace("&", "&&");
    text.Replace("\t", " ");
    return text;
}

}  // namespace

wxBEGIN_EVENT_TABLE(CTray, wxTaskBarIcon)
    EVT_TASKBAR_RIGHT_UP(CTray::OnRightUp)
    EVT_TASKBAR_LEFT_DOWN(CTray::OnLeftDown)
    EVT_TASKBAR_LEFT_DCLICK(CTray::OnLeftDClick)
    EVT_TASKBAR_MOVE(CTray::OnMove)
    EVT_MENU_RANGE(addShortcutsId, lastShortcutId, CTray::LaunchShortcut)
    EVT_MENU_RANGE(firstCommandId, firstCommandId + CTray::kCommandCount - 1, CTray::OnMenuCommand)
    EVT_TASKBAR_CLICK(CTray::OnRightPress)
wxEND_EVENT_TABLE()

CTray::CTray(MainController* owner, const wxString& shortcutFolder, const Clock& clock)
    : owner_(owner),
      shortcutFolder_(shortcutFolder),
      iconEvents_(std::make_unique<TrayIconEvents>(*this)),
      screenSaver_(std::make_unique<ScreenSaverInhibitor>(
          wxTheApp ? wxTheApp->GetAppName() : wxString(),
          _("The screen saver is turned off from the tray menu"))),
      embedWait_(this) {
    // 1.-2. The shortcuts, read once; their icons with the first menu.
    shortcutPaths_ = ListShortcutFiles(shortcutFolder_);

    // 3. The balloon, hidden until the pointer rests on the icon.
    balloon_ = new TaskBarBaloon(owner_, clock);

    // 4. The menu waits for the first right click; the icon for UpdateTrayIcon.
    iconEvents_->OnEmbeddedChanged([this](bool embedded) { OnEmbeddedChanged(embedded); });
    iconEvents_->OnPictureSizeChanged([this](int) {
        if (xembedIcon_)
            SetXEmbedIcon();
    });
    Bind(wxEVT_TIMER, &CTray::OnEmbedWait, this, embedWait_.GetId());
}

CTray::~CTray() {
    embedWait_.Stop();
    statusNotifier_.reset();  // it exports the menu
    delete menu_;
    if (fallback_) {
        fallback_->DetachTray();
        fallback_->Destroy();
    }
    balloon_->Destroy();
}

int CTray::CommandId(TrayCommand command) {
    return firstCommandId + static_cast<int>(command);
}

std::optional<TrayCommand> CTray::CommandFromId(int id) {
    if (id < firstCommandId || id >= firstCommandId + kCommandCount)
        return std::nullopt;
    return static_cast<TrayCommand>(id - firstCommandId);
}

int CTray::AddShortcutsId() {
    return addShortcutsId;
}

int CTray::ShortcutId(std::size_t index) {
    return addShortcutsId + 1 + static_cast<int>(index);
}

void CTray::UpdateTrayIcon(int day) {
    day_ = day;
    image_ = wxBitmap(DrawDayIcon(day_, kFallbackIconSize));
    if (statusNotifier_)
        statusNotifier_->SetIcon(DayIcons());
    if (xembedIcon_)
        SetXEmbedIcon();
    if (fallback_)
        fallback_->SetImage(image_);

    if (!placementChecked_) {
        placementChecked_ = true;
        // The item waits on the bus even without a panel there yet: one
        // that starts later (or restarts) shows it and the other routes give way.
        if (TrayStatusNotifier::Possible()) {
            statusNotifier_ = std::make_unique<TrayStatusNotifier>(
                *this, [this] { return CreatePopupMenu(); }, *balloon_,
                [this](bool shown) { OnStatusNotifierShown(shown); });
            statusNotifier_->SetIcon(DayIcons());
        }
        if (statusNotifier_ && TrayStatusNotifier::WatcherPresent())
            embedWait_.StartOnce(kEmbedGraceMs);  // the time a panel has to show the item
        else
            UseXEmbed();
    }
}

std::vector<wxImage> CTray::DayIcons() const {
    std::vector<wxImage> icons;
    for (const int size : kDayIconSizes)
        icons.push_back(DrawDayIcon(day_, size));
    return icons;
}

void CTray::UseXEmbed() {
    xembedIcon_ = true;
    SetXEmbedIcon();
    if (!IsAvailable())
        ShowFallback();
    else if (!iconEvents_->IsEmbedded())
        embedWait_.StartOnce(kEmbedGraceMs);
}

void CTray::SetXEmbedIcon() {
    // At the size the notification area shows it, once it has said; the
    // fall-back's size until then.
    const int size = iconEvents_->PictureSize();
    iconEvents_->SetIcon(DrawDayIcon(day_, size > 0 ? size : kFallbackIconSize), wxEmptyString);
}

wxMenu* CTray::GetPopupMenu() {
    return CreatePopupMenu();
}

wxMenu* CTray::CreatePopupMenu() {
    if (menu_)
        return menu_;
    menu_ = new wxMenu;
    menu_->Append(NewItem(menu_, CommandId(TrayCommand::Settings), _("Settings"), "settings.ico"));
    menu_->AppendSeparator();
    menu_->Append(NewItem(menu_, wxID_ANY, _("Shortcut"), {}, BuildShortcutMenu()));
    menu_->AppendSeparator();

    wxMenu* notes = new wxMenu;
    notes->Append(NewItem(notes, CommandId(TrayCommand::NewNote), _("New note"), "new_doc.png"));
    notes->Append(CommandId(TrayCommand::ShowAllNotes), _("Show all notes"));
    notes->Append(CommandId(TrayCommand::DeleteAllNotes), _("Delete all notes"));
    menu_->Append(NewItem(menu_, wxID_ANY, _("Note"), "text.png", notes));
    menu_->AppendSeparator();

    menu_->AppendCheckItem(CommandId(TrayCommand::DisableScreenSaver), _("Disable ScreenSaver"));
    menu_->AppendSeparator();
    menu_->Append(CommandId(TrayCommand::TimeService), _("Time Service"));
    menu_->Append(CommandId(TrayCommand::IpHelper), _("IP Helper"));
    menu_->AppendSeparator();
    menu_->Append(CommandId(TrayCommand::Help), _("Help"));
    menu_->Append(CommandId(TrayCommand::About), _("About"));
    menu_->Append(NewItem(menu_, CommandId(TrayCommand::Exit), _("Exit"), "exit.ico"));
    return menu_;
}

const std::vector<wxBitmap>& CTray::ShortcutIcons() const {
    if (!shortcutIconsRead_) {
        shortcutIconsRead_ = true;
        shortcutIcons_.reserve(shortcutPaths_.size());
        for (const wxString& path : shortcutPaths_)
            shortcutIcons_.push_back(SmallFileIcon(path, 16));
    }
    return shortcutIcons_;
}

wxMenu* CTray::BuildShortcutMenu() const {
    wxMenu* shortcuts = new wxMenu;
    shortcuts->Append(AddShortcutsId(), _("Add more Shortcuts"));
    shortcuts->AppendSeparator();
    const std::size_t count = std::min(shortcutPaths_.size(), kMaxShortcutEntries);
    for (std::size_t i = 0; i < count; ++i) {
        wxMenuItem* item = new wxMenuItem(shortcuts, ShortcutId(i),
                                          MenuText(ShortcutLabel(shortcutPaths_[i])));
        const wxBitmap& icon = ShortcutIcons()[i];
        if (icon.IsOk())
            item->SetBitmap(icon);
        shortcuts->Append(item);
    }
    return shortcuts;
}

void CTray::OnRightUp(wxTaskBarIconEvent& event) {
    if (menuShown_)
        return;
    menuShown_ = true;
    wxMenu* menu = CreatePopupMenu();
    if (fallback_ && event.GetEventObject() == fallback_)
        fallback_->PopupMenu(menu);
    else
        PopupMenu(menu);
    menuShown_ = false;
}

void CTray::OnRightPress(wxTaskBarIconEvent&) {
    // The menu opens on the release. Left to the toolkit, the press would
    // open a menu of its own as well.
}

void CTray::OnLeftDown(wxTaskBarIconEvent&) {
    owner_->BringAllToFront();
}

void CTray::OnLeftDClick(wxTaskBarIconEvent&) {
    owner_->NewNote();
}

void CTray::OnMove(wxTaskBarIconEvent& event) {
    // Kept clear of whatever the pointer rests on: the icon, or the stand-in.
    const wxRect icon = fallback_ && event.GetEventObject() == fallback_
                            ? fallback_->GetScreenRect()
                            : iconEvents_->ScreenRect();
    balloon_->BuildBalloonText(icon);
}

void CTray::LaunchShortcut(wxCommandEvent& event) {
    const int id = event.GetId();
    if (id == AddShortcutsId()) {
        OpenWithDefaultApplication(wxFileName::DirName(shortcutFolder_).GetAbsolutePath());
        return;
    }
    const std::size_t index = static_cast<std::size_t>(id - AddShortcutsId() - 1);
    if (index >= shortcutPaths_.size())
        return;
    // Failures are reported by the desktop or the toolkit, not by the tray.
    const wxString path = wxFileName(shortcutPaths_[index]).GetAbsolutePath();
    switch (ClassifyShortcut(path)) {
    case ShortcutKind::Program:
        StartProgram(path);
        break;
    case ShortcutKind::DesktopEntry:
        LaunchDesktopEntry(path);
        break;
    case ShortcutKind::Document:
        OpenWithDefaultApplication(path);
        break;
    }
}

void CTray::OnMenuCommand(wxCommandEvent& event) {
    const int id = event.GetId();
    switch (*CommandFromId(id)) {
    case TrayCommand::ShowAllNotes:
        owner_->RaiseAllNotes();
        break;
    case TrayCommand::DisableScreenSaver:
        // The check mark in the kept menu is the switch's state.
        screenSaver_->SetInhibited(menu_ ? menu_->IsChecked(id) : event.IsChecked());
        break;
    default:
        owner_->OnCommand(id);
        break;
    }
}

void CTray::OnEmbeddedChanged(bool embedded) {
    if (!placementChecked_ || !xembedIcon_)
        return;
    if (embedded) {
        embedWait_.Stop();
        if (fallback_)
            fallback_->Hide();
    } else if (!embedWait_.IsRunning()) {
        // The notification area went away, perhaps only to restart.
        embedWait_.StartOnce(kEmbedGraceMs);
    }
}

void CTray::OnStatusNotifierShown(bool shown) {
    if (shown) {
        embedWait_.Stop();
        if (xembedIcon_) {
            xembedIcon_ = false;
            RemoveIcon();
        }
        if (fallback_)
            fallback_->Hide();
    } else if (!xembedIcon_ && !embedWait_.IsRunning()) {
        // The panel went away, perhaps only to restart: the item registers
        // again when it is back.
        embedWait_.StartOnce(kEmbedGraceMs);
    }
}

void CTray::RefreshToolTip() {
    if (statusNotifier_ && statusNotifier_->IsShown())
        statusNotifier_->RefreshToolTip();
}

void CTray::OnEmbedWait(wxTimerEvent&) {
    if (statusNotifier_ && statusNotifier_->IsShown())
        return;
    if (!xembedIcon_)
        UseXEmbed();  // no panel showed the item in time
    else if (!iconEvents_->IsEmbedded())
        ShowFallback();
}

void CTray::ShowFallback() {
    if (!fallback_) {
        fallback_ = new TrayFallbackWindow(this, CommandId(TrayCommand::Exit));
        fallback_->SetImage(image_);
        fallback_->PlaceInCorner();
    }
    fallback_->Show();
}
