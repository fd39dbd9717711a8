// The main dialog built for real in an empty folder: its pages and controls,
// page selection, what it reads from and writes to the settings file, and
// what its controls and buttons do to the notes, the calendar and the
// background tick, driven through the events the controls send.
#include "app/DeskvioDialog.h"
#include "calendar/CalendarView.h"
#include "calendar/PublicHolidays.h"
#include "calendar/wxRichCalendar.h"
#include "calendar/wxSimpleGrid.h"
#include "core/ResourceArchive.h"
#include "network/CIpInfo.h"
#include "notes/SimpleNoteDlg.h"
#include "platform/DesktopPin.h"
#include "tray/CTray.h"
#include "tests/platform/X11Probe.h"

#include "FakeClock.h"
#include "LogCapture.h"
#include "ModalRecorder.h"
#include "NetworkTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/filename.h>
#include <wx/fontpicker.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/socket.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/statbmp.h>
#include <wx/treebook.h>
#include <wx/utils.h>

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/weakref.h>

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using testsupport::ModalRecorder;
using testsupport::PumpEvents;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WaitFor;
using testsupport::WriteFileBytes;
using namespace std::chrono_literals;

namespace {

/// Every managed window from the bottom to the top, as the window manager has them.
std::vector<unsigned long> Stacking() {
    const std::string out = testsupport::RunTool("xprop -root _NET_CLIENT_LIST_STACKING");
    std::vector<unsigned long> order;
    for (size_t at = out.find("0x"); at != std::string::npos; at = out.find("0x", at + 2))
        order.push_back(std::stoul(out.substr(at), nullptr, 16));
    return order;
}

/// Whether `top` lies above every one of `others`.
bool Above(const wxTopLevelWindow* top, const std::vector<wxTopLevelWindow*>& others) {
    const std::vector<unsigned long> order = Stacking();
    const auto place = [&order](const wxTopLevelWindow* w) {
        return std::find(order.begin(), order.end(), x11probe::XidOf(w)) - order.begin();
    };
    const auto at = place(top);
    return at < static_cast<long>(order.size()) &&
           std::all_of(others.begin(), others.end(), [&](auto* w) { return place(w) < at; });
}

/// The dialog's regular background ticks at a period of `ms`, counted,
/// beside a clock of the same period that shows the time passed.
struct TickCount {
    TickCount(DeskvioDialog* dialog, int ms) {
        dialog->SetUpdateInterval(ms);
        dialog->Bind(wxEVT_TIMER, [this](wxTimerEvent& event) {
            ++ticks;
            event.Skip();
        });
        clock.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ++beats; });
        clock.Start(ms);
    }
    int ticks = 0;
    int beats = 0;
    wxTimer clock;
};

class DialogTest : public testing::Test {
protected:
    void SetUp() override {
        SetAppPaths({"tessivar", "Tessivar"});
        wxSocketBase::Initialize();  // as the application does at start-up
    }

    DeskvioDialog* Make() {
        dialog_ = new DeskvioDialog(nullptr, clock_);
        return dialog_;
    }
    void TearDown() override {
        if (dialog_) delete dialog_;  // runs the exit path: the settings are saved
        dialog_ = nullptr;
    }
    template <typename T>
    T* Find(const char* name) {
        dialog_->EnsurePages();  // as opening the settings builds them
        wxWindow* w = wxWindow::FindWindowByName(name, dialog_);
        EXPECT_NE(w, nullptr) << name;
        return dynamic_cast<T*>(w);
    }

    /// The dialog as the program starts it (notes and calendar shown), then
    /// opened as the settings.
    void StartAndOpen() {
        Make();
        dialog_->ShowMainWindows(true);
        Open();
    }
    /// Opens the settings as the tray's "Settings" does.
    void Open() {
        dialog_->ShowMainWindows(false);
        // Hidden again before the window manager mapped it, the toolkit would
        // take the late map notice for the window being shown.
        ASSERT_TRUE(x11probe::WaitUntilMapped(dialog_));
    }

    // The user's hand: each puts the value into the control, then sends the
    // event the control sends for it.
    void Send(wxWindow* control, wxEvent& event) {
        event.SetEventObject(control);
        event.SetId(control->GetId());
        control->HandleWindowEvent(event);
    }
    void Click(const char* name) {
        wxCommandEvent event(wxEVT_BUTTON);
        Send(Find<wxWindow>(name), event);
    }
    void Slide(const char* name, int value, wxEventType type = wxEVT_SCROLL_THUMBTRACK) {
        auto* slider = Find<wxSlider>(name);
        slider->SetValue(value);
        wxScrollEvent event(type, slider->GetId(), value, wxHORIZONTAL);
        Send(slider, event);
    }
    void PickColour(const char* name, const wxColour& colour) {
        auto* picker = Find<wxColourPickerCtrl>(name);
        picker->SetColour(colour);
        wxColourPickerEvent event(picker, picker->GetId(), colour);
        Send(picker, event);
    }
    void PickFont(const char* name, const wxFont& font) {
        auto* picker = Find<wxFontPickerCtrl>(name);
        picker->SetSelectedFont(font);
        wxFontPickerEvent event(picker, picker->GetId(), font);
        Send(picker, event);
    }
    /// The command event of `type` with `value`, as check boxes, toggles,
    /// radio boxes and choices send it.
    void SendInt(wxWindow* control, wxEventType type, int value) {
        wxCommandEvent event(type);
        event.SetInt(value);
        Send(control, event);
    }
    void Tick(const char* name, bool on) {
        auto* box = Find<wxCheckBox>(name);
        box->SetValue(on);
        SendInt(box, wxEVT_CHECKBOX, on);
    }
    void Toggle(const char* name, bool on) {
        auto* toggle = Find<wxToggleButton>(name);
        toggle->SetValue(on);
        SendInt(toggle, wxEVT_TOGGLEBUTTON, on);
    }
    void ChooseRadio(const char* name, int selection) {
        auto* radio = Find<wxRadioBox>(name);
        radio->SetSelection(selection);
        SendInt(radio, wxEVT_RADIOBOX, selection);
    }
    void ChooseMonth(int month) {
        auto* choice = Find<wxChoice>("ID_CHOICE2");
        choice->SetSelection(month - 1);
        SendInt(choice, wxEVT_CHOICE, month - 1);
    }
    void SpinYear(int year) {
        auto* spin = Find<wxSpinCtrl>("ID_SPINCTRL1");
        spin->SetValue(year);
        wxSpinEvent event(wxEVT_SPINCTRL);
        event.SetPosition(year);
        Send(spin, event);
    }

