// The tray icon in a real notification area (trayer on a virtual display):
// docking, the kept menu and its entries, clicks, double clicks and hovering
// as a user makes them with the pointer.
#include "tray/CTray.h"

#include "FakeTrayController.h"
#include "SessionBus.h"
#include "TestSupport.h"
#include "TrayHost.h"
#include "core/ResourceArchive.h"
#include "platform/ScreenSaver.h"
#include "platform/TrayIconEvents.h"
#include "tray/DayIcon.h"
#include "tray/Shortcuts.h"
#include "tray/TaskBarBaloon.h"

#include <gtest/gtest.h>

#include <wx/settings.h>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

using testsupport::TempDir;
using testsupport::WaitFor;
using traytest::ActAt;

namespace {

class TrayIconTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterAppArchive();
        ASSERT_TRUE(traytest::ReserveTrayHostSpace()) << "no notification area host";
    }

    void SetUp() override {
        wxFileName::Mkdir(dir_.File("ShortcutMenu"));
        for (const char* name : {"Notepad.lnk", "tool.EXE", "readme.txt", ".hidden"})
            testsupport::WriteFileBytes(dir_.File(wxString("ShortcutMenu/") + name), "x");
        wxFileName::Mkdir(dir_.File("ShortcutMenu/sub"));
        // Away from where the icon docks, so that no test starts hovering it.
        traytest::Xdotool("mousemove 10 10");
    }

    void TearDown() override {
        if (tray_)
            tray_->Destroy();
        testsupport::PumpEvents();
    }

    // A tray over the test's shortcut folder, its icon docked.
    CTray& Docked() {
        tray_ = new CTray(&controller_, dir_.File("ShortcutMenu"));
        tray_->UpdateTrayIcon(15);
        EXPECT_TRUE(WaitFor([&] { return tray_->IconEvents().IsEmbedded(); }))
            << "the notification area did not take the icon";
        EXPECT_TRUE(traytest::WaitUntilSettled(Icon())) << "the icon never showed in place";
        return *tray_;
    }

    unsigned long Icon() const { return tray_->IconEvents().XWindow(); }

    TempDir dir_;
    FakeTrayController controller_;
    CTray* tray_ = nullptr;
};

// The picture in the icon's window as GTK shows it there (ARGB32 pixels,
// premultiplied); null before it has one.
cairo_surface_t* ShownPicture() {
    cairo_surface_t* picture = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        if (std::string(G_OBJECT_TYPE_NAME(w->data)) != "GtkTrayIcon")
            continue;
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(w->data));
        if (child && GTK_IS_IMAGE(child) &&
            gtk_image_get_storage_type(GTK_IMAGE(child)) == GTK_IMAGE_SURFACE) {
            g_object_get(child, "surface", &picture, nullptr);
            if (picture)
                cairo_surface_destroy(picture);  // the image keeps it
        }
    }
    g_list_free(windows);
    return picture;
}

// Opens and closes of top-level popup menus, and keys typed into each once it shows.
struct MenuWatch {
    explicit MenuWatch(CTray& tray) {
        tray.Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& e) {
            if (e.IsPopup() && e.GetMenu() && !e.GetMenu()->GetParent()) {
                opened.push_back(e.GetMenu());
                checkedAtOpen.push_back(
                    e.GetMenu()->IsChecked(CTray::CommandId(TrayCommand::DisableScreenSaver)));
                const std::string typed = keys.empty() ? "Escape" : keys;
                // Typed from the event loop the menu runs, after it has grabbed the keyboard.
                wxTheApp->CallAfter([typed] { traytest::Xdotool("key " + typed); });
            }
            e.Skip();
        });
        tray.Bind(wxEVT_MENU_CLOSE, [this](wxMenuEvent& e) {
            if (e.GetMenu() && !e.GetMenu()->GetParent())
                ++closed;
            e.Skip();
        });
    }
    std::vector<wxMenu*> opened;
    std::vector<bool> checkedAtOpen;
    std::string keys;
    int closed = 0;
};

// The items of a menu as "label", "-" for a separator, "label>" for a sub-menu.
std::vector<std::string> Layout(const wxMenu* menu) {
    std::vector<std::string> items;
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator())
            items.push_back("-");
        else
            items.push_back(item->GetItemLabelText().ToStdString() + (item->IsSubMenu() ? ">" : ""));
    }
    return items;
}

}  // namespace

