#include "DeskvioDialog.h"

#include "app/AboutDialog.h"
#include "app/BackgroundUpdate.h"
#include "app/HolidayLoader.h"
#include "app/OrderlyExit.h"
#include "core/ResourceArchive.h"
#include "core/SettingsFile.h"
#include "core/ShippedFiles.h"
#include "calendar/CalendarView.h"
#include "calendar/PublicHolidays.h"
#include "calendar/wxRichCalendar.h"
#include "network/CIpInfo.h"
#include "notes/NoteManager.h"
#include "platform/DesktopPin.h"
#include "platform/WallClockAlarm.h"
#include "timeservice/Datetime.h"
#include "tray/CTray.h"
#include "platform/DefaultApplication.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/filename.h>
#include <wx/fontpicker.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/radiobox.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/treebook.h>
#include <wx/treectrl.h>
#include <wx/app.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <cstdio>

#include <unistd.h>

namespace {
AppPaths appPaths;
}

const AppPaths& GetAppPaths() { return appPaths; }
void SetAppPaths(const AppPaths& paths) { appPaths = paths; }

wxBEGIN_EVENT_TABLE(DeskvioDialog, wxDialog)
    EVT_CLOSE(DeskvioDialog::OnClose)
    EVT_TIMER(wxID_ANY, DeskvioDialog::OnUpdateTimer)
    EVT_COMMAND(BackgroundUpdate::ID_DAYCHANGED, dayChangedEvent, DeskvioDialog::OnDayChanged)
wxEND_EVENT_TABLE()

DeskvioDialog::DeskvioDialog(wxWindow* parent, const Clock& clock)
    : clock_(clock), exit_(std::make_unique<OrderlyExit>([this] { CloseNow(); })) {
    // Caption only: no system menu and no close box.
    Create(parent, wxID_ANY, GetAppPaths().title, wxDefaultPosition, wxDefaultSize, wxCAPTION,
           "wxID_ANY");
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    note_.font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);

    // The picture archive first: every window below takes its pictures from it.
    RegisterAppArchive();
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(LoadImage(resourceBase, "Deskvio.ico")));
    SetIcon(icon);

    // File names, relative to the working directory.
    settingsPath_ = GetAppPaths().baseName + ".ini";
    databasePath_ = GetAppPaths().baseName + ".db";

    ResetToDefaults();
    SettingsFile(settingsPath_).CreateIfMissing();

    calendar_ = new CalendarView(this, clock_);

    referenceDay_ = clock_.Today();

    calendarChanged_ = true;
    LoadSettings();

    if (!wxFileName::DirExists("ShortcutMenu"))
        wxFileName::Mkdir("ShortcutMenu", 0777);

    noteStore_ = new NoteManager(*this, databasePath_);

    // Reads the adapters at once.
    ipInfo_ = new CIpInfo;
    ipInfo_->SetEndpoint(1, ip_.endpoint1);
    ipInfo_->SetEndpoint(2, ip_.endpoint2);
    // The adapters are read again as the kernel reports a change, so the
    // "Local IP:" box, the IP changer and the balloon show the current ones.
    ipInfo_->WatchAddressChanges([this] { RefreshAddressPage(); });

    tray_ = new CTray(this, "ShortcutMenu", clock_);

    // The first background tick runs at once.
    backgroundUpdate_ = new BackgroundUpdate(this, *ipInfo_, clock_);
    StartBackgroundTick();

    updateTimer_ = new wxTimer(this);
    ResumeBackgroundTicks();
    // The new date is noticed at midnight, without a look at the clock before.
    dayAlarm_ = std::make_unique<WallClockAlarm>([this] { OnDayAlarm(); });
    SetDayAlarm();

    SetTitle(GetAppPaths().title);
    // The settings pages wait until the user first opens them.
}

DeskvioDialog::~DeskvioDialog() {
    // Holidays still being read are not waited for.
    holidayLoader_.reset();
    delete noteStore_;  // only when destroyed without the close handler
    noteStore_ = nullptr;
    wxString error;
    if (!SaveSettings(&error)) {
        // Nobody is left to show a box to at exit.
        const wxString report = wxString::Format(_("The settings could not be saved: %s"), error);
        std::fprintf(stderr, "%s\n", report.utf8_str().data());
    }
    updateTimer_->Stop();
    delete updateTimer_;
    updateTimer_ = nullptr;
    dayAlarm_.reset();
    delete tray_;
    tray_ = nullptr;
    // Requests still in flight are abandoned, their answers discarded; the
    // threads that made them end at once and are waited for before the IP
    // information goes.
    ipInfo_->AbandonRequests();
    JoinAddressUpdate();
    backgroundUpdate_->Finish();
    delete ipInfo_;
    ipInfo_ = nullptr;
    delete backgroundUpdate_;
    backgroundUpdate_ = nullptr;
    delete calendar_;
    calendar_ = nullptr;
    ResourceArchive::Release();
}

