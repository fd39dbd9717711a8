// A desktop without a notification area (openbox alone): the stand-in window
// keeps the program reachable and closable, and gives way to the icon when a
// notification area appears.
#include "tray/CTray.h"

#include "FakeTrayController.h"
#include "TestSupport.h"
#include "TrayHost.h"
#include "core/ResourceArchive.h"
#include "platform/TrayIconEvents.h"
#include "tray/TaskBarBaloon.h"
#include "tray/TrayFallbackWindow.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/menu.h>

#include <glib.h>
#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <csignal>
#include <sys/wait.h>

using testsupport::WaitFor;

namespace {

class TrayFallbackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterAppArchive(); }

    void SetUp() override {
        traytest::Xdotool("mousemove 10 10");
        tray_ = new CTray(&controller_, dir_.File("ShortcutMenu"));
        tray_->UpdateTrayIcon(1);
    }

    // Destroy defers deletion, so events are pumped to let the tray's pending teardown run before
    // the next test builds a new one.
    void TearDown() override {
        tray_->Destroy();
        testsupport::PumpEvents();
    }

    // The stand-in, once the window manager shows it.
    TrayFallbackWindow* StandIn() {
        TrayFallbackWindow* window = tray_->FallbackWindow();
        if (!window || !window->IsShown())
            return nullptr;
        // The GTK window is asked for its XID only after IsShown, since a hidden window may have
        // no realized GDK window.
        const unsigned long xid = GDK_WINDOW_XID(gtk_widget_get_window(window->GetHandle()));
        return traytest::WaitUntilSettled(xid) ? window : nullptr;
    }

    // Runs the xdotool `action` over the middle of `window`.
    static int ActOn(wxWindow* window, const std::string& action) {
        // For a window at (100, 200) sized 40x30 the pointer goes to (120, 215) before the action
        // runs; the returned xdotool exit status is 0 on success, which each caller asserts.
        const wxRect rect(window->GetScreenPosition(), window->GetSize());
        const wxPoint centre(rect.x + rect.width / 2, rect.y + rect.height / 2);
        return traytest::Xdotool("mousemove " + std::to_string(centre.x) + " " +
                                 std::to_string(centre.y) + " " + action);
    }

    testsupport::TempDir dir_;
    FakeTrayController controller_;
    CTray* tray_ = nullptr;
};

}  // namespace

TEST_F(TrayFallbackTest, NoNotificationAreaShowsTheStandInAtOnce) {
    // The rest of this test only means something when wxWidgets finds no notification area.
    ASSERT_FALSE(wxTaskBarIcon::IsAvailable()) << "this test needs a desktop without a tray";
    TrayFallbackWindow* window = tray_->FallbackWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    ASSERT_NE(StandIn(), nullptr) << "the window manager never showed the stand-in";
    EXPECT_EQ(window->GetTitle(), "Tessivar");
    EXPECT_EQ(window->GetName(), "ID_FRAME_TRAY");
    // Where a notification area would be: the work area's bottom-right corner.
    const wxRect area = wxDisplay(0u).GetClientArea();
    const wxRect frame = window->GetScreenRect();
    EXPECT_TRUE(area.Contains(frame)) << "outside the work area";
    // Within 40 pixels of the work area's right and bottom edges, while lying wholly inside it.
    EXPECT_GT(frame.GetRight(), area.GetRight() - 40);
    EXPECT_GT(frame.GetBottom(), area.GetBottom() - 40);

    tray_->UpdateTrayIcon(2);  // the day changes
    EXPECT_EQ(tray_->FallbackWindow(), window) << "one stand-in for the program's life";
}

