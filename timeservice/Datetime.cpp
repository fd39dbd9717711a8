#include "timeservice/Datetime.h"

#include "core/ResourceArchive.h"
#include "timeservice/CSNTPClient.h"
#include "timeservice/Countdown.h"
#include "timeservice/InternetTime.h"
#include "timeservice/SntpPacket.h"
#include "timeservice/TimeServerList.h"
#include "timeservice/wxMatrixDisplay.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

const long Datetime::ID_NOTEBOOK1 = wxNewId();
const long Datetime::ID_PANEL1 = wxNewId();
const long Datetime::ID_MAXTRIX_DATETIME = wxNewId();
const long Datetime::ID_TEXTCTRL1 = wxNewId();
const long Datetime::ID_STATICTEXT3 = wxNewId();
const long Datetime::ID_TEXTCTRL2 = wxNewId();
const long Datetime::ID_STATICTEXT4 = wxNewId();
const long Datetime::ID_TEXTCTRL3 = wxNewId();
const long Datetime::ID_STATICTEXT5 = wxNewId();
const long Datetime::ID_RADIOBOX1 = wxNewId();
const long Datetime::ID_BUTTON_START = wxNewId();
const long Datetime::ID_BUTTON_STOP = wxNewId();
const long Datetime::ID_PANEL2 = wxNewId();
const long Datetime::ID_STATICTEXT1 = wxNewId();
const long Datetime::ID_TEXTCTRL_LOCALTIME = wxNewId();
const long Datetime::ID_STATICTEXT6 = wxNewId();
const long Datetime::ID_TEXTCTRL_SERVERTIME = wxNewId();
const long Datetime::ID_STATICTEXT7 = wxNewId();
const long Datetime::ID_TEXTCTRL_DIFFTIME = wxNewId();
const long Datetime::ID_COMBOBOX_SERVERADDR = wxNewId();
const long Datetime::ID_STATICLINE1 = wxNewId();
const long Datetime::ID_BUTTON_SNTP_GETTIME = wxNewId();
const long Datetime::ID_BUTTON_SETTIME = wxNewId();
const long Datetime::ID_TIMER_CLOCK = wxNewId();
const long Datetime::ID_TIMER_COUNTDOWN = wxNewId();

namespace {

// The answers of the system to Set time and to the power-off: GetInt() is 1
// when done, GetString() the reason when not.
wxDEFINE_EVENT(EVT_CLOCK_SET, wxCommandEvent);
wxDEFINE_EVENT(EVT_POWER_OFF_ANSWERED, wxCommandEvent);

// A reply of the system that queues `type` to `handler`.
SystemControl::Reply AnswerAsEvent(wxEvtHandler* handler, wxEventType type) {
    return [handler, type](const SystemControl::Outcome& outcome) {
        auto* event = new wxCommandEvent(type);
        event->SetInt(outcome.done ? 1 : 0);
        event->SetString(outcome.reason);
        wxQueueEvent(handler, event);
    };
}

constexpr int kTickMs = 1000;
constexpr int kActionFlash = 0;
constexpr int kActionPowerOff = 1;
constexpr int kInternetTimePage = 1;

// The display's look on this dialog: font 1, the LCD scheme, 8 x 8 dots.
constexpr int kDisplayFont = 1;
constexpr int kDisplayScheme = 2;
constexpr int kDotSize = 8;
constexpr int kDotGap = 1;
constexpr int kGlyphSpacing = 2;

// A countdown field of two characters, wide enough for them and the cursor
// in the theme's font and padding.
wxTextCtrl* CountdownField(wxWindow* parent, long id, const char* name) {
    auto* field = new wxTextCtrl(parent, id, "00", wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, name);
    field->SetMaxLength(2);
    const wxSize needed = field->GetSizeFromTextSize(field->GetTextExtent("000"));
    field->SetInitialSize(wxSize(std::max(30, needed.x), -1));
    return field;
}

// A read-only field of the Internet time page in the given colour, centred.
wxTextCtrl* TimeField(wxWindow* parent, long id, int width, const wxColour& colour,
                      const char* name) {
    auto* field = new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1),
                                 wxTE_READONLY | wxTE_RICH | wxTE_CENTRE, wxDefaultValidator,
                                 name);
    field->SetForegroundColour(colour);
    field->SetDefaultStyle(wxTextAttr(colour, wxNullColour, wxNullFont, wxTEXT_ALIGNMENT_CENTRE));
    return field;
}

}  // namespace

