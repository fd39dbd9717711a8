// The Time Service dialog on a virtual display, with a clock the test sets,
// stand-ins for timedated and login1 on a private bus, and time servers on
// 127.0.0.1. The timers are driven by the test, one tick at a time.
#include "timeservice/Datetime.h"

#include "timeservice/CSNTPClient.h"
#include "timeservice/wxMatrixDisplay.h"

#include "FakeClock.h"
#include "LogCapture.h"
#include "ModalRecorder.h"
#include "NtpServers.h"
#include "SystemStandIn.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>
#include <linux/capability.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

using testsupport::UtcSeconds;
using timetest::ScriptedNtpServer;

namespace {

int64_t Micros(const wxDateTime& when) {
    return when.GetValue().GetValue() * 1000;
}

class DatetimeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(standIn_.WaitReady()) << "the stand-in services did not start";
        // 08:30:05.000 local time, a whole second, is the base from which the expected texts below
        // count.
        clock_.Set(wxDateTime(1, wxDateTime::May, 2024, 8, 30, 5, 0));
    }
    void TearDown() override {
        // Tests that destroy the dialog themselves set dialog_ back to null, so it is never
        // destroyed twice.
        if (dialog_)
            dialog_->Destroy();
        // Lets the events the destruction leaves behind be handled before the next test starts.
        testsupport::PumpEvents();
    }

    Datetime& Open() {
        dialog_ = new Datetime(nullptr, clock_, standIn_.Control());
        dialog_->Show();
        return *dialog_;
    }

    template <typename T>
    T* Find(const char* name) {
        // Looks the control up by name below the dialog. The EXPECT reports a missing control or
        // one of another type as a failure carrying its name.
        T* window = dynamic_cast<T*>(wxWindow::FindWindowByName(name, dialog_));
        EXPECT_NE(window, nullptr) << name;
        return window;
    }
    wxString Text(const char* name) { return Find<wxTextCtrl>(name)->GetValue(); }
    bool Enabled(const char* name) { return Find<wxButton>(name)->IsEnabled(); }
    wxString Display() { return Find<wxMatrixDisplay>("ID_MAXTRIX_DATETIME")->GetLabel(); }

    // What a click does: only an enabled button can be clicked.
    void Click(const char* name) {
        wxButton* button = Find<wxButton>(name);
        ASSERT_TRUE(button->IsEnabled()) << name << " is disabled";
        // ProcessWindowEvent runs the handlers at once, so the click's effects are visible when
        // Click returns.
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }
    // ChangeValue, unlike SetValue, sends no text event; only the typed value changes.
    void Type(const char* name, const wxString& text) { Find<wxTextCtrl>(name)->ChangeValue(text); }
    void SetCountdown(const wxString& h, const wxString& m, const wxString& s) {
        Type("ID_TEXTCTRL1", h);
        Type("ID_TEXTCTRL2", m);
        Type("ID_TEXTCTRL3", s);
    }
    // A tick as the timer delivers it: from inside a running event loop.
    void Tick(wxTimer& timer) {
        // The loop is active only around Notify, so code that asks for the active loop finds one,
        // as it would under a real timer.
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        timer.Notify();
    }
    void ClockTick() { Tick(dialog_->ClockTimer()); }
    void CountdownTick() { Tick(dialog_->CountdownTimer()); }

    // A result event as the SNTP client queues it, delivered at once.
    void Result(int ok, const char* offset) {
        // An int of 1 means success and 0 failure; the string is the offset in seconds, such as
        // "-2.500000".
        wxCommandEvent event(EVT_SNTP_RESULT, 0);
        event.SetInt(ok);
        event.SetString(offset);
        dialog_->ProcessWindowEvent(event);
    }

    // SetValue puts any text into the combo, listed or not, as the server to ask.
    void SetServer(const wxString& text) { Find<wxComboBox>("ID_COMBOBOX_SERVERADDR")->SetValue(text); }

    // Set time, and the wait for the system's answer (Set time is usable again).
    void SetTimeAndWait() {
        // Set time stays disabled while its request is out, so its return to enabled marks the
        // answer; the 30 s leave room for a slow bus.
        Click("ID_BUTTON_SETTIME");
        ASSERT_TRUE(testsupport::WaitFor([&] { return Enabled("ID_BUTTON_SETTIME"); },
                                         std::chrono::seconds(30)))
            << "no answer to Set time";
    }
    // The last countdown tick, and the wait for the answer to a power-off.
    void RunOutAndWait() {
        // With the power-off choice, this tick reaches zero and sends PowerOff; Start becomes
        // usable once the answer is handled.
        CountdownTick();
        ASSERT_TRUE(testsupport::WaitFor([&] { return Enabled("ID_BUTTON_START"); },
                                         std::chrono::seconds(30)))
            << "no answer to the power-off";
    }

    testsupport::TempDir dir_{true};
    timetest::SystemStandIn standIn_{dir_.File("services.log").ToStdString()};
    testsupport::FakeClock clock_;
    Datetime* dialog_ = nullptr;
};

