// The calendar window on a virtual display with a window manager, driven
// through real pointer events and read back the way other programs see it:
// moving by dragging, the context menu, the clipboard (xclip), pinning into
// the desktop (xprop), sizes and places.
#include "calendar/CalendarView.h"

#include "core/Settings.h"
#include "calendar/wxRichCalendar.h"
#include "calendar/wxSimpleGrid.h"
#include "calendar/wxStatic.h"
#include "platform/DesktopPin.h"

#include "ChineseLocale.h"
#include "PinningController.h"
#include "ModalRecorder.h"
#include "PixelProbe.h"
#include "TestSupport.h"
#include "tests/platform/X11Probe.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <wx/display.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/settings.h>
#include <wx/weakref.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using testsupport::ModalRecorder;
using testsupport::PumpEvents;
using testsupport::WaitFor;

namespace {

// Puts the composition test back however the test ends.
struct CompositionOn {
    // While an object lives, the composition probe answers true, which the refusal test needs so
    // that an embed request shows its message instead of pinning.
    CompositionOn() { SetCompositionProbe([] { return true; }); }
    // The probe is cleared in the destructor, which runs even when an ASSERT leaves the test
    // early, so later tests never inherit the true answer.
    ~CompositionOn() { SetCompositionProbe({}); }
};

// Runs xdotool through RunTool; the input passes through the X server, so the windows receive it
// as real pointer events, not as events posted inside this process.
void Xdo(const wxString& args) {
    testsupport::RunTool(("xdotool " + args).ToStdString());
}

// Pumping after each move lets the window handle the motion before the next action is sent.
void PointerTo(const wxPoint& at) {
    Xdo(wxString::Format("mousemove %d %d", at.x, at.y));
    PumpEvents();
}

// Press at `from`, move by `by` in small steps with the button held, release.
void Drag(const wxPoint& from, const wxPoint& by) {
    PointerTo(from);
    // The press is pumped before any motion, so the window has seen the button go down when the
    // moves arrive.
    Xdo("mousedown 1");
    PumpEvents();
    constexpr int steps = 8;
    // Integer division spreads the move over eight points: with by = (90, 50) they are from + (11,
    // 6), (22, 12) and so on, and step 8 lands exactly on from + (90, 50).
    for (int step = 1; step <= steps; ++step)
        PointerTo(from + wxPoint(by.x * step / steps, by.y * step / steps));
    Xdo("mouseup 1");
    PumpEvents();
}

// What a program pasting `target` gets. xclip asks this process, whose event
// loop must keep running meanwhile.
std::string ReadClipboard(const std::string& target) {
    // The read runs on a worker thread because xclip asks this process for the data, and only the
    // main loop here can answer it.
    std::atomic<bool> done{false};
    std::string out;
    std::thread reader([&] {
        // timeout stops xclip after 5 seconds and 2>/dev/null drops its errors, so a failed read
        // returns empty text.
        out = testsupport::RunTool("timeout 5 xclip -selection clipboard -t " + target + " -o 2>/dev/null");
        done = true;
    });
    // The 8-second wait outlasts xclip's 5-second limit, so the thread has normally finished by
    // the join; out is read only after the join.
    WaitFor([&] { return done.load(); }, std::chrono::seconds(8));
    reader.join();
    return out;
}

// Offsets a copy; the tests use it to turn a grid cell's rectangle into the window's coordinates
// by adding the grid's position.
wxRect Shifted(wxRect rect, const wxPoint& by) {
    rect.Offset(by);
    return rect;
}

// For empty input no load is tried and a default wxImage comes back, which IsOk reports as not ok.
wxImage PngImage(const std::string& png) {
    wxMemoryInputStream stream(png.data(), png.size());
    wxImage image;
    if (!png.empty())
        image.LoadFile(stream, wxBITMAP_TYPE_PNG);
    return image;
}

// Builds the event a menu choice sends, with the check state in SetInt, and processes it at once,
// so its effects can be checked as soon as this returns.
void SendMenuCommand(CalendarView* view, long id, bool checked) {
    wxCommandEvent event(wxEVT_MENU, static_cast<int>(id));
    event.SetInt(checked ? 1 : 0);
    event.SetEventObject(view);
    view->ProcessWindowEvent(event);
}

// Opens the context menu with a right click at a screen point and reports
// what it showed; `whileOpen` acts on the open menu (by default it closes it,
// as the Escape key would).
struct MenuProbe {
    // Both handlers call Skip, so the view's own menu handlers still run while the probe watches.
    explicit MenuProbe(CalendarView* view) : view_(view) {
        view->Bind(wxEVT_MENU_OPEN, &MenuProbe::OnOpen, this);
        view->Bind(wxEVT_MENU_CLOSE, &MenuProbe::OnClose, this);
    }
    ~MenuProbe() {
        // view_ is a weak reference: when a test has already destroyed the view, there is nothing
        // left to unbind from.
        if (view_) {
            view_->Unbind(wxEVT_MENU_OPEN, &MenuProbe::OnOpen, this);
            view_->Unbind(wxEVT_MENU_CLOSE, &MenuProbe::OnClose, this);
        }
    }