    /// The program's note windows, in no particular order.
    static std::vector<SimpleNoteDlg*> Notes() {
        std::vector<SimpleNoteDlg*> notes;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* note = dynamic_cast<SimpleNoteDlg*>(w); note && !note->IsBeingDeleted())
                notes.push_back(note);
        return notes;
    }
    static CalendarView* Calendar() {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* view = dynamic_cast<CalendarView*>(w)) return view;
        return nullptr;
    }
    static wxRichCalendar& Month() { return *Calendar()->GetCalendar(); }

    /// _NET_WM_WINDOW_OPACITY is `alpha`, give or take the rounding.
    static bool HasOpacity(const wxTopLevelWindow* window, int alpha) {
        const auto value = x11probe::WindowOpacity(x11probe::XidOf(window));
        return value && std::llabs(static_cast<long long>(*value) - alpha * 0x01010101ll) <= 1;
    }
    static bool EveryNoteHasOpacity(int alpha) {
        const std::vector<SimpleNoteDlg*> notes = Notes();
        return !notes.empty() &&
               std::all_of(notes.begin(), notes.end(), [alpha](auto* n) { return HasOpacity(n, alpha); });
    }

    /// The settings file as the program left it.
    static std::string Ini() { return ReadFileBytes("tessivar.ini"); }
    static bool IniHas(const std::string& line) { return Ini().find(line + "\n") != std::string::npos; }

    TempDir dir_{true};
    // The time every tool of the dialog works from.
    testsupport::FakeClock clock_{testsupport::At(2024, 5, 17, 8, 30)};
    DeskvioDialog* dialog_ = nullptr;
};

/// The machine's Ethernet adapters that have an address, one a line:
/// "address | physical address".
wxString AdapterLines() {
    wxArrayString lines;
    for (const AdapterInfo& adapter : CIpInfo().GetAdapters())
        if (adapter.address != "0.0.0.0") lines.Add(adapter.address + " | " + adapter.physicalAddress);
    return wxJoin(lines, '\n', 0);
}

/// The reference Internet-IP service on loopback, on a port it picks itself,
/// logging every request; stopped with the object.
class IpService {
public:
    explicit IpService(const TempDir& dir) : portFile_(dir.File("port")), log_(dir.File("requests.log")) {
        const std::string portArg = portFile_.ToStdString(), logArg = log_.ToStdString();
        const char* service[] = {"python3", TESSIVAR_IPSERVICE, "--port", "0", "--port-file",
                                 portArg.c_str(), "--log", logArg.c_str(), "--quiet", nullptr};
        pid_ = wxExecute(const_cast<char**>(service), wxEXEC_ASYNC | wxEXEC_MAKE_GROUP_LEADER);
    }
    ~IpService() {
        if (pid_ > 0) wxKill(pid_, wxSIGTERM, nullptr, wxKILL_CHILDREN);
    }
    /// "http://127.0.0.1:port" once the service listens; empty when it does not.
    std::string Endpoint() const {
        if (pid_ <= 0 || !WaitFor([&] { return !ReadFileBytes(portFile_).empty(); })) return {};
        return "http://127.0.0.1:" + wxString(ReadFileBytes(portFile_)).Trim().ToStdString();
    }
    /// The logged requests, one line each.
    std::string Requests() const { return ReadFileBytes(log_); }
    /// The "email" value of every request, in order.
    std::vector<std::string> Emails() const {
        std::vector<std::string> emails;
        const std::string log = Requests(), key = "\"email\": \"";
        for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
            const size_t start = at + key.size();
            emails.push_back(log.substr(start, log.find('"', start) - start));
        }
        return emails;
    }

private:
    wxString portFile_, log_;
    long pid_ = 0;
};

}  // namespace

TEST_F(DialogTest, pages_in_order_with_their_panels_and_titles) {
    Make();
    auto* book = Find<wxTreebook>("ID_NOTEBOOK1");
    ASSERT_NE(book, nullptr);
    const std::pair<const char*, const char*> pages[] = {
        {"Note", "ID_PANEL1"}, {"Calendar", "ID_PANEL6"}, {"Title", "ID_PANEL7"},
        {"Week", "ID_PANEL8"}, {"Day", "ID_PANEL9"},      {"IP Address", "ID_PANEL3"}};
    ASSERT_EQ(book->GetPageCount(), WXSIZEOF(pages));
    for (size_t i = 0; i < WXSIZEOF(pages); ++i) {
        EXPECT_EQ(book->GetPageText(i), pages[i].first) << i;
        EXPECT_EQ(book->GetPage(i)->GetName(), pages[i].second) << i;
    }
    EXPECT_EQ(book->GetPageParent(2), 1);
    EXPECT_EQ(book->GetPageParent(4), 1);
    EXPECT_EQ(book->GetPageParent(5), wxNOT_FOUND);
}

TEST_F(DialogTest, first_start_creates_the_files_and_shows_defaults) {
    Make();
    EXPECT_TRUE(wxFileName::FileExists("tessivar.ini"));
    EXPECT_EQ(ReadFileBytes("tessivar.ini"), "");
    EXPECT_TRUE(wxFileName::DirExists("ShortcutMenu"));
    EXPECT_FALSE(dialog_->IsShown());
    EXPECT_EQ(Find<wxSlider>("ID_SLIDER_NOTES")->GetValue(), 192);
    EXPECT_EQ(Find<wxStaticText>("ID_STATICTEXT6")->GetLabel(), "192");
    EXPECT_EQ(Find<wxStaticText>("ID_STATICTEXT23")->GetLabel(), "192");
    EXPECT_EQ(Find<wxColourPickerCtrl>("ID_BGCOLOUR_CHANGE")->GetColour(), wxColour(255, 255, 111));
    EXPECT_TRUE(Find<wxCheckBox>("ID_CHECKBOX8")->GetValue());
    EXPECT_FALSE(Find<wxToggleButton>("ID_TOGGLEBUTTON_CALENDAREMBED")->GetValue());
    EXPECT_EQ(Find<wxRadioBox>("ID_RADIOBOX_WEEKNAME")->GetSelection(), 0);
    EXPECT_EQ(Find<wxFontPickerCtrl>("ID_CAL_TITLE2_FONT")->GetSelectedFont().GetPointSize(), 24);
    auto* months = Find<wxChoice>("ID_CHOICE2");
    EXPECT_EQ(months->GetCount(), 12u);
    EXPECT_EQ(months->GetSelection(), 4) << "May";
    EXPECT_EQ(Find<wxSpinCtrl>("ID_SPINCTRL1")->GetValue(), 2024);
    EXPECT_EQ(Month().GetDisplayedYear(), 2024);
    EXPECT_EQ(Month().GetDisplayedMonth(), 5);
    EXPECT_TRUE(LoadImage(resourceBase, "Deskvio.ico").IsOk());
}