TEST_F(DatetimeTest, OpensWithTheCountdownAtZeroAndTheDefaultServers) {
    Datetime& dialog = Open();
    EXPECT_EQ(dialog.GetTitle(), wxEmptyString);
    EXPECT_EQ(Display(), "00:00:00");
    EXPECT_EQ(Find<wxMatrixDisplay>("ID_MAXTRIX_DATETIME")->GetSize(), wxSize(384, 73));
    EXPECT_TRUE(Enabled("ID_BUTTON_START"));
    EXPECT_FALSE(Enabled("ID_BUTTON_STOP"));
    EXPECT_EQ(Find<wxRadioBox>("ID_RADIOBOX1")->GetSelection(), 0);
    EXPECT_EQ(Text("ID_TEXTCTRL1"), "00");

    // With no datetime.ini, five defaults are offered and the first is preselected. They are also
    // written to the file, where TS4 is the fifth key counting from TS0.
    EXPECT_EQ(dialog.Servers().size(), 5u);
    wxComboBox* servers = Find<wxComboBox>("ID_COMBOBOX_SERVERADDR");
    EXPECT_EQ(servers->GetCount(), 5u);
    EXPECT_EQ(servers->GetValue(), dialog.Servers()[0]);
    EXPECT_NE(testsupport::ReadFileBytes("datetime.ini").find("TS4="), std::string::npos);

    // The fake clock's 08:30:05 in the dialog's format, blue for local time, with the difference
    // field in red.
    EXPECT_EQ(Text("ID_TEXTCTRL_LOCALTIME"), "2024-05-01 08:30:05");
    EXPECT_EQ(Text("ID_TEXTCTRL_SERVERTIME"), "");
    EXPECT_EQ(Find<wxTextCtrl>("ID_TEXTCTRL_LOCALTIME")->GetForegroundColour(), *wxBLUE);
    EXPECT_EQ(Find<wxTextCtrl>("ID_TEXTCTRL_DIFFTIME")->GetForegroundColour(), *wxRED);
    EXPECT_TRUE(dialog.ClockTimer().IsRunning());
    EXPECT_FALSE(dialog.CountdownTimer().IsRunning());

    // 1.5 s later the clock reads 08:30:06.500, and whole seconds are shown, so :06.
    clock_.Advance(wxTimeSpan::Milliseconds(1500));
    ClockTick();
    EXPECT_EQ(Text("ID_TEXTCTRL_LOCALTIME"), "2024-05-01 08:30:06");
}

TEST_F(DatetimeTest, AServerFileWithAGapGivesTheServersBeforeIt) {
    // TS1 is missing, so only TS0 is read and TS2 is never offered.
    ASSERT_TRUE(testsupport::WriteFileBytes(
        "datetime.ini", "[TIMESERVER]\nTS0=127.0.0.1:11123\nTS2=ignored.example\n"));
    Datetime& dialog = Open();
    ASSERT_EQ(dialog.Servers().size(), 1u);
    EXPECT_EQ(Find<wxComboBox>("ID_COMBOBOX_SERVERADDR")->GetValue(), "127.0.0.1:11123");
}

// Takes CAP_DAC_OVERRIDE out of this thread's effective set for a while, so
// that folder permissions hold for root as well.
class WithoutDacOverride {
public:
    // capget with the version-3 header fills two data words, for capabilities 0-31 and 32-63. The
    // copy clears CAP_DAC_OVERRIDE, which is 1, in its effective set: word 0, mask 1 << 1.
    WithoutDacOverride() {
        header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[CAP_DAC_OVERRIDE / 32].effective &= ~(1u << (CAP_DAC_OVERRIDE % 32));
        // Only the effective set is reduced and permitted is kept, so the destructor can raise the
        // saved sets again.
        syscall(SYS_capset, &header_, reduced);
    }
    ~WithoutDacOverride() { syscall(SYS_capset, &header_, saved_); }

private:
    __user_cap_header_struct header_;
    __user_cap_data_struct saved_[2] = {};
};

