// The hidden main dialog: owner of every tool of the program and, when
// shown, the settings dialog.
#pragma once

#include "core/Clock.h"
#include "core/MainController.h"
#include "core/Settings.h"

#include <wx/datetime.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class BackgroundUpdate;
class HolidayLoader;
class OrderlyExit;
class PublicHolidays;
class CalendarView;
class CTray;
class CIpInfo;
class NoteManager;
class WallClockAlarm;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxColourPickerCtrl;
class wxFontPickerCtrl;
class wxRadioBox;
class wxSlider;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;
class wxTopLevelWindow;
class wxTreebook;

class DeskvioDialog : public wxDialog, public MainController {
public:
    /// Builds every tool of the program. `clock` is the time they all work
    /// from (today's date, the day change, the Time Service) and must
    /// outlive the dialog.
    explicit DeskvioDialog(wxWindow* parent, const Clock& clock = Clock::System());
    ~DeskvioDialog() override;

    // MainController
    void ShowMainWindows(bool atStartup) override;
    void BringAllToFront() override;
    void RaiseAllNotes() override;
    void NewNote() override;
    void SelectPage(const wxString& title) override;
    void OnCommand(int id) override;
    void ShowAbout() override;
    bool PinToDesktop(wxTopLevelWindow* window, bool pin, int alpha) override;
    wxColour NoteBgColour() const override { return note_.background; }
    wxColour NoteFgColour() const override { return note_.text; }
    wxFont NoteFont() const override { return note_.font; }
    int NoteOpacity() const override;
    int CalendarOpacity() const override;
    void SetCalendarEmbedToggle(bool on) override;
    bool IsCalendarShown() const override;
    bool ShowOtherInfo() const override;
    const PublicHolidays* Holidays() const override { return holidays_.get(); }
    bool ShowLocalIp() const override { return ip_.showLocalIp; }
    bool ShowInternetIp() const override { return ip_.showInternetIp; }
    bool ShowMac() const override { return ip_.showMac; }
    CIpInfo* IpInfo() override { return ipInfo_; }

    /// Ends the program from wherever the user is (the tray's "Exit", a
    /// termination signal): open menus, modal dialogs and message boxes are
    /// ended first, then the program closes from the main loop with
    /// everything saved. Safe inside a nested loop and more than once.
    void RequestExit();

    /// Builds the settings pages, showing the values held, the first time
    /// they are needed (the settings shown, a page selected).
    void EnsurePages();

    /// Reads the settings file into the members and the calendar controls.
    void LoadSettings();
    /// Rewrites the settings file from the members and the calendar controls.
    /// False when the file could not be written; `error`, when given, then
    /// holds why (the file and the system's reason, translated), ready to be
    /// shown to the user as it stands.
    bool SaveSettings(wxString* error = nullptr);
    /// Puts the defaults into the members and the calendar controls.
    void ResetToDefaults();

    /// Opens the help document with the desktop's default application; a
    /// document that is missing or cannot be opened is an error in the log.
    void ShowHelp();

    /// Pushes the calendar settings of the calendar pages into the calendar
    /// window when they changed since the last time.
    void ApplyCalendarSettings();

    /// Shows the adapters and the last known Internet address on the IP Address page.
    void RefreshAddressPage();

    /// The settings file path (base name + ".ini").
    const wxString& SettingsPath() const { return settingsPath_; }

    /// The period of the background tick while the settings are hidden and
    /// the Internet address is shown (its check is what needs the period; a
    /// new day is noticed at midnight anyway): ten minutes, unless a test
    /// shortens it. Takes effect at once when running.
    void SetUpdateInterval(int milliseconds);

private:
    void BuildPages();
    wxWindow* BuildNotePage(wxWindow* parent);
    wxWindow* BuildCalendarPage(wxWindow* parent);
    wxWindow* BuildTitlePage(wxWindow* parent);
    wxWindow* BuildWeekPage(wxWindow* parent);
    wxWindow* BuildDayPage(wxWindow* parent);
    wxWindow* BuildAddressPage(wxWindow* parent);

