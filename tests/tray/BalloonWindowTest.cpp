// The balloon window on a virtual desktop with a window manager and a tray
// host (whose panel takes the bottom of the screen out of the work area):
// where it appears, what it shows, and its watch driven by the real timer
// and a real pointer.
#include "tray/TaskBarBaloon.h"

#include "FakeClock.h"
#include "FakeController.h"
#include "TestSupport.h"
#include "network/CIpInfo.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

namespace {

using testsupport::At;

size_t LineCount(const wxString& text) {
    return wxStringTokenize(text, "\n", wxTOKEN_RET_EMPTY_ALL).size();
}

class FixedAddresses : public BalloonAddressSource {
public:
    bool AddressesUsable() override { return true; }
    wxString LocalAddressText(bool withPhysical) override {
        return withPhysical ? "192.168.1.5 | 00-1A-2B-3C-4D-5E || 10.0.0.7 | 00-1A-2B-3C-4D-5F"
                            : "192.168.1.5 || 10.0.0.7";
    }
    bool InternetIPKnown() override { return !internetIp.empty(); }
    wxString InternetIP() override { return internetIp; }

    wxString internetIp = "203.0.113.9";
};

// The window's place on the screen as the X server has it.
wxRect XGeometry(const wxWindow* window) {
    GdkWindow* gdkWindow = gtk_widget_get_window(window->GetHandle());
    if (!gdkWindow) return wxRect();
    const unsigned long xid = GDK_WINDOW_XID(gdkWindow);
    const std::string out = testsupport::RunTool("xwininfo -id " + std::to_string(xid));
    auto field = [&](const std::string& name) {
        const size_t at = out.find(name);
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + name.size());
    };
    if (out.find("IsViewable") == std::string::npos) return wxRect();
    return wxRect(field("Absolute upper-left X:"), field("Absolute upper-left Y:"),
                  field("Width:"), field("Height:"));
}

wxRect WorkArea() {
    return wxDisplay(static_cast<unsigned>(0)).GetClientArea();
}

// A dock window that takes `thickness` pixels off one edge of the screen, as
// a task bar does; the window manager takes them out of the work area.
class EdgePanel {
public:
    enum Edge { Left, Right, Top, Bottom };

    EdgePanel(Edge edge, int thickness) : display_(GDK_DISPLAY_XDISPLAY(gdk_display_get_default())) {
        const int screen = DefaultScreen(display_);
        const int width = DisplayWidth(display_, screen);
        const int height = DisplayHeight(display_, screen);
        wxRect place(0, 0, width, height);
        // left, right, top, bottom, then the start and end of each along its edge
        long strut[12] = {};
        switch (edge) {
        case Left:
            place.width = thickness;
            strut[0] = thickness;
            strut[5] = height - 1;
            break;
        case Right:
            place.x = width - thickness;
            place.width = thickness;
            strut[1] = thickness;
            strut[7] = height - 1;
            break;
        case Top:
            place.height = thickness;
            strut[2] = thickness;
            strut[9] = width - 1;
            break;
        case Bottom:
            place.y = height - thickness;
            place.height = thickness;
            strut[3] = thickness;
            strut[11] = width - 1;
            break;
        }
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), place.x, place.y,
                                      static_cast<unsigned>(place.width),
                                      static_cast<unsigned>(place.height), 0, 0, 0);
        Atom dock = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False),
                        XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STRUT_PARTIAL", False),
                        XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
        XMapWindow(display_, window_);
        XFlush(display_);
    }
    ~EdgePanel() {
        XDestroyWindow(display_, window_);
        XFlush(display_);
    }
    EdgePanel(const EdgePanel&) = delete;
    EdgePanel& operator=(const EdgePanel&) = delete;

private:
    Display* display_;
    Window window_;
};

// Where the balloon of `size` belongs: 3 pixels in from the work area's
// bottom-right corner.
wxPoint CornerFor(const wxSize& size) {
    const wxRect area = WorkArea();
    return wxPoint(area.GetRight() + 1 - 3 - size.x, area.GetBottom() + 1 - 3 - size.y);
}

bool MovePointer(const wxPoint& to) {
    testsupport::RunTool("xdotool mousemove " + std::to_string(to.x) + " " + std::to_string(to.y));
    return testsupport::WaitFor([&] { return wxGetMousePosition() == to; });
}

wxString LabelOf(const wxWindow* parent, const char* name) {
    const auto* text = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(name, parent));
    return text ? text->GetLabel() : wxString("<missing " + wxString(name) + ">");
}

class BalloonWindowTest : public testing::Test {
protected:
    void SetUp() override {
        wxTheApp->SetAppDisplayName("Tessivar");
        // Away from where the balloon will appear.
        ASSERT_TRUE(MovePointer(restingPointer_));
    }
    void TearDown() override {
        if (balloon_) balloon_->Destroy();
        testsupport::PumpEvents();
    }

