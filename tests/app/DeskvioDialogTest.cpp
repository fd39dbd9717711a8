// The main dialog built for real in an empty folder: its pages and controls,
// page selection, and what it reads from and writes to the settings file.
#include "app/DeskvioDialog.h"
#include "core/ResourceArchive.h"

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

#include <array>

using testsupport::ModalRecorder;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

class DialogTest : public testing::Test {
protected:
    void SetUp() override {
        SetAppPaths({"tessivar", "Tessivar"});
        wxSocketBase::Initialize();  // as the application does at start-up
    }

    DeskvioDialog* Make() {
        dialog_ = new DeskvioDialog(nullptr);
        return dialog_;
    }
    void TearDown() override {
        if (dialog_) delete dialog_;  // runs the exit path: the settings are saved
        dialog_ = nullptr;
    }
    template <typename T>
    T* Find(const char* name) {
        wxWindow* w = wxWindow::FindWindowByName(name, dialog_);
        EXPECT_NE(w, nullptr) << name;
        return dynamic_cast<T*>(w);
    }

    static void Click(wxButton* button) {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    TempDir dir_{true};
    DeskvioDialog* dialog_ = nullptr;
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

TEST_F(DialogTest, every_named_control_exists) {
    Make();
    const char* names[] = {
        "ID_STATICTEXT5", "ID_STATICTEXT6", "ID_SLIDER_NOTES", "ID_STATICTEXT7",
        "ID_TEXTCOLOUR_CHANGE", "ID_BGCOLOUR_CHANGE", "ID_STATICTEXT4", "ID_TEXTFONT_CHANGE",
        "ID_CHECKBOX8", "ID_TOGGLEBUTTON_CALENDAREMBED", "ID_RADIOBOX_CALSTYLE", "ID_SPINCTRL1",
        "ID_CHOICE2", "ID_BUTTON1", "ID_STATICTEXT2", "ID_STATICTEXT23", "ID_SLIDER_CALENDAR",
        "ID_CHECKBOX_SURROUNDINGWEEK", "ID_CAL_SURROUNDINGWEEK_COLOUR", "ID_CHECKBOX_BACKGROUNDTEXT",
        "ID_CAL_BACKGROUNDTEXT_COLOUR", "ID_CAL_BACKGROUNDTEXT_FONT", "ID_CHECKBOX_LUNDAR",
        "ID_CAL_LUNAR_FONT", "ID_CHECKBOX_INFO", "ID_CHECKBOX_MOUSEHOVER", "ID_CAL_MOUSEHOVER_COLOUR",
        "ID_CHECKBOX_LINES", "ID_CAL_LINES_COLOUR", "ID_CHECKBOX1", "ID_STATICTEXT27",
        "ID_CAL_TITLE_COLOUR", "ID_STATICTEXT26", "ID_CAL_TITLE1_FONT", "ID_STATICTEXT9",
        "ID_CAL_TITLE2_FONT", "ID_RADIOBOX_WEEKNAME", "ID_CHECKBOX_SUNDAYFIRST", "ID_STATICTEXT11",
        "ID_CAL_WEEKFG_COLOUR", "ID_STATICTEXT12", "ID_CAL_WEEKBG_COLOUR", "ID_STATICTEXT13",
        "ID_CAL_WEEK_FONT", "ID_STATICTEXT21", "ID_CAL_NORMALDAY_COLOUR", "ID_STATICTEXT20",
        "ID_CAL_SATURDAY_COLOUR", "ID_STATICTEXT19", "ID_CAL_SUNDAY_COLOUR", "ID_STATICTEXT22",
        "ID_CAL_TODAY_COLOUR", "ID_STATICTEXT3", "ID_CAL_DAY_FONT", "ID_CHECKBOX2", "ID_CHECKBOX4",
        "ID_CHECKBOX3", "ID_STATICTEXT1", "ID_TEXTCTRL1", "ID_STATICTEXT8", "ID_TEXTCTRL5",
        "ID_STATICTEXT14", "ID_TEXTCTRL3", "ID_BUTTON2", "ID_BUTTON_OK", "ID_BUTTON_DEFAULT",
        "ID_BUTTON_APPLY", "ID_BUTTON_ABOUT", "ID_BUTTON_CLOSE"};
    for (const char* name : names) EXPECT_NE(wxWindow::FindWindowByName(name, dialog_), nullptr) << name;
    EXPECT_EQ(dialog_->GetName(), "wxID_ANY");
    EXPECT_FALSE(dialog_->HasFlag(wxCLOSE_BOX));
    EXPECT_FALSE(dialog_->HasFlag(wxSYSTEM_MENU));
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
    EXPECT_EQ(months->GetSelection(), wxDateTime::Now().GetMonth());
    EXPECT_EQ(Find<wxSpinCtrl>("ID_SPINCTRL1")->GetValue(), wxDateTime::Now().GetYear());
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

TEST_F(DialogTest, a_failed_save_says_why_and_the_exit_reports_it_on_standard_error) {
    ASSERT_TRUE(WriteFileBytes("tessivar.ini", "[IP]\nEMAIL=kept@example.org\n"));
    Make();
    // Replaced by a folder while the program runs.
    ASSERT_TRUE(wxRemoveFile("tessivar.ini"));
    ASSERT_TRUE(wxFileName::Mkdir("tessivar.ini"));
    wxString error;
    EXPECT_FALSE(dialog_->SaveSettings(&error));
    EXPECT_NE(error.Find("tessivar.ini"), wxNOT_FOUND) << error;
    EXPECT_NE(error.Find("Is a directory"), wxNOT_FOUND) << error;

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
    dialog_->RefreshAddressPage();
    const wxString text = Find<wxTextCtrl>("ID_TEXTCTRL1")->GetValue();
    EXPECT_EQ(text.Find(" || "), wxNOT_FOUND);
    EXPECT_FALSE(text.EndsWith("\n"));
    EXPECT_FALSE(text.EndsWith(" "));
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
    // The reference service on loopback, on a port it picks itself.
    const wxString portFile = dir_.File("port");
    const wxString log = dir_.File("requests.log");
    const char* service[] = {"python3", TESSIVAR_IPSERVICE, "--port", "0", "--port-file",
                             nullptr, "--log", nullptr, "--quiet", nullptr};
    const std::string portArg = portFile.ToStdString(), logArg = log.ToStdString();
    service[5] = portArg.c_str();
    service[7] = logArg.c_str();
    const long pid = wxExecute(const_cast<char**>(service), wxEXEC_ASYNC | wxEXEC_MAKE_GROUP_LEADER);
    ASSERT_GT(pid, 0);
    struct Stop {
        long pid;
        ~Stop() { wxKill(pid, wxSIGTERM, nullptr, wxKILL_CHILDREN); }
    } stop{pid};
    ASSERT_TRUE(testsupport::WaitFor([&] { return !ReadFileBytes(portFile).empty(); }));
    const std::string port = ReadFileBytes(portFile);

    ASSERT_TRUE(WriteFileBytes("tessivar.ini", "[IP]\nEMAIL=me&you@example.org\nENDPOINT_1=http://127.0.0.1:" +
                                                   wxString(port).Trim().ToStdString() + "\n"));
    Make();
    auto* update = Find<wxButton>("ID_BUTTON2");
    Click(update);
    ASSERT_TRUE(testsupport::WaitFor([&] { return update->IsEnabled(); }, std::chrono::seconds(15)));
    EXPECT_EQ(Find<wxTextCtrl>("ID_TEXTCTRL5")->GetValue(), "127.0.0.1");
    const std::string requests = ReadFileBytes(log);
    EXPECT_NE(requests.find("me&you@example.org"), std::string::npos) << requests;
}

TEST_F(DialogTest, update_keeps_the_window_responsive_and_exit_does_not_wait_for_it) {
    // A service that takes the request and never answers.
    nettest::ScriptedServer silent(nettest::ScriptedServer::Silent());
    ASSERT_TRUE(WriteFileBytes("tessivar.ini", "[IP]\nSHOW_INTERNETIP=0\nENDPOINT_1=" +
                                                   silent.Endpoint().ToStdString() + "\n"));
    Make();
    auto* update = Find<wxButton>("ID_BUTTON2");
    Click(update);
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