Datetime::Datetime(wxWindow* parent, const Clock& clock, SystemControl& system)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "Datetime"),
      clock_(clock),
      system_(system),
      clockTimer_(this, ID_TIMER_CLOCK),
      countdownTimer_(this, ID_TIMER_COUNTDOWN) {
    auto* book = new wxNotebook(this, ID_NOTEBOOK1, wxDefaultPosition, wxSize(417, 254), 0,
                                "ID_NOTEBOOK1");
    book->AddPage(BuildCountdownPage(book), _("Countdown"), true);
    book->AddPage(BuildInternetTimePage(book), _("Internet time"), false);
    // The notebook is at least as large as the layout asks, larger where the
    // theme's controls need it.
    const wxSize best = book->GetBestSize();
    book->SetMinSize(wxSize(std::max(417, best.x), std::max(254, best.y)));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(book, wxSizerFlags(1).Expand().Border(wxALL, 5));
    SetSizerAndFit(sizer);

    LoadServers();

    Bind(wxEVT_BUTTON, &Datetime::OnStart, this, ID_BUTTON_START);
    Bind(wxEVT_BUTTON, &Datetime::OnStop, this, ID_BUTTON_STOP);
    Bind(wxEVT_BUTTON, &Datetime::OnGetTime, this, ID_BUTTON_SNTP_GETTIME);
    Bind(wxEVT_BUTTON, &Datetime::OnSetTime, this, ID_BUTTON_SETTIME);
    Bind(wxEVT_TIMER, &Datetime::OnCountdownTimer, this, ID_TIMER_COUNTDOWN);
    Bind(wxEVT_TIMER, &Datetime::OnClockTimer, this, ID_TIMER_CLOCK);
    Bind(EVT_SNTP_RESULT, &Datetime::OnSntpResult, this);
    Bind(EVT_CLOCK_SET, &Datetime::OnClockSet, this);
    Bind(EVT_POWER_OFF_ANSWERED, &Datetime::OnPowerOffAnswered, this);
    Bind(wxEVT_CLOSE_WINDOW, &Datetime::OnClose, this);
    // Without a Cancel button the toolkit ignores Escape: close as the close box does.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE)
            Close();
        else
            event.Skip();
    });

    // Get time takes the keyboard whenever its page comes up (focused on the
    // hidden page, it would leave the keyboard with no visible control).
    // Here, after the notebook moved the focus itself, so that a key typed
    // right after the switch already reaches it.
    book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        event.Skip();
        if (event.GetSelection() == kInternetTimePage)
            getTime_->SetFocus();
    });
    ShowClock(clock_.Now());
    clockTimer_.Start(kTickMs);
    CentreOnScreen();
}

Datetime::~Datetime() {
    // Stops the worker of an outstanding request before the dialog's event
    // queue goes away; a result queued meanwhile dies with the queue.
    client_.reset();
    setClockRequest_.reset();
    powerOffRequest_.reset();
}

