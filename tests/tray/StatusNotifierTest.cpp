// The tray icon on a StatusNotifierItem desktop: a stand-in watcher and
// panel on a private session bus registers the item, reads its properties,
// icon and menu as a panel does, clicks it, and goes away and comes back.
// trayer runs beside it, so that falling back to the XEmbed icon shows.
#include "tray/CTray.h"

#include "FakeClock.h"
#include "FakeTrayController.h"
#include "SessionBus.h"
#include "TestSupport.h"
#include "TrayHost.h"
#include "core/ResourceArchive.h"
#include "platform/ScreenSaver.h"
#include "platform/StatusNotifierItem.h"
#include "platform/TrayIconEvents.h"
#include "tray/BalloonText.h"
#include "tray/DayIcon.h"
#include "tray/TrayStatusNotifier.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

using testsupport::WaitFor;
using traytest::FakeStatusNotifierHost;
using traytest::LogLine;

namespace {

// Long enough for a fall-back after the grace time and the icon to dock.
constexpr std::chrono::milliseconds kFallBackTime(CTray::kEmbedGraceMs + 10000);

// One menu entry as the panel read it.
struct Entry {
    int depth;
    int id;
    std::string type;
    std::string label;
    std::string toggleType;
    int toggleState;
    bool enabled;
    std::string picture;  // "", "WxH" or "WxH blank"
    std::string childrenDisplay;
};

std::vector<Entry> Entries(const std::vector<LogLine>& answer) {
    std::vector<Entry> entries;
    for (const LogLine& l : answer) {
        if (l.size() < 9 || l[0] != "menu")
            continue;
        entries.push_back({std::stoi(l[1]), std::stoi(l[2]), l[3], l[4], l[5], std::stoi(l[6]),
                           l[7] == "true", l[8], l.size() > 9 ? l[9] : ""});
    }
    return entries;
}

// The value of the first answer line starting with `key` (and `name`).
std::string Field(const std::vector<LogLine>& answer, const std::string& key,
                  const std::string& name = {}) {
    for (const LogLine& l : answer) {
        if (l.empty() || l[0] != key)
            continue;
        if (name.empty() && l.size() > 1)
            return l[1];
        if (!name.empty() && l.size() > 1 && l[1] == name)
            return l.size() > 2 ? l[2] : "";  // an empty last field leaves no column
    }
    return "(missing)";
}

// ARGB32 bytes in network order, as hex, of `image`.
std::string ArgbHex(const wxImage& image) {
    std::string hex;
    char pair[3];
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            const unsigned char argb[] = {image.HasAlpha() ? image.GetAlpha(x, y) : (unsigned char)255,
                                          image.GetRed(x, y), image.GetGreen(x, y),
                                          image.GetBlue(x, y)};
            for (unsigned char b : argb) {
                snprintf(pair, sizeof pair, "%02x", b);
                hex += pair;
            }
        }
    }
    return hex;
}

// A text as the stand-in panel logs it: line breaks as "\n".
std::string Escaped(const wxString& text) {
    wxString escaped = text;
    escaped.Replace("\n", "\\n");
    return std::string(escaped.utf8_str());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\\n") == 0) {
            lines.push_back(line);
            line.clear();
            ++i;
        } else {
            line += text[i];
        }
    }
    lines.push_back(line);
    return lines;
}

class StatusNotifierTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterAppArchive();
        ASSERT_TRUE(traytest::ReserveTrayHostSpace()) << "no notification area host";
        // One bus for the whole program: the process's shared connection,
        // which libdbusmenu exports on, stays on the first bus it meets.
        bus_ = new traytest::PrivateSessionBus;
        ASSERT_TRUE(bus_->IsRunning());
    }

    static void TearDownTestSuite() {
        delete bus_;
        bus_ = nullptr;
    }

    void SetUp() override {
        wxFileName::Mkdir(dir_.File("ShortcutMenu"));
        for (const char* name : {"Notepad.desktop", "readme.txt", "tool.EXE"})
            testsupport::WriteFileBytes(dir_.File(wxString("ShortcutMenu/") + name), "x");
        traytest::Xdotool("mousemove 10 10");
    }

    void TearDown() override {
        if (tray_)
            tray_->Destroy();
        testsupport::PumpEvents();
    }

    std::string Log(const char* name) const { return dir_.File(name).ToStdString(); }

    // A panel on the bus before the program starts.
    FakeStatusNotifierHost& Panel(bool hostRegistered = true) {
        panel_ = std::make_unique<FakeStatusNotifierHost>(Log("panel.log"), hostRegistered);
        EXPECT_TRUE(panel_->WaitReady()) << "the stand-in watcher did not start";
        return *panel_;
    }

    CTray& Start() {
        tray_ = new CTray(&controller_, dir_.File("ShortcutMenu"), clock_);
        tray_->UpdateTrayIcon(clock_.Now().GetDay());
        return *tray_;
    }

    // The tray, shown by the panel.
    CTray& Shown() {
        Start();
        EXPECT_FALSE(panel_->WaitForItem().empty()) << "the item did not register";
        EXPECT_TRUE(WaitFor([&] { return Item() && Item()->IsShown(); }))
            << "the tray never heard that the panel shows it";
        return *tray_;
    }

    TrayStatusNotifier* Item() const { return tray_->StatusNotifier(); }

    std::vector<Entry> Layout() { return Entries(panel_->Ask("layout", "layout-end")); }

    // The id the panel sees for the entry labelled `label`.
    int IdOf(const std::string& label) {
        for (const Entry& e : Layout())
            if (e.label == label)
                return e.id;
        ADD_FAILURE() << "no entry " << label;
        return -1;
    }

    static traytest::PrivateSessionBus* bus_;
    testsupport::TempDir dir_;
    // The time the tray shows; seconds that appear nowhere else in the date.
    testsupport::FakeClock clock_{testsupport::At(2024, 6, 20, 14, 5, 37)};
    FakeTrayController controller_;
    std::unique_ptr<FakeStatusNotifierHost> panel_;
    CTray* tray_ = nullptr;
};

traytest::PrivateSessionBus* StatusNotifierTest::bus_ = nullptr;

}  // namespace

TEST_F(StatusNotifierTest, ItemRegistersAndAPanelReadsItsPropertiesAndIcon) {
    Panel();
    CTray& tray = Shown();
    EXPECT_EQ(panel_->WaitForItem(),
              "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1");
    EXPECT_EQ(tray.IconEvents().XWindow(), 0u) << "an XEmbed icon beside the item";
    EXPECT_EQ(tray.FallbackWindow(), nullptr);

    const std::vector<LogLine> props = panel_->Ask("props", "props-end");
    ASSERT_FALSE(props.empty());
    EXPECT_EQ(Field(props, "prop", "Id"), wxTheApp->GetAppName().ToStdString());
    EXPECT_EQ(Field(props, "prop", "Title"), wxTheApp->GetAppDisplayName().ToStdString());
    EXPECT_EQ(Field(props, "prop", "Category"), "ApplicationStatus");
    EXPECT_EQ(Field(props, "prop", "Status"), "Active");
    EXPECT_EQ(Field(props, "prop", "ItemIsMenu"), "false") << "a left click must be Activate";
    EXPECT_EQ(Field(props, "prop", "Menu"), StatusNotifierItem::kMenuPath);

    // The day's icon in every size a panel may take, each drawn for its
    // size, pixel for pixel; no name in a theme, as the program is not
    // installed.
    std::vector<std::string> pixmaps, drawn;
    for (const LogLine& l : props)
        if (l.size() == 4 && l[0] == "pixmap")
            pixmaps.push_back(l[1] + "x" + l[2] + " " + l[3]);
    for (const int size : {16, 22, 24, 32, 48})
        drawn.push_back(std::to_string(size) + "x" + std::to_string(size) + " " +
                        ArgbHex(DrawDayIcon(clock_.Now().GetDay(), size)));
    EXPECT_EQ(pixmaps, drawn);
    EXPECT_EQ(Field(props, "prop", "IconName"), "");
    EXPECT_EQ(Field(props, "prop", "IconThemePath"), "");

    // The tooltip is the balloon: its title, and its body with the time to
    // the minute.
    EXPECT_EQ(Field(props, "tooltip-title"),
              std::string(BalloonTitle(wxTheApp->GetAppDisplayName()).utf8_str()));
    const std::vector<std::string> text = Lines(Field(props, "tooltip-text"));
    const std::vector<std::string> balloon = Lines(
        Escaped(BalloonBody(clock_.Now(), BalloonSettings{}, nullptr, nullptr, TimeShown::ToTheMinute)));
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text[0], balloon[0]);
    EXPECT_EQ(text[1], balloon[1]);
    EXPECT_EQ(text[0].find("37"), std::string::npos) << "the seconds show: " << text[0];
}