TEST_F(DatetimeTest, AFolderWhereTheFileCannotBeCreatedIsReportedAndTheDialogGoesOn) {
    // Mode 0555 forbids creating files here for an ordinary user; root also needs the override
    // dropped below.
    ASSERT_EQ(chmod(dir_.Path().fn_str(), 0555), 0);
    LogCapture log;
    {
        WithoutDacOverride unprivileged;
        // AT_EACCESS checks with the effective ids and capabilities, so this shows the folder is
        // unwritable to this thread before the dialog tries it.
        ASSERT_NE(faccessat(AT_FDCWD, dir_.Path().fn_str(), W_OK, AT_EACCESS), 0)
            << "the folder is still writable";
        // Opened while the override is dropped, so creating datetime.ini fails for root too.
        Open();
    }
    // The mode is restored before the checks below, so a failing ASSERT still leaves a folder
    // TempDir can remove.
    chmod(dir_.Path().fn_str(), 0755);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].level, wxLOG_Error);
    EXPECT_EQ(log.entries[0].text, "Failed to create:datetime.ini");
    EXPECT_FALSE(wxFileExists("datetime.ini"));

    // The defaults are offered all the same, and the dialog works.
    EXPECT_EQ(dialog_->Servers().size(), 5u);
    EXPECT_EQ(Find<wxComboBox>("ID_COMBOBOX_SERVERADDR")->GetCount(), 5u);
    // Three seconds shows as 00:00:03 once started, so the countdown works without the file.
    SetCountdown("0", "0", "3");
    Click("ID_BUTTON_START");
    EXPECT_EQ(Display(), "00:00:03");
}