    /// The calendar values: those of the calendar pages once they exist,
    /// with the calendar window's place.
    CalendarSettings CalendarValues() const;
    /// Puts `values` into the calendar pages or, before they exist, into the
    /// member that stands for them.
    void SetCalendarValues(const CalendarSettings& values, bool withShowStyleAndWeekName);
    CalendarSettings CalendarFromControls() const;
    void CalendarToControls(const CalendarSettings& values);
    void ShowNoteValues();
    void ShowAddressValues();
    /// The year field and the month choice show the current month.
    void SelectCurrentMonth();

    /// Binds what each control of the pages and each button does.
    void ConnectReactions();
    /// Copies the address page into the members, pushes the calendar pages
    /// into the calendar, shows or hides it and saves the settings.
    void Apply();
    /// Hides the settings and lets the background tick run again.
    void HideSettings();
    /// Raises the settings again above each of `windows`, just shown, once
    /// it is on the screen.
    void KeepSettingsAbove(const std::vector<wxTopLevelWindow*>& windows);
    /// Restores the defaults: members, the note and address pages, the
    /// calendar pages (applied later) and every note window.
    void RestoreDefaults();
    /// The calendar shows the month of the year field and the month choice.
    void ShowChosenMonth();
    /// The calendar follows the "Embed to desktop" toggle; a refusal puts
    /// the toggle back.
    void FollowEmbedToggle();
    void OnNoteOpacity(wxScrollEvent& event);
    void OnCalendarOpacity(wxScrollEvent& event);
    void OnToday(wxCommandEvent& event);

    void OnClose(wxCloseEvent& event);
    /// The close path of an exit: run by the orderly exit once no nested
    /// loop is left. The notes save themselves, the dialog is destroyed and
    /// its destructor saves the settings.
    void CloseNow();
    void OnUpdateAddresses(wxCommandEvent& event);
    /// Shows the answer of the "Update" request once its thread has ended.
    void OnAddressesUpdated();
    /// Waits for the thread of an "Update" request, if one was started.
    void JoinAddressUpdate();
    void OnUpdateTimer(wxTimerEvent& event);
    void OnDayChanged(wxCommandEvent& event);
    /// Starts one background tick over the settings as they stand now.
    void StartBackgroundTick();
    /// Lets the regular background tick run, if the settings need it.
    void ResumeBackgroundTicks();
    /// Starts reading the public holidays, once.
    void LoadHolidays();
    /// Sets the day alarm to the coming midnight.
    void SetDayAlarm();
    void OnDayAlarm();

    const Clock& clock_;

    // Created first, so that it sees every modal dialog of the program.
    std::unique_ptr<OrderlyExit> exit_;

    // Owned tools, deleted in the fixed order of the destructor (the note
    // store by the close handler, before).
    NoteManager* noteStore_ = nullptr;
    CIpInfo* ipInfo_ = nullptr;
    CalendarView* calendar_ = nullptr;
    CTray* tray_ = nullptr;
    BackgroundUpdate* backgroundUpdate_ = nullptr;

    wxString settingsPath_;
    wxString databasePath_;

    // Settings held as members (groups NOTE and IP).
    NoteSettings note_;
    IpSettings ip_;

    // The calendar values until the calendar pages are built; from then on
    // the pages hold them, changes waiting for Apply included.
    CalendarSettings calendarValues_;

    // China's public holidays, read on a thread of their own at start-up.
    std::unique_ptr<HolidayLoader> holidayLoader_;
    std::shared_ptr<const PublicHolidays> holidays_;

    wxDateTime referenceDay_;
    wxTimer* updateTimer_ = nullptr;
    int timerInterval_ = 600000;
    std::unique_ptr<WallClockAlarm> dayAlarm_;
    // The day alarm rang while the settings were shown.
    bool tickAfterSettings_ = false;
    bool calendarChanged_ = false;