// Every entry, sub-menu and the check item; and the pictures: a GTK panel
// draws an entry's picture before its label, so beside entries with a
// picture the others carry a blank one of the same size, and all labels
// line up.
TEST_F(StatusNotifierTest, PanelReadsEveryMenuEntryWithPicturesAndTheCheckItem) {
    Panel();
    Shown();
    const std::vector<Entry> entries = Layout();
    ASSERT_FALSE(entries.empty()) << "GetLayout gave nothing";

    enum Picture { None, Own, Blank, Any };
    const struct {
        int depth;
        const char* type;
        const char* label;
        const char* toggle;
        Picture picture;
        bool submenu;
    } expected[] = {
        {1, "standard", "Settings", "", Own, false},
        {1, "separator", "", "", None, false},
        {1, "standard", "Shortcut", "", Blank, true},
        // Shortcut pictures come from the desktop's icon theme, if it has any.
        {2, "standard", "Add more Shortcuts", "", Any, false},
        {2, "separator", "", "", None, false},
        {2, "standard", "Notepad", "", Any, false},
        {2, "standard", "readme", "", Any, false},
        {2, "standard", "tool", "", Any, false},
        {1, "separator", "", "", None, false},
        {1, "standard", "Note", "", Own, true},
        {2, "standard", "New note", "", Own, false},
        {2, "standard", "Show all notes", "", Blank, false},
        {2, "standard", "Delete all notes", "", Blank, false},
        {1, "separator", "", "", None, false},
        {1, "standard", "Disable ScreenSaver", "checkmark", Blank, false},
        {1, "separator", "", "", None, false},
        {1, "standard", "Time Service", "", Blank, false},
        {1, "standard", "IP Helper", "", Blank, false},
        {1, "separator", "", "", None, false},
        {1, "standard", "Help", "", Blank, false},
        {1, "standard", "About", "", Blank, false},
        {1, "standard", "Exit", "", Own, false},
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const auto& x = expected[i];
        SCOPED_TRACE(std::to_string(i) + " " + x.label);
        EXPECT_EQ(e.depth, x.depth);
        EXPECT_EQ(e.type, x.type);
        EXPECT_EQ(e.label, x.label);
        EXPECT_EQ(e.toggleType, x.toggle);
        EXPECT_TRUE(e.enabled);
        EXPECT_EQ(e.childrenDisplay, x.submenu ? "submenu" : "");
        const char* const logged[] = {"", "16x16", "16x16 blank"};
        if (x.picture != Any) {
            EXPECT_EQ(e.picture, logged[x.picture]);
        }
    }
    EXPECT_EQ(entries[14].toggleState, 0) << "the switch starts unchecked";

    // In the shortcut menu too: all entries with a picture, or none.
    std::set<std::string> shortcutPictures;
    for (std::size_t i = 3; i < 8; ++i)
        if (entries[i].type != "separator")
            shortcutPictures.insert(entries[i].picture == "" ? "none" : entries[i].picture.substr(0, 5));
    EXPECT_EQ(shortcutPictures.size(), 1u) << *shortcutPictures.begin();
}