void DeskvioDialog::OnClose(wxCloseEvent& event) {
    // The window manager may give the settings a close box although they ask
    // for none: it means "Close", never the end of the program.
    if (event.CanVeto()) {
        event.Veto();
        if (IsShown()) HideSettings();
        return;
    }
    RequestExit();
}

void DeskvioDialog::RequestExit() {
    exit_->Request();
}

void DeskvioDialog::CloseNow() {
    // Nothing waits for an Internet-IP request still under way.
    ipInfo_->AbandonRequests();
    // Every note window saves itself while the store destroys it.
    delete noteStore_;
    noteStore_ = nullptr;
    Destroy();
    // The dialog is hidden, so nothing else may wake the idle processing
    // that performs the deferred destruction and so ends the program.
    wxTheApp->WakeUpIdle();
}

void DeskvioDialog::EnsurePages() {
    if (book_) return;
    BuildPages();
    ShowNoteValues();
    ShowAddressValues();
    CalendarToControls(calendarValues_);
    SelectCurrentMonth();
    ConnectReactions();
}

void DeskvioDialog::SelectCurrentMonth() {
    const wxDateTime today = clock_.Today();
    monthChoice_->SetSelection(today.GetMonth());
    yearSpin_->SetValue(today.GetYear());
}

// ---- Settings -------------------------------------------------------------

void DeskvioDialog::ResetToDefaults() {
    const Settings d = Settings::Defaults(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    note_ = d.note;
    // The service endpoints are not choices of the settings pages: they stay.
    IpSettings ip = d.ip;
    ip.endpoint1 = ip_.endpoint1;
    ip.endpoint2 = ip_.endpoint2;
    ip_ = ip;
    calendarChanged_ = true;
    SetCalendarValues(d.calendar, false);
}

void DeskvioDialog::LoadSettings() {
    std::unique_ptr<wxFileConfig> cfg = SettingsFile(settingsPath_).Read();
    const Settings s = ReadSettings(*cfg, Settings::Defaults(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)));

    note_ = s.note;
    ip_ = s.ip;
    if (book_) {
        ShowNoteValues();
        ShowAddressValues();
    }

    calendarChanged_ = true;
    SetCalendarValues(s.calendar, true);
    ApplyCalendarSettings();
    // Placed after styling, so that the check for a place off every screen
    // uses the calendar's real size.
    calendar_->PlaceAt(s.calendar.posX, s.calendar.posY);
}

void DeskvioDialog::ApplyCalendarSettings() {
    if (!calendarChanged_) return;
    const CalendarSettings values = CalendarValues();
    calendar_->ApplySettings(values);
    calendarChanged_ = false;
    // Releasing turns the toggle off, so its state is read first.
    const bool embed = values.embed;
    calendar_->SetEmbedded(false);
    if (embed) calendar_->SetEmbedded(true);
}

bool DeskvioDialog::SaveSettings(wxString* error) {
    Settings s;
    s.note = note_;
    s.ip = ip_;
    s.calendar = CalendarValues();
    return SettingsFile(settingsPath_).Rewrite([&s](wxFileConfig& cfg) { WriteSettings(cfg, s); },
                                               error);
}

void DeskvioDialog::ShowNoteValues() {
    noteBgPicker_->SetColour(note_.background);
    noteFgPicker_->SetColour(note_.text);
    noteFontPicker_->SetSelectedFont(note_.font);
    noteOpacitySlider_->SetRange(0, 255);
    noteOpacitySlider_->SetValue(note_.opacity);
    noteOpacityLabel_->SetLabel(DecimalText(note_.opacity));
}

void DeskvioDialog::ShowAddressValues() {
    showLocalIpBox_->SetValue(ip_.showLocalIp);
    showInternetIpBox_->SetValue(ip_.showInternetIp);
    showMacBox_->SetValue(ip_.showMac);
    mailText_->ChangeValue(ip_.email);
}