wxWindow* Datetime::BuildCountdownPage(wxNotebook* book) {
    auto* page = new wxPanel(book, ID_PANEL1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                             "ID_PANEL1");
    auto* column = new wxBoxSizer(wxVERTICAL);

    display_ = new wxMatrixDisplay(page, ID_MAXTRIX_DATETIME, "00:00:00", wxDefaultPosition,
                                   wxDefaultSize, 0, wxDefaultValidator, "ID_MAXTRIX_DATETIME");
    display_->SetFontStyle(kDisplayFont, kDisplayScheme, kDotSize, kDotSize, kDotGap, kDotGap,
                           kGlyphSpacing, kGlyphSpacing);
    column->Add(display_, wxSizerFlags().Center().Border(wxALL, 5));

    auto* settings = new wxBoxSizer(wxHORIZONTAL);
    auto* timeBox = new wxStaticBoxSizer(wxHORIZONTAL, page, _("Countdown time:"));
    wxWindow* box = timeBox->GetStaticBox();
    const wxSizerFlags field = wxSizerFlags().CenterVertical().Border(wxALL, 3);
    hours_ = CountdownField(box, ID_TEXTCTRL1, "ID_TEXTCTRL1");
    timeBox->Add(hours_, field);
    timeBox->Add(new wxStaticText(box, ID_STATICTEXT3, _("Hour"), wxDefaultPosition,
                                  wxDefaultSize, 0, "ID_STATICTEXT3"),
                 field);
    minutes_ = CountdownField(box, ID_TEXTCTRL2, "ID_TEXTCTRL2");
    timeBox->Add(minutes_, field);
    timeBox->Add(new wxStaticText(box, ID_STATICTEXT4, _("Minute"), wxDefaultPosition,
                                  wxDefaultSize, 0, "ID_STATICTEXT4"),
                 field);
    seconds_ = CountdownField(box, ID_TEXTCTRL3, "ID_TEXTCTRL3");
    timeBox->Add(seconds_, field);
    timeBox->Add(new wxStaticText(box, ID_STATICTEXT5, _("Second"), wxDefaultPosition,
                                  wxDefaultSize, 0, "ID_STATICTEXT5"),
                 field);
    settings->Add(timeBox, wxSizerFlags().CenterVertical().Border(wxALL, 5));

    const wxString actions[] = {_("Flash window"), _("Shutdown computer")};
    action_ = new wxRadioBox(page, ID_RADIOBOX1, _("Action:"), wxDefaultPosition, wxDefaultSize,
                             WXSIZEOF(actions), actions, 1, wxRA_SPECIFY_COLS, wxDefaultValidator,
                             "ID_RADIOBOX1");
    action_->SetSelection(kActionFlash);
    settings->Add(action_, wxSizerFlags().CenterVertical().Border(wxALL, 5));
    column->Add(settings, wxSizerFlags().Center());

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    start_ = new wxButton(page, ID_BUTTON_START, _("Start"), wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "ID_BUTTON_START");
    stop_ = new wxButton(page, ID_BUTTON_STOP, _("Stop"), wxDefaultPosition, wxDefaultSize, 0,
                         wxDefaultValidator, "ID_BUTTON_STOP");
    stop_->Disable();
    buttons->Add(start_, wxSizerFlags().Border(wxALL, 5));
    buttons->Add(stop_, wxSizerFlags().Border(wxALL, 5));
    column->Add(buttons, wxSizerFlags().Center());

    page->SetSizer(column);
    return page;
}

