// The way out of the program from inside every kind of nested loop: each
// loop is ended, innermost first, and the close runs only once control is
// back in the main loop.
#include "app/OrderlyExit.h"
#include "platform/NestedLoops.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <glib.h>

#include <functional>
#include <memory>


namespace {

// Calls `action` from the event loop after `ms` milliseconds, once.
class Later : public wxTimer {
public:
    Later(std::function<void()> action, int ms) : action_(std::move(action)) { StartOnce(ms); }
    void Notify() override { action_(); }

private:
    std::function<void()> action_;
};

// A modal dialog that opens `inner` (another nested loop) once it runs.
class OuterDialog : public wxDialog {
public:
    OuterDialog(wxWindow* parent, std::function<void()> inner)
        : wxDialog(parent, wxID_ANY, "Outer"), opener_([inner] { inner(); }, 50) {}

private:
    Later opener_;
};

struct LoopCase {
    const char* name;
    // Runs one nested loop (or several, nested) on top of `frame` and returns
    // when they have ended.
    std::function<void(wxFrame* frame)> open;
    // How many nested loops are on the stack while it runs.
    int depth;
};

class OrderlyExitTest : public testing::TestWithParam<LoopCase> {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "Tessivar test", wxPoint(100, 100), wxSize(300, 200));
        frame_->Show();
        ASSERT_TRUE(testsupport::WaitFor([&] { return frame_->IsShownOnScreen(); }));
        testsupport::PumpEvents(std::chrono::milliseconds(100));
    }
    void TearDown() override {
        frame_->Destroy();
        testsupport::PumpEvents();
    }

    wxFrame* frame_ = nullptr;
};

TEST_P(OrderlyExitTest, every_nested_loop_ends_first_and_the_close_runs_from_the_main_loop) {
    const LoopCase& c = GetParam();
    int closedAtDepth = -1;
    bool closedBeforeReturn = true;
    OrderlyExit* exit = nullptr;
    OrderlyExit orderly([&] {
        closedAtDepth = static_cast<int>(g_main_depth());
        wxEventLoopBase::GetActive()->Exit();
    });
    exit = &orderly;

    // Asks for the exit from inside the innermost loop, as a signal or the
    // tray's "Exit" would.
    int requestedAtDepth = -1;
    std::function<void()> requestWhenNested;
    std::unique_ptr<Later> request;
    requestWhenNested = [&] {
        if (static_cast<int>(g_main_depth()) > c.depth) {
            requestedAtDepth = static_cast<int>(g_main_depth());
            exit->Request();
            return;
        }
        request = std::make_unique<Later>(requestWhenNested, 20);
    };

    // The main loop of the program: the scenario starts from it.
    wxGUIEventLoop mainLoop;
    Later start([&] {
        request = std::make_unique<Later>(requestWhenNested, 100);
        c.open(frame_);
        closedBeforeReturn = exit->HasClosed();
    }, 10);
    // A broken exit must not hang the test: the loops are ended by force.
    Later rescue([&] {
        ADD_FAILURE() << "the exit did not end the nested loops";
        CancelPopupMenus();
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window))
                if (!DismissNativeDialog(dialog) && dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
        rescue.StartOnce(1000);
        if (exit->HasClosed() || !InNestedLoop()) mainLoop.Exit();
    }, 20000);
    mainLoop.Run();

    EXPECT_EQ(requestedAtDepth, c.depth + 1) << "asked from inside the innermost loop";
    EXPECT_FALSE(closedBeforeReturn) << "nothing closes under a nested loop";
    EXPECT_TRUE(orderly.HasClosed());
    EXPECT_EQ(closedAtDepth, 1) << "the close runs straight from the main loop";
}

wxMenu* TwoItemMenu() {
    auto* menu = new wxMenu;
    menu->Append(wxID_ANY, "First");
    wxMenu* sub = new wxMenu;
    sub->Append(wxID_ANY, "Inner");
    menu->AppendSubMenu(sub, "More");
    return menu;
}

