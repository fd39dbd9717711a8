// The program's icon in the notification area and the entry point for
// nearly every user action: its menu (settings, notes, the user's program
// shortcuts, the screen-saver switch, the tools, help, About, Exit), the
// information balloon while the pointer rests on it, windows to the front on
// a left press and a new note on a double click.
#pragma once

#include "core/Clock.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>
#include <wx/taskbar.h>
#include <wx/timer.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class MainController;
class ScreenSaverInhibitor;
class TaskBarBaloon;
class TrayFallbackWindow;
class TrayIconEvents;
class TrayStatusNotifier;
class wxMenu;

/// The tray menu's own commands in menu order; their ids are consecutive.
enum class TrayCommand {
    Settings,
    NewNote,
    ShowAllNotes,        ///< handled by the tray
    DeleteAllNotes,
    DisableScreenSaver,  ///< handled by the tray
    TimeService,
    IpHelper,
    Help,
    About,
    Exit,
};

class CTray : public wxTaskBarIcon {
public:
    /// How many commands TrayCommand names.
    static constexpr int kCommandCount = 10;
    /// How long a notification area may take to embed the icon before the
    /// stand-in window shows, in milliseconds.
    static constexpr int kEmbedGraceMs = 3000;
    /// The icon's size in the stand-in window, and in the notification
    /// area until it gives the icon its own.
    static constexpr int kFallbackIconSize = 16;

    /// Reads the shortcut folder (file list and icons) and creates the hidden
    /// balloon, which shows the date of `clock`; `owner` performs the
    /// commands the tray does not handle itself.
    explicit CTray(MainController* owner, const wxString& shortcutFolder = "ShortcutMenu",
                   const Clock& clock = Clock::System());
    ~CTray() override;

    /// Shows the program's icon, a calendar page with `day` (of the month),
    /// with an empty tooltip, drawn at the sizes the panel shows it at. The
    /// first call also decides where: as a StatusNotifierItem when the
    /// session's panel shows those, else in the XEmbed notification area,
    /// else in the stand-in window.
    void UpdateTrayIcon(int day);

    /// Composes the panel's tooltip (the balloon's text) again, as when the
    /// public holidays arrived; nothing for an icon without one.
    void RefreshToolTip();

    /// The tray menu, built on first use and kept until the tray goes.
    wxMenu* CreatePopupMenu() override;

    /// The id of a menu command.
    static int CommandId(TrayCommand command);
    /// The command with menu id `id`, if it is one of the ten.
    static std::optional<TrayCommand> CommandFromId(int id);
    /// The id of "Add more Shortcuts"; shortcut entry i has this id + 1 + i.
    static int AddShortcutsId();
    /// The id of shortcut entry `index` (0 .. kMaxShortcutEntries - 1).
    static int ShortcutId(std::size_t index);

    /// The shortcut files listed at construction, in menu order.
    const std::vector<wxString>& ShortcutPaths() const { return shortcutPaths_; }
    /// Their 16 x 16 icons, same order (null where the desktop has none);
    /// read once, when first asked for.
    const std::vector<wxBitmap>& ShortcutIcons() const;
    /// The information balloon.
    TaskBarBaloon* Balloon() const { return balloon_; }
    /// The stand-in window; null until a missing notification area called for it.
    TrayFallbackWindow* FallbackWindow() const { return fallback_; }
    /// The icon's window and whether a notification area holds it.
    const TrayIconEvents& IconEvents() const { return *iconEvents_; }
    /// The icon as a StatusNotifierItem; null where the session has no bus.
    TrayStatusNotifier* StatusNotifier() const { return statusNotifier_.get(); }
    /// The screen-saver switch behind "Disable ScreenSaver".
    const ScreenSaverInhibitor& ScreenSaver() const { return *screenSaver_; }

protected:
    /// The kept menu, so that the toolkit never deletes it.
    wxMenu* GetPopupMenu() override;

private:
    void OnRightUp(wxTaskBarIconEvent& event);
    void OnRightPress(wxTaskBarIconEvent& event);
    void OnLeftDown(wxTaskBarIconEvent& event);
    void OnLeftDClick(wxTaskBarIconEvent& event);
    void OnMove(wxTaskBarIconEvent& event);
    void LaunchShortcut(wxCommandEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    void OnEmbedWait(wxTimerEvent& event);

    void OnEmbeddedChanged(bool embedded);
    void OnStatusNotifierShown(bool shown);
    void UseXEmbed();
    void SetXEmbedIcon();
    /// The day's icon in each size a StatusNotifierItem offers.
    std::vector<wxImage> DayIcons() const;
    void ShowFallback();
    wxMenu* BuildShortcutMenu() const;

    MainController* owner_;
    wxString shortcutFolder_;
    wxMenu* menu_ = nullptr;
    std::vector<wxString> shortcutPaths_;
    // Read with the first menu: the icon theme stays out of the start-up.
    mutable std::vector<wxBitmap> shortcutIcons_;
    mutable bool shortcutIconsRead_ = false;
    TaskBarBaloon* balloon_ = nullptr;

    std::unique_ptr<TrayIconEvents> iconEvents_;
    std::unique_ptr<ScreenSaverInhibitor> screenSaver_;
    int day_ = 1;
    wxBitmap image_;  // the stand-in window's
    bool placementChecked_ = false;
    bool menuShown_ = false;
    wxTimer embedWait_;
    TrayFallbackWindow* fallback_ = nullptr;
    std::unique_ptr<TrayStatusNotifier> statusNotifier_;
    bool xembedIcon_ = false;

    wxDECLARE_EVENT_TABLE();
};