wxWindow* Datetime::BuildInternetTimePage(wxNotebook* book) {
    auto* page = new wxPanel(book, ID_PANEL2, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                             "ID_PANEL2");
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* grid = new wxFlexGridSizer(2, wxSize(5, 5));
    const wxSizerFlags label = wxSizerFlags().Right().CenterVertical();
    const wxSizerFlags value = wxSizerFlags().Left().CenterVertical();
    grid->Add(new wxStaticText(page, ID_STATICTEXT1, _("Local time:"), wxDefaultPosition,
                               wxDefaultSize, 0, "ID_STATICTEXT1"),
              label);
    localTime_ = TimeField(page, ID_TEXTCTRL_LOCALTIME, 173, *wxBLUE, "ID_TEXTCTRL_LOCALTIME");
    grid->Add(localTime_, value);
    grid->Add(new wxStaticText(page, ID_STATICTEXT6, _("Remote time:"), wxDefaultPosition,
                               wxDefaultSize, 0, "ID_STATICTEXT6"),
              label);
    serverTime_ = TimeField(page, ID_TEXTCTRL_SERVERTIME, 182, *wxBLUE, "ID_TEXTCTRL_SERVERTIME");
    grid->Add(serverTime_, value);
    grid->Add(new wxStaticText(page, ID_STATICTEXT7, _("Diff time:"), wxDefaultPosition,
                               wxDefaultSize, 0, "ID_STATICTEXT7"),
              label);
    diffTime_ = TimeField(page, ID_TEXTCTRL_DIFFTIME, 218, *wxRED, "ID_TEXTCTRL_DIFFTIME");
    grid->Add(diffTime_, value);
    column->Add(grid, wxSizerFlags().Center().Border(wxALL, 5));

    server_ = new wxComboBox(page, ID_COMBOBOX_SERVERADDR, wxEmptyString, wxDefaultPosition,
                             wxSize(253, -1), 0, nullptr, 0, wxDefaultValidator,
                             "ID_COMBOBOX_SERVERADDR");
    column->Add(server_, wxSizerFlags().Center().Border(wxALL, 5));
    column->Add(new wxStaticLine(page, ID_STATICLINE1, wxDefaultPosition, wxSize(230, 2),
                                 wxLI_HORIZONTAL, "ID_STATICLINE1"),
                wxSizerFlags().Center().Border(wxALL, 5));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    getTime_ = new wxButton(page, ID_BUTTON_SNTP_GETTIME, _("Get time"), wxDefaultPosition,
                            wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON_SNTP_GETTIME");
    setTime_ = new wxButton(page, ID_BUTTON_SETTIME, _("Set time"), wxDefaultPosition,
                            wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON_SETTIME");
    buttons->Add(getTime_, wxSizerFlags().Border(wxALL, 5));
    buttons->Add(setTime_, wxSizerFlags().Border(wxALL, 5));
    column->Add(buttons, wxSizerFlags().Center());

    page->SetSizer(column);
    return page;
}

void Datetime::LoadServers() {
    const timeservers::Loaded loaded = timeservers::Load(timeservers::kFileName);
    if (loaded.createFailed) {
        // Not fatal: the notes' unsaved text must not be lost over a server list.
        wxLogError("%s", _("Failed to create:") + timeservers::kFileName);
    }
    servers_ = loaded.servers;
    server_->Set(servers_);
    if (!servers_.empty())
        server_->SetSelection(0);
}

int64_t Datetime::Millis(const wxDateTime& when) {
    return when.GetValue().GetValue();
}

void Datetime::ShowClock(const wxDateTime& now) {
    localTime_->ChangeValue(internettime::TimeText(now));
    if (haveOffset_)
        serverTime_->ChangeValue(internettime::TimeText(now + wxTimeSpan::Milliseconds(offset_)));
}

void Datetime::OnStart(wxCommandEvent&) {
    countdown::Fields fields;
    fields.hours = countdown::FieldValue(hours_->GetValue());
    fields.minutes = countdown::FieldValue(minutes_->GetValue());
    fields.seconds = countdown::FieldValue(seconds_->GetValue());
    const int64_t total = countdown::TotalMillis(fields);
    if (total == 0)
        return;
    if (!countdown::WithinLimit(total)) {
        // The hour field and the display hold two digits of hours.
        wxMessageBox(_("A countdown can be at most 99 hours, 59 minutes and 59 seconds."),
                     _("Message"), wxOK | wxICON_INFORMATION | wxCENTRE, this);
        return;
    }
    start_->Disable();
    stop_->Enable();
    remaining_ = total;
    display_->SetLabel(countdown::SpanText(remaining_));
    const countdown::Fields normal = countdown::Normalised(total);
    // A text longer than its field would leave the field empty: a negative
    // countdown that does not fit stays as typed.
    if (countdown::NeedsNormalising(fields, normaliseToggle_) && countdown::FitFields(normal)) {
        hours_->ChangeValue(DecimalText(normal.hours));
        minutes_->ChangeValue(DecimalText(normal.minutes));
        seconds_->ChangeValue(DecimalText(normal.seconds));
        normaliseToggle_ = !normaliseToggle_;
    }
    countdownTimer_.Start(kTickMs);
}

void Datetime::OnStop(wxCommandEvent&) {
    start_->Enable();
    stop_->Disable();
    countdownTimer_.Stop();
}

void Datetime::OnCountdownTimer(wxTimerEvent&) {
    remaining_ -= countdown::kTickMillis;
    display_->SetLabel(countdown::SpanText(remaining_));
    if (!countdown::RunOut(remaining_))
        return;
    countdownTimer_.Stop();
    Raise();
    TakeAction();
    wxBell();
    stop_->Disable();
    // While the system is asked to power off, Start waits for its answer.
    if (!powerOffRequest_)
        start_->Enable();
}

void Datetime::TakeAction() {
    if (action_->GetSelection() != kActionPowerOff) {
        RequestUserAttention(wxUSER_ATTENTION_INFO);
        return;
    }
    SetTitle(_("Powering off..."));
    powerOffRequest_ = system_.PowerOff(AnswerAsEvent(this, EVT_POWER_OFF_ANSWERED));
}

void Datetime::OnPowerOffAnswered(wxCommandEvent& event) {
    powerOffRequest_.reset();
    SetTitle(wxEmptyString);
    start_->Enable();
    if (!event.GetInt())
        wxLogError("%s", _("The computer could not be powered off:") + " " + event.GetString());
}

void Datetime::OnClockTimer(wxTimerEvent&) {
    const wxDateTime now = clock_.Now();
    ShowClock(now);
    if (!requestPending_)
        return;
    const int64_t left =
        internettime::WaitMillisLeft(requestStart_, Millis(internettime::WholeSecond(now)));
    if (left <= 0) {
        // No answer in time: the wait is given up; a late result still counts.
        requestPending_ = false;
        getTime_->Enable();
        diffTime_->Clear();
        return;
    }
    diffTime_->ChangeValue(_("Please wait...") + " " + DecimalText(static_cast<int>(left / 1000)));
}

void Datetime::OnGetTime(wxCommandEvent&) {
    requestPending_ = true;
    getTime_->Disable();
    requestStart_ = Millis(internettime::WholeSecond(clock_.Now()));
    client_.reset();

    // The name is looked up by the query's worker, so a slow resolver never
    // holds the window; one that does not resolve makes the query fail.
    const timeservers::Address where = timeservers::ParseAddress(server_->GetValue());
    client_ = std::make_unique<CSNTPClient>(where.host, where.port);
    client_->StartQuery(this);
}

void Datetime::OnSntpResult(wxCommandEvent& event) {
    requestPending_ = false;
    getTime_->Enable();
    client_.reset();

    offset_ = internettime::OffsetMillis(event.GetString());
    const wxDateTime now = clock_.Now();
    localTime_->ChangeValue(internettime::TimeText(now));
    serverTime_->Clear();
    diffTime_->Clear();
    if (event.GetInt() == 1) {
        serverTime_->ChangeValue(internettime::TimeText(now + wxTimeSpan::Milliseconds(offset_)));
        diffTime_->ChangeValue(internettime::DiffText(offset_));
        haveOffset_ = true;
    } else if (const uint32_t kiss = static_cast<uint32_t>(event.GetExtraLong())) {
        // The server answered, but refused: its kiss code says why (RATE: asked too often).
        haveOffset_ = false;
        diffTime_->ChangeValue(wxString::Format(_("Time server \"%s\" refused: %s"),
                                                server_->GetValue(), sntp::KissCode(kiss)));
    } else {
        haveOffset_ = false;
        diffTime_->ChangeValue(_("Failed to connect to time server \"") + server_->GetValue() +
                               _("\" !"));
    }
}

void Datetime::OnSetTime(wxCommandEvent&) {
    // Kept in UTC: a local time read back into broken-down fields is
    // ambiguous in the hour that repeats when daylight saving time ends.
    const int64_t t = Millis(internettime::WholeSecond(clock_.Now())) + offset_;
    SetLocalClock(t);
    offset_ = 0;
    requestStart_ = t;
}

void Datetime::SetLocalClock(int64_t utcMillis) {
    const int64_t wholeSeconds = utcMillis / 1000 - (utcMillis % 1000 < 0 ? 1 : 0);
    setTime_->Disable();
    diffTime_->ChangeValue(_("Setting the clock..."));
    setClockRequest_ =
        system_.SetClock(wholeSeconds * 1000000, AnswerAsEvent(this, EVT_CLOCK_SET));
}

void Datetime::OnClockSet(wxCommandEvent& event) {
    setClockRequest_.reset();
    setTime_->Enable();
    // A refusal must not look like success: a cleared Diff field is what success shows.
    if (!event.GetInt())
        diffTime_->ChangeValue(_("Failed to set the clock:") + " " + event.GetString());
    else if (diffTime_->GetValue() == _("Setting the clock..."))
        diffTime_->Clear();
}

void Datetime::OnClose(wxCloseEvent& event) {
    clockTimer_.Stop();
    countdownTimer_.Stop();
    // The dialog may live on after closing (it is destroyed by its owner):
    // an outstanding request must not deliver to it any more.
    client_.reset();
    requestPending_ = false;
    getTime_->Enable();
    event.Skip();
}
