// Pinning real windows under openbox: what the window manager is told, and
// PinToDesktop's refusal while composition is on.
#include "platform/DesktopPin.h"
#include "platform/ScreenPlacement.h"
#include "platform/WindowTransparency.h"

#include "ModalRecorder.h"
#include "TestSupport.h"
#include "X11Probe.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

using testsupport::ModalRecorder;
using testsupport::PumpEvents;
using testsupport::WaitFor;
using x11probe::NetWmState;
using x11probe::WindowOpacity;
using x11probe::XidOf;

namespace {

const std::set<std::string> kPinnedAtoms = {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_SKIP_TASKBAR",
                                            "_NET_WM_STATE_SKIP_PAGER"};

bool HasAll(const std::set<std::string>& state, const std::set<std::string>& atoms) {
    for (const auto& atom : atoms)
        if (!state.count(atom))
            return false;
    return true;
}

// Below the others, out of taskbar and pager, on every workspace.
bool IsPinned(unsigned long xid) {
    return HasAll(NetWmState(xid), kPinnedAtoms) && x11probe::OnEveryDesktop(xid);
}

// For failure messages: the state as the window manager sees it.
std::string Describe(unsigned long xid) {
    std::string text = "state:";
    for (const auto& atom : NetWmState(xid))
        text += " " + atom;
    text += x11probe::OnEveryDesktop(xid) ? "; on every desktop" : "; on one desktop";
    return text;
}

struct FrameCloser {
    void operator()(wxFrame* frame) const { frame->Destroy(); PumpEvents(); }
};
using FramePtr = std::unique_ptr<wxFrame, FrameCloser>;

FramePtr MakeFrame(long style) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "pin", wxPoint(200, 200), wxSize(220, 140), style);
    frame->SetBackgroundColour(wxColour(254, 254, 254));
    return FramePtr(frame);
}

// Shows the frame and waits until the window manager manages it.
unsigned long ShowManaged(wxFrame* frame) {
    frame->Show();
    unsigned long xid = 0;
    EXPECT_TRUE(x11probe::WaitUntilMapped(frame));
    xid = XidOf(frame);
    return xid;
}

// Hides the frame and waits until the window manager has let it go: a window
// mapped again before that may stay unmanaged (an X race, not ours).
void HideWithdrawn(wxFrame* frame, unsigned long xid) {
    frame->Hide();
    EXPECT_TRUE(WaitFor([&] { return !x11probe::IsManaged(xid); }));
}

// Composition "on" for one test.
struct CompositionOn {
    CompositionOn() { SetCompositionProbe([] { return true; }); }
    ~CompositionOn() { SetCompositionProbe({}); }
};

unsigned long OpacityValue(int alpha) {
    return static_cast<unsigned long>(std::lround(alpha / 255.0 * 0xffffffffu));
}

}  // namespace

// Each kind of frame the product pins: a plain one, the borderless tool window
// of the calendar and the notes, and a note that stays on top.
class PinStyles : public ::testing::TestWithParam<long> {};