TEST_F(TrayIconTest, IconDocksInTheNotificationArea) {
    Docked();
    const unsigned long host = traytest::TrayHostWindow();
    ASSERT_NE(host, 0u);
    ASSERT_NE(Icon(), 0u);
    EXPECT_TRUE(traytest::IsInside(Icon(), host)) << "the icon's window is not inside trayer";
    const wxRect icon = traytest::ScreenRect(Icon());
    EXPECT_GT(icon.width, 0);
    EXPECT_TRUE(traytest::ScreenRect(host).Contains(icon));
    EXPECT_EQ(tray_->FallbackWindow(), nullptr) << "no stand-in window while the icon docks";
}

// The picture the notification area shows: the day's icon drawn at the
// size the area gives it, not a smaller one scaled up.
TEST_F(TrayIconTest, IconIsTheDayDrawnAtTheNotificationAreasSize) {
    CTray& tray = Docked();
    const wxRect place = traytest::ScreenRect(Icon());
    ASSERT_GT(tray.IconEvents().PictureSize(), CTray::kFallbackIconSize)
        << "the host gives the icon " << place.width << " x " << place.height;
    const int size = tray.IconEvents().PictureSize();
    const wxImage drawn = DrawDayIcon(15, size);
    cairo_surface_t* shown = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        shown = ShownPicture();
        return shown && cairo_image_surface_get_width(shown) == size;
    })) << "the icon shows a picture of " << (shown ? cairo_image_surface_get_width(shown) : 0)
        << " pixels";
    ASSERT_EQ(cairo_image_surface_get_height(shown), size);
    ASSERT_EQ(cairo_image_surface_get_format(shown), CAIRO_FORMAT_ARGB32);
    cairo_surface_flush(shown);
    // Every pixel of the drawing is opaque or clear, where premultiplied
    // and plain colours are the same.
    int differing = 0;
    for (int y = 0; y < size; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(shown) +
                                                            y * cairo_image_surface_get_stride(shown));
        for (int x = 0; x < size; ++x) {
            const uint32_t argb = uint32_t(drawn.GetAlpha(x, y)) << 24 |
                                  (drawn.GetAlpha(x, y) ? uint32_t(drawn.GetRed(x, y)) << 16 |
                                                              uint32_t(drawn.GetGreen(x, y)) << 8 |
                                                              drawn.GetBlue(x, y)
                                                        : 0u);
            if (row[x] != argb)
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0) << "pixels of " << size * size;
}

TEST_F(TrayIconTest, MenuHoldsTheEntriesInOrderWithImagesAndCheckItem) {
    CTray& tray = Docked();
    wxMenu* menu = tray.CreatePopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(tray.CreatePopupMenu(), menu) << "the menu is built once and kept";

    EXPECT_EQ(Layout(menu), (std::vector<std::string>{
                                 "Settings", "-", "Shortcut>", "-", "Note>", "-",
                                 "Disable ScreenSaver", "-", "Time Service", "IP Helper", "-",
                                 "Help", "About", "Exit"}));
    const struct {
        TrayCommand command;
        const char* label;
        bool image;
    } commands[] = {
        {TrayCommand::Settings, "Settings", true},
        {TrayCommand::NewNote, "New note", true},
        {TrayCommand::ShowAllNotes, "Show all notes", false},
        {TrayCommand::DeleteAllNotes, "Delete all notes", false},
        {TrayCommand::DisableScreenSaver, "Disable ScreenSaver", false},
        {TrayCommand::TimeService, "Time Service", false},
        {TrayCommand::IpHelper, "IP Helper", false},
        {TrayCommand::Help, "Help", false},
        {TrayCommand::About, "About", false},
        {TrayCommand::Exit, "Exit", true},
    };
    for (const auto& c : commands) {
        const wxMenuItem* item = menu->FindItem(CTray::CommandId(c.command));
        ASSERT_NE(item, nullptr) << c.label;
        EXPECT_EQ(item->GetItemLabelText(), c.label);
        EXPECT_EQ(item->GetBitmap().IsOk(), c.image) << c.label;
    }
    const wxMenuItem* check = menu->FindItem(CTray::CommandId(TrayCommand::DisableScreenSaver));
    EXPECT_TRUE(check->IsCheckable());
    EXPECT_FALSE(check->IsChecked()) << "the switch starts unchecked";

    const wxMenuItem* note = menu->FindItemByPosition(4);
    EXPECT_TRUE(note->GetBitmap().IsOk()) << "\"Note\" has its picture";
    EXPECT_EQ(Layout(note->GetSubMenu()),
              (std::vector<std::string>{"New note", "Show all notes", "Delete all notes"}));

    const wxMenu* shortcuts = menu->FindItemByPosition(2)->GetSubMenu();
    EXPECT_EQ(Layout(shortcuts), (std::vector<std::string>{"Add more Shortcuts", "-", "Notepad",
                                                           "readme", "tool"}));
    EXPECT_EQ(shortcuts->FindItemByPosition(0)->GetId(), CTray::AddShortcutsId());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(shortcuts->FindItemByPosition(2 + i)->GetId(), CTray::ShortcutId(i));
}