TEST_F(TrayFallbackTest, StandInAnswersTheMouseAsTheIconDoes) {
    TrayFallbackWindow* window = StandIn();
    ASSERT_NE(window, nullptr);
    wxWindow* face = wxWindow::FindWindowByName("ID_PANEL_ICON", window);
    wxWindow* button = wxWindow::FindWindowByName("ID_BUTTON_MENU", window);
    ASSERT_TRUE(face && button);

    int opened = 0, closed = 0;
    std::string keys;
    window->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
        // Only the tray's own popup menu counts, not sub-menus or other menus opening on the
        // window.
        if (e.GetMenu() == tray_->CreatePopupMenu()) {
            ++opened;
            // The keys are copied now, since `keys` is reassigned between steps; CallAfter sends
            // them once the open event has returned and the menu is up.
            const std::string typed = keys;
            wxTheApp->CallAfter([typed] { traytest::Xdotool("key " + typed); });
        }
        e.Skip();
    });
    window->Bind(wxEVT_MENU_CLOSE, [&](wxMenuEvent& e) {
        if (e.GetMenu() == tray_->CreatePopupMenu())
            ++closed;
        e.Skip();
    });

    // A right click opens the tray's menu, whose commands reach the controller.
    keys = "Down Return";
    // Button 3 is the right button; Down then Return picks the first entry, Settings.
    ASSERT_EQ(ActOn(face, "click 3"), 0);
    ASSERT_TRUE(WaitFor([&] { return closed == 1; })) << "no menu on the right click";
    ASSERT_TRUE(WaitFor([&] { return !controller_.commands.empty(); }));
    EXPECT_EQ(controller_.commands[0], CTray::CommandId(TrayCommand::Settings));

    // So does the menu button, for those who do not think of right-clicking.
    keys = "Escape";
    ASSERT_EQ(ActOn(button, "click 1"), 0);
    ASSERT_TRUE(WaitFor([&] { return closed == 2; })) << "no menu from the button";
    EXPECT_EQ(opened, 2);

    controller_.calls.clear();
    // Two left clicks 80 ms apart make a double click; the first click's raise must come before
    // the new note.
    ASSERT_EQ(ActOn(face, "click --repeat 2 --delay 80 1"), 0);
    ASSERT_TRUE(WaitFor([&] { return controller_.Count("NewNote") == 1; }));
    EXPECT_EQ(controller_.calls.front(), "BringAllToFront") << "raised before the new note";

    traytest::Xdotool("mousemove_relative 1 1");
    EXPECT_TRUE(WaitFor([&] { return tray_->Balloon()->IsShown(); })) << "no balloon on hovering";
}

TEST_F(TrayFallbackTest, ClosingTheStandInIsExit) {
    TrayFallbackWindow* window = StandIn();
    ASSERT_NE(window, nullptr);
    const unsigned long xid = GDK_WINDOW_XID(gtk_widget_get_window(window->GetHandle()));
    // The window manager's close, as the title bar's close box sends it.
    ASSERT_EQ(traytest::Xdotool("windowactivate --sync " + std::to_string(xid) + " key alt+F4"), 0);
    ASSERT_TRUE(WaitFor([&] { return !controller_.commands.empty(); })) << "closing did nothing";
    EXPECT_EQ(controller_.commands, std::vector<int>{CTray::CommandId(TrayCommand::Exit)});
    EXPECT_TRUE(window->IsShown()) << "the controller ends the program, not the window";
}

TEST_F(TrayFallbackTest, ANotificationAreaArrivingLaterTakesOver) {
    ASSERT_NE(StandIn(), nullptr);
    const gchar* argv[] = {"trayer", "--edge", "bottom", "--align", "right", "--widthtype",
                           "request", "--height", "32", "--SetDockType", "true", nullptr};
    GPid trayer = 0;
    // The child is not reaped by GLib, so waitpid below can collect it after the kill.
    ASSERT_TRUE(g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                              GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                          G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                              nullptr, nullptr, &trayer, nullptr));
    // Results are kept rather than asserted at once, so trayer is always killed and reaped before
    // any check can end the test.
    const bool docked = WaitFor([&] { return tray_->IconEvents().IsEmbedded(); },
                                std::chrono::seconds(10));
    const bool gaveWay = WaitFor([&] { return !tray_->FallbackWindow()->IsShown(); });

    // The notification area goes away again: the stand-in comes back.
    kill(trayer, SIGTERM);
    waitpid(trayer, nullptr, 0);
    EXPECT_TRUE(docked) << "the icon did not dock in the new notification area";
    EXPECT_TRUE(gaveWay) << "the stand-in stayed beside the docked icon";
    // Allowing the embed grace time plus five seconds for the tray to notice that the notification
    // area has gone.
    EXPECT_TRUE(WaitFor([&] { return tray_->FallbackWindow()->IsShown(); },
                        std::chrono::milliseconds(CTray::kEmbedGraceMs + 5000)))
        << "the stand-in did not come back";
}