    // Clears the last record, right-clicks at the point and waits until the menu has both opened
    // and closed; false means WaitFor gave up.
    bool RightClickAt(const wxPoint& at) {
        opened = nullptr;
        closed = false;
        PointerTo(at);
        Xdo("click 3");
        return WaitFor([&] { return opened != nullptr && closed; });
    }

    void OnOpen(wxMenuEvent& event) {
        event.Skip();
        wxMenu* menu = event.GetMenu();
        // Only the first open after RightClickAt is recorded, so a later open, such as a
        // submenu's, does not replace it.
        if (!menu || opened)
            return;
        opened = menu;
        // The check mark is read while the menu is open, as the user sees it.
        embedChecked = menu->IsChecked(CalendarView::ID_MENU_EMBED);
        // CallAfter acts only after this handler has returned; without whileOpen the menu is
        // popped down through GTK, the way Escape closes it.
        if (whileOpen)
            view_->CallAfter([this, menu] { whileOpen(menu); });
        else
            view_->CallAfter([menu] { gtk_menu_popdown(GTK_MENU(menu->m_menu)); });
    }
    void OnClose(wxMenuEvent& event) {
        event.Skip();
        closed = true;
    }

    wxWeakRef<CalendarView> view_;
    // Set by a test to act on the open menu, for instance to choose an item, instead of closing
    // it.
    std::function<void(wxMenu*)> whileOpen;
    wxMenu* opened = nullptr;
    bool embedChecked = false;
    bool closed = false;
};

// Grid rows per week: Parts uses row 1 + n * kWeek for the day line of week n, and the rows after
// it for the lines below.
constexpr int kWeek = wxRichCalendar::LINES_PER_DAY;

class CalendarViewTest : public testing::Test {
protected:
    void SetUp() override {
        // The view gets the test's controller, which records what the view asks of it and supplies
        // calendarOpacity.
        view = new CalendarView(&controller);
        view->ApplyStyle(wxRichCalendar::STYLE_LARGE);
        view->PlaceAt(kStart.x, kStart.y);
        view->Show();
        // Waits until the window is mapped and at kStart, so every test starts from the same
        // place.
        ASSERT_TRUE(WaitFor([&] { return IsMapped() && view->GetPlace() == kStart; }))
            << view->GetPlace().x << "," << view->GetPlace().y;
        // Waits until the window manager has taken the window, so drags and state queries act on a
        // managed window.
        ASSERT_TRUE(WaitFor([&] { return x11probe::IsManaged(Xid()); }));
        PumpEvents();
    }

    void TearDown() override {
        if (view)
            view->Destroy();
        // Destroy is deferred; the weak reference turns null only once the window is really
        // deleted, and it is already null when a test destroyed the view.
        WaitFor([&] { return !view; });
        // Leave no button held for the next test.
        Xdo("mouseup 1");
    }

    bool IsMapped() const { return gtk_widget_get_mapped(view->GetHandle()); }
    unsigned long Xid() const { return x11probe::XidOf(view); }
    wxRichCalendar* Calendar() const { return view->GetCalendar(); }
    wxSimpleGrid* Grid() const { return Calendar()->GetGrid(); }