CalendarSettings DeskvioDialog::CalendarValues() const {
    CalendarSettings c = book_ ? CalendarFromControls() : calendarValues_;
    const wxPoint place = calendar_ ? calendar_->GetPlace() : wxDefaultPosition;
    c.posX = place.x;
    c.posY = place.y;
    return c;
}

void DeskvioDialog::SetCalendarValues(const CalendarSettings& values, bool withShowStyleAndWeekName) {
    CalendarSettings c = values;
    c.style = wxClip(c.style, 0, 2);
    if (!withShowStyleAndWeekName) {
        const CalendarSettings current = CalendarValues();
        c.show = current.show;
        c.style = current.style;
        c.weekFullName = current.weekFullName;
    }
    calendarValues_ = c;
    if (book_) CalendarToControls(c);
}

CalendarSettings DeskvioDialog::CalendarFromControls() const {
    CalendarSettings c;
    c.show = showCalendar_->GetValue();
    c.embed = embedToggle_->GetValue();
    c.style = styleRadio_->GetSelection();
    c.opacity = calendarOpacitySlider_->GetValue();
    c.weekFullName = weekNameRadio_->GetSelection() == 0;
    c.showTitle = showTitle_->GetValue();
    c.showSurroundingWeek = showSurroundingWeek_->GetValue();
    c.showBackgroundText = showBackgroundText_->GetValue();
    c.showLunar = showLunar_->GetValue();
    c.showOtherInfo = showInfo_->GetValue();
    c.showMouseHover = showMouseHover_->GetValue();
    c.showLines = showLines_->GetValue();
    c.sundayFirst = sundayFirst_->GetValue();
    c.surroundingWeekColour = surroundingWeekColour_->GetColour();
    c.backgroundTextColour = backgroundTextColour_->GetColour();
    c.mouseHoverColour = mouseHoverColour_->GetColour();
    c.linesColour = linesColour_->GetColour();
    c.titleColour = titleColour_->GetColour();
    c.weekFgColour = weekFgColour_->GetColour();
    c.weekBgColour = weekBgColour_->GetColour();
    c.saturdayColour = saturdayColour_->GetColour();
    c.sundayColour = sundayColour_->GetColour();
    c.normalColour = normalColour_->GetColour();
    c.todayColour = todayColour_->GetColour();
    c.titleLeftFont = titleLeftFont_->GetSelectedFont();
    c.titleRightFont = titleRightFont_->GetSelectedFont();
    c.backgroundTextFont = backgroundTextFont_->GetSelectedFont();
    c.weekFont = weekFont_->GetSelectedFont();
    c.dayFont = dayFont_->GetSelectedFont();
    c.lunarFont = lunarFont_->GetSelectedFont();
    return c;
}

void DeskvioDialog::CalendarToControls(const CalendarSettings& c) {
    showCalendar_->SetValue(c.show);
    styleRadio_->SetSelection(c.style);
    weekNameRadio_->SetSelection(c.weekFullName ? 0 : 1);
    embedToggle_->SetValue(c.embed);
    calendarOpacitySlider_->SetValue(c.opacity);
    calendarOpacityLabel_->SetLabel(DecimalText(c.opacity));
    showTitle_->SetValue(c.showTitle);
    showSurroundingWeek_->SetValue(c.showSurroundingWeek);
    showBackgroundText_->SetValue(c.showBackgroundText);
    showLunar_->SetValue(c.showLunar);
    showInfo_->SetValue(c.showOtherInfo);
    showMouseHover_->SetValue(c.showMouseHover);
    showLines_->SetValue(c.showLines);
    sundayFirst_->SetValue(c.sundayFirst);
    surroundingWeekColour_->SetColour(c.surroundingWeekColour);
    backgroundTextColour_->SetColour(c.backgroundTextColour);
    mouseHoverColour_->SetColour(c.mouseHoverColour);
    linesColour_->SetColour(c.linesColour);
    titleColour_->SetColour(c.titleColour);
    weekFgColour_->SetColour(c.weekFgColour);
    weekBgColour_->SetColour(c.weekBgColour);
    saturdayColour_->SetColour(c.saturdayColour);
    sundayColour_->SetColour(c.sundayColour);
    normalColour_->SetColour(c.normalColour);
    todayColour_->SetColour(c.todayColour);
    titleLeftFont_->SetSelectedFont(c.titleLeftFont);
    titleRightFont_->SetSelectedFont(c.titleRightFont);
    backgroundTextFont_->SetSelectedFont(c.backgroundTextFont);
    weekFont_->SetSelectedFont(c.weekFont);
    dayFont_->SetSelectedFont(c.dayFont);
    lunarFont_->SetSelectedFont(c.lunarFont);
}