// Every countdown that starts runs the length entered, and every field it
// rewrites fits its two characters; one longer than 99:59:59 (which the hour
// field and the display cannot hold) is refused with a message.
TEST_F(DatetimeTest, StartNormalisesOutOfRangeFieldsAndKeepsTheLimits) {
    // 99:59:59 is 359999 s, the largest total whose hours fit the two-character field.
    const char* const kTooLong = "A countdown can be at most 99 hours, 59 minutes and 59 seconds.";
    // Each case lists the fields typed, the display after Start (null when refused) and the fields
    // afterwards. 90 s becomes 0:1:30. 99:59:99 totals 99*3600 + 59*60 + 99 = 360039 s, above
    // 359999, so it is refused. 0:-9:99 is -540 + 99 = -441 s, shown as -00:07:21.
    const struct {
        const char* name;
        const char *h, *m, *s;
        const char* display;  // nullptr: refused
        const char *hAfter, *mAfter, *sAfter;
    } cases[] = {
        {"90 seconds", "00", "00", "90", "00:01:30", "0", "1", "30"},
        {"60 seconds taken as is", "00", "00", "60", "00:01:00", "00", "00", "60"},
        {"60 minutes and 24 hours taken as is", "24", "60", "00", "25:00:00", "24", "60", "00"},
        {"25 hours", "25", "00", "00", "25:00:00", "25", "0", "0"},
        {"negative", "00", "00", "-5", "-00:00:05", "00", "00", "-5"},
        {"the longest, 99:59:59", "99", "59", "59", "99:59:59", "99", "59", "59"},
        {"99 hours and 99 seconds", "99", "0", "99", "99:01:39", "99", "1", "39"},
        {"99:59:99 is 100 hours", "99", "59", "99", nullptr, "99", "59", "99"},
        {"99:99:99", "99", "99", "99", nullptr, "99", "99", "99"},
        {"negative, three characters once normalised", "0", "-9", "99", "-00:07:21", "0", "-9",
         "99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog for each case, so one case's normalise toggle cannot reach the next.
        Open();
        SetCountdown(c.h, c.m, c.s);
        // Made before the click, so the refusal's message box is recorded and answered instead of
        // shown.
        testsupport::ModalRecorder recorder;
        Click("ID_BUTTON_START");
        EXPECT_EQ(Text("ID_TEXTCTRL1"), c.hAfter);
        EXPECT_EQ(Text("ID_TEXTCTRL2"), c.mAfter);
        EXPECT_EQ(Text("ID_TEXTCTRL3"), c.sAfter);
        if (c.display) {
            EXPECT_TRUE(recorder.shown.empty());
            EXPECT_EQ(Display(), c.display);
            EXPECT_FALSE(Enabled("ID_BUTTON_START"));
            EXPECT_TRUE(Enabled("ID_BUTTON_STOP"));
            EXPECT_TRUE(dialog_->CountdownTimer().IsRunning());
        } else {
            EXPECT_EQ(recorder.shown.size(), 1u);
            for (const auto& shown : recorder.shown) {
                EXPECT_EQ(shown.caption, "Message");
                EXPECT_EQ(shown.message, kTooLong);
            }
            // A refused start leaves the display at zero, Start usable and the timer stopped.
            EXPECT_EQ(Display(), "00:00:00");
            EXPECT_TRUE(Enabled("ID_BUTTON_START"));
            EXPECT_FALSE(dialog_->CountdownTimer().IsRunning());
        }
        // Destroyed here so that TearDown does not meet a dialog from an earlier case.
        dialog_->Destroy();
        dialog_ = nullptr;
    }
}

TEST_F(DatetimeTest, TheNormaliseToggleFlipsOnEveryNormalisingStart) {
    Open();
    // 90 s is out of range, so this start normalises the fields and sets the toggle.
    SetCountdown("00", "00", "90");
    Click("ID_BUTTON_START");
    Click("ID_BUTTON_STOP");
    EXPECT_EQ(Display(), "00:01:30") << "Stop keeps the value";
    // The toggle is set: the fields are rewritten although they are in range.
    SetCountdown("00", "02", "00");
    Click("ID_BUTTON_START");
    EXPECT_EQ(Text("ID_TEXTCTRL2"), "2");
    Click("ID_BUTTON_STOP");
    // ... and now it is clear again.
    SetCountdown("00", "03", "00");
    Click("ID_BUTTON_START");
    EXPECT_EQ(Text("ID_TEXTCTRL2"), "03");
}

TEST_F(DatetimeTest, AZeroCountdownDoesNotStart) {
    Open();
    // An empty field and a non-number add up to no time to count, so Start changes nothing.
    SetCountdown("00", "", "x");
    Click("ID_BUTTON_START");
    EXPECT_TRUE(Enabled("ID_BUTTON_START"));
    EXPECT_FALSE(dialog_->CountdownTimer().IsRunning());
}

TEST_F(DatetimeTest, ANegativeCountdownRunsUntilStopped) {
    Open();
    SetCountdown("00", "00", "-5");
    Click("ID_BUTTON_START");
    // Each tick moves a negative count one second further from zero: -5, -6, -7, -8.
    for (int tick = 1; tick <= 3; ++tick)
        CountdownTick();
    EXPECT_EQ(Display(), "-00:00:08");
    EXPECT_TRUE(dialog_->CountdownTimer().IsRunning());
    Click("ID_BUTTON_STOP");
    EXPECT_FALSE(dialog_->CountdownTimer().IsRunning());
    EXPECT_TRUE(Enabled("ID_BUTTON_START"));
    EXPECT_EQ(Display(), "-00:00:08");
}

TEST_F(DatetimeTest, OneSecondRunsOutAfterOneTickAndFlashesTheWindow) {
    Open();
    // The user is in another window meanwhile.
    auto* other = new wxFrame(nullptr, wxID_ANY, "elsewhere");
    other->Show();
    other->Raise();
    ASSERT_TRUE(testsupport::WaitFor([&] { return other->IsActive() && !dialog_->IsActive(); }))
        << "the other window never took the focus";
    SetCountdown("00", "00", "01");
    Click("ID_BUTTON_START");
    EXPECT_EQ(Display(), "00:00:01");
    // With one second left, one tick reaches zero, stops the timer and swaps the buttons back.
    CountdownTick();
    EXPECT_EQ(Display(), "00:00:00");
    EXPECT_FALSE(dialog_->CountdownTimer().IsRunning());
    EXPECT_TRUE(Enabled("ID_BUTTON_START"));
    EXPECT_FALSE(Enabled("ID_BUTTON_STOP"));
    // It is brought to the front; where that does not make it the active
    // window, it asks for the user's attention instead.
    EXPECT_TRUE(testsupport::WaitFor([&] {
        return dialog_->IsActive() || gtk_window_get_urgency_hint(GTK_WINDOW(dialog_->GetHandle()));
    })) << "the dialog neither came to the front nor asked for attention";
    // With the radio box on choice 0, running out only calls attention and sends no system
    // request.
    EXPECT_TRUE(standIn_.Calls().empty()) << "flashing powers nothing off";
    other->Destroy();
}

TEST_F(DatetimeTest, RunningOutWithShutdownAsksLogin1ToPowerOff) {
    Open();
    // Selection 1 is the power-off choice; the count starts at two seconds.
    Find<wxRadioBox>("ID_RADIOBOX1")->SetSelection(1);
    SetCountdown("00", "00", "02");
    Click("ID_BUTTON_START");
    CountdownTick();
    // After one tick a second is left, so nothing has been asked yet.
    EXPECT_TRUE(standIn_.Calls().empty());
    RunOutAndWait();
    EXPECT_EQ(Display(), "00:00:00");
    const auto calls = standIn_.Calls();
    ASSERT_EQ(calls.size(), 1u);
    // Interactive: an active local session may power off without a password.
    EXPECT_EQ(calls[0], (std::vector<std::string>{"PowerOff", "true", "true"}));
    EXPECT_TRUE(Enabled("ID_BUTTON_START"));
}

// An unused UDP port on 127.0.0.1 that swallows requests.
class Silent {
public:
    // The script returns no reply to every request, so the client waits until it gives up.
    ScriptedNtpServer server{[](const sntp::Packet&, int64_t) {
        return std::optional<ScriptedNtpServer::Reply>();
    }};
    wxString Address() const { return wxString::Format("127.0.0.1:%u", server.Port()); }
};

TEST_F(DatetimeTest, WhileWaitingTheCountFallsFromTwentyAndTheWaitEndsAtZero) {
    Silent silent;
    // The request starts late in a second: it counts from the whole second.
    clock_.Set(wxDateTime(1, wxDateTime::May, 2024, 8, 30, 5, 900));
    Open();
    SetServer(silent.Address());
    Click("ID_BUTTON_SNTP_GETTIME");
    EXPECT_FALSE(Enabled("ID_BUTTON_SNTP_GETTIME"));

    // The count is 20 minus the whole seconds since 08:30:05. After +200 ms it is 08:30:06.100, so
    // 19; after +15999 ms more it is 08:30:23.099, so 2; at 08:30:25.099 the 20 s are up and the
    // text clears.
    const struct {
        int64_t advance;
        const char* diff;
    } ticks[] = {
        {200, "Please wait... 19"},  // the first tick falls in the next second
        {1000, "Please wait... 18"},
        {15999, "Please wait... 2"},
        {1000, "Please wait... 1"},
        {1000, ""},  // 20 s after 08:30:05: given up
    };
    for (const auto& t : ticks) {
        clock_.Advance(wxTimeSpan::Milliseconds(t.advance));
        ClockTick();
        EXPECT_EQ(Text("ID_TEXTCTRL_DIFFTIME"), t.diff);
    }
    // Giving up makes Get time usable again, and the server saw exactly one request.
    EXPECT_TRUE(Enabled("ID_BUTTON_SNTP_GETTIME"));
    EXPECT_TRUE(testsupport::WaitFor([&] { return silent.server.Requests() == 1; }));
}

TEST_F(DatetimeTest, TheFirstTickInTheSameSecondShowsTwenty) {
    Silent silent;
    Open();
    SetServer(silent.Address());
    Click("ID_BUTTON_SNTP_GETTIME");
    // 08:30:05.999 is still the starting second, so the count is a full 20.
    clock_.Advance(wxTimeSpan::Milliseconds(999));
    ClockTick();
    EXPECT_EQ(Text("ID_TEXTCTRL_DIFFTIME"), "Please wait... 20");
}

TEST_F(DatetimeTest, ResultsShowTheDifferenceWithoutSignAndTheServersTime) {
    Open();
    // 0.0004 s rounds to 0.000 at three decimals; the server time equals the local time.
    Result(1, "0.000400");
    EXPECT_EQ(Text("ID_TEXTCTRL_DIFFTIME"), "0.000");
    EXPECT_EQ(Text("ID_TEXTCTRL_SERVERTIME"), "2024-05-01 08:30:05");

    // The offset is shown without its sign: 08:30:05 - 2.5 s = 08:30:02.5, shown as 08:30:02.
    Result(1, "-2.500000");
    EXPECT_EQ(Text("ID_TEXTCTRL_DIFFTIME"), "2.500");
    EXPECT_EQ(Text("ID_TEXTCTRL_SERVERTIME"), "2024-05-01 08:30:02");
    // The server's time goes on with the clock.
    clock_.Advance(wxTimeSpan::Milliseconds(1000));
    ClockTick();
    EXPECT_EQ(Text("ID_TEXTCTRL_LOCALTIME"), "2024-05-01 08:30:06");
    EXPECT_EQ(Text("ID_TEXTCTRL_SERVERTIME"), "2024-05-01 08:30:03");

    // A failure names the server and forgets the offset.
    SetServer("ntp.example.org");
    // On failure the offset text plays no part, and the message quotes the combo's text.
    Result(0, "0.000000");
    EXPECT_EQ(Text("ID_TEXTCTRL_DIFFTIME"),
              "Failed to connect to time server \"ntp.example.org\" !");
    EXPECT_EQ(Text("ID_TEXTCTRL_SERVERTIME"), "");
    ClockTick();
    EXPECT_EQ(Text("ID_TEXTCTRL_SERVERTIME"), "") << "stays empty until a success";
}

TEST_F(DatetimeTest, GetTimeAgainstAServerTenSecondsAheadShowsTenSeconds) {
    // Answers every request as a server ten seconds ahead would, from its own port.
    ScriptedNtpServer ahead([](const sntp::Packet& request, int64_t arrived) {
        return std::optional<ScriptedNtpServer::Reply>(
            {ScriptedNtpServer::Answer(request, arrived + 10000), ScriptedNtpServer::From::ServerPort});
    });
    Open();
    SetServer(wxString::Format("127.0.0.1:%u", ahead.Port()));
    Click("ID_BUTTON_SNTP_GETTIME");
    // Get time becomes usable again once the reply is handled; up to 20 s are allowed.
    ASSERT_TRUE(testsupport::WaitFor([&] { return Enabled("ID_BUTTON_SNTP_GETTIME"); },
                                     std::chrono::seconds(20)));
    double diff = 0;
    ASSERT_TRUE(Text("ID_TEXTCTRL_DIFFTIME").ToCDouble(&diff)) << Text("ID_TEXTCTRL_DIFFTIME");
    // Measured over real sockets, hence a quarter second of slack.
    EXPECT_NEAR(diff, 10.0, 0.25);
    const wxString remote = Text("ID_TEXTCTRL_SERVERTIME");
    // The fake clock stays at 08:30:05, so an offset just under 10 s shows :14 and one of 10 s or
    // more shows :15.
    EXPECT_TRUE(remote == "2024-05-01 08:30:14" || remote == "2024-05-01 08:30:15") << remote;
}

// A reply refused names the server as typed, and a kiss-o'-death its code;
// neither leaves a server time, and Set time then sets the current second.
TEST_F(DatetimeTest, AFaultyReplyNamesTheServerAsTypedAndSetsNothingOfIt) {
    // Each case is a server script and the message expected, formatted with the address exactly as
    // typed in the combo.
    const struct {
        const char* name;
        ScriptedNtpServer::Script script;
        const char* message;  // %s: the server as typed
    } cases[] = {
        {"version 2",
         [](const sntp::Packet& request, int64_t arrived) {
             // The reply carries version 2, which the client refuses.
             return std::optional<ScriptedNtpServer::Reply>(
                 {ScriptedNtpServer::Answer(request, arrived, 0, 2),
                  ScriptedNtpServer::From::ServerPort});
         },
         "Failed to connect to time server \"%s\" !"},
        {"kiss-o'-death RATE", ScriptedNtpServer::KissOfDeath("RATE"),
         "Time server \"%s\" refused: RATE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = standIn_.Calls().size();
        ScriptedNtpServer faulty(c.script);
        Open();
        const wxString server = wxString::Format("127.0.0.1:%u", faulty.Port());
        SetServer(server);
        Click("ID_BUTTON_SNTP_GETTIME");
        ASSERT_TRUE(testsupport::WaitFor([&] { return Enabled("ID_BUTTON_SNTP_GETTIME"); },
                                         std::chrono::seconds(20)));
        EXPECT_EQ(Text("ID_TEXTCTRL_DIFFTIME"), wxString::Format(c.message, server));
        EXPECT_EQ(Text("ID_TEXTCTRL_SERVERTIME"), "");
        // With no offset kept, Set time asks for the current whole second, 08:30:05.
        SetTimeAndWait();
        const auto calls = standIn_.Calls();
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(calls.back()[1],
                  std::to_string(Micros(wxDateTime(1, wxDateTime::May, 2024, 8, 30, 5))));
        // Destroyed per case, so the next Open starts from a fresh dialog.
        dialog_->Destroy();
        dialog_ = nullptr;
    }
}

TEST_F(DatetimeTest, SetTimeAsksTimedatedForTheServersTimeAndClearsTheOffset) {
    clock_.Set(wxDateTime(1, wxDateTime::May, 2024, 8, 30, 5, 750));
    Open();
    Result(1, "-2.500000");
    SetTimeAndWait();
    // 08:30:05 (whole second) - 2.5 s = 08:30:02.5, set as 08:30:02.
    auto calls = standIn_.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{
                            "SetTime", std::to_string(Micros(wxDateTime(1, wxDateTime::May, 2024,
                                                                        8, 30, 2))),
                            "false", "true", "true"}));
    // A finished Set time clears the difference text and forgets the offset.
    EXPECT_EQ(Text("ID_TEXTCTRL_DIFFTIME"), "");
    ClockTick();
    EXPECT_EQ(Text("ID_TEXTCTRL_SERVERTIME"), "2024-05-01 08:30:05") << "the offset is gone";

    // Without an offset, the current second.
    SetTimeAndWait();
    calls = standIn_.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1][1], std::to_string(Micros(wxDateTime(1, wxDateTime::May, 2024, 8, 30, 5))));
}