    // Centre of a grid cell, turned into screen coordinates, which xdotool expects.
    wxPoint CellCentre(int row, int column) const {
        const wxRect cell = Grid()->GetCellRect(row, column);
        return Grid()->ClientToScreen(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
    }
    static wxPoint Centre(wxWindow* window) {
        return window->ClientToScreen(wxPoint(0, 0)) + window->GetClientSize() / 2;
    }
    // A point of the month control that no child covers: left of the grid,
    // below the title row.
    wxPoint BareMargin() const {
        const wxRect grid = Grid()->GetRect();
        // With the grid at (20, 40) and 200 pixels high in the month control, this is (10, 140) in
        // the control's client coordinates, then turned into screen ones.
        return Calendar()->ClientToScreen(wxPoint(grid.x / 2, grid.y + grid.height / 2));
    }

    // _NET_WM_WINDOW_OPACITY of `alpha`, give or take the rounding.
    bool HasOpacity(int alpha) const {
        const auto value = x11probe::WindowOpacity(Xid());
        // The property is 32-bit, with 0xffffffff fully opaque; multiplying by 0x01010101 scales
        // 0..255 onto it, so 128 gives 0x80808080. A missing property gives false.
        const long long expected = alpha * 0x01010101ll;
        return value && std::llabs(static_cast<long long>(*value) - expected) <= 1;
    }

    // Places on every kind of part of the calendar, in screen coordinates.
    struct Part {
        const char* name;
        std::function<wxPoint()> at;
    };
    // Each point is computed when called, because drags move the window between parts and a stored
    // point would be stale.
    std::vector<Part> Parts() const {
        return {
            {"month name", [this] { return Centre(Calendar()->GetTitleLeft()); }},
            {"month number", [this] { return Centre(Calendar()->GetTitleRight()); }},
            {"weekday header", [this] { return CellCentre(0, 3); }},
            {"day number", [this] { return CellCentre(1 + 2 * kWeek, 3); }},
            {"lunar line", [this] { return CellCentre(2 + 3 * kWeek, 4); }},
            {"third line", [this] { return CellCentre(3 + 1 * kWeek, 2); }},
            {"bare margin", [this] { return BareMargin(); }},
        };
    }

    bool PinnedAsTheWindowManagerSeesIt() const {
        const auto state = x11probe::NetWmState(Xid());
        // Pinned needs both marks; the released check needs both absent, so a window with only one
        // of them passes neither.
        return state.count("_NET_WM_STATE_BELOW") && x11probe::OnEveryDesktop(Xid());
    }
    bool ReleasedAsTheWindowManagerSeesIt() const {
        const auto state = x11probe::NetWmState(Xid());
        return !state.count("_NET_WM_STATE_BELOW") && !x11probe::OnEveryDesktop(Xid());
    }

    static inline const wxPoint kStart{100, 60};
    PinningController controller;
    // Weak, so it turns null once the window is deleted; TearDown and several tests wait on that.
    wxWeakRef<CalendarView> view;
};

TEST_F(CalendarViewTest, IsABorderlessToolWindowOnTheCalendarBackground) {
    EXPECT_EQ(view->GetName(), "wxID_ANY");
    EXPECT_EQ(view->GetTitle(), "");
    EXPECT_EQ(view->GetParent(), nullptr);
    EXPECT_TRUE(view->HasFlag(wxBORDER_NONE));
    EXPECT_TRUE(view->HasFlag(wxFRAME_TOOL_WINDOW));
    EXPECT_FALSE(view->HasFlag(wxCAPTION));
    EXPECT_EQ(view->GetBackgroundColour(), wxColour(254, 254, 254));
    EXPECT_EQ(Calendar()->GetBackgroundColour(), wxColour(254, 254, 254));
    EXPECT_EQ(Grid()->GetBackgroundColour(), wxColour(254, 254, 254));
    EXPECT_FALSE(view->IsEmbedded());
    // Out of the taskbar: a tool window is a utility window that skips it.
    EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(GTK_WINDOW(view->GetHandle())));
    EXPECT_EQ(gtk_window_get_type_hint(GTK_WINDOW(view->GetHandle())), GDK_WINDOW_TYPE_HINT_UTILITY);
    // The month control fills the window.
    EXPECT_EQ(Calendar()->GetRect(), wxRect(view->GetClientSize()));
}

TEST_F(CalendarViewTest, MenuHoldsSettingsEmbedAndCopy) {
    const wxMenu* menu = view->GetMenu();
    const std::vector<std::pair<long, wxString>> expected = {
        {CalendarView::ID_MENU_SETTINGS, "Settings"},
        {wxID_SEPARATOR, ""},
        {CalendarView::ID_MENU_EMBED, "Embed to desktop"},
        {wxID_SEPARATOR, ""},
        {CalendarView::ID_MENU_COPY, "Copy"},
    };
    // Asserting the count first keeps FindItemByPosition inside the menu for every index below.
    ASSERT_EQ(menu->GetMenuItemCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const wxMenuItem* item = menu->FindItemByPosition(i);
        EXPECT_EQ(item->IsSeparator(), expected[i].first == wxID_SEPARATOR) << i;
        if (item->IsSeparator())
            continue;
        EXPECT_EQ(item->GetId(), expected[i].first);
        EXPECT_EQ(item->GetItemLabelText(), expected[i].second);
        // Only the embed item may carry a check mark.
        EXPECT_EQ(item->IsCheckable(), expected[i].first == CalendarView::ID_MENU_EMBED);
    }
    EXPECT_NE(CalendarView::ID_MENU_SETTINGS, CalendarView::ID_MENU_EMBED);
    EXPECT_NE(CalendarView::ID_MENU_EMBED, CalendarView::ID_MENU_COPY);
}

TEST_F(CalendarViewTest, DraggingFromTitleHeaderOrADayMovesTheWindow) {
    // The sign alternates so the window goes back and forth instead of drifting off screen: seven
    // parts move it +(90, 50), −(90, 50), and so on, ending 90 right and 50 below kStart.
    int sign = 1;
    for (const Part& part : Parts()) {
        SCOPED_TRACE(part.name);
        const wxPoint origin = view->GetPlace();
        const wxPoint by(90 * sign, 50 * sign);
        Drag(part.at(), by);
        // Each drag must move the window by exactly the drag distance, whichever part was pressed.
        EXPECT_TRUE(WaitFor([&] { return view->GetPlace() == origin + by; }))
            << view->GetPlace().x << "," << view->GetPlace().y;
        sign = -sign;
    }
}

TEST_F(CalendarViewTest, ClicksAndDoubleClicksStillReachTheMonthControl) {
    // dialogs.shown collects the message boxes that appear; a double click on a day is expected to
    // open one holding that cell's text.
    ModalRecorder dialogs;
    const wxPoint origin = view->GetPlace();
    const int row = 1 + 2 * kWeek, column = 3;
    PointerTo(CellCentre(row, column));
    // Two clicks 80 ms apart make a double click.
    Xdo("click --repeat 2 --delay 80 1");
    ASSERT_TRUE(WaitFor([&] { return !dialogs.shown.empty(); }));
    EXPECT_EQ(dialogs.shown[0].message, Grid()->GetCellText(row, column));
    EXPECT_EQ(dialogs.shown[0].caption, "Message");
    PumpEvents();
    // The place is unchanged, so the clicks were not taken as a drag.
    EXPECT_EQ(view->GetPlace(), origin);
}

TEST_F(CalendarViewTest, RightClickAnywhereOpensTheMenuWithTheEmbedCheckMark) {
    MenuProbe probe(view);
    // Both states are tried, so the check mark is shown to follow the embed state rather than
    // being fixed.
    for (bool embedded : {false, true}) {
        view->SetEmbedded(embedded);
        ASSERT_EQ(view->IsEmbedded(), embedded);
        for (const Part& part : Parts()) {
            SCOPED_TRACE(std::string(part.name) + (embedded ? ", embedded" : ""));
            ASSERT_TRUE(probe.RightClickAt(part.at()));
            EXPECT_EQ(probe.opened, view->GetMenu());
            EXPECT_EQ(probe.embedChecked, embedded);
        }
    }
}

TEST_F(CalendarViewTest, SettingsOpensTheCalendarPage) {
    // The controller must get exactly these two calls, in this order.
    SendMenuCommand(view, CalendarView::ID_MENU_SETTINGS, false);
    EXPECT_EQ(controller.calls,
              (std::vector<std::string>{"SelectPage(Calendar)", "ShowMainWindows(false)"}));
}

// "Copy" chosen from the menu opened over a day: another program gets the
// picture as it looked, highlight included, and exactly the copy text; the
// clipboard stays with this program, also after reads and after the window
// has gone.
TEST_F(CalendarViewTest, CopyOffersThePictureAndTheExactTextToOtherPrograms) {
    const int row = 1 + 2 * kWeek, column = 2;
    // Approached as a hand would, in more than one motion.
    PointerTo(CellCentre(row, column) - wxPoint(4, 4));
    PointerTo(CellCentre(row, column));
    // The hover highlight must be painted before the menu opens, since the copied picture is
    // expected to include it.
    ASSERT_TRUE(WaitFor([&] { return Grid()->IsCellHighlighted(row, column); }));
    const wxRect hoverArea = Shifted(Grid()->GetCellRect(row, column), Grid()->GetPosition());
    wxImage screen;
    // The screen is captured again until the cell holds more blue pixels than it is wide, that is,
    // until the highlight shows.
    ASSERT_TRUE(WaitFor([&] {
        screen = probe::OnScreen(view);
        return probe::Count(screen, hoverArea, *wxBLUE) > hoverArea.width;
    }));

    MenuProbe probe(view);
    // Instead of closing the menu, the probe chooses Copy.
    probe.whileOpen = [](wxMenu* menu) {
        // Chosen as a click would choose it.
        wxMenuItem* copy = menu->FindItem(CalendarView::ID_MENU_COPY);
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu->m_menu), copy->GetMenuItem(), TRUE);
    };
    ASSERT_TRUE(probe.RightClickAt(CellCentre(row, column)));

    // TARGETS lists the formats on offer; the picture and the text must both be among them.
    const std::string targets = ReadClipboard("TARGETS");
    EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
    EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;

    const std::string copyText = Calendar()->GetCopyText().utf8_string();
    // The copy text must hold a newline, so the comparison below also covers line breaks.
    ASSERT_NE(copyText.find("\n"), std::string::npos);
    EXPECT_EQ(ReadClipboard("UTF8_STRING"), copyText);

    const wxImage picture = PngImage(ReadClipboard("image/png"));
    ASSERT_TRUE(picture.IsOk());
    // The picture has the size of the window's client area.
    ASSERT_EQ(picture.GetSize(), view->GetClientSize());
    // The window's own look: header fill, the highlighted day, the background.
    const wxRect highlighted = Grid()->GetCellRect(row, column);
    const wxPoint gridAt = Grid()->GetPosition();
    EXPECT_GT(probe::Count(picture, Shifted(highlighted, gridAt), *wxBLUE), highlighted.width);
    // Pixel (1, 1) lies outside the grid and must show the background colour.
    EXPECT_EQ(probe::At(picture, 1, 1), wxColour(254, 254, 254));
    const wxRect header = Grid()->GetCellRect(0, 0);
    EXPECT_GT(probe::Count(picture, Shifted(header, gridAt), *wxLIGHT_GREY), header.width);
    // And the same picture as the screen showed.
    int differing = 0;
    // Copy and screen capture are compared pixel by pixel, with a tolerance of 8 passed to
    // probe::Near.
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            differing += !probe::Near(probe::At(picture, x, y), probe::At(screen, x, y), 8);
    // Fewer than 1% may differ: for a 300×200 picture that is at most 599 pixels.
    EXPECT_LT(differing, picture.GetWidth() * picture.GetHeight() / 100);

    // Read again, and once the window is gone.
    EXPECT_EQ(ReadClipboard("UTF8_STRING"), copyText);
    // After the window is deleted, the clipboard must still answer with the same text and a valid
    // picture.
    view->Destroy();
    ASSERT_TRUE(WaitFor([&] { return !view; }));
    EXPECT_EQ(ReadClipboard("UTF8_STRING"), copyText);
    EXPECT_TRUE(PngImage(ReadClipboard("image/png")).IsOk());
}