    /// A balloon whose clock stands at `now`.
    TaskBarBaloon* MakeBalloon(const wxDateTime& now) {
        clock_.Set(now);
        balloon_ = new TaskBarBaloon(&controller_, clock_);
        // Counts the watch ticks; the balloon's own handler still runs.
        balloon_->Bind(wxEVT_TIMER, [this](wxTimerEvent& event) {
            ++ticks_;
            event.Skip();
        });
        return balloon_;
    }

    // Waits until the window manager shows the balloon where it belongs.
    bool ShownAtTheCorner() {
        return testsupport::WaitFor([&] {
            const wxRect x = XGeometry(balloon_);
            return balloon_->IsShown() && x.GetSize() == balloon_->GetSize() &&
                   x.GetTopLeft() == CornerFor(x.GetSize());
        });
    }

    const wxPoint restingPointer_{900, 700};
    testsupport::FakeClock clock_;
    FakeController controller_;
    TaskBarBaloon* balloon_ = nullptr;
    int ticks_ = 0;
};

TEST_F(BalloonWindowTest, AppearsAtTheWorkAreaCornerWithDateLunarAndAddressLines) {
    // A task bar along the bottom, so the work area's corner is not the screen's.
    const wxRect screen = wxDisplay(static_cast<unsigned>(0)).GetGeometry();
    EdgePanel taskBar(EdgePanel::Bottom, 40);
    ASSERT_TRUE(testsupport::WaitFor([&] { return WorkArea().GetBottom() == screen.GetBottom() - 40; }));

    MakeBalloon(At(2024, 6, 21, 10));
    FixedAddresses addresses;
    balloon_->BuildBalloonText(BalloonSettings(), &addresses);

    ASSERT_TRUE(ShownAtTheCorner()) << "at " << XGeometry(balloon_).x << ","
                                    << XGeometry(balloon_).y << " size "
                                    << balloon_->GetSize().x << "x" << balloon_->GetSize().y;
    EXPECT_EQ(balloon_->GetName(), "id");
    EXPECT_EQ(LabelOf(balloon_, "ID_STATICTEXT1"), "Tessivar V1.0.5.32");

    const wxArrayString lines =
        wxStringTokenize(LabelOf(balloon_, "ID_STATICTEXT2"), "\n", wxTOKEN_RET_EMPTY_ALL);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_TRUE(lines[0].StartsWith(At(2024, 6, 21, 10).Format("%c"))) << lines[0];
    EXPECT_EQ(lines[1], wxString::FromUTF8("Lundar Calendar 五月十六 甲辰年 【龙年】"));
    EXPECT_EQ(lines[2], wxString::FromUTF8("夏至"));
    EXPECT_EQ(lines[3], "192.168.1.5 | 00-1A-2B-3C-4D-5E");
    EXPECT_EQ(lines[4], "10.0.0.7 | 00-1A-2B-3C-4D-5F");
    EXPECT_EQ(lines[5], "Internet IP:203.0.113.9");

    // Sized to the texts: neither is cut off.
    for (const char* name : {"ID_STATICTEXT1", "ID_STATICTEXT2"}) {
        const wxWindow* text = wxWindow::FindWindowByName(name, balloon_);
        ASSERT_NE(text, nullptr);
        EXPECT_GE(text->GetSize().x, text->GetBestSize().x) << name;
        EXPECT_GE(text->GetSize().y, text->GetBestSize().y) << name;
    }
    EXPECT_EQ(balloon_->Anchor(), restingPointer_);
}

