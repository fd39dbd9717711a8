// The screen-saver switch against fake desktop services on a private
// session bus, and the X11 fallback against the virtual display's own
// screen saver.
#include "platform/ScreenSaver.h"

#include "SessionBus.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <X11/extensions/scrnsaver.h>

#include <memory>

using traytest::FakeScreenSaver;
using traytest::LogLine;
using traytest::PrivateSessionBus;

namespace {

// Each test gets its own temporary directory and private session bus. SetUp stops the test at once
// if the daemon did not start.
class ScreenSaverSwitch : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus_.IsRunning()) << "dbus-daemon did not start"; }

    // The two flags select which services the fake offers. EXPECT rather than ASSERT lets the test
    // continue, and fail on its own checks, if the service never reports ready.
    std::unique_ptr<FakeScreenSaver> StartServices(bool freedesktop, bool gnome) {
        auto service = std::make_unique<FakeScreenSaver>(dir_.File("service.log").ToStdString(),
                                                         freedesktop, gnome);
        EXPECT_TRUE(service->WaitReady());
        return service;
    }

    testsupport::TempDir dir_;
    PrivateSessionBus bus_;
};

// The lines of one kind ("Inhibit", "UnInhibit", "Uninhibit", "gone").
std::vector<LogLine> Only(const std::vector<LogLine>& lines, const std::string& kind) {
    std::vector<LogLine> out;
    for (const LogLine& l : lines)
        if (!l.empty() && l[0] == kind)
            out.push_back(l);
    return out;
}

}  // namespace

// Fields 5 and 6 of the Inhibit line are the cookie and the caller. The UnInhibit line must repeat
// both exactly.
TEST_F(ScreenSaverSwitch, CheckedInhibitsUncheckedLiftsWithTheSameCookie) {
    auto service = StartServices(true, false);
    ScreenSaverInhibitor inhibitor("tessivar", "reading");

    inhibitor.SetInhibited(true);
    EXPECT_TRUE(inhibitor.IsInhibited());
    EXPECT_EQ(inhibitor.ActiveRoutes(), unsigned(ScreenSaverInhibitor::FreedesktopScreenSaver));
    auto inhibits = Only(service->Lines(), "Inhibit");
    ASSERT_EQ(inhibits.size(), 1u);
    EXPECT_EQ(inhibits[0][1], "freedesktop");
    EXPECT_EQ(inhibits[0][2], "tessivar");
    EXPECT_EQ(inhibits[0][3], "reading");
    const std::string cookie = inhibits[0][5];
    const std::string caller = inhibits[0][6];

    inhibitor.SetInhibited(true);  // already off: no second inhibition
    EXPECT_EQ(Only(service->Lines(), "Inhibit").size(), 1u);

    inhibitor.SetInhibited(false);
    EXPECT_FALSE(inhibitor.IsInhibited());
    EXPECT_EQ(inhibitor.ActiveRoutes(), 0u);
    ASSERT_TRUE(service->WaitForLine({"UnInhibit", "freedesktop", cookie, caller}));
    // The connection that held the inhibition is closed as well, so a
    // service that missed the UnInhibit still ends it.
    EXPECT_TRUE(service->WaitForLine({"gone", caller}));
}

TEST_F(ScreenSaverSwitch, GnomeSessionManagerIsAskedForTheIdleFlagToo) {
    auto service = StartServices(true, true);
    ScreenSaverInhibitor inhibitor("tessivar", "reading");
    inhibitor.SetInhibited(true);
    EXPECT_EQ(inhibitor.ActiveRoutes(), unsigned(ScreenSaverInhibitor::FreedesktopScreenSaver |
                                                 ScreenSaverInhibitor::GnomeSessionManager));
    auto inhibits = Only(service->Lines(), "Inhibit");
    ASSERT_EQ(inhibits.size(), 2u);
    // The test does not fix the order of the two Inhibit lines, so the GNOME one is picked by its
    // route field.
    const LogLine& gnome = inhibits[0][1] == "gnome" ? inhibits[0] : inhibits[1];
    EXPECT_EQ(gnome[4], "8") << "the idle flag";

    inhibitor.SetInhibited(false);
    EXPECT_TRUE(service->WaitForLine({"Uninhibit", "gnome", gnome[5]}));
    EXPECT_TRUE(service->WaitForLine({"UnInhibit", "freedesktop"}));
}