TEST_F(CalendarViewTest, EmbedToDesktopPinsAndTheCheckMarkAndToggleFollow) {
    // The controller's opacity must reach both the pin request and the window's opacity property.
    controller.calendarOpacity = 128;
    MenuProbe probe(view);

    SendMenuCommand(view, CalendarView::ID_MENU_EMBED, true);
    // Exactly one pin request, naming this window, with the pin flag set and alpha 128.
    ASSERT_EQ(controller.pins.size(), 1u);
    EXPECT_EQ(controller.pins[0].window, view);
    EXPECT_TRUE(controller.pins[0].pin);
    EXPECT_EQ(controller.pins[0].alpha, 128);
    EXPECT_TRUE(view->IsEmbedded());
    EXPECT_EQ(controller.embedToggles, std::vector<bool>{true});
    EXPECT_TRUE(WaitFor([&] { return PinnedAsTheWindowManagerSeesIt(); }));
    EXPECT_TRUE(WaitFor([&] { return HasOpacity(128); }));
    ASSERT_TRUE(probe.RightClickAt(CellCentre(1 + kWeek, 3)));
    EXPECT_TRUE(probe.embedChecked);

    // Unchecking gives a second request with pin false, and the toggles record true, then false.
    SendMenuCommand(view, CalendarView::ID_MENU_EMBED, false);
    EXPECT_FALSE(view->IsEmbedded());
    EXPECT_EQ(controller.embedToggles, (std::vector<bool>{true, false}));
    ASSERT_EQ(controller.pins.size(), 2u);
    EXPECT_FALSE(controller.pins[1].pin);
    EXPECT_TRUE(WaitFor([&] { return ReleasedAsTheWindowManagerSeesIt(); }));
    ASSERT_TRUE(probe.RightClickAt(CellCentre(1 + kWeek, 5)));
    EXPECT_FALSE(probe.embedChecked);
}