TEST_F(StatusNotifierTest, MenuChangesReachThePanelWhenItOpensTheMenu) {
    Panel();
    CTray& tray = Shown();
    ASSERT_FALSE(Layout().empty());
    wxMenu* menu = tray.CreatePopupMenu();
    // A label changed in place, and an entry added to a sub-menu.
    menu->SetLabel(CTray::CommandId(TrayCommand::Help), "Help && _manual");
    menu->Enable(CTray::CommandId(TrayCommand::IpHelper), false);
    wxMenu* notes = menu->FindItemByPosition(4)->GetSubMenu();
    notes->Append(wxID_ANY, "Extra");

    const std::vector<Entry> entries = Layout();
    std::vector<std::string> notesEntries;
    bool inNotes = false;
    for (const Entry& e : entries) {
        if (e.depth == 1)
            inNotes = e.label == "Note";
        else if (inNotes)
            notesEntries.push_back(e.label);
        if (e.label == "IP Helper") {
            EXPECT_FALSE(e.enabled);
        }
    }
    EXPECT_EQ(notesEntries,
              (std::vector<std::string>{"New note", "Show all notes", "Delete all notes", "Extra"}));
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const Entry& e) { return e.label == "Help & __manual"; }),
              1)
        << "the panel's label marks no mnemonic where the menu has none";
}

TEST_F(StatusNotifierTest, MenuClicksRunTheTraysCommands) {
    Panel();
    CTray& tray = Shown();
    const std::vector<Entry> entries = Layout();
    std::map<std::string, int> ids;
    for (const Entry& e : entries)
        ids[e.label] = e.id;

    const struct {
        const char* label;
        TrayCommand command;
    } commands[] = {
        {"Settings", TrayCommand::Settings},         {"New note", TrayCommand::NewNote},
        {"Delete all notes", TrayCommand::DeleteAllNotes},
        {"Time Service", TrayCommand::TimeService}, {"IP Helper", TrayCommand::IpHelper},
        {"Help", TrayCommand::Help},                 {"About", TrayCommand::About},
        {"Exit", TrayCommand::Exit},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.label);
        controller_.commands.clear();
        ASSERT_FALSE(panel_->Ask("click " + std::to_string(ids[c.label]), "clicked").empty());
        ASSERT_TRUE(WaitFor([&] { return !controller_.commands.empty(); }))
            << "the click did not reach the controller";
        EXPECT_EQ(controller_.commands, std::vector<int>{CTray::CommandId(c.command)});
    }

    controller_.calls.clear();
    ASSERT_FALSE(panel_->Ask("click " + std::to_string(ids["Show all notes"]), "clicked").empty());
    ASSERT_TRUE(WaitFor([&] { return controller_.Count("RaiseAllNotes") == 1; }));

    // The switch: checked through the panel, as a click on screen checks it.
    const int toggle = ids["Disable ScreenSaver"];
    ASSERT_FALSE(panel_->Ask("click " + std::to_string(toggle), "clicked").empty());
    ASSERT_TRUE(WaitFor([&] { return tray.ScreenSaver().IsInhibited(); })) << "not switched off";
    EXPECT_TRUE(tray.CreatePopupMenu()->IsChecked(CTray::CommandId(TrayCommand::DisableScreenSaver)));
    EXPECT_EQ(Layout()[14].toggleState, 1) << "the panel does not see the check";
    ASSERT_FALSE(panel_->Ask("click " + std::to_string(toggle), "clicked").empty());
    ASSERT_TRUE(WaitFor([&] { return !tray.ScreenSaver().IsInhibited(); }));
    EXPECT_EQ(Layout()[14].toggleState, 0);
}