TEST_F(DialogTest, loads_values_into_members_and_controls_and_saves_them_back) {
    ASSERT_TRUE(WriteFileBytes("tessivar.ini",
                               "[NOTE]\nOPACITY=77\nBG_COLOUR=#102030\n"
                               "[IP]\nSHOW_MAC=0\nEMAIL=me@example.org\n"
                               "[CALENDAR]\nSTYLE=1\nWEEK_FULL_NAME=0\nSHOW_LINES=0\nOPACITY=99\n"));
    Make();
    EXPECT_EQ(dialog_->NoteOpacity(), 77);
    EXPECT_EQ(dialog_->NoteBgColour(), wxColour(0x10, 0x20, 0x30));
    EXPECT_EQ(dialog_->CalendarOpacity(), 99);
    EXPECT_FALSE(Find<wxCheckBox>("ID_CHECKBOX4")->GetValue());
    EXPECT_EQ(Find<wxTextCtrl>("ID_TEXTCTRL3")->GetValue(), "me@example.org");
    EXPECT_EQ(Find<wxRadioBox>("ID_RADIOBOX_CALSTYLE")->GetSelection(), 1);
    EXPECT_EQ(Find<wxRadioBox>("ID_RADIOBOX_WEEKNAME")->GetSelection(), 1);
    EXPECT_FALSE(Find<wxCheckBox>("ID_CHECKBOX_LINES")->GetValue());
    dialog_->SaveSettings();
    const std::string text = ReadFileBytes("tessivar.ini");
    for (const char* line : {"OPACITY=77", "BG_COLOUR=#102030", "SHOW_MAC=0", "EMAIL=me@example.org",
                             "STYLE=1", "WEEK_FULL_NAME=0", "SHOW_LINES=0", "OPACITY=99"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(DialogTest, the_pages_wait_for_the_first_opening_and_then_show_the_values_held) {
    ASSERT_TRUE(WriteFileBytes("tessivar.ini",
                               "[NOTE]\nOPACITY=77\n[IP]\nEMAIL=me@example.org\n"
                               "[CALENDAR]\nSHOW_CALENDAR=0\nSTYLE=2\nOPACITY=99\nTODAY_COLOUR=#010203\n"));
    Make();
    dialog_->ShowMainWindows(true);
    // A start-up builds none of the settings: the program runs on the values.
    EXPECT_EQ(wxWindow::FindWindowByName("ID_NOTEBOOK1", dialog_), nullptr);
    EXPECT_EQ(wxWindow::FindWindowByName("ID_BUTTON_OK", dialog_), nullptr);
    EXPECT_FALSE(dialog_->IsCalendarShown());
    EXPECT_EQ(dialog_->CalendarOpacity(), 99);
    EXPECT_EQ(dialog_->NoteOpacity(), 77);
    // Pinning while the pages do not exist is remembered for them and saved.
    dialog_->SetCalendarEmbedToggle(true);
    dialog_->SaveSettings();
    EXPECT_NE(ReadFileBytes("tessivar.ini").find("EMBED_DESKTOP=1"), std::string::npos);

    Open();
    EXPECT_FALSE(Find<wxCheckBox>("ID_CHECKBOX8")->GetValue());
    EXPECT_TRUE(Find<wxToggleButton>("ID_TOGGLEBUTTON_CALENDAREMBED")->GetValue());
    EXPECT_EQ(Find<wxRadioBox>("ID_RADIOBOX_CALSTYLE")->GetSelection(), 2);
    EXPECT_EQ(Find<wxSlider>("ID_SLIDER_CALENDAR")->GetValue(), 99);
    EXPECT_EQ(Find<wxStaticText>("ID_STATICTEXT23")->GetLabel(), "99");
    EXPECT_EQ(Find<wxColourPickerCtrl>("ID_CAL_TODAY_COLOUR")->GetColour(), wxColour(1, 2, 3));
    EXPECT_EQ(Find<wxSlider>("ID_SLIDER_NOTES")->GetValue(), 77);
    EXPECT_EQ(Find<wxTextCtrl>("ID_TEXTCTRL3")->GetValue(), "me@example.org");
    EXPECT_EQ(Find<wxChoice>("ID_CHOICE2")->GetSelection(), clock_.Today().GetMonth());
}

TEST_F(DialogTest, reset_to_defaults_leaves_show_style_and_week_name_alone) {
    ASSERT_TRUE(WriteFileBytes("tessivar.ini",
                               "[CALENDAR]\nSHOW_CALENDAR=0\nSTYLE=1\nWEEK_FULL_NAME=0\nEMBED_DESKTOP=1\n"
                               "SUNDAY_FIRST=0\nTODAY_COLOUR=#010101\n[NOTE]\nOPACITY=5\n"));
    Make();
    dialog_->ResetToDefaults();
    EXPECT_FALSE(Find<wxCheckBox>("ID_CHECKBOX8")->GetValue());
    EXPECT_EQ(Find<wxRadioBox>("ID_RADIOBOX_CALSTYLE")->GetSelection(), 1);
    EXPECT_EQ(Find<wxRadioBox>("ID_RADIOBOX_WEEKNAME")->GetSelection(), 1);
    EXPECT_FALSE(Find<wxToggleButton>("ID_TOGGLEBUTTON_CALENDAREMBED")->GetValue());
    EXPECT_TRUE(Find<wxCheckBox>("ID_CHECKBOX_SUNDAYFIRST")->GetValue());
    EXPECT_EQ(Find<wxColourPickerCtrl>("ID_CAL_TODAY_COLOUR")->GetColour(), wxColour(219, 219, 112));
    EXPECT_EQ(Find<wxSlider>("ID_SLIDER_CALENDAR")->GetValue(), 192);
    EXPECT_EQ(dialog_->NoteBgColour(), wxColour(255, 255, 111));
}

TEST_F(DialogTest, a_failed_save_says_why_on_apply_and_ok_and_the_exit_reports_it_on_standard_error) {
    ASSERT_TRUE(WriteFileBytes("tessivar.ini", "[IP]\nEMAIL=kept@example.org\n"));
    Make();
    // Replaced by a folder while the program runs.
    ASSERT_TRUE(wxRemoveFile("tessivar.ini"));
    ASSERT_TRUE(wxFileName::Mkdir("tessivar.ini"));
    wxString error;
    EXPECT_FALSE(dialog_->SaveSettings(&error));
    EXPECT_NE(error.Find("tessivar.ini"), wxNOT_FOUND) << error;
    EXPECT_NE(error.Find("Is a directory"), wxNOT_FOUND) << error;

    // The user who pressed the button is told, in an error box.
    for (const char* button : {"ID_BUTTON_APPLY", "ID_BUTTON_OK"}) {
        SCOPED_TRACE(button);
        LogCapture log;
        Open();
        Click(button);
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].level, wxLOG_Error);
        EXPECT_EQ(log.entries[0].text, "The settings could not be saved: " + error);
    }

    testsupport::CaughtStandardError caught;
    delete dialog_;
    dialog_ = nullptr;
    const std::string text = caught.Text();
    EXPECT_NE(text.find("The settings could not be saved: " + error.ToStdString()), std::string::npos)
        << text;
}

TEST_F(DialogTest, select_page_by_title_or_the_first_page) {
    Make();
    auto* book = Find<wxTreebook>("ID_NOTEBOOK1");
    const std::pair<const char*, int> cases[] = {
        {"Calendar", 1}, {"Day", 4}, {"IP Address", 5}, {"no such page", 0}, {"", 0}};
    for (const auto& [title, index] : cases) {
        book->SetSelection(3);
        dialog_->SelectPage(title);
        EXPECT_EQ(book->GetSelection(), index) << title;
    }
}

TEST_F(DialogTest, address_page_lists_one_adapter_a_line) {
    Make();
    dialog_->EnsurePages();  // as opening the settings does before refreshing the page
    dialog_->RefreshAddressPage();
    EXPECT_EQ(Find<wxTextCtrl>("ID_TEXTCTRL1")->GetValue(), AdapterLines());
    EXPECT_EQ(Find<wxTextCtrl>("ID_TEXTCTRL5")->GetValue(), "");
}

TEST_F(DialogTest, about_box_shows_icon_title_and_version) {
    Make();
    ModalRecorder hook;  // the dialog is not shown at all
    hook.inspect = [](wxDialog* about) {
        EXPECT_EQ(about->GetTitle(), "About");
        wxStaticBitmap* icon = nullptr;
        wxArrayString labels;
        for (wxWindow* child : about->GetChildren()) {
            if (auto* b = dynamic_cast<wxStaticBitmap*>(child)) icon = b;
            if (auto* t = dynamic_cast<wxStaticText*>(child)) labels.Add(t->GetLabel());
        }
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetBitmap().GetSize(), wxSize(32, 32));
        EXPECT_EQ(labels, wxArrayString(2, std::array<wxString, 2>{"Tessivar", "Version 1.0.5.32"}.data()));
        EXPECT_NE(wxWindow::FindWindowByName("ID_BUTTON_OK", about), nullptr);
    };
    dialog_->ShowAbout();
    EXPECT_EQ(hook.shown.size(), 1u);
}