// Every command, "Add more Shortcuts" and every shortcut has an id of its
// own, each command is found again from its id, and nothing else in the
// program is handed one of them.
TEST_F(TrayIconTest, IdsAreTheTraysOwn) {
    std::set<int> ids;
    for (int i = 0; i < CTray::kCommandCount; ++i) {
        ids.insert(CTray::CommandId(TrayCommand(i)));
        EXPECT_EQ(CTray::CommandFromId(CTray::CommandId(TrayCommand(i))), TrayCommand(i));
    }
    ids.insert(CTray::AddShortcutsId());
    EXPECT_FALSE(CTray::CommandFromId(CTray::AddShortcutsId()).has_value());
    for (size_t i = 0; i < kMaxShortcutEntries; ++i) {
        ids.insert(CTray::ShortcutId(i));
        EXPECT_FALSE(CTray::CommandFromId(CTray::ShortcutId(i)).has_value()) << i;
    }
    EXPECT_EQ(ids.size(), CTray::kCommandCount + 1 + kMaxShortcutEntries) << "two share an id";

    for (int i = 0; i < 500; ++i) {
        const int id = wxWindow::NewControlId();
        EXPECT_EQ(ids.count(id), 0u) << id;
        wxWindow::UnreserveControlId(id);
    }
}

TEST_F(TrayIconTest, TwoHundredFiftyFilesListTheFirst201) {
    for (int i = 0; i < 250; ++i)
        testsupport::WriteFileBytes(dir_.File(wxString::Format("ShortcutMenu/zz%03d.sh", i)), "x");
    CTray& tray = Docked();
    ASSERT_EQ(tray.ShortcutPaths().size(), kMaxShortcutEntries);
    const wxMenu* shortcuts = tray.CreatePopupMenu()->FindItemByPosition(2)->GetSubMenu();
    ASSERT_EQ(shortcuts->GetMenuItemCount(), 2 + kMaxShortcutEntries);
    EXPECT_EQ(shortcuts->FindItemByPosition(2 + 200)->GetItemLabelText(), "zz197");
    EXPECT_EQ(shortcuts->FindItemByPosition(2 + 200)->GetId(), CTray::ShortcutId(200));
}

TEST_F(TrayIconTest, RightClickShowsTheKeptMenuAndTheSwitchKeepsItsCheck) {
    traytest::PrivateSessionBus bus;
    ASSERT_TRUE(bus.IsRunning());
    traytest::FakeScreenSaver service(dir_.File("service.log").ToStdString(), true, false);
    ASSERT_TRUE(service.WaitReady());

    CTray& tray = Docked();
    MenuWatch watch(tray);
    // First right click: walk down to "Disable ScreenSaver" and check it.
    watch.keys = "Down Down Down Down Return";
    ASSERT_EQ(ActAt(Icon(), "click 3"), 0);
    ASSERT_TRUE(WaitFor([&] { return watch.closed == 1; })) << "no menu opened on the right click";
    ASSERT_TRUE(service.WaitForLine({"Inhibit", "freedesktop"})) << "checking did not inhibit";
    EXPECT_TRUE(tray.ScreenSaver().IsInhibited());

    // Second right click: the same menu object, the check still there.
    watch.keys = "Escape";
    ASSERT_EQ(ActAt(Icon(), "click 3"), 0);
    ASSERT_TRUE(WaitFor([&] { return watch.closed == 2; }));
    ASSERT_EQ(watch.opened.size(), 2u);
    EXPECT_EQ(watch.opened[0], tray.CreatePopupMenu());
    EXPECT_EQ(watch.opened[1], watch.opened[0]) << "a second menu was built";
    EXPECT_FALSE(watch.checkedAtOpen[0]);
    EXPECT_TRUE(watch.checkedAtOpen[1]) << "the check did not survive";

    // Third: uncheck, and the screen saver may run again.
    watch.keys = "Down Down Down Down Return";
    ASSERT_EQ(ActAt(Icon(), "click 3"), 0);
    ASSERT_TRUE(WaitFor([&] { return watch.closed == 3; }));
    EXPECT_TRUE(service.WaitForLine({"UnInhibit", "freedesktop"})) << "unchecking did not lift";
    EXPECT_FALSE(tray.ScreenSaver().IsInhibited());
    EXPECT_EQ(controller_.commands.size(), 0u) << "the switch never reaches the controller";
}