// Pinned with opacity 0 only the background becomes see-through; the slider
// moved to 0 while pinned shows the same.
TEST_F(CalendarViewTest, PinnedWithOpacityZeroTheBackgroundGoesAndTheContentStays) {
    controller.calendarOpacity = 0;
    view->SetEmbedded(true);
    ASSERT_TRUE(view->IsEmbedded());
    // Point (1, 1) is background; the header centre is content.
    const wxPoint background(1, 1);
    const wxRect header = Shifted(Grid()->GetCellRect(0, 2), Grid()->GetPosition());
    const wxPoint headerCentre(header.x + header.width / 2, header.y + header.height / 2);
    // Keyed means the window has a bounding shape that cuts out the background point but keeps the
    // header centre.
    auto keyed = [&] {
        if (!x11probe::IsShaped(Xid()))
            return false;
        const wxRegion shape = x11probe::BoundingShape(Xid());
        return shape.Contains(background) == wxOutRegion && shape.Contains(headerCentre) == wxInRegion;
    };
    EXPECT_TRUE(WaitFor(keyed));

    // At opacity 200 the shape must go away, and back at 0 it must return while the window stays
    // pinned.
    view->SetOpacity(200);
    EXPECT_TRUE(WaitFor([&] { return !x11probe::IsShaped(Xid()); }));
    view->SetOpacity(0);
    EXPECT_TRUE(WaitFor(keyed));
}

TEST_F(CalendarViewTest, RefusedEmbeddingKeepsTheOldStateAndShowsTheMessage) {
    // Both starting states are tried, so a refusal is shown to keep either one.
    for (bool before : {false, true}) {
        SCOPED_TRACE(before ? "pinned before" : "free before");
        view->SetEmbedded(before);
        ASSERT_EQ(view->IsEmbedded(), before);
        // Cleared so that any toggle the refused request caused would show here.
        controller.embedToggles.clear();

        CompositionOn composition;
        ModalRecorder dialogs;
        // With composition on, the request must show exactly one message and change nothing:
        // state, toggles and the window manager's view stay as they were.
        SendMenuCommand(view, CalendarView::ID_MENU_EMBED, true);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].message, "Please disable AERO theme before pinning to desktop");
        EXPECT_EQ(dialogs.shown[0].caption, "Message");
        EXPECT_EQ(view->IsEmbedded(), before);
        EXPECT_TRUE(controller.embedToggles.empty());
        PumpEvents();
        EXPECT_TRUE(before ? PinnedAsTheWindowManagerSeesIt() : ReleasedAsTheWindowManagerSeesIt());

        // Apart from the last click, which would make this one a double click.
        MenuProbe probe(view);
        ASSERT_TRUE(probe.RightClickAt(CellCentre(1 + kWeek, before ? 5 : 1)));
        EXPECT_EQ(probe.embedChecked, before);
    }
}