TEST_F(DialogTest, update_reads_the_adapters_and_asks_the_service_for_the_internet_address) {
    IpService service(dir_);
    const std::string endpoint = service.Endpoint();
    ASSERT_FALSE(endpoint.empty());
    ASSERT_TRUE(WriteFileBytes("tessivar.ini", "[IP]\nEMAIL=me&you@example.org\nENDPOINT_1=" + endpoint + "\n"));
    Make();
    Click("ID_BUTTON2");
    EXPECT_TRUE(WaitFor([&] { return Find<wxTextCtrl>("ID_TEXTCTRL5")->GetValue() == "127.0.0.1"; }, 15s));
    EXPECT_EQ(Find<wxTextCtrl>("ID_TEXTCTRL1")->GetValue(), AdapterLines());
    const std::string requests = service.Requests();
    EXPECT_NE(requests.find("me&you@example.org"), std::string::npos) << requests;
}

// ---- What the controls and buttons do -------------------------------------

TEST_F(DialogTest, note_page_changes_every_note_at_once_and_close_keeps_it_for_the_next_save) {
    StartAndOpen();
    dialog_->NewNote();
    ASSERT_EQ(Notes().size(), 2u);
    for (SimpleNoteDlg* note : Notes()) ASSERT_TRUE(x11probe::WaitUntilMapped(note));

    // Every way the slider reports a move.
    const std::pair<wxEventType, int> moves[] = {
        {wxEVT_SCROLL_LINEUP, 191},   {wxEVT_SCROLL_LINEDOWN, 193}, {wxEVT_SCROLL_PAGEUP, 150},
        {wxEVT_SCROLL_PAGEDOWN, 200}, {wxEVT_SCROLL_THUMBTRACK, 77}};
    for (const auto& [type, value] : moves) {
        Slide("ID_SLIDER_NOTES", value, type);
        EXPECT_EQ(Find<wxStaticText>("ID_STATICTEXT6")->GetLabel(), DecimalText(value)) << value;
        EXPECT_EQ(dialog_->NoteOpacity(), value);
        EXPECT_TRUE(WaitFor([&] { return EveryNoteHasOpacity(value); }, 10s)) << value;
    }

    const wxColour background(10, 20, 30), text(200, 100, 50);
    PickColour("ID_BGCOLOUR_CHANGE", background);
    PickColour("ID_TEXTCOLOUR_CHANGE", text);
    wxFont font = dialog_->NoteFont();
    font.SetPointSize(font.GetPointSize() + 5);
    PickFont("ID_TEXTFONT_CHANGE", font);
    for (SimpleNoteDlg* note : Notes()) {
        EXPECT_EQ(note->GetBackgroundColour(), background);
        EXPECT_EQ(note->GetFont().GetPointSize(), font.GetPointSize());
        // The text colour survives the new font.
        EXPECT_EQ(note->GetTextCtrl()->GetDefaultStyle().GetTextColour(), text);
    }

    Click("ID_BUTTON_CLOSE");
    EXPECT_FALSE(dialog_->IsShown());
    EXPECT_TRUE(EveryNoteHasOpacity(77));
    EXPECT_EQ(Ini(), "") << "Close saves nothing";

    // The next save, at the latest the one at exit, writes what Close kept.
    delete dialog_;
    dialog_ = nullptr;
    for (const char* line : {"OPACITY=77", "BG_COLOUR=#0A141E", "FG_COLOUR=#C86432"})
        EXPECT_TRUE(IniHas(line)) << line << "\n" << Ini();
}

TEST_F(DialogTest, calendar_opacity_embedding_and_month_act_at_once) {
    StartAndOpen();
    ASSERT_TRUE(x11probe::WaitUntilMapped(Calendar()));

    Slide("ID_SLIDER_CALENDAR", 99, wxEVT_SCROLL_PAGEDOWN);
    EXPECT_EQ(Find<wxStaticText>("ID_STATICTEXT23")->GetLabel(), "99");
    EXPECT_TRUE(WaitFor([&] { return HasOpacity(Calendar(), 99); }, 10s));

    Toggle("ID_TOGGLEBUTTON_CALENDAREMBED", true);
    EXPECT_TRUE(Calendar()->IsEmbedded());
    EXPECT_TRUE(IsPinnedToDesktop(Calendar()));
    Toggle("ID_TOGGLEBUTTON_CALENDAREMBED", false);
    EXPECT_FALSE(Calendar()->IsEmbedded());
    EXPECT_FALSE(IsPinnedToDesktop(Calendar()));

    // Years outside the lunar table's range are shown too, without their lunar days.
    const std::pair<int, int> months[] = {{2024, 2}, {1900, 1}, {2100, 12}, {-9999, 1}, {0, 6}, {9999, 12}};
    for (const auto& [year, month] : months) {
        ChooseMonth(month);
        SpinYear(year);
        EXPECT_EQ(Month().GetDisplayedYear(), year);
        EXPECT_EQ(Month().GetDisplayedMonth(), month) << year;
        EXPECT_EQ(Month().GetDisplayedDay(), 1);
    }
    // "Today": the month of the clock as it is now, a new year since the start.
    clock_.Set(testsupport::At(2025, 1, 1, 0, 0, 1));
    Click("ID_BUTTON1");
    EXPECT_EQ(Find<wxSpinCtrl>("ID_SPINCTRL1")->GetValue(), 2025);
    EXPECT_EQ(Find<wxChoice>("ID_CHOICE2")->GetSelection(), 0);
    EXPECT_EQ(Month().GetDisplayedYear(), 2025);
    EXPECT_EQ(Month().GetDisplayedMonth(), 1);
    EXPECT_EQ(Month().GetDisplayedDay(), 1);
}