INSTANTIATE_TEST_SUITE_P(
    exit, OrderlyExitTest,
    testing::Values(
        LoopCase{"popup_menu",
                 [](wxFrame* frame) {
                     std::unique_ptr<wxMenu> menu(TwoItemMenu());
                     frame->PopupMenu(menu.get(), 20, 20);
                 },
                 1},
        LoopCase{"modal_dialog",
                 [](wxFrame* frame) {
                     wxDialog dialog(frame, wxID_ANY, "Modal");
                     EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
                 },
                 1},
        // One that refuses its close box while it is busy: asked once, then ended.
        LoopCase{"modal_dialog_that_refuses_to_close",
                 [](wxFrame* frame) {
                     wxDialog dialog(frame, wxID_ANY, "Busy");
                     int asked = 0;
                     dialog.Bind(wxEVT_CLOSE_WINDOW, [&asked](wxCloseEvent& event) {
                         ++asked;
                         event.Veto();
                     });
                     EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
                     EXPECT_EQ(asked, 1);
                 },
                 1},
        LoopCase{"message_box",
                 [](wxFrame* frame) {
                     EXPECT_EQ(wxMessageBox("Delete all notes! Confirm?", "Delete all notes",
                                            wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, frame),
                               wxCANCEL);
                 },
                 1},
        LoopCase{"error_box_of_the_log",
                 [](wxFrame*) {
                     ExitAwareLog* log = new ExitAwareLog;
                     wxLog* previous = wxLog::SetActiveTarget(log);
                     wxLogError("ShowAllNotes:SQLITE_BUSY[5]: database is locked");
                     log->Flush();
                     delete wxLog::SetActiveTarget(previous);
                 },
                 1},
        LoopCase{"message_box_above_a_modal_dialog",
                 [](wxFrame* frame) {
                     int inner = -1;
                     OuterDialog dialog(frame, [&inner, frame] {
                         inner = wxMessageBox("Message", "Message", wxOK, frame);
                     });
                     EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
                     EXPECT_EQ(inner, wxCANCEL);
                 },
                 2},
        LoopCase{"menu_above_a_modal_dialog",
                 [](wxFrame* frame) {
                     bool menuEnded = false;
                     OuterDialog* outer = nullptr;
                     OuterDialog dialog(frame, [&menuEnded, &outer] {
                         std::unique_ptr<wxMenu> menu(TwoItemMenu());
                         outer->PopupMenu(menu.get(), 10, 10);
                         menuEnded = true;
                     });
                     outer = &dialog;
                     EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
                     EXPECT_TRUE(menuEnded);
                 },
                 2}),
    [](const testing::TestParamInfo<LoopCase>& info) { return info.param.name; });

TEST(exit, once_requested_no_box_opens_and_the_log_goes_to_standard_error) {
    ExitAwareLog* log = new ExitAwareLog;
    wxLog* previous = wxLog::SetActiveTarget(log);
    OrderlyExit orderly([] {});
    testsupport::CaughtStandardError caught;
    wxLogError("UpdateNoteTXT:waiting before the request");
    orderly.Request();
    wxLogError("UpdateNoteTXT:after the request");
    log->Flush();
    // Answered without being shown: nothing waits for a click.
    EXPECT_EQ(wxMessageBox("Anything", "Message", wxOK), wxCANCEL);
    wxDialog dialog(nullptr, wxID_ANY, "Any");
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    const std::string text = caught.Text();
    delete wxLog::SetActiveTarget(previous);
    EXPECT_NE(text.find("UpdateNoteTXT:waiting before the request"), std::string::npos) << text;
    EXPECT_NE(text.find("UpdateNoteTXT:after the request"), std::string::npos) << text;
    testsupport::PumpEvents();
    EXPECT_TRUE(orderly.HasClosed());
}

}  // namespace