TEST_F(TrayIconTest, LeftPressRaisesAndDoubleClickMakesOneNewNoteAfterRaising) {
    Docked();
    // Two clicks further apart than the double-click time are two single
    // clicks: once the second has arrived, the first could have become a
    // double click, and neither did.
    const int doubleClickMs = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
    ASSERT_GT(doubleClickMs, 0);
    ASSERT_EQ(ActAt(Icon(), "click --repeat 2 --delay " + std::to_string(doubleClickMs + 300) + " 1"),
              0);
    ASSERT_TRUE(WaitFor([&] { return controller_.Count("BringAllToFront") == 2; }));
    EXPECT_EQ(controller_.Count("NewNote"), 0);

    controller_.calls.clear();
    ASSERT_EQ(ActAt(Icon(), "click --repeat 2 --delay 80 1"), 0);
    ASSERT_TRUE(WaitFor([&] { return controller_.Count("NewNote") == 1; }))
        << "the double click did not reach the controller";
    testsupport::PumpEvents(std::chrono::milliseconds(200));
    EXPECT_EQ(controller_.calls,
              (std::vector<std::string>{"BringAllToFront", "BringAllToFront", "NewNote"}));
}

// The pointer's movements over the icon, counted while it lives: the tray
// outlives a test, and the pointer may still move over the icon after it.
class MoveCount {
public:
    explicit MoveCount(CTray& tray) : tray_(tray) {
        tray_.Bind(wxEVT_TASKBAR_MOVE, &MoveCount::OnMove, this);
    }
    ~MoveCount() { tray_.Unbind(wxEVT_TASKBAR_MOVE, &MoveCount::OnMove, this); }
    int moves = 0;

private:
    void OnMove(wxTaskBarIconEvent& e) {
        ++moves;
        e.Skip();
    }
    CTray& tray_;
};

TEST_F(TrayIconTest, HoveringShowsTheBalloon) {
    CTray& tray = Docked();
    MoveCount count(tray);
    ASSERT_FALSE(tray.Balloon()->IsShown());
    ASSERT_EQ(ActAt(Icon(), ""), 0);
    traytest::Xdotool("mousemove_relative 1 0");
    EXPECT_TRUE(WaitFor([&] { return tray.Balloon()->IsShown(); })) << count.moves << " movements";
    EXPECT_GT(count.moves, 0);
    EXPECT_TRUE(controller_.calls.empty()) << "hovering is no click";
}

TEST_F(TrayIconTest, MenuCommandsReachTheControllerOrTheTray) {
    CTray& tray = Docked();
    tray.CreatePopupMenu();
    for (TrayCommand c : {TrayCommand::Settings, TrayCommand::NewNote, TrayCommand::DeleteAllNotes,
                          TrayCommand::TimeService, TrayCommand::IpHelper, TrayCommand::Help,
                          TrayCommand::About, TrayCommand::Exit}) {
        wxCommandEvent event(wxEVT_MENU, CTray::CommandId(c));
        EXPECT_TRUE(tray.ProcessEvent(event));
    }
    std::vector<int> expected;
    for (TrayCommand c : {TrayCommand::Settings, TrayCommand::NewNote, TrayCommand::DeleteAllNotes,
                          TrayCommand::TimeService, TrayCommand::IpHelper, TrayCommand::Help,
                          TrayCommand::About, TrayCommand::Exit})
        expected.push_back(CTray::CommandId(c));
    EXPECT_EQ(controller_.commands, expected);

    controller_.calls.clear();
    wxCommandEvent showAll(wxEVT_MENU, CTray::CommandId(TrayCommand::ShowAllNotes));
    tray.ProcessEvent(showAll);
    EXPECT_EQ(controller_.calls, (std::vector<std::string>{"RaiseAllNotes"}));
}