TEST_F(StatusNotifierTest, TwoActivationsAreADoubleClickAndOneIsAPress) {
    Panel();
    Shown();
    ASSERT_FALSE(panel_->Ask("activate 2", "activated").empty());
    ASSERT_TRUE(WaitFor([&] { return controller_.Count("NewNote") == 1; }))
        << "two quick activations made no new note";
    testsupport::PumpEvents(std::chrono::milliseconds(100));
    EXPECT_EQ(controller_.calls,
              (std::vector<std::string>{"BringAllToFront", "BringAllToFront", "NewNote"}));

    // One alone, and a second after the double-click time: two presses.
    const int doubleClickMs = std::max(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC), 400);
    controller_.calls.clear();
    ASSERT_FALSE(panel_->Ask("activate 1", "activated").empty());
    ASSERT_TRUE(WaitFor([&] { return controller_.Count("BringAllToFront") == 1; }));
    testsupport::PumpEvents(std::chrono::milliseconds(doubleClickMs + 200));
    ASSERT_FALSE(panel_->Ask("activate 1", "activated").empty());
    ASSERT_TRUE(WaitFor([&] { return controller_.Count("BringAllToFront") == 2; }));
    testsupport::PumpEvents(std::chrono::milliseconds(100));
    EXPECT_EQ(controller_.Count("NewNote"), 0);
}

TEST_F(StatusNotifierTest, ContextMenuOpensTheKeptMenuWhereThePanelAsks) {
    Panel();
    CTray& tray = Shown();
    wxMenu* menu = tray.CreatePopupMenu();
    int opened = 0, closed = 0;
    wxPoint origin(-1, -1);
    // A new minute while the menu is open: the panel hears of it once the
    // menu has closed, not over it.
    const int toolTips = panel_->Count({"signal", "NewToolTip"});
    int toolTipsUnderTheMenu = -1;
    tray.Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
        if (e.GetMenu() == menu) {
            ++opened;
            wxTheApp->CallAfter([&] {
                GtkWidget* top = gtk_widget_get_toplevel(menu->m_menu);
                gdk_window_get_origin(gtk_widget_get_window(top), &origin.x, &origin.y);
                clock_.Advance(wxTimeSpan::Minute());
                tray.StatusNotifier()->RefreshToolTip();
                EXPECT_TRUE(panel_->Mark());
                toolTipsUnderTheMenu = panel_->Count({"signal", "NewToolTip"}) - toolTips;
                traytest::Xdotool("key Down Return");  // the first entry
            });
        }
        e.Skip();
    });
    tray.Bind(wxEVT_MENU_CLOSE, [&](wxMenuEvent& e) {
        if (e.GetMenu() == menu)
            ++closed;
        e.Skip();
    });

    ASSERT_FALSE(panel_->Ask("context 300 400", "context").empty());
    ASSERT_TRUE(WaitFor([&] { return closed == 1; })) << "no menu opened";
    EXPECT_EQ(opened, 1);
    EXPECT_LE(std::abs(origin.x - 300), 2) << origin.x;
    EXPECT_LE(std::abs(origin.y - 400), 2) << origin.y;
    ASSERT_TRUE(WaitFor([&] { return !controller_.commands.empty(); }));
    EXPECT_EQ(controller_.commands, std::vector<int>{CTray::CommandId(TrayCommand::Settings)});
    EXPECT_EQ(toolTipsUnderTheMenu, 0);
    ASSERT_TRUE(WaitFor([&] { return !Item()->Item().IsMenuOpen(); }));
    ASSERT_TRUE(panel_->Mark());
    EXPECT_EQ(panel_->Count({"signal", "NewToolTip"}) - toolTips, 1);
}