TEST_F(DatetimeTest, SetTimeBeforeAnyGetTimeSetsTheCurrentSecond) {
    // 999 ms before the new year: the time sent is cut to 23:59:59 and not carried into 2026.
    clock_.Set(wxDateTime(31, wxDateTime::Dec, 2025, 23, 59, 59, 999));
    Open();
    SetTimeAndWait();
    const auto calls = standIn_.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][1],
              std::to_string(Micros(wxDateTime(31, wxDateTime::Dec, 2025, 23, 59, 59))));
}

TEST_F(DatetimeTest, TheReasonTheClockWasNotSetIsShown) {
    testsupport::TempDir other;
    timetest::SystemStandIn refusing(other.File("refusing.log").ToStdString(),
                                     timetest::SystemStandIn::Answers::Refused);
    ASSERT_TRUE(refusing.WaitReady());
    dialog_ = new Datetime(nullptr, clock_, refusing.Control());
    dialog_->Show();
    // A 3 s offset gives Set time something to send; the refusal's reason follows the message.
    Result(1, "3.000000");
    SetTimeAndWait();
    ASSERT_EQ(refusing.Calls().size(), 1u);
    EXPECT_EQ(Text("ID_TEXTCTRL_DIFFTIME"),
              "Failed to set the clock: Automatic time synchronization is enabled");
    ClockTick();
    EXPECT_EQ(Text("ID_TEXTCTRL_SERVERTIME"), "2024-05-01 08:30:05")
        << "the offset is cleared all the same";
}