struct EdgeCase {
    const char* name;
    EdgePanel::Edge edge;
    int thickness;
    wxRect area;  // the work area it leaves on the 1280 x 1024 screen
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class BalloonCornerTest : public BalloonWindowTest, public testing::WithParamInterface<EdgeCase> {};

TEST_P(BalloonCornerTest, EndsThreePixelsFromTheWorkAreaCornerWhereverTheTaskBarIs) {
    const EdgeCase& c = GetParam();
    EdgePanel taskBar(c.edge, c.thickness);
    ASSERT_TRUE(testsupport::WaitFor([&] { return WorkArea() == c.area; }));

    MakeBalloon(At(2024, 6, 20, 10));
    FixedAddresses addresses;
    balloon_->BuildBalloonText(BalloonSettings(), &addresses);
    ASSERT_TRUE(ShownAtTheCorner());
    const wxRect placed = XGeometry(balloon_);
    EXPECT_EQ(placed.GetRight(), c.area.GetRight() - 3);
    EXPECT_EQ(placed.GetBottom(), c.area.GetBottom() - 3);
}

INSTANTIATE_TEST_SUITE_P(
    TaskBars, BalloonCornerTest,
    testing::Values(EdgeCase{"Top", EdgePanel::Top, 30, wxRect(0, 30, 1280, 994)},
                    EdgeCase{"Right", EdgePanel::Right, 60, wxRect(0, 0, 1220, 1024)},
                    EdgeCase{"Left", EdgePanel::Left, 50, wxRect(50, 0, 1230, 1024)},
                    EdgeCase{"Bottom", EdgePanel::Bottom, 40, wxRect(0, 0, 1280, 984)}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

TEST_F(BalloonWindowTest, ALongerTextWidensItAndItStaysInTheCorner) {
    MakeBalloon(At(2024, 6, 20, 10));
    FixedAddresses addresses;
    balloon_->BuildBalloonText(BalloonSettings(), &addresses);
    ASSERT_TRUE(ShownAtTheCorner());
    const int shortWidth = balloon_->GetSize().x;

    ASSERT_TRUE(MovePointer(restingPointer_ + wxPoint(100, 0)));  // lets the watch hide it
    ASSERT_TRUE(testsupport::WaitFor([&] { return !balloon_->IsShown(); }));

    addresses.internetIp = wxString('9', 120);
    balloon_->BuildBalloonText(BalloonSettings(), &addresses);
    ASSERT_TRUE(ShownAtTheCorner());
    EXPECT_GT(balloon_->GetSize().x, shortWidth);
}

TEST_F(BalloonWindowTest, StaysWhileThePointerIsNearAndHidesAtTheNextTickAfterItLeaves) {
    MakeBalloon(At(2024, 6, 20, 10));
    balloon_->BuildBalloonText(BalloonSettings(), nullptr);
    ASSERT_TRUE(ShownAtTheCorner());
    const wxPoint anchor = balloon_->Anchor();

    // Inside the 32 x 32 square around the anchor, up to its far edges.
    for (const wxPoint& inside : {anchor + wxPoint(15, -16), anchor + wxPoint(-16, 15)}) {
        ASSERT_TRUE(MovePointer(inside));
        const int seen = ticks_;
        ASSERT_TRUE(testsupport::WaitFor([&] { return ticks_ >= seen + 2; }));
        EXPECT_TRUE(balloon_->IsShown());
    }

    // Just outside: hidden by the first tick that sees it, not before.
    const int before = ticks_;
    ASSERT_TRUE(MovePointer(anchor + wxPoint(16, 0)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !balloon_->IsShown(); }));
    EXPECT_EQ(ticks_, before + 1);
}

TEST_F(BalloonWindowTest, RecomposedOnlyAfterItHasHidden) {
    MakeBalloon(At(2024, 6, 20, 10, 0, 0));
    balloon_->BuildBalloonText(BalloonSettings(), nullptr);
    ASSERT_TRUE(ShownAtTheCorner());
    const wxString first = LabelOf(balloon_, "ID_STATICTEXT2");

    // Mouse movements over the icon while it is shown change nothing.
    const wxDateTime now = At(2024, 6, 20, 10, 0, 7);
    clock_.Set(now);
    balloon_->BuildBalloonText(BalloonSettings(), nullptr);
    EXPECT_EQ(LabelOf(balloon_, "ID_STATICTEXT2"), first);

    ASSERT_TRUE(MovePointer(restingPointer_ + wxPoint(-100, 0)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !balloon_->IsShown(); }));
    balloon_->BuildBalloonText(BalloonSettings(), nullptr);
    ASSERT_TRUE(ShownAtTheCorner());
    const wxString second = LabelOf(balloon_, "ID_STATICTEXT2");
    EXPECT_NE(second, first);
    EXPECT_TRUE(second.StartsWith(now.Format("%c"))) << second;
    EXPECT_EQ(balloon_->Anchor(), restingPointer_ + wxPoint(-100, 0));
}

// Through the controller, as the tray composes it: with every address
// setting off, whatever addresses the machine has, or without IP
// information, only the date lines: two, or three on a solar-term day.
TEST_F(BalloonWindowTest, WithoutAddressesOnlyTheDateLines) {
    CIpInfo ipInfo;
    const struct {
        const char* name;
        CIpInfo* info;
        bool addressSettings;
        wxDateTime day;
        size_t lines;
    } cases[] = {
        {"every address setting off", &ipInfo, false, At(2024, 6, 20, 9), 2},
        {"every address setting off, solar term", &ipInfo, false, At(2024, 6, 21, 9), 3},
        {"no IP information", nullptr, true, At(2024, 6, 20, 9), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller_.ipInfo = c.info;
        controller_.showLocalIp = controller_.showMac = controller_.showInternetIp = c.addressSettings;
        if (balloon_) balloon_->Destroy();
        MakeBalloon(c.day);
        balloon_->BuildBalloonText();
        ASSERT_TRUE(ShownAtTheCorner());
        EXPECT_EQ(LineCount(LabelOf(balloon_, "ID_STATICTEXT2")), c.lines);
    }
}

}  // namespace