TEST_F(CalendarViewTest, StylesResizeTheWindowToTheMonthKeepingItsCorner) {
    const wxPoint corner = view->GetPlace();
    const wxSize large = view->GetSize();
    // The client area must equal the month's best size, and GTK's allocation the frame size, so
    // the window fits its month exactly.
    auto fitsTheMonth = [&] {
        return view->GetClientSize() == Calendar()->GetBestSize() &&
               gtk_widget_get_allocated_width(view->GetHandle()) == view->GetSize().x &&
               gtk_widget_get_allocated_height(view->GetHandle()) == view->GetSize().y;
    };
    ASSERT_TRUE(fitsTheMonth());

    // The small style must shrink both sides while the top-left corner stays put.
    view->ApplyStyle(wxRichCalendar::STYLE_SMALL);
    EXPECT_TRUE(WaitFor([&] { return view->GetSize() != large && fitsTheMonth(); }));
    EXPECT_LT(view->GetSize().x, large.x);
    EXPECT_LT(view->GetSize().y, large.y);
    EXPECT_EQ(view->GetPlace(), corner);
    const wxString xid = wxString::Format("%lu", Xid());
    // xdotool reads the geometry from the X server, so the new size is checked where other
    // programs see it.
    const std::string geometry = testsupport::RunTool(("xdotool getwindowgeometry " + xid).ToStdString());
    EXPECT_NE(geometry.find(wxString::Format("Geometry: %dx%d", view->GetSize().x, view->GetSize().y)
                                .ToStdString()),
              std::string::npos)
        << geometry;

    // Going back to large must restore the exact first size.
    view->ApplyStyle(wxRichCalendar::STYLE_LARGE);
    EXPECT_TRUE(WaitFor([&] { return view->GetSize() == large && fitsTheMonth(); }));
    EXPECT_EQ(view->GetPlace(), corner);
}

// A month whose lunar names are longer (闰二月 in March 2023) widens the
// columns; the window follows both ways.
TEST_F(CalendarViewTest, ShowMonthResizesTheWindowToTheMonthsWidth) {
    Calendar()->showLundar = true;
    Calendar()->showOtherInfo = false;  // no festival names among the lunar ones
    Calendar()->showSurroundingWeek = false;
    Calendar()->weekFullName = false;
    Calendar()->weekFont = wxFont(wxFontInfo(8));
    Calendar()->dayFont = wxFont(wxFontInfo(8));
    // The lunar font is twice the size of the others, so the lunar names' length shows in the
    // column width.
    Calendar()->lunarFont = wxFont(wxFontInfo(16));
    view->ApplyStyle(wxRichCalendar::STYLE_CUSTOM);
    const wxPoint corner = view->GetPlace();

    view->ShowMonth(2023, 2);
    ASSERT_TRUE(WaitFor([&] { return view->GetClientSize() == Calendar()->GetBestSize(); }));
    // February's width is the reference: March must be wider, and going back must give exactly
    // February's width again.
    const int february = view->GetSize().x;
    view->ShowMonth(2023, 3);
    EXPECT_TRUE(WaitFor([&] { return view->GetClientSize() == Calendar()->GetBestSize(); }));
    EXPECT_GT(view->GetSize().x, february);
    view->ShowMonth(2023, 2);
    EXPECT_TRUE(WaitFor([&] { return view->GetSize().x == february; }));
    EXPECT_EQ(view->GetPlace(), corner);
    EXPECT_EQ(Calendar()->GetDisplayedMonth(), 2);
}