// The day changes while the program runs: the next background tick moves
// the calendar to the new month, and the today mark with it.
TEST_F(DialogTest, at_midnight_the_calendar_moves_to_the_new_month) {
    const struct {
        wxDateTime before, after;
    } cases[] = {
        {testsupport::At(2025, 1, 31, 23, 59, 59), testsupport::At(2025, 2, 1, 0, 0, 1)},
        {testsupport::At(2024, 12, 31, 23, 59, 59), testsupport::At(2025, 1, 1, 0, 0, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after.FormatISODate().ToStdString());
        clock_.Set(c.before);
        Make();
        dialog_->ShowMainWindows(true);
        ASSERT_EQ(Month().GetDisplayedMonth(), c.before.GetMonth() + 1);
        ASSERT_EQ(Month().GetDisplayedYear(), c.before.GetYear());
        // The background tick runs every 20 ms from now on.
        dialog_->SetUpdateInterval(20);
        clock_.Set(c.after);
        EXPECT_TRUE(WaitFor([&] {
            return Month().GetDisplayedYear() == c.after.GetYear() &&
                   Month().GetDisplayedMonth() == c.after.GetMonth() + 1;
        }, 15s));
        EXPECT_EQ(Month().GetDisplayedDay(), 1);
        // The first of the new month carries the mark.
        const wxSimpleGrid& grid = *Month().GetGrid();
        std::vector<wxString> marked;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            for (int column = 0; column < 7; ++column)
                if (grid.GetCellBackgroundColour(row, column).IsOk())
                    marked.push_back(grid.GetCellText(row, column));
        ASSERT_EQ(marked.size(), 3u);
        EXPECT_EQ(marked[0], "1");
        delete dialog_;
        dialog_ = nullptr;
    }
}

TEST_F(DialogTest, a_refused_embedding_tells_the_user_and_leaves_toggle_and_calendar_unpinned) {
    SetCompositionProbe([] { return true; });
    struct Restore {
        ~Restore() { SetCompositionProbe({}); }
    } restore;
    StartAndOpen();
    ModalRecorder messages;
    Toggle("ID_TOGGLEBUTTON_CALENDAREMBED", true);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].messageBox);
    EXPECT_FALSE(Find<wxToggleButton>("ID_TOGGLEBUTTON_CALENDAREMBED")->GetValue());
    EXPECT_FALSE(Calendar()->IsEmbedded());
    EXPECT_FALSE(IsPinnedToDesktop(Calendar()));
}

