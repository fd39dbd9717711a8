// The colour key on real windows: the X shape leaves out the key colour,
// keeps what is drawn, follows repaints of the window and its children, and
// lets the desktop show through.
#include "platform/DesktopPin.h"
#include "platform/WindowTransparency.h"

#include "TestSupport.h"
#include "X11Probe.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <memory>

using testsupport::PumpEvents;
using testsupport::WaitFor;
using x11probe::BoundingShape;
using x11probe::IsShaped;
using x11probe::XidOf;

namespace {

const wxColour kPaper(254, 254, 254);
const wxColour kInk(20, 20, 160);

// A borderless frame on the paper colour with one ink block drawn by itself
// and one by a child panel; tests move the blocks.
class InkFrame : public wxFrame {
public:
    InkFrame()
        : wxFrame(nullptr, wxID_ANY, "ink", wxPoint(300, 200), wxSize(240, 160),
                  wxBORDER_NONE | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR) {
        SetBackgroundColour(kPaper);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(kInk);
            dc.DrawRectangle(block);
        });
        child = new wxPanel(this, wxID_ANY, wxPoint(0, 100), wxSize(240, 60));
        // A second child keeps the frame from stretching the first over itself.
        new wxPanel(this, wxID_ANY, wxPoint(230, 0), wxSize(10, 10));
        child->SetBackgroundColour(kPaper);
        child->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(child);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(kInk);
            dc.DrawRectangle(childBlock);
        });
    }

    wxRect block{20, 20, 60, 30};
    wxRect childBlock{10, 10, 30, 30};  // in the child's coordinates
    wxPanel* child;
};

struct FrameCloser {
    void operator()(wxFrame* frame) const { frame->Destroy(); PumpEvents(); }
};

// The shape holds `inside` points and leaves out `outside` ones.
bool ShapeIs(unsigned long xid, std::initializer_list<wxPoint> inside,
             std::initializer_list<wxPoint> outside) {
    if (!IsShaped(xid))
        return false;
    const wxRegion shape = BoundingShape(xid);
    for (const wxPoint& p : inside)
        if (!shape.Contains(p))
            return false;
    for (const wxPoint& p : outside)
        if (shape.Contains(p))
            return false;
    return true;
}

}  // namespace

class ColourKey : public ::testing::Test {
protected:
    void ShowFrame() {
        frame->Show();
        ASSERT_TRUE(x11probe::WaitUntilMapped(frame.get()));
        xid = XidOf(frame.get());
    }
    std::unique_ptr<InkFrame, FrameCloser> frame{new InkFrame};
    unsigned long xid = 0;
};

TEST_F(ColourKey, the_shape_keeps_drawn_pixels_and_leaves_out_the_key) {
    ShowFrame();
    ASSERT_TRUE(SetWindowColourKey(frame.get(), kPaper));
    EXPECT_TRUE(WaitFor([&] {
        return ShapeIs(xid, {{20, 20}, {79, 49}, {10, 110}, {39, 139}},
                       {{19, 20}, {80, 49}, {150, 60}, {150, 130}, {0, 0}});
    })) << "shape does not match the drawn blocks";
}

TEST_F(ColourKey, the_shape_follows_repaints_of_the_window_and_of_its_children) {
    ShowFrame();
    ASSERT_TRUE(SetWindowColourKey(frame.get(), kPaper));
    ASSERT_TRUE(WaitFor([&] { return ShapeIs(xid, {{30, 30}}, {{160, 30}}); }));

    // The new place lies in the shaped-out part: only the rebuild shows it.
    frame->block = wxRect(150, 20, 60, 30);
    frame->Refresh();
    EXPECT_TRUE(WaitFor([&] { return ShapeIs(xid, {{160, 30}}, {{30, 30}}); }))
        << "the frame's repaint did not rebuild the shape";

    frame->childBlock = wxRect(150, 10, 30, 30);
    frame->child->Refresh();
    EXPECT_TRUE(WaitFor([&] { return ShapeIs(xid, {{160, 120}}, {{20, 120}}); }))
        << "the child's repaint did not rebuild the shape";
}

TEST_F(ColourKey, a_key_set_while_hidden_shapes_the_window_when_shown) {
    ASSERT_TRUE(PinToDesktop(frame.get(), true, 0));
    ShowFrame();
    EXPECT_TRUE(WaitFor([&] { return ShapeIs(xid, {{30, 30}}, {{150, 60}}); }));

    frame->Hide();
    // Mapped again before the window manager let it go, it may stay unmanaged.
    ASSERT_TRUE(WaitFor([&] { return !x11probe::IsManaged(xid); }));
    ShowFrame();
    EXPECT_TRUE(WaitFor([&] { return ShapeIs(xid, {{30, 30}}, {{150, 60}}); }))
        << "re-shown window lost its shape";
}

TEST_F(ColourKey, releasing_or_an_opacity_clears_the_shape) {
    ShowFrame();
    ASSERT_TRUE(PinToDesktop(frame.get(), true, 0));
    ASSERT_TRUE(WaitFor([&] { return IsShaped(xid); }));

    ASSERT_TRUE(PinToDesktop(frame.get(), false, 255));
    EXPECT_TRUE(WaitFor([&] { return !IsShaped(xid); }));
    // No rebuild sneaks the shape back in after a repaint.
    frame->Refresh();
    PumpEvents(std::chrono::milliseconds(200));
    EXPECT_FALSE(IsShaped(xid));

    ASSERT_TRUE(PinToDesktop(frame.get(), true, 0));
    ASSERT_TRUE(WaitFor([&] { return IsShaped(xid); }));
    ASSERT_TRUE(PinToDesktop(frame.get(), true, 100));
    EXPECT_TRUE(WaitFor([&] { return !IsShaped(xid); }));
}

TEST_F(ColourKey, the_desktop_shows_through_the_key_while_the_drawing_stays) {
    const wxColour desktop(0, 160, 0);
    x11probe::SetRootColour(desktop);
    ShowFrame();
    ASSERT_TRUE(PinToDesktop(frame.get(), true, 0));
    const wxPoint origin = x11probe::RootPosition(xid);
    EXPECT_TRUE(WaitFor([&] {
        return x11probe::ScreenPixel(origin + wxPoint(150, 60)) == desktop &&
               x11probe::ScreenPixel(origin + wxPoint(40, 30)) == kInk &&
               x11probe::ScreenPixel(origin + wxPoint(20, 120)) == kInk;
    })) << "background " << x11probe::ScreenPixel(origin + wxPoint(150, 60)).GetAsString()
        << ", ink " << x11probe::ScreenPixel(origin + wxPoint(40, 30)).GetAsString();
}