// Destroying the inhibitor while it is inhibited must lift the inhibition without a call to
// SetInhibited(false).
TEST_F(ScreenSaverSwitch, GoingAwayWhileCheckedLiftsTheInhibition) {
    auto service = StartServices(true, false);
    auto inhibitor = std::make_unique<ScreenSaverInhibitor>("tessivar", "reading");
    inhibitor->SetInhibited(true);
    ASSERT_EQ(Only(service->Lines(), "Inhibit").size(), 1u);
    inhibitor.reset();
    EXPECT_TRUE(service->WaitForLine({"UnInhibit", "freedesktop"}));
}

TEST_F(ScreenSaverSwitch, UncheckedFromTheStartAsksNothing) {
    auto service = StartServices(true, true);
    {
        ScreenSaverInhibitor inhibitor("tessivar", "reading");
        inhibitor.SetInhibited(false);
    }
    // Gives pending main-loop work a turn before the log is checked for being empty.
    testsupport::PumpEvents();
    EXPECT_TRUE(service->Lines().empty());
}

// Without any bus service the X server's own screen saver is suspended.
class X11ScreenSaverFallback : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = gdk_x11_get_default_xdisplay();
        // Blank after one idle second, so that the test sees the timer run.
        XSetScreenSaver(display_, 1, 0, DontPreferBlanking, AllowExposures);
        // Restarts the idle timer so that the new one-second timeout counts from now.
        XResetScreenSaver(display_);
        XFlush(display_);
    }
    void TearDown() override {
        // A timeout of 0 switches the display's screen saver off again for the tests that follow.
        XSetScreenSaver(display_, 0, 0, DefaultBlanking, DefaultExposures);
        XFlush(display_);
    }

    // Asks the display's screen-saver extension for its current state on the default root window.
    bool SaverOn() {
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info);
        const bool on = info->state == ScreenSaverOn;
        XFree(info);
        return on;
    }

    // First proves that the saver starts by itself and then resets it. While inhibited it must
    // stay off for 2.5 s, more than twice the one-second timeout. After unchecking it must start
    // again.
    void CheckSuspendsWhileInhibited() {
        ASSERT_TRUE(testsupport::WaitFor([this] { return SaverOn(); }, std::chrono::seconds(5)))
            << "the display's screen saver never started, so the test proves nothing";
        XResetScreenSaver(display_);
        XFlush(display_);

        ScreenSaverInhibitor inhibitor("tessivar", "reading");
        inhibitor.SetInhibited(true);
        EXPECT_EQ(inhibitor.ActiveRoutes(), unsigned(ScreenSaverInhibitor::X11ScreenSaver));
        EXPECT_FALSE(testsupport::WaitFor([this] { return SaverOn(); },
                                          std::chrono::milliseconds(2500)))
            << "the screen saver started while suspended";

        inhibitor.SetInhibited(false);
        EXPECT_TRUE(testsupport::WaitFor([this] { return SaverOn(); }, std::chrono::seconds(5)))
            << "the screen saver stays off after the switch was unchecked";
    }

    Display* display_ = nullptr;
};

TEST_F(X11ScreenSaverFallback, BusWithoutServices) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.IsRunning());
    CheckSuspendsWhileInhibited();
}

TEST_F(X11ScreenSaverFallback, NoBusAtAll) {
    testsupport::TempDir dir;
    // Points at a path in an empty temporary directory, so no bus can be reached there. An ASSERT
    // failing inside the helper only returns from the helper, so the variable is still removed
    // afterwards.
    const std::string address = "unix:path=" + dir.File("no-bus").ToStdString();
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    CheckSuspendsWhileInhibited();
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