// ---- Controller operations --------------------------------------------------

void DeskvioDialog::ShowMainWindows(bool atStartup) {
    if (atStartup) {
        Hide();
        tray_->UpdateTrayIcon(referenceDay_.GetDay());
        noteStore_->ShowAllNotes();
        if (IsCalendarShown()) {
            calendar_->Show();
            // Read once the calendar is on the screen: the reading never
            // delays its first paint, nor takes the processor from it.
            calendar_->CallAfterFirstPaint([this] { LoadHolidays(); }, 1000);
        } else {
            LoadHolidays();
        }
        return;
    }
    EnsurePages();
    updateTimer_->Stop();
    RefreshAddressPage();
    Show();
    BringAllToFront();
    // The raise above may reach the window manager before it has mapped the
    // settings (shown anew after a close): they are raised once more when
    // they are on the screen.
    KeepSettingsAbove({this});
    // The keys start in the page list, on the page chosen for the user.
    book_->GetTreeCtrl()->SetFocus();
}

void DeskvioDialog::LoadHolidays() {
    if (holidayLoader_) return;
    // The shipped schedule, then the data folder's own.
    holidayLoader_ = std::make_unique<HolidayLoader>(
        *this, ShippedFileFolders(wxStandardPaths::Get().GetExecutablePath(), ShippedKind::Data),
        wxGetCwd() + wxFILE_SEP_PATH + "holidays", [this](std::shared_ptr<const PublicHolidays> holidays) {
            holidays_ = std::move(holidays);
            calendar_->SetHolidays(holidays_);
            tray_->RefreshToolTip();
        });
}

void DeskvioDialog::RefreshAddressPage() {
    if (!book_) return;
    wxString local = ipInfo_->GetLocalIPText(true, true);
    local.Replace(" || ", "\n");
    local.Trim();
    localIpText_->ChangeValue(local);
    internetIpText_->ChangeValue(ipInfo_->GetInternetIP());
}

void DeskvioDialog::StartBackgroundTick() {
    TickSnapshot snapshot;
    snapshot.showLocalIp = ip_.showLocalIp;
    snapshot.showInternetIp = ip_.showInternetIp;
    snapshot.email = ip_.email;
    snapshot.referenceDay = referenceDay_;
    backgroundUpdate_->Start(snapshot);
}

void DeskvioDialog::OnUpdateTimer(wxTimerEvent&) {
    StartBackgroundTick();
}

void DeskvioDialog::ResumeBackgroundTicks() {
    // Only the Internet-IP check needs a regular look; the date has its alarm.
    if (ip_.showInternetIp)
        updateTimer_->Start(timerInterval_, wxTIMER_CONTINUOUS);
    else
        updateTimer_->Stop();
}

void DeskvioDialog::SetDayAlarm() {
    dayAlarm_->RingAt((wxDateTime::Today() + wxDateSpan::Day()).GetTicks());
}

void DeskvioDialog::OnDayAlarm() {
    // A new day, or the clock was set. The tick waits while the settings
    // are shown, as the regular ones do.
    if (IsShown())
        tickAfterSettings_ = true;
    else
        StartBackgroundTick();
    SetDayAlarm();
}

void DeskvioDialog::OnDayChanged(wxCommandEvent& event) {
    referenceDay_ = BackgroundUpdate::ChangedDay(event);
    tray_->UpdateTrayIcon(referenceDay_.GetDay());
    calendar_->ShowMonth(referenceDay_.GetYear(), referenceDay_.GetMonth() + 1);
}

void DeskvioDialog::OnUpdateAddresses(wxCommandEvent&) {
    if (addressUpdateRunning_) return;
    JoinAddressUpdate();
    ipInfo_->Refresh();
    RefreshAddressPage();
    // The request may take up to its time-out: the window stays responsive,
    // the button waits for the answer.
    updateButton_->Disable();
    addressUpdateRunning_ = true;
    addressUpdate_ = std::thread([this, email = ip_.email.Clone()] {
        ipInfo_->FetchInternetIP(email, 1);
        addressUpdateRunning_ = false;
        CallAfter(&DeskvioDialog::OnAddressesUpdated);
    });
}