TEST_F(DatetimeTest, AnUnreachableTimeServiceIsShownAndNothingElseIsTried) {
    testsupport::TempDir other;
    // The address names a socket path that was never created, so no connection can be made.
    const std::unique_ptr<SystemControl> nowhere =
        SystemControlOnBus("unix:path=" + other.File("no-bus").ToStdString());
    // The dialog is never shown here; the lookups and clicks work on it all the same.
    dialog_ = new Datetime(nullptr, clock_, *nowhere);
    SetTimeAndWait();
    EXPECT_EQ(Text("ID_TEXTCTRL_DIFFTIME"),
              "Failed to set the clock: The system's time service cannot be reached.");
    dialog_->Destroy();
    dialog_ = nullptr;
}

TEST_F(DatetimeTest, ARefusedPowerOffIsReported) {
    testsupport::TempDir other;
    timetest::SystemStandIn refusing(other.File("refusing.log").ToStdString(),
                                     timetest::SystemStandIn::Answers::Refused);
    ASSERT_TRUE(refusing.WaitReady());
    dialog_ = new Datetime(nullptr, clock_, refusing.Control());
    Find<wxRadioBox>("ID_RADIOBOX1")->SetSelection(1);
    SetCountdown("0", "0", "1");
    Click("ID_BUTTON_START");
    // Capture starts after Start, so only the power-off's error is counted.
    LogCapture log;
    RunOutAndWait();
    ASSERT_EQ(refusing.Calls().size(), 1u);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].level, wxLOG_Error);
    EXPECT_EQ(log.entries[0].text, "The computer could not be powered off: Access denied");
    EXPECT_TRUE(Enabled("ID_BUTTON_START"));
}