TEST_F(CalendarViewTest, ApplySettingsWritesTheControlThenCustomThenTheChosenStyle) {
    // Defaults from the system GUI font, then changed away from what the large preset shows later,
    // so each check tells which source won.
    CalendarSettings s = Settings::Defaults(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)).calendar;
    s.opacity = 200;
    // Style 2 is expected to give STYLE_CUSTOM, so the fields written here stay in effect.
    s.style = 2;
    s.showLunar = false;
    s.sundayFirst = false;
    s.showTitle = false;
    s.mouseHoverColour = wxColour(10, 200, 30);
    s.linesColour = wxColour(90, 20, 140);
    s.todayColour = wxColour(250, 128, 0);
    s.dayFont = wxFont(wxFontInfo(19).Bold());

    struct Case {
        const char* name;
        wxColour weekFg, weekBg;
        wxColour expectedWeekBg;
    };
    // A header fill equal to the text colour is dropped: weekBgColour becomes an invalid wxColour
    // and cell (0, 0) gets no background.
    const Case cases[] = {
        {"own header fill", wxColour(255, 255, 255), wxColour(40, 40, 160), wxColour(40, 40, 160)},
        {"fill equal to the text: none", wxColour(70, 70, 70), wxColour(70, 70, 70), wxColour()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.weekFgColour = c.weekFg;
        s.weekBgColour = c.weekBg;
        view->ApplySettings(s);
        EXPECT_EQ(Calendar()->GetStyle(), wxRichCalendar::STYLE_CUSTOM);
        EXPECT_FALSE(Calendar()->showLundar);
        EXPECT_FALSE(Calendar()->sundayFirst);
        EXPECT_FALSE(Calendar()->showTitle);
        EXPECT_FALSE(Calendar()->GetTitleLeft()->IsShown());
        EXPECT_EQ(Calendar()->dayFont.GetPointSize(), 19);
        EXPECT_EQ(Grid()->GetHighlightColour(), s.mouseHoverColour);
        EXPECT_EQ(Grid()->GetLineColour(), s.linesColour);
        EXPECT_EQ(Calendar()->weekBgColour, c.expectedWeekBg);
        EXPECT_EQ(Grid()->GetCellBackgroundColour(0, 0).IsOk(), c.expectedWeekBg.IsOk());
        EXPECT_EQ(Grid()->GetCellTextColour(0, 0), c.weekFg);
        EXPECT_TRUE(WaitFor([&] { return HasOpacity(200); }));
        EXPECT_TRUE(WaitFor([&] { return view->GetClientSize() == Calendar()->GetBestSize(); }));
    }

    // A preset replaces what was written, also when it was the style before.
    s.style = 0;
    // Style 0 gives STYLE_LARGE; the second run shows that a preset already in use still replaces
    // the written fonts and colours.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        view->ApplySettings(s);
        EXPECT_EQ(Calendar()->GetStyle(), wxRichCalendar::STYLE_LARGE);
        EXPECT_TRUE(Calendar()->showLundar);
        EXPECT_TRUE(Calendar()->showTitle);
        EXPECT_EQ(Calendar()->dayFont.GetPointSize(), 24);
        EXPECT_EQ(Grid()->GetHighlightColour(), *wxBLUE);
    }
    // A style outside 0..2 from a hand-edited file is no assertion.
    s.style = 7;
    // Style 7 must fall back to STYLE_CUSTOM.
    view->ApplySettings(s);
    EXPECT_EQ(Calendar()->GetStyle(), wxRichCalendar::STYLE_CUSTOM);
}

TEST_F(CalendarViewTest, ASavedPlaceOnNoScreenComesBackIntoTheWorkArea) {
    // The client area of the first display is the part not taken by panels; far-off places must
    // end up inside it.
    const wxRect area = wxDisplay(0u).GetClientArea();
    struct Case {
        const char* name;
        int x, y;
        bool exact;  // the place as given (with -1 keeping that coordinate)
    };
    const Case cases[] = {
        {"on screen", 300, 200, true},
        {"x kept", -1, 250, true},
        {"both kept", -1, -1, true},
        {"far right and below", 5000, 4000, false},
        {"far left", -3000, 100, false},
        {"above", 200, -2000, false},
    };
    // The hidden round follows the shown one, so placing must also work without a mapped window.
    for (bool hidden : {false, true}) {
        view->Show(!hidden);
        if (!hidden) {
            ASSERT_TRUE(WaitFor([&] { return IsMapped(); }));
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (hidden ? ", hidden" : ", shown"));
            const wxPoint before = view->GetPlace();
            view->PlaceAt(c.x, c.y);
            // -1 keeps that coordinate: after "on screen" puts the window at (300, 200), "x kept"
            // expects (300, 250).
            const wxPoint expected(c.x == -1 ? before.x : c.x, c.y == -1 ? before.y : c.y);
            if (c.exact) {
                EXPECT_TRUE(WaitFor([&] { return view->GetPlace() == expected; }))
                    << view->GetPlace().x << "," << view->GetPlace().y;
            } else {
                // For far-off places only the whole window inside the work area counts, not a
                // particular spot.
                EXPECT_TRUE(WaitFor([&] { return area.Contains(wxRect(view->GetPlace(), view->GetSize())); }))
                    << view->GetPlace().x << "," << view->GetPlace().y;
            }
        }
    }
    // Shown again where it was placed while hidden.
    view->PlaceAt(240, 180);
    // Placed while hidden, the window must appear exactly there when shown.
    view->Show();
    EXPECT_TRUE(WaitFor([&] { return IsMapped() && view->GetPlace() == wxPoint(240, 180); }))
        << view->GetPlace().x << "," << view->GetPlace().y;
}

