// Moving a borderless window by dragging its handles, driven like a user with
// xdotool under openbox.
#include "platform/MoveDragger.h"

#include "TestSupport.h"
#include "X11Probe.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>

using testsupport::PumpEvents;
using testsupport::RunTool;
using testsupport::WaitFor;

namespace {

// A note-like frame: a title panel and the frame's margin are handles, the
// text control below is not.
class NoteLike : public wxFrame {
public:
    NoteLike()
        : wxFrame(nullptr, wxID_ANY, "drag", wxPoint(300, 300), wxSize(240, 180),
                  wxBORDER_NONE | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR),
          dragger(this) {
        title = new wxPanel(this, wxID_ANY, wxPoint(0, 0), wxSize(240, 40));
        text = new wxTextCtrl(this, wxID_ANY, "", wxPoint(10, 50), wxSize(220, 120), wxTE_MULTILINE);
        dragger.AddHandle(this);
        dragger.AddHandle(title);
        title->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { ++downs; e.Skip(); });
        title->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { ++ups; e.Skip(); });
        title->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) { ++doubles; e.Skip(); });
        text->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { ++textUps; e.Skip(); });
    }

    MoveDragger dragger;
    wxPanel* title;
    wxTextCtrl* text;
    int downs = 0, ups = 0, doubles = 0, textUps = 0;
};

struct FrameCloser {
    void operator()(wxFrame* frame) const { frame->Destroy(); PumpEvents(); }
};

void Xdotool(const std::string& args) {
    int rc = 0;
    RunTool("xdotool " + args, &rc);
    ASSERT_EQ(rc, 0) << "xdotool " << args;
}

std::string At(const wxPoint& p) {
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

}  // namespace

class MoveDrag : public ::testing::Test {
protected:
    void SetUp() override {
        frame->Show();
        ASSERT_TRUE(x11probe::WaitUntilMapped(frame.get()));
        xid = x11probe::XidOf(frame.get());
        // Away from the screen edges, where the window manager would snap it.
        frame->Move(start);
        ASSERT_TRUE(WaitFor([&] { return Position() == start; }));
    }

    wxPoint Position() const { return x11probe::RootPosition(xid); }

    void TearDown() override { Xdotool("mouseup 1"); }

    // Presses at `from`, moves in steps by `by` and releases; returns when the
    // window has followed or the attempt has clearly failed.
    void Drag(const wxPoint& from, const wxPoint& by) {
        Xdotool("mousemove " + At(from) + " mousedown 1");
        PumpEvents();
        // Past the drag threshold; the window manager takes over from here.
        for (int step = 1; step <= 20 && Position() == start; ++step) {
            Xdotool("mousemove " + At(from + wxPoint(by.x * step / 20, by.y * step / 20)));
            WaitFor([&] { return Position() != start; }, std::chrono::milliseconds(100));
        }
        Xdotool("mousemove " + At(from + by) + " mouseup 1");
        WaitFor([&] { return Position() == start + by; });
    }

    std::unique_ptr<NoteLike, FrameCloser> frame{new NoteLike};
    unsigned long xid = 0;
    const wxPoint start{300, 300};
};

// The title and the frame's margin are handles: dragging either moves the
// window with the pointer; a press on the title still reaches the title.
struct Handle {
    const char* name;
    wxPoint at;  // from the window's corner
    wxPoint by;
    int titleDowns;
};

class MoveDragHandle : public MoveDrag, public testing::WithParamInterface<Handle> {};

TEST_P(MoveDragHandle, dragging_it_moves_the_window_with_the_pointer) {
    const Handle& handle = GetParam();
    Drag(start + handle.at, handle.by);
    EXPECT_EQ(Position(), start + handle.by);
    EXPECT_EQ(frame->downs, handle.titleDowns);
}

INSTANTIATE_TEST_SUITE_P(Handles, MoveDragHandle,
                         testing::Values(Handle{"title", {120, 20}, {120, 80}, 1},
                                         Handle{"frame_margin", {4, 100}, {-90, 60}, 0}),
                         [](const testing::TestParamInfo<Handle>& info) { return std::string(info.param.name); });

TEST_F(MoveDrag, dragging_in_the_text_does_not_move_the_window) {
    const wxPoint at = start + wxPoint(100, 100);
    Xdotool("mousemove " + At(at) + " mousedown 1");
    PumpEvents();
    Xdotool("mousemove " + At(at + wxPoint(30, 20)));
    PumpEvents();
    Xdotool("mousemove " + At(at + wxPoint(60, 40)) + " mouseup 1");
    // The release reaching the text proves that no move took the pointer.
    ASSERT_TRUE(WaitFor([&] { return frame->textUps == 1; }));
    EXPECT_EQ(Position(), start);
}

TEST_F(MoveDrag, clicks_and_small_jitters_reach_the_title_without_moving) {
    const wxPoint at = start + wxPoint(120, 20);
    Xdotool("mousemove " + At(at) + " click 1");
    ASSERT_TRUE(WaitFor([&] { return frame->ups == 1; }));
    EXPECT_EQ(frame->downs, 1);

    // Each gesture far enough from the last one not to make a double click with it.
    const wxPoint jitter = at + wxPoint(-60, 0);
    Xdotool("mousemove " + At(jitter) + " mousedown 1 mousemove " + At(jitter + wxPoint(2, 1)) +
            " mouseup 1");
    ASSERT_TRUE(WaitFor([&] { return frame->ups == 2; }));

    Xdotool("mousemove " + At(at + wxPoint(60, 0)) + " click --repeat 2 --delay 60 1");
    ASSERT_TRUE(WaitFor([&] { return frame->doubles == 1 && frame->ups == 4; }));
    EXPECT_EQ(Position(), start);
}