TEST_F(DatetimeTest, ClosingWithEscapeWhileWaitingReleasesTheRequest) {
    Silent silent;
    Open();
    SetServer(silent.Address());
    Click("ID_BUTTON_SNTP_GETTIME");
    // The request must be out before the close, so that the close has one to release.
    ASSERT_TRUE(testsupport::WaitFor([&] { return silent.server.Requests() == 1; }));
    // Escape closes the dialog as its close box does.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    // wxEVT_CHAR_HOOK is where the dialog sees Escape before any of its controls does.
    dialog_->ProcessWindowEvent(escape);
    EXPECT_FALSE(dialog_->IsShown());
    EXPECT_FALSE(dialog_->ClockTimer().IsRunning());
    // The request's worker has ended with the close: the failure it would
    // report five seconds on can no longer reach the dialog.
    dialog_->Destroy();
    dialog_ = nullptr;
    testsupport::PumpEvents();
}

// While timedated or login1 has not answered (polkit asking for a password,
// or a service that hangs) the dialog goes on and says that it waits; the
// answer arrives later as an event.
class DatetimeWaitingTest : public DatetimeTest {
protected:
    void SetUp() override {
        DatetimeTest::SetUp();
        ASSERT_TRUE(held_.WaitReady());
        dialog_ = new Datetime(nullptr, clock_, held_.Control());
        dialog_->Show();
    }

    testsupport::TempDir other_;
    timetest::SystemStandIn held_{other_.File("held.log").ToStdString(),
                                  timetest::SystemStandIn::Answers::Held};
};

TEST_F(DatetimeWaitingTest, SetTimeShowsItWaitsAndTheAnswerArrivesLater) {
    // An offset of 2 s at 08:30:05.000 asks for 08:30:07.
    Result(1, "2.000000");
    Click("ID_BUTTON_SETTIME");
    EXPECT_EQ(Text("ID_TEXTCTRL_DIFFTIME"), "Setting the clock...");
    EXPECT_FALSE(Enabled("ID_BUTTON_SETTIME"));
    ASSERT_TRUE(held_.WaitForCalls(1));
    // Interactive, and polkit may ask: the password prompt still works.
    EXPECT_EQ(held_.Calls()[0],
              (std::vector<std::string>{
                  "SetTime", std::to_string(Micros(wxDateTime(1, wxDateTime::May, 2024, 8, 30, 7))),
                  "false", "true", "true"}));
    // The dialog goes on meanwhile.
    clock_.Advance(wxTimeSpan::Milliseconds(1000));
    ClockTick();
    EXPECT_EQ(Text("ID_TEXTCTRL_LOCALTIME"), "2024-05-01 08:30:06");
    EXPECT_FALSE(Enabled("ID_BUTTON_SETTIME"));

    // Releases the held answer; the event it brings makes Set time usable and clears the text.
    ASSERT_TRUE(held_.AnswerHeld());
    ASSERT_TRUE(testsupport::WaitFor([&] { return Enabled("ID_BUTTON_SETTIME"); }));
    EXPECT_EQ(Text("ID_TEXTCTRL_DIFFTIME"), "");
}