// Saved as -1, -1 until the window system chose a place, so that it chooses
// again at the next start; known from then on, also while hidden.
TEST(CalendarViewPlace, UnknownUntilPlacedOrShown) {
    PinningController controller;
    wxWeakRef<CalendarView> view = new CalendarView(&controller);
    view->ApplyStyle(wxRichCalendar::STYLE_SMALL);
    // wxDefaultPosition is (-1, -1): no place is known yet, and PlaceAt(-1, -1) keeps it so.
    EXPECT_EQ(view->GetPlace(), wxDefaultPosition);
    view->PlaceAt(-1, -1);
    EXPECT_EQ(view->GetPlace(), wxDefaultPosition);

    view->Show();
    ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(view->GetHandle()); }));
    ASSERT_TRUE(WaitFor([&] { return x11probe::IsManaged(x11probe::XidOf(view)); }));
    // Once mapped and managed, the place the window system chose is known, and Hide keeps it.
    const wxPoint chosen = view->GetPlace();
    EXPECT_NE(chosen, wxDefaultPosition);
    view->Hide();
    EXPECT_EQ(view->GetPlace(), chosen);
    view->Destroy();
    EXPECT_TRUE(WaitFor([&] { return !view; }));
}

// The controller's start-up: settings applied and pinning settled while the
// window is hidden, then shown where the window system puts it.
TEST(CalendarViewStartUp, SettingsAppliedBeforeTheFirstShowGiveTheShownWindowItsSize) {
    for (bool embed : {false, true}) {
        SCOPED_TRACE(embed ? "pinned" : "free");
        // A new controller each round keeps the records of the two rounds apart.
        PinningController controller;
        controller.calendarOpacity = 192;
        wxWeakRef<CalendarView> view = new CalendarView(&controller);
        CalendarSettings s = Settings::Defaults(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)).calendar;
        s.opacity = controller.calendarOpacity;
        view->ApplySettings(s);
        // Embedding is first cleared and set only for the pinned round, all before the first Show.
        view->SetEmbedded(false);
        if (embed)
            view->SetEmbedded(true);
        view->PlaceAt(-1, -1);
        // The size is taken while hidden; the shown window must get exactly this size.
        const wxSize size = view->GetSize();
        EXPECT_EQ(view->GetClientSize(), view->GetCalendar()->GetBestSize());

        view->Show();
        const unsigned long xid = x11probe::XidOf(view);
        ASSERT_TRUE(WaitFor([&] { return x11probe::IsManaged(x11probe::XidOf(view)); }));
        const std::string expected = wxString::Format("Geometry: %dx%d", size.x, size.y).ToStdString();
        std::string geometry;
        EXPECT_TRUE(WaitFor([&] {
            geometry = testsupport::RunTool("xdotool getwindowgeometry " + std::to_string(xid));
            return geometry.find(expected) != std::string::npos;
        })) << geometry << " expected " << expected;
        // The month control keeps that size once shown.
        EXPECT_EQ(view->GetCalendar()->GetSize(), size);
        if (embed) {
            EXPECT_TRUE(WaitFor([&] { return x11probe::NetWmState(xid).count("_NET_WM_STATE_BELOW") > 0; }));
        }
        view->Destroy();
        EXPECT_TRUE(WaitFor([&] { return !view; }));
    }
}

TEST_F(CalendarViewTest, BecomingActiveRepaintsTheMonth) {
    int paints = 0;
    auto count = [&](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    };
    Grid()->Bind(wxEVT_PAINT, count);
    // Earlier paints are let through, then the count is reset so only paints after the activation
    // count.
    PumpEvents(std::chrono::milliseconds(200));
    paints = 0;
    // An activation event sent straight to the view, as if it had just become active.
    wxActivateEvent activate(wxEVT_ACTIVATE, true, view->GetId());
    activate.SetEventObject(view);
    view->ProcessWindowEvent(activate);
    EXPECT_TRUE(WaitFor([&] { return paints > 0; }));
    Grid()->Unbind(wxEVT_PAINT, count);
}

}  // namespace

// What waits for the calendar's first paint (the public holidays) runs once
// after it, and at the latest after its time when nothing is painted.
TEST_F(CalendarViewTest, CallsAfterTheFirstPaintOrAtTheLatest) {
    int afterPaint = 0;
    // Hidden, so nothing paints before the call is registered; the 60000 ms limit keeps the time
    // limit out of this half.
    view->Hide();
    view->CallAfterFirstPaint([&] { ++afterPaint; }, 60000);
    PumpEvents();
    EXPECT_EQ(afterPaint, 0) << "nothing painted yet";
    // Showing paints the window and runs the call once.
    view->Show();
    EXPECT_TRUE(WaitFor([&] { return afterPaint == 1; }));
    // A later repaint must not run it again.
    view->Refresh();
    PumpEvents();
    EXPECT_EQ(afterPaint, 1) << "once only";

    int atTheLatest = 0;
    view->Hide();
    // Still hidden, with a 100 ms limit: the call runs on the time limit alone.
    view->CallAfterFirstPaint([&] { ++atTheLatest; }, 100);
    EXPECT_TRUE(WaitFor([&] { return atTheLatest == 1; }));
}