// The panel hears of a new tooltip or icon only when it changed, and never
// while its menu is open (it would show the tooltip over the menu): what
// changed meanwhile once the menu has closed.
TEST_F(StatusNotifierTest, TooltipAndIconNewsOnlyWhenChangedAndNotOverAnOpenMenu) {
    Panel();
    CTray& tray = Shown();
    const std::string note = std::to_string(IdOf("Note"));
    const auto refresh = [&] { tray.StatusNotifier()->RefreshToolTip(); };
    const auto event = [&](const std::string& id, const std::string& name) {
        ASSERT_FALSE(panel_->Ask("event " + id + " " + name, "evented").empty());
    };
    const struct {
        const char* what;
        std::function<void()> act;
        bool menuOpen;  // afterwards
        int toolTips;   // NewToolTip signals it brings
        int icons;      // NewIcon signals it brings
    } steps[] = {
        {"seconds pass within the minute", [&] { clock_.Advance(wxTimeSpan::Seconds(20)); refresh(); },
         false, 0, 0},
        {"the next minute", [&] { clock_.Advance(wxTimeSpan::Minute()); refresh(); }, false, 1, 0},
        {"the panel opens the menu", [&] { event("0", "opened"); }, true, 0, 0},
        {"a new day under the open menu",
         [&] {
             clock_.Advance(wxTimeSpan::Day());
             tray.UpdateTrayIcon(clock_.Now().GetDay());
             refresh();
         },
         true, 0, 0},
        {"a sub-menu opens and closes", [&] { event(note, "opened"); event(note, "closed"); }, true,
         0, 0},
        {"the panel closes the menu", [&] { event("0", "closed"); }, false, 1, 1},
        {"the menu opens and closes with nothing new", [&] { event("0", "opened"); event("0", "closed"); },
         false, 0, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const int toolTips = panel_->Count({"signal", "NewToolTip"});
        const int icons = panel_->Count({"signal", "NewIcon"});
        step.act();
        ASSERT_TRUE(WaitFor([&] { return Item()->Item().IsMenuOpen() == step.menuOpen; }));
        ASSERT_TRUE(panel_->Mark());
        EXPECT_EQ(panel_->Count({"signal", "NewToolTip"}) - toolTips, step.toolTips);
        EXPECT_EQ(panel_->Count({"signal", "NewIcon"}) - icons, step.icons);
    }
    const std::vector<std::string> text = Lines(Field(panel_->Ask("props", "props-end"), "tooltip-text"));
    EXPECT_EQ(text[0], Lines(Escaped(BalloonBody(clock_.Now(), BalloonSettings{}, nullptr, nullptr,
                                                 TimeShown::ToTheMinute)))[0]);
}

TEST_F(StatusNotifierTest, WatcherRestartRegistersAgainAndTheNotificationAreaStandsInMeanwhile) {
    Panel();
    CTray& tray = Shown();

    panel_.reset();  // the panel crashes
    ASSERT_TRUE(WaitFor([&] { return tray.IconEvents().IsEmbedded(); }, kFallBackTime))
        << "the icon did not fall back to the notification area";
    EXPECT_FALSE(Item()->IsShown());
    EXPECT_TRUE(WaitFor([&] { return traytest::WaitUntilSettled(tray.IconEvents().XWindow()); }));

    // It restarts: the item registers again and the XEmbed icon goes.
    panel_ = std::make_unique<FakeStatusNotifierHost>(Log("panel2.log"));
    ASSERT_TRUE(panel_->WaitReady());
    ASSERT_FALSE(panel_->WaitForItem().empty()) << "no registration with the new watcher";
    ASSERT_TRUE(WaitFor([&] { return Item()->IsShown(); }));
    EXPECT_TRUE(WaitFor([&] { return tray.IconEvents().XWindow() == 0; }))
        << "the XEmbed icon stayed beside the item";
    EXPECT_FALSE(Layout().empty()) << "the menu is gone with the first panel";
    EXPECT_EQ(tray.FallbackWindow(), nullptr);
}

TEST_F(StatusNotifierTest, NoWatcherAtStartUsesTheNotificationAreaUntilOneComes) {
    CTray& tray = Start();
    ASSERT_NE(Item(), nullptr) << "the item waits on the bus";
    ASSERT_TRUE(WaitFor([&] { return tray.IconEvents().IsEmbedded(); }, kFallBackTime))
        << "without a watcher the icon belongs in the notification area";
    EXPECT_FALSE(Item()->IsShown());

    // A panel that starts after the program (an autostart race) takes it.
    Panel();
    ASSERT_FALSE(panel_->WaitForItem().empty());
    ASSERT_TRUE(WaitFor([&] { return Item()->IsShown(); }));
    EXPECT_TRUE(WaitFor([&] { return tray.IconEvents().XWindow() == 0; }));
}

TEST_F(StatusNotifierTest, WatcherWithoutAPanelLeavesTheIconToTheNotificationArea) {
    Panel(false);
    CTray& tray = Start();
    ASSERT_FALSE(panel_->WaitForItem().empty()) << "the item registers all the same";
    ASSERT_TRUE(WaitFor([&] { return tray.IconEvents().IsEmbedded(); }, kFallBackTime))
        << "nothing would show the item";
    EXPECT_FALSE(Item()->IsShown());
}

TEST_F(StatusNotifierTest, IconPixelsAreArgbInNetworkOrderAndChangesAreAnnounced) {
    Panel();
    StatusNotifierItem item("probe", "Probe", {});
    ASSERT_FALSE(panel_->WaitForItem().empty());

    // Two pixels: one with alpha, one opaque; then a mask colour as alpha 0.
    wxImage alpha(2, 1);
    alpha.SetRGB(0, 0, 0x11, 0x22, 0x33);
    alpha.SetRGB(1, 0, 0xaa, 0xbb, 0xcc);
    alpha.SetAlpha();
    alpha.SetAlpha(0, 0, 0x44);
    alpha.SetAlpha(1, 0, 0xff);
    wxImage masked(2, 1);
    masked.SetRGB(0, 0, 1, 2, 3);
    masked.SetRGB(1, 0, 0xfe, 0x00, 0xfe);
    masked.SetMaskColour(0xfe, 0x00, 0xfe);

    const struct {
        std::vector<wxImage> sizes;
        const char* name;
        const char* themes;
        const char* pixmaps;
        int changes;  // each announced
    } cases[] = {
        {{alpha}, "", "", "2x1 44112233ffaabbcc", 1},
        {{masked}, "", "", "2x1 ff01020300fe00fe", 1},
        // Several sizes, and a name in an icon theme beside them.
        {{alpha, masked}, "probe", "/opt/probe/share/icons", "2x1 44112233ffaabbcc 2x1 ff01020300fe00fe", 2},
    };
    int announced = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixmaps);
        item.SetIcon(c.sizes);
        item.SetIconName(c.name, c.themes);
        announced += c.changes;
        ASSERT_TRUE(panel_->Mark());
        EXPECT_EQ(panel_->Count({"signal", "NewIcon"}), announced);
        const std::vector<LogLine> props = panel_->Ask("props", "props-end");
        std::string pixmaps;
        for (const LogLine& l : props)
            if (l.size() == 4 && l[0] == "pixmap")
                pixmaps += (pixmaps.empty() ? "" : " ") + l[1] + "x" + l[2] + " " + l[3];
        EXPECT_EQ(pixmaps, c.pixmaps);
        EXPECT_EQ(Field(props, "prop", "IconName"), c.name);
        EXPECT_EQ(Field(props, "prop", "IconThemePath"), c.themes);
    }

    // The same pictures again are no news; a new tooltip is.
    item.SetIcon({alpha, masked});
    item.SetToolTip("Probe", "line one\nline two");
    ASSERT_TRUE(panel_->WaitForCount({"signal", "NewToolTip"}, 1));
    EXPECT_EQ(panel_->Count({"signal", "NewIcon"}), announced);
    EXPECT_EQ(Field(panel_->Ask("props", "props-end"), "tooltip-text"), "line one\\nline two");
}