TEST_F(DatetimeWaitingTest, APowerOffShowsItWaitsAndTheAnswerArrivesLater) {
    Find<wxRadioBox>("ID_RADIOBOX1")->SetSelection(1);
    SetCountdown("0", "0", "1");
    Click("ID_BUTTON_START");
    // The only tick reaches zero and sends PowerOff; both buttons stay disabled while the title
    // says it waits.
    CountdownTick();
    EXPECT_EQ(dialog_->GetTitle(), "Powering off...");
    EXPECT_FALSE(Enabled("ID_BUTTON_START"));
    EXPECT_FALSE(Enabled("ID_BUTTON_STOP"));
    ASSERT_TRUE(held_.WaitForCalls(1));
    EXPECT_EQ(held_.Calls()[0], (std::vector<std::string>{"PowerOff", "true", "true"}));

    ASSERT_TRUE(held_.AnswerHeld());
    ASSERT_TRUE(testsupport::WaitFor([&] { return Enabled("ID_BUTTON_START"); }));
    EXPECT_EQ(dialog_->GetTitle(), "");
}

TEST_F(DatetimeWaitingTest, ClosingWhileTheSystemWaitsLeavesTheRequestsBehind) {
    Click("ID_BUTTON_SETTIME");
    Find<wxRadioBox>("ID_RADIOBOX1")->SetSelection(1);
    SetCountdown("0", "0", "1");
    Click("ID_BUTTON_START");
    CountdownTick();
    // Two calls are held: SetTime and PowerOff.
    ASSERT_TRUE(held_.WaitForCalls(2));
    dialog_->Close();
    dialog_->Destroy();
    dialog_ = nullptr;
    testsupport::PumpEvents();
    // The answers come after the dialog has gone: nothing reaches it.
    LogCapture log;
    ASSERT_TRUE(held_.AnswerHeld());
    testsupport::PumpEvents();
    EXPECT_TRUE(log.entries.empty());
}

// The time to set is the measured time in UTC: in the hour that repeats when
// daylight saving time ends, local clock fields would name two instants.
TEST_F(DatetimeTest, SetTimeSendsTheServersTimeInUtcInEveryTimeZone) {
    // Sets TZ for one case and restores the old value, or its absence, when the object goes; tzset
    // makes the C library read it again.
    struct Zone {
        explicit Zone(const char* tz) {
            const char* old = std::getenv("TZ");
            if (old)
                saved_ = old;
            had_ = old != nullptr;
            setenv("TZ", tz, 1);
            tzset();
        }
        ~Zone() {
            if (had_)
                setenv("TZ", saved_.c_str(), 1);
            else
                unsetenv("TZ");
            tzset();
        }
        std::string saved_;
        bool had_ = false;
    };
    // setUtc is nowUtc plus the offset, cut to the second: 00:59:00 + 120 s = 01:01:00 UTC, and
    // 06:30:00 - 0.5 s = 06:29:59.5, sent as 06:29:59.
    const struct {
        const char* name;
        const char* tz;
        int64_t nowUtc;    // seconds since 1970
        const char* offset;  // as the SNTP result gives it
        int64_t setUtc;    // seconds since 1970
    } cases[] = {
        {"Berlin, the first 02:30 of the night summer time ends (CEST)", "Europe/Berlin",
         UtcSeconds(2026, 10, 25, 0, 30, 0), "0.000000", UtcSeconds(2026, 10, 25, 0, 30, 0)},
        {"Berlin, the second 02:30 of that night (CET)", "Europe/Berlin",
         UtcSeconds(2026, 10, 25, 1, 30, 0), "0.000000", UtcSeconds(2026, 10, 25, 1, 30, 0)},
        {"Berlin, into the repeated hour by the offset", "Europe/Berlin",
         UtcSeconds(2026, 10, 25, 0, 59, 0), "120.000000", UtcSeconds(2026, 10, 25, 1, 1, 0)},
        {"Berlin, across the hour that summer time skips", "Europe/Berlin",
         UtcSeconds(2026, 3, 29, 0, 59, 59), "1.000000", UtcSeconds(2026, 3, 29, 1, 0, 0)},
        {"New York, the second 01:30 of the night summer time ends", "America/New_York",
         UtcSeconds(2026, 11, 1, 6, 30, 0), "-0.500000", UtcSeconds(2026, 11, 1, 6, 29, 59)},
        {"UTC", "UTC", UtcSeconds(2026, 10, 25, 0, 30, 0), "-3600.000000",
         UtcSeconds(2026, 10, 24, 23, 30, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Zone zone(c.tz);
        const size_t before = standIn_.Calls().size();
        // A wxDateTime made from time_t is an instant, so the clock names the same moment in every
        // zone.
        clock_.Set(wxDateTime(static_cast<time_t>(c.nowUtc)));
        Open();
        Result(1, c.offset);
        SetTimeAndWait();
        const auto calls = standIn_.Calls();
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(calls.back()[1], std::to_string(c.setUtc * 1000000));
        dialog_->Destroy();
        dialog_ = nullptr;
    }
}

}  // namespace