void DeskvioDialog::OnAddressesUpdated() {
    if (addressUpdateRunning_) return;
    JoinAddressUpdate();
    RefreshAddressPage();
    updateButton_->Enable();
}

void DeskvioDialog::JoinAddressUpdate() {
    if (addressUpdate_.joinable()) addressUpdate_.join();
}

void DeskvioDialog::BringAllToFront() {
    // The calendar stands on the desktop and the notes lie on it: a note the
    // user put over the calendar stays above it.
    if (IsCalendarShown()) calendar_->Raise();
    if (noteStore_) noteStore_->RaiseAllNotes();
    // Last, so that the settings end above the notes and the calendar and
    // keep the focus.
    if (IsShown()) Raise();
}

void DeskvioDialog::RaiseAllNotes() {
    if (IsShown()) Raise();
    if (noteStore_) noteStore_->RaiseAllNotes();
}

void DeskvioDialog::NewNote() {
    if (noteStore_) noteStore_->NewNote(320, 240);
}

void DeskvioDialog::SelectPage(const wxString& title) {
    EnsurePages();
    for (size_t i = 0; i < book_->GetPageCount(); ++i) {
        if (book_->GetPageText(i) == title) {
            book_->SetSelection(i);
            return;
        }
    }
    book_->SetSelection(0);
}

void DeskvioDialog::OnCommand(int id) {
    const std::optional<TrayCommand> command = CTray::CommandFromId(id);
    if (!command) return;
    switch (*command) {
    case TrayCommand::Settings:
        ShowMainWindows(false);
        break;
    case TrayCommand::NewNote:
        NewNote();
        break;
    case TrayCommand::DeleteAllNotes:
        if (noteStore_) noteStore_->DeleteAllNotes();
        break;
    case TrayCommand::Help:
        ShowHelp();
        break;
    case TrayCommand::About:
        ShowAbout();
        break;
    case TrayCommand::Exit:
        RequestExit();
        break;
    case TrayCommand::TimeService: {
        Datetime timeService(nullptr, clock_);
        timeService.ShowModal();
        break;
    }
    case TrayCommand::IpHelper:
        if (ipInfo_) ipInfo_->OpenProfileDialog();
        break;
    case TrayCommand::ShowAllNotes:  // the tray handles these two itself
    case TrayCommand::DisableScreenSaver:
        break;
    }
}

void DeskvioDialog::ShowAbout() {
    AboutDialog about(this);
    about.ShowModal();
}

void DeskvioDialog::ShowHelp() {
    // Named after the program, in the language of its texts where there is
    // one, else in English: in the working folder, beside the program or
    // where the install put it.
    const wxString& baseName = GetAppPaths().baseName;
    const wxLocale* locale = wxGetLocale();
    const wxString language =
        locale && locale->IsLoaded(baseName) ? locale->GetCanonicalName() : wxString();
    const std::vector<wxString> folders =
        ShippedFileFolders(wxStandardPaths::Get().GetExecutablePath());
    const std::vector<wxString> names = HelpDocumentNames(baseName, language);
    wxString path;
    for (auto name = names.begin(); path.empty() && name != names.end(); ++name)
        path = FindShippedFile(*name, folders);
    if (path.empty()) {
        wxLogError("%s", wxString::Format(_("The help document %s was not found."), names.back()));
        return;
    }
    if (!OpenWithDefaultApplication(path))
        wxLogError("%s", wxString::Format(_("The help document %s could not be opened."), path));
}

bool DeskvioDialog::PinToDesktop(wxTopLevelWindow* window, bool pin, int alpha) {
    return ::PinToDesktop(window, pin, alpha);
}

// The note values live in their members; the note page follows them at once.
int DeskvioDialog::NoteOpacity() const { return note_.opacity; }

int DeskvioDialog::CalendarOpacity() const {
    return book_ ? calendarOpacitySlider_->GetValue() : calendarValues_.opacity;
}

void DeskvioDialog::SetCalendarEmbedToggle(bool on) {
    if (book_)
        embedToggle_->SetValue(on);
    else
        calendarValues_.embed = on;
}

bool DeskvioDialog::ShowOtherInfo() const {
    return calendar_->GetCalendar()->showOtherInfo;
}

bool DeskvioDialog::IsCalendarShown() const {
    return book_ ? showCalendar_->GetValue() : calendarValues_.show;
}