    // The Internet-IP request of the "Update" button runs on a thread of its
    // own, so that the window stays responsive while it waits.
    std::thread addressUpdate_;
    std::atomic<bool> addressUpdateRunning_{false};

    // Controls of the settings pages.
    wxTreebook* book_ = nullptr;
    wxStaticText* noteOpacityLabel_ = nullptr;
    wxSlider* noteOpacitySlider_ = nullptr;
    wxColourPickerCtrl* noteFgPicker_ = nullptr;
    wxColourPickerCtrl* noteBgPicker_ = nullptr;
    wxFontPickerCtrl* noteFontPicker_ = nullptr;

    wxCheckBox* showCalendar_ = nullptr;
    wxToggleButton* embedToggle_ = nullptr;
    wxSpinCtrl* yearSpin_ = nullptr;
    wxChoice* monthChoice_ = nullptr;
    wxButton* todayButton_ = nullptr;
    wxRadioBox* styleRadio_ = nullptr;
    wxStaticText* calendarOpacityLabel_ = nullptr;
    wxSlider* calendarOpacitySlider_ = nullptr;
    wxCheckBox* showSurroundingWeek_ = nullptr;
    wxColourPickerCtrl* surroundingWeekColour_ = nullptr;
    wxCheckBox* showBackgroundText_ = nullptr;
    wxColourPickerCtrl* backgroundTextColour_ = nullptr;
    wxFontPickerCtrl* backgroundTextFont_ = nullptr;
    wxCheckBox* showLunar_ = nullptr;
    wxFontPickerCtrl* lunarFont_ = nullptr;
    wxCheckBox* showInfo_ = nullptr;
    wxCheckBox* showMouseHover_ = nullptr;
    wxColourPickerCtrl* mouseHoverColour_ = nullptr;
    wxCheckBox* showLines_ = nullptr;
    wxColourPickerCtrl* linesColour_ = nullptr;
    wxCheckBox* showTitle_ = nullptr;
    wxColourPickerCtrl* titleColour_ = nullptr;
    wxFontPickerCtrl* titleLeftFont_ = nullptr;
    wxFontPickerCtrl* titleRightFont_ = nullptr;
    wxRadioBox* weekNameRadio_ = nullptr;
    wxCheckBox* sundayFirst_ = nullptr;
    wxColourPickerCtrl* weekFgColour_ = nullptr;
    wxColourPickerCtrl* weekBgColour_ = nullptr;
    wxFontPickerCtrl* weekFont_ = nullptr;
    wxColourPickerCtrl* normalColour_ = nullptr;
    wxColourPickerCtrl* saturdayColour_ = nullptr;
    wxColourPickerCtrl* sundayColour_ = nullptr;
    wxColourPickerCtrl* todayColour_ = nullptr;
    wxFontPickerCtrl* dayFont_ = nullptr;

    wxCheckBox* showLocalIpBox_ = nullptr;
    wxCheckBox* showMacBox_ = nullptr;
    wxCheckBox* showInternetIpBox_ = nullptr;
    wxTextCtrl* localIpText_ = nullptr;
    wxTextCtrl* internetIpText_ = nullptr;
    wxTextCtrl* mailText_ = nullptr;
    wxButton* updateButton_ = nullptr;

    wxButton* okButton_ = nullptr;
    wxButton* defaultButton_ = nullptr;
    wxButton* applyButton_ = nullptr;
    wxButton* aboutButton_ = nullptr;
    wxButton* closeButton_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

/// The process-wide paths and names, set once at start-up.
struct AppPaths {
    wxString baseName;  // executable name without folder and extension
    wxString title;     // translated application title
};
/// The values set by the application object at start-up.
const AppPaths& GetAppPaths();
void SetAppPaths(const AppPaths& paths);