TEST_P(PinStyles, pinning_tells_the_window_manager_and_release_gives_the_old_state_back) {
    FramePtr frame = MakeFrame(GetParam());
    const unsigned long xid = ShowManaged(frame.get());
    PumpEvents(std::chrono::milliseconds(100));
    const std::set<std::string> before = NetWmState(xid);
    ASSERT_FALSE(x11probe::OnEveryDesktop(xid));

    EXPECT_TRUE(SetDesktopParent(frame.get(), true));
    EXPECT_TRUE(IsPinnedToDesktop(frame.get()));
    EXPECT_TRUE(WaitFor([&] { return IsPinned(xid); }))
        << "state while pinned lacks pinning atoms";
    EXPECT_EQ(NetWmState(xid).count("_NET_WM_STATE_ABOVE"), 0u);

    EXPECT_TRUE(SetDesktopParent(frame.get(), false));
    EXPECT_FALSE(IsPinnedToDesktop(frame.get()));
    EXPECT_TRUE(WaitFor([&] { return NetWmState(xid) == before && !x11probe::OnEveryDesktop(xid); }))
        << "state after release differs from the state before pinning";
    EXPECT_EQ(NetWmState(xid).count("_NET_WM_STATE_BELOW"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Frames, PinStyles,
                         ::testing::Values(wxDEFAULT_FRAME_STYLE,
                                           wxBORDER_NONE | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR,
                                           wxBORDER_NONE | wxFRAME_TOOL_WINDOW | wxSTAY_ON_TOP));

// As the note store does it: created hidden, pinned, then shown.
TEST(DesktopPin, pinning_before_the_first_show_and_across_hide_and_show) {
    FramePtr frame = MakeFrame(wxDEFAULT_FRAME_STYLE);
    ASSERT_TRUE(PinToDesktop(frame.get(), true, 100));
    const unsigned long xid = ShowManaged(frame.get());
    EXPECT_TRUE(WaitFor([&] { return IsPinned(xid); }));
    EXPECT_TRUE(WaitFor([&] { return WindowOpacity(xid) == OpacityValue(100); }));

    HideWithdrawn(frame.get(), xid);
    ShowManaged(frame.get());
    EXPECT_TRUE(WaitFor([&] { return IsPinned(xid); }))
        << "a re-shown window lost its pinning, " << Describe(xid);

    SetDesktopParent(frame.get(), false);
    HideWithdrawn(frame.get(), xid);
    ShowManaged(frame.get());
    PumpEvents(std::chrono::milliseconds(200));
    EXPECT_EQ(NetWmState(xid).count("_NET_WM_STATE_BELOW"), 0u) << "released window pinned again on show";
    EXPECT_FALSE(x11probe::OnEveryDesktop(xid));
}

// One window through a sequence of requests: the opacity the window manager
// reads (none when opaque) and the colour key, which only pinning at 0 uses.
TEST(DesktopPin, opacity_reaches_the_window_manager_and_zero_while_pinned_keys_out_instead) {
    FramePtr frame = MakeFrame(wxBORDER_NONE | wxFRAME_TOOL_WINDOW);
    const unsigned long xid = ShowManaged(frame.get());
    const std::optional<unsigned long> opaque;
    const struct {
        const char* name;
        bool pin;
        int opacity;
        std::optional<unsigned long> property;
        bool keyed;
    } steps[] = {
        {"pinned at 128", true, 128, OpacityValue(128), false},
        {"released at 0: fully transparent, the user's own value", false, 0, 0ul, false},
        {"released at 300: clamped to opaque, which needs no property", false, 300, opaque, false},
        {"released at 90", false, 90, OpacityValue(90), false},
        {"pinned at 0: the background keyed out, the content around it opaque", true, 0, opaque,
         true},
        {"released at 200: the key goes", false, 200, OpacityValue(200), false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(PinToDesktop(frame.get(), step.pin, step.opacity));
        EXPECT_EQ(HasWindowColourKey(frame.get()), step.keyed);
        EXPECT_TRUE(WaitFor([&] { return WindowOpacity(xid) == step.property; }));
        EXPECT_TRUE(WaitFor([&] { return IsPinned(xid) == step.pin; }));
    }
}

// With composition on, a request to pin is refused with the message and the
// window stays as it was, pinned or not; the transparency of the request
// stays applied, and every request asks again.
TEST(DesktopPin, composition_on_refuses_with_the_message_and_keeps_the_state) {
    for (const bool pinnedBefore : {false, true}) {
        SCOPED_TRACE(pinnedBefore ? "pinned before" : "released before");
        FramePtr frame = MakeFrame(wxBORDER_NONE | wxFRAME_TOOL_WINDOW);
        const unsigned long xid = ShowManaged(frame.get());
        if (pinnedBefore) {
            ASSERT_TRUE(PinToDesktop(frame.get(), true, 255));
            ASSERT_TRUE(WaitFor([&] { return IsPinned(xid); }));
        }
        ModalRecorder recorder;
        CompositionOn composition;

        EXPECT_FALSE(PinToDesktop(frame.get(), true, 128));
        ASSERT_EQ(recorder.shown.size(), 1u);
        EXPECT_TRUE(recorder.shown[0].messageBox);
        EXPECT_EQ(recorder.shown[0].caption, "Message");
        EXPECT_EQ(recorder.shown[0].message, "Please disable AERO theme before pinning to desktop");
        EXPECT_EQ(recorder.shown[0].style & (wxOK | wxCANCEL | wxYES_NO), wxOK);
        EXPECT_TRUE(recorder.shown[0].style & wxICON_INFORMATION);
        EXPECT_EQ(IsPinnedToDesktop(frame.get()), pinnedBefore);
        // The transparency the request carried reaching the window manager
        // shows that the request went through; the state is still as it was.
        EXPECT_TRUE(WaitFor([&] { return WindowOpacity(xid) == OpacityValue(128); }));
        EXPECT_EQ(IsPinned(xid), pinnedBefore);

        // Every request asks again; opacity 0 still sets the colour key.
        EXPECT_FALSE(PinToDesktop(frame.get(), true, 0));
        EXPECT_EQ(recorder.shown.size(), 2u);
        EXPECT_TRUE(HasWindowColourKey(frame.get()));

        // Releasing never asks.
        EXPECT_TRUE(PinToDesktop(frame.get(), false, 255));
        EXPECT_EQ(recorder.shown.size(), 2u);
        EXPECT_TRUE(WaitFor([&] { return !IsPinned(xid); }));
    }
}

TEST(DesktopPin, composition_is_off_on_linux_without_a_probe) {
    EXPECT_FALSE(IsCompositionEnabled());
    SetCompositionProbe([] { return true; });
    EXPECT_TRUE(IsCompositionEnabled());
    SetCompositionProbe({});
    EXPECT_FALSE(IsCompositionEnabled());
}

TEST(ScreenPlacement, the_displays_of_this_session_bring_a_lost_window_back) {
    const std::vector<wxRect> areas = CurrentWorkAreas();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0], wxRect(0, 0, 1280, 1024));  // the test display, no panels
    EXPECT_EQ(PlaceOnVisibleScreen(wxRect(3000, 100, 200, 150)), wxRect(1080, 100, 200, 150));
    EXPECT_EQ(PlaceOnVisibleScreen(wxRect(40, 60, 200, 150)), wxRect(40, 60, 200, 150));
}