// The data folder's holidays reach the calendar and the balloon after the
// start, and "Show info" stands under the Large and Small styles: unchecked
// and applied, the marks go and the balloon leaves the day out.
TEST_F(DialogTest, holidays_arrive_and_show_info_stands_under_each_style) {
    // The clock's 17 May 2024 a day off, in the user's own file.
    ASSERT_EQ(mkdir("holidays", 0755), 0);
    ASSERT_TRUE(WriteFileBytes("holidays/mine.ics",
                               "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\nBEGIN:VEVENT\r\n"
                               "UID:1@t\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240517\r\n"
                               "SUMMARY:(休)\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
    for (const int style : {wxRichCalendar::STYLE_LARGE, wxRichCalendar::STYLE_SMALL}) {
        SCOPED_TRACE(style);
        ASSERT_TRUE(WriteFileBytes("tessivar.ini", "[CALENDAR]\nSTYLE=" + std::to_string(style) + "\n"));
        StartAndOpen();
        wxSimpleGrid& grid = *Month().GetGrid();
        // 17 May 2024, a Friday: week 2, column 4 (Monday first, as both styles are).
        const int row = 1 + 3 * 2, column = 4;
        ASSERT_EQ(grid.GetCellText(row, column), "17");
        ASSERT_TRUE(WaitFor([&] { return dialog_->Holidays() != nullptr; }));
        EXPECT_TRUE(dialog_->ShowOtherInfo());
        EXPECT_EQ(grid.GetCellMark(row, column), PublicHolidays::MarkText(PublicHolidays::Mark::DayOff));

        Tick("ID_CHECKBOX_INFO", false);
        Click("ID_BUTTON_APPLY");
        EXPECT_FALSE(Month().GetFlag(wxRichCalendar::SHOW_OTHER_INFO));
        EXPECT_FALSE(dialog_->ShowOtherInfo());
        EXPECT_EQ(grid.GetCellMark(row, column), wxString());
        EXPECT_TRUE(IniHas("SHOW_OTHER_INFO=0"));
        delete dialog_;
        dialog_ = nullptr;
    }
}

// Every other calendar control waits: nothing reaches the calendar until
// Apply, also across Close and opening again, and then everything does.
TEST_F(DialogTest, other_calendar_controls_wait_for_apply_across_close) {
    // "Custom": the calendar takes the pages' values as they are.
    ASSERT_TRUE(WriteFileBytes("tessivar.ini", "[CALENDAR]\nSTYLE=2\n"));
    StartAndOpen();
    using W = wxRichCalendar;
    struct Case {
        const char* control;
        std::function<void()> edit;
        std::function<bool()> applied;
    };
    std::vector<Case> cases;
    const std::pair<const char*, W::Flag> boxes[] = {
        {"ID_CHECKBOX_SURROUNDINGWEEK", W::SHOW_SURROUNDING_WEEK},
        {"ID_CHECKBOX_BACKGROUNDTEXT", W::SHOW_BACKGROUND_TEXT},
        {"ID_CHECKBOX_LUNDAR", W::SHOW_LUNDAR}, {"ID_CHECKBOX_INFO", W::SHOW_OTHER_INFO},
        {"ID_CHECKBOX_MOUSEHOVER", W::SHOW_MOUSE_HOVER}, {"ID_CHECKBOX_LINES", W::SHOW_LINES},
        {"ID_CHECKBOX1", W::SHOW_TITLE}, {"ID_CHECKBOX_SUNDAYFIRST", W::SUNDAY_FIRST}};
    for (const auto& [name, flag] : boxes)
        cases.push_back({name, [this, name = name] { Tick(name, false); },
                         [flag = flag] { return !Month().GetFlag(flag); }});
    cases.push_back({"ID_RADIOBOX_WEEKNAME", [this] { ChooseRadio("ID_RADIOBOX_WEEKNAME", 1); },
                     [] { return !Month().GetFlag(W::WEEK_FULL_NAME); }});
    const std::pair<const char*, W::ColourItem> colours[] = {
        {"ID_CAL_SURROUNDINGWEEK_COLOUR", W::SURROUNDING_WEEK_COLOUR},
        {"ID_CAL_BACKGROUNDTEXT_COLOUR", W::BACKGROUND_TEXT_COLOUR},
        {"ID_CAL_MOUSEHOVER_COLOUR", W::MOUSE_HOVER_COLOUR}, {"ID_CAL_LINES_COLOUR", W::LINES_COLOUR},
        {"ID_CAL_TITLE_COLOUR", W::TITLE_COLOUR}, {"ID_CAL_WEEKFG_COLOUR", W::WEEK_FG_COLOUR},
        {"ID_CAL_WEEKBG_COLOUR", W::WEEK_BG_COLOUR}, {"ID_CAL_SATURDAY_COLOUR", W::SATURDAY_COLOUR},
        {"ID_CAL_SUNDAY_COLOUR", W::SUNDAY_COLOUR}, {"ID_CAL_NORMALDAY_COLOUR", W::NORMAL_COLOUR},
        {"ID_CAL_TODAY_COLOUR", W::TODAY_COLOUR}};
    int n = 0;
    for (const auto& [name, item] : colours) {
        const wxColour colour(1, 2, 3 + n++);
        cases.push_back({name, [this, name = name, colour] { PickColour(name, colour); },
                         [item = item, colour] { return Month().GetItemColour(item) == colour; }});
    }
    const std::pair<const char*, W::FontItem> fonts[] = {
        {"ID_CAL_TITLE1_FONT", W::TITLE_LEFT_FONT}, {"ID_CAL_TITLE2_FONT", W::TITLE_RIGHT_FONT},
        {"ID_CAL_BACKGROUNDTEXT_FONT", W::BACKGROUND_TEXT_FONT}, {"ID_CAL_WEEK_FONT", W::WEEK_FONT},
        {"ID_CAL_DAY_FONT", W::DAY_FONT}, {"ID_CAL_LUNAR_FONT", W::LUNAR_FONT}};
    for (const auto& [name, item] : fonts) {
        const wxFont font = wxFontInfo(30 + n++).Italic();
        cases.push_back({name, [this, name = name, font] { PickFont(name, font); },
                         [item = item, font] {
                             const wxFont now = Month().GetItemFont(item);
                             return now.GetPointSize() == font.GetPointSize() && now.GetStyle() == wxFONTSTYLE_ITALIC;
                         }});
    }
    // Last: a preset replaces the values written before it.
    cases.push_back({"ID_RADIOBOX_CALSTYLE", [this] { ChooseRadio("ID_RADIOBOX_CALSTYLE", 1); },
                     [] { return Month().GetStyle() == W::STYLE_SMALL; }});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        c.edit();
        EXPECT_FALSE(c.applied());
        Click("ID_BUTTON_CLOSE");
        EXPECT_FALSE(c.applied());
        Open();
        EXPECT_FALSE(c.applied());
        Click("ID_BUTTON_APPLY");
        EXPECT_TRUE(c.applied());
    }
}

TEST_F(DialogTest, a_week_background_of_the_week_text_colour_gives_no_background) {
    ASSERT_TRUE(WriteFileBytes("tessivar.ini", "[CALENDAR]\nSTYLE=2\n"));
    StartAndOpen();
    const wxColour blue(0, 0, 200), grey(90, 90, 90);
    PickColour("ID_CAL_WEEKFG_COLOUR", blue);
    PickColour("ID_CAL_WEEKBG_COLOUR", blue);
    Click("ID_BUTTON_APPLY");
    EXPECT_EQ(Month().weekFgColour, blue);
    EXPECT_FALSE(Month().weekBgColour.IsOk());
    // The page keeps what the user chose, and so does the file.
    EXPECT_EQ(Find<wxColourPickerCtrl>("ID_CAL_WEEKBG_COLOUR")->GetColour(), blue);
    EXPECT_TRUE(IniHas("WEEK_BG_COLOUR=#0000C8"));

    PickColour("ID_CAL_WEEKBG_COLOUR", grey);
    Click("ID_BUTTON_APPLY");
    EXPECT_EQ(Month().weekBgColour, grey);
}

TEST_F(DialogTest, show_calendar_takes_effect_at_apply_and_ok_and_is_saved) {
    StartAndOpen();
    ASSERT_TRUE(Calendar()->IsShown());
    Tick("ID_CHECKBOX8", false);
    EXPECT_TRUE(Calendar()->IsShown()) << "no reaction of its own";
    Click("ID_BUTTON_APPLY");
    EXPECT_FALSE(Calendar()->IsShown());
    EXPECT_TRUE(IniHas("SHOW_CALENDAR=0"));
    EXPECT_TRUE(dialog_->IsShown());

    Tick("ID_CHECKBOX8", true);
    Click("ID_BUTTON_APPLY");
    EXPECT_TRUE(Calendar()->IsShown());
    EXPECT_TRUE(IniHas("SHOW_CALENDAR=1"));
    ASSERT_TRUE(x11probe::WaitUntilMapped(Calendar()));

    Tick("ID_CHECKBOX8", false);
    Click("ID_BUTTON_OK");
    EXPECT_FALSE(Calendar()->IsShown());
    EXPECT_TRUE(IniHas("SHOW_CALENDAR=0"));
    EXPECT_FALSE(dialog_->IsShown());
}

TEST_F(DialogTest, the_typed_mail_address_and_ip_choices_count_only_after_apply_or_ok) {
    IpService service(dir_);
    const std::string endpoint = service.Endpoint();
    ASSERT_FALSE(endpoint.empty());
    // The background tick asks nothing while the Internet IP is not shown.
    ASSERT_TRUE(WriteFileBytes("tessivar.ini", "[IP]\nSHOW_INTERNETIP=0\nEMAIL=old@example.org\nENDPOINT_1=" +
                                                   endpoint + "\n"));
    Make();
    Open();
    Find<wxTextCtrl>("ID_TEXTCTRL3")->ChangeValue("  new@example.org ");
    Tick("ID_CHECKBOX4", false);  // "Show Physical Address"
    Click("ID_BUTTON_CLOSE");
    Open();
    Click("ID_BUTTON2");  // "Update"
    ASSERT_TRUE(WaitFor([&] { return !service.Emails().empty(); }, 15s));
    EXPECT_EQ(service.Emails(), std::vector<std::string>{"old@example.org"});
    EXPECT_TRUE(dialog_->ShowMac());
    EXPECT_EQ(Find<wxTextCtrl>("ID_TEXTCTRL3")->GetValue(), "  new@example.org ") << "kept for later";

    Click("ID_BUTTON_OK");
    EXPECT_FALSE(dialog_->ShowMac());
    EXPECT_TRUE(IniHas("EMAIL=new@example.org"));
    EXPECT_TRUE(IniHas("SHOW_MAC=0"));
    Open();
    Click("ID_BUTTON2");
    EXPECT_TRUE(WaitFor([&] { return service.Emails().size() == 2; }, 15s));
    EXPECT_EQ(service.Emails(), (std::vector<std::string>{"old@example.org", "new@example.org"}));
}

TEST_F(DialogTest, default_renews_the_notes_at_once_and_the_calendar_only_at_apply) {
    ASSERT_TRUE(WriteFileBytes("tessivar.ini",
                               "[NOTE]\nBG_COLOUR=#102030\nOPACITY=77\n"
                               "[IP]\nSHOW_MAC=0\nEMAIL=me@example.org\n"
                               "[CALENDAR]\nSTYLE=2\nSHOW_LINES=0\nTODAY_COLOUR=#010101\nOPACITY=99\n"));
    StartAndOpen();
    std::vector<wxWeakRef<SimpleNoteDlg>> before;
    for (SimpleNoteDlg* note : Notes()) before.emplace_back(note);
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(before[0]->GetBackgroundColour(), wxColour(0x10, 0x20, 0x30));

    Click("ID_BUTTON_DEFAULT");
    EXPECT_TRUE(WaitFor([&] { return !before[0]; })) << "the old note window is gone";
    ASSERT_EQ(Notes().size(), 1u) << "and the note is back";
    SimpleNoteDlg* note = Notes()[0];
    EXPECT_EQ(note->GetBackgroundColour(), wxColour(255, 255, 111));
    EXPECT_TRUE(x11probe::WaitUntilMapped(note));
    EXPECT_TRUE(WaitFor([&] { return Above(dialog_, {note}); }, 10s)) << "the settings above the note";
    EXPECT_TRUE(WaitFor([&] { return EveryNoteHasOpacity(192); }, 10s));
    // The note and address pages show the defaults.
    EXPECT_EQ(Find<wxSlider>("ID_SLIDER_NOTES")->GetValue(), 192);
    EXPECT_EQ(Find<wxStaticText>("ID_STATICTEXT6")->GetLabel(), "192");
    EXPECT_EQ(Find<wxColourPickerCtrl>("ID_BGCOLOUR_CHANGE")->GetColour(), wxColour(255, 255, 111));
    EXPECT_TRUE(Find<wxCheckBox>("ID_CHECKBOX4")->GetValue());
    EXPECT_EQ(Find<wxTextCtrl>("ID_TEXTCTRL3")->GetValue(), "");
    // The calendar pages too, but the calendar waits.
    EXPECT_TRUE(Find<wxCheckBox>("ID_CHECKBOX_LINES")->GetValue());
    EXPECT_EQ(Find<wxSlider>("ID_SLIDER_CALENDAR")->GetValue(), 192);

    Click("ID_BUTTON_CLOSE");
    EXPECT_FALSE(Month().showLines);
    EXPECT_EQ(Month().todayColour, wxColour(1, 1, 1));
    EXPECT_TRUE(HasOpacity(Calendar(), 99));

    Open();
    Click("ID_BUTTON_APPLY");
    EXPECT_TRUE(Month().showLines);
    EXPECT_EQ(Month().todayColour, wxColour(219, 219, 112));
    EXPECT_TRUE(WaitFor([&] { return HasOpacity(Calendar(), 192); }, 10s));
    EXPECT_TRUE(IniHas("EMAIL="));
    EXPECT_TRUE(IniHas("BG_COLOUR=#FFFF6F"));
}

TEST_F(DialogTest, about_button_shows_the_about_box) {
    Make();
    Open();
    ModalRecorder hook;
    Click("ID_BUTTON_ABOUT");
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_EQ(hook.shown[0].caption, "About");
    EXPECT_TRUE(dialog_->IsShown());
}

// ---- The tray's commands, carried out by the dialog -------------------------

TEST_F(DialogTest, delete_all_notes_asks_first_and_clears_the_store_only_on_yes) {
    const auto rows = [] { return testsupport::RunTool("sqlite3 tessivar.db 'SELECT COUNT(*) FROM note'"); };
    Make();
    dialog_->ShowMainWindows(true);
    dialog_->NewNote();
    ASSERT_EQ(Notes().size(), 2u);
    ASSERT_EQ(rows(), "2\n");

    for (const int answer : {wxID_NO, wxID_YES}) {
        SCOPED_TRACE(answer == wxID_YES ? "Yes" : "No");
        ModalRecorder hook(answer);
        dialog_->OnCommand(CTray::CommandId(TrayCommand::DeleteAllNotes));
        ASSERT_EQ(hook.shown.size(), 1u);
        EXPECT_TRUE(hook.shown[0].messageBox);
        EXPECT_EQ(hook.shown[0].caption, "Delete all notes");
        EXPECT_EQ(hook.shown[0].message, "Delete all notes! Confirm?");
        EXPECT_EQ(hook.shown[0].style & (wxYES_NO | wxNO_DEFAULT), wxYES_NO | wxNO_DEFAULT);
        const size_t left = answer == wxID_YES ? 0 : 2;
        EXPECT_TRUE(WaitFor([&] { return Notes().size() == left; }));
        EXPECT_EQ(rows(), std::to_string(left) + "\n");
    }
}

TEST_F(DialogTest, about_from_the_tray_shows_the_about_box_alone) {
    Make();
    dialog_->ShowMainWindows(true);
    ModalRecorder hook;
    dialog_->OnCommand(CTray::CommandId(TrayCommand::About));
    ASSERT_EQ(hook.shown.size(), 1u);
    EXPECT_FALSE(hook.shown[0].messageBox);
    EXPECT_EQ(hook.shown[0].caption, "About");
    EXPECT_FALSE(dialog_->IsShown()) << "the settings stay hidden";
}

// Bringing everything to the front (the tray's left press, the settings
// opening) raises the notes, and the calendar only when it is to be shown.
TEST_F(DialogTest, bringing_all_to_front_leaves_a_calendar_switched_off_hidden) {
    ASSERT_TRUE(WriteFileBytes("tessivar.ini", "[CALENDAR]\nSHOW_CALENDAR=0\n"));
    Make();
    dialog_->ShowMainWindows(true);
    ASSERT_EQ(Notes().size(), 1u);
    SimpleNoteDlg* note = Notes()[0];
    ASSERT_TRUE(x11probe::WaitUntilMapped(note));
    // Of the notes' kind: the window manager keeps those above plain frames.
    auto* other = new wxFrame(nullptr, wxID_ANY, "other", note->GetPosition(), wxSize(300, 300),
                              wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW);
    other->Show();
    ASSERT_TRUE(x11probe::WaitUntilMapped(other));
    other->Raise();
    ASSERT_TRUE(WaitFor([&] { return Above(other, {note}); }, 10s));

    Open();
    // The settings come last, above what was raised before them.
    EXPECT_TRUE(WaitFor([&] { return Above(note, {other}) && Above(dialog_, {note}); }, 10s));
    EXPECT_FALSE(Calendar()->IsShown());
    EXPECT_FALSE(x11probe::IsManaged(x11probe::XidOf(Calendar()))) << "the calendar came up";
    other->Destroy();
}

// The settings open on the page their caller chose: the calendar's on
// "Calendar", a note's on "Note", the tray's where the user left them.
TEST_F(DialogTest, the_calendar_and_the_notes_open_their_own_page_the_tray_the_last_one) {
    Make();
    dialog_->ShowMainWindows(true);
    auto* book = Find<wxTreebook>("ID_NOTEBOOK1");
    const auto menu = [](wxWindow* window, long id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(window);
        window->HandleWindowEvent(event);
    };
    const struct {
        const char* from;
        std::function<void()> open;
        int page;
    } cases[] = {
        {"calendar", [&] { menu(Calendar(), CalendarView::ID_MENU_SETTINGS); }, 1},
        {"note", [&] { menu(Notes()[0], SimpleNoteDlg::ID_MENU_SETTINGS); }, 0},
        {"tray", [&] { dialog_->OnCommand(CTray::CommandId(TrayCommand::Settings)); }, 5},
    };
    for (const auto& c : cases) {
        book->SetSelection(5);
        c.open();
        EXPECT_TRUE(dialog_->IsShown()) << c.from;
        EXPECT_EQ(book->GetSelection(), c.page) << c.from;
        ASSERT_TRUE(x11probe::WaitUntilMapped(dialog_));
        Click("ID_BUTTON_CLOSE");
    }
}

// However the settings are left, they are hidden, never destroyed, and the
// background tick runs again; while they are shown it does not.
TEST_F(DialogTest, the_background_tick_waits_while_the_settings_are_shown) {
    Make();
    TickCount count(dialog_, 40);
    int& ticks = count.ticks;
    int& beats = count.beats;

    ASSERT_TRUE(WaitFor([&] { return ticks >= 2; })) << "ticks while hidden";
    const struct {
        const char* way;
        std::function<void()> leave;
    } ways[] = {
        {"OK", [&] { Click("ID_BUTTON_OK"); }},
        {"Close", [&] { Click("ID_BUTTON_CLOSE"); }},
        {"the window manager's close box", [&] { EXPECT_FALSE(dialog_->Close()); }},
        {"Escape", [&] {
             wxKeyEvent escape(wxEVT_CHAR_HOOK);
             escape.m_keyCode = WXK_ESCAPE;
             escape.SetEventObject(dialog_);
             dialog_->HandleWindowEvent(escape);
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        Open();
        const int shownAt = ticks;
        beats = 0;
        ASSERT_TRUE(WaitFor([&] { return beats >= 8; }));
        EXPECT_EQ(ticks, shownAt);

        w.leave();
        EXPECT_FALSE(dialog_->IsShown());
        EXPECT_TRUE(WaitFor([&] { return ticks > shownAt + 1; })) << "ticks again";
        EXPECT_FALSE(dialog_->IsBeingDeleted());
        EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(dialog_));
    }
}

TEST_F(DialogTest, without_the_internet_address_no_regular_tick_wakes_the_program) {
    ASSERT_TRUE(WriteFileBytes("tessivar.ini", "[IP]\nSHOW_INTERNETIP=0\n"));
    Make();
    TickCount count(dialog_, 40);
    ASSERT_TRUE(WaitFor([&] { return count.beats >= 8; }));
    EXPECT_EQ(count.ticks, 0);

    // Shown again, the address is checked at the regular period.
    Open();
    Tick("ID_CHECKBOX3", true);
    Click("ID_BUTTON_OK");
    EXPECT_TRUE(WaitFor([&] { return count.ticks >= 2; }));
}

// The tray's left press brings everything to the front: the calendar
// first, so that a note lying over it stays above it, and the settings,
// when shown, last, above the notes and the calendar.
TEST_F(DialogTest, bringing_all_to_front_keeps_the_notes_above_the_calendar_and_the_settings_on_top) {
    for (const bool settingsShown : {false, true}) {
        SCOPED_TRACE(settingsShown ? "settings shown" : "settings hidden");
        Make();
        dialog_->ShowMainWindows(true);
        if (settingsShown) Open();
        dialog_->NewNote();
        const std::vector<SimpleNoteDlg*> notes = Notes();
        ASSERT_GE(notes.size(), 2u);
        const std::vector<wxTopLevelWindow*> noteWindows(notes.begin(), notes.end());
        std::vector<wxTopLevelWindow*> tools(noteWindows);
        tools.push_back(Calendar());
        for (wxTopLevelWindow* tool : tools) ASSERT_TRUE(x11probe::WaitUntilMapped(tool));

        // The calendar raised over everything, as a click on it does.
        Calendar()->Raise();
        ASSERT_TRUE(WaitFor([&] { return Above(Calendar(), noteWindows); }, 10s));
        dialog_->BringAllToFront();
        for (SimpleNoteDlg* note : notes) {
            EXPECT_TRUE(WaitFor([&] { return Above(note, {Calendar()}); }, 10s))
                << "a note stayed under the calendar";
        }
        if (settingsShown) {
            EXPECT_TRUE(WaitFor([&] { return Above(dialog_, tools); }, 10s));
        }
        TearDown();
    }
}

TEST_F(DialogTest, update_keeps_the_window_responsive_and_exit_does_not_wait_for_it) {
    // A service that takes the request and never answers.
    nettest::ScriptedServer silent(nettest::ScriptedServer::Silent());
    ASSERT_TRUE(WriteFileBytes("tessivar.ini", "[IP]\nSHOW_INTERNETIP=0\nENDPOINT_1=" +
                                                   silent.Endpoint().ToStdString() + "\n"));
    Make();
    auto* update = Find<wxButton>("ID_BUTTON2");
    Click("ID_BUTTON2");
    // Back from the click while the request waits: the button waits with it.
    EXPECT_FALSE(update->IsEnabled());
    ASSERT_TRUE(testsupport::WaitFor([&] { return silent.RequestCount() == 1; }));
    testsupport::PumpEvents();
    EXPECT_FALSE(update->IsEnabled());
    EXPECT_EQ(Find<wxTextCtrl>("ID_TEXTCTRL5")->GetValue(), "");

    // The exit abandons the request (the client's own tests show it does
    // not wait for the time-out) and still saves everything.
    delete dialog_;
    dialog_ = nullptr;
    EXPECT_EQ(silent.RequestCount(), 1);
    EXPECT_TRUE(wxFileName::FileExists("tessivar.ini"));
}
