// Note windows on a virtual display with a window manager, driven through
// real pointer and keyboard events where the behaviour depends on them.
#include "notes/NoteManager.h"
#include "notes/SimpleNoteDlg.h"

#include "core/ResourceArchive.h"
#include "calendar/wxStatic.h"

#include "FakeController.h"
#include "SqliteTool.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/statline.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <memory>

using testsupport::PumpEvents;
using testsupport::TempDir;
using testsupport::WaitFor;

namespace {

// Asks xprop for the window's _NET_WM_STATE through its X id, and the tests search the returned
// text for _NET_WM_STATE_ABOVE. While the GTK widget has no GdkWindow yet, the id passed is 0.
std::string XWindowState(wxTopLevelWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(window->GetHandle());
    const unsigned long xid = gdk ? gdk_x11_window_get_xid(gdk) : 0;
    return testsupport::RunTool("xprop -id " + std::to_string(xid) + " _NET_WM_STATE");
}

// Shown by the window server, not only marked as shown by the toolkit.
bool IsMapped(wxTopLevelWindow* window) {
    // SetUp waits on this together with the note's position, so pointer events in later tests land
    // on a window the server really shows.
    return gtk_widget_get_mapped(window->GetHandle());
}

// Delivers the command a menu selection would send, straight to the note's handlers without
// opening any menu. SetInt carries the check state the toggled entry would report, so true and
// false select pinning on or off, stay on top on or off.
void SendMenuCommand(SimpleNoteDlg* note, long id, bool checked) {
    wxCommandEvent event(wxEVT_MENU, static_cast<int>(id));
    event.SetInt(checked ? 1 : 0);
    event.SetEventObject(note);
    note->ProcessWindowEvent(event);
}

// Each test gets its own temporary directory, database path, FakeController and NoteManager. A
// fresh database yields exactly one note, which SetUp keeps in `note`.
class SimpleNoteDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Registers the application's resource archive only while resourceBase is still empty, so
        // the registration happens once per process, not once per suite.
        if (resourceBase.empty()) RegisterAppArchive();
    }

    void SetUp() override {
        // The database file does not exist yet, so the manager starts from its default content,
        // which holds one note.
        store = std::make_unique<NoteManager>(controller, path);
        store->ShowAllNotes();
        ASSERT_EQ(store->Notes().size(), 1u);
        note = store->Notes()[0];
        // A fixed place of (200,150) and size 300x240 gives every pointer test known screen
        // coordinates to start from.
        note->SetNotePlace(200, 150, 300, 240);
        ASSERT_TRUE(WaitFor([&] { return IsMapped(note) && note->GetNotePosition() == wxPoint(200, 150); }))
            << IsMapped(note) << " " << note->GetNotePosition().x << "," << note->GetNotePosition().y;
        // Drops pin requests recorded while the note was loaded and placed, so each test counts
        // only the calls it makes itself.
        controller.pins.clear();
    }

    void TearDown() override {
        // Destroys the manager and its notes first, then pumps events so deferred window deletions
        // and pending callbacks run before the controller and the temporary directory go away.
        store.reset();
        PumpEvents();
    }

    // Centre of `window` in screen coordinates.
    static wxPoint ScreenCentre(wxWindow* window) {
        // Top-left of the screen rectangle plus half the size, using integer division. A window at
        // (200,150) of size 300x240 gives (350,270).
        return window->GetScreenRect().GetPosition() + window->GetSize() / 2;
    }

    // Declared before `path`, because members initialise in declaration order and `path` is built
    // from it.
    TempDir dir;
    wxString path = dir.File("tessivar.db");
    FakeController controller;
    std::unique_ptr<NoteManager> store;
    // Not owned: it points into store->Notes() and becomes dangling once `store` is reset.
    SimpleNoteDlg* note = nullptr;
};

TEST_F(SimpleNoteDlgTest, IsABorderlessToolFrameWithItsNamedControls) {
    EXPECT_EQ(note->GetName(), "id");
    EXPECT_EQ(note->GetTitle(), "");
    EXPECT_TRUE(note->HasFlag(wxBORDER_NONE));
    EXPECT_TRUE(note->HasFlag(wxFRAME_TOOL_WINDOW));
    EXPECT_FALSE(note->HasFlag(wxCAPTION));
    EXPECT_FALSE(note->HasFlag(wxRESIZE_BORDER));

    // dynamic_cast gives null both when no child has the name and when it has another type, so the
    // ASSERT below catches either case.
    auto* title = dynamic_cast<wxStatic*>(wxWindow::FindWindowByName("ID_STATIC_TITLE", note));
    auto* grip = dynamic_cast<wxStatic*>(wxWindow::FindWindowByName("ID_CUSTOM_SIZE", note));
    auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("ID_TEXTCTRL_NOTE", note));
    auto* line = dynamic_cast<wxStaticLine*>(wxWindow::FindWindowByName("ID_STATICLINE1", note));
    ASSERT_TRUE(title && grip && text && line);
    EXPECT_EQ(title->GetLabel(), "Note");
    // Only the two lowest bits of the mode flags are compared, so other flag bits set on the
    // control do not affect the check.
    EXPECT_EQ(title->GetModeFlags() & 3, wxStatic::TEXT_MODE);
    EXPECT_EQ(grip->GetModeFlags() & 3, wxStatic::PICTURE_MODE);
    EXPECT_TRUE(grip->GetBitmap().IsOk());
    EXPECT_TRUE(text->IsMultiLine());
    EXPECT_TRUE(line->IsVertical() == false);

    // Top to bottom: title, separator, text, grip at the right edge.
    EXPECT_LT(title->GetRect().GetBottom(), line->GetRect().GetTop());
    EXPECT_LT(line->GetRect().GetBottom(), text->GetRect().GetTop());
    // Passes when the text's bottom row is at or above the grip's top row, so the two may share
    // one row.
    EXPECT_LT(text->GetRect().GetBottom(), grip->GetRect().GetTop() + 1);
    // GetRight is x + width - 1, so the grip ends on the last client column. The next line checks
    // the last client row the same way.
    EXPECT_EQ(grip->GetRect().GetRight(), note->GetClientSize().x - 1);
    EXPECT_EQ(grip->GetRect().GetBottom(), note->GetClientSize().y - 1);
}

TEST_F(SimpleNoteDlgTest, MenusHoldTheirEntriesInOrder) {
    struct Case {
        wxMenu* menu;
        std::vector<wxString> labels;  // "" = separator
    };
    const Case cases[] = {
        {note->GetFullMenu(),
         {"Settings", "", "Stay on top", "Embed to desktop", "", "&Undo", "&Redo", "", "Cu&t",
          "&Copy", "&Paste", "&Delete", "", "Select &All", "", "Delete Note"}},
        {note->GetShortMenu(), {"Settings", "", "Stay on top", "Embed to desktop", "", "Delete Note"}},
    };
    for (const Case& c : cases) {
        // Checked before indexing, so FindItemByPosition never goes past the end of a menu with
        // fewer entries.
        ASSERT_EQ(c.menu->GetMenuItemCount(), c.labels.size());
        for (size_t i = 0; i < c.labels.size(); ++i) {
            const wxMenuItem* item = c.menu->FindItemByPosition(i);
            if (c.labels[i].empty()) {
                EXPECT_TRUE(item->IsSeparator()) << i;
            } else {
                EXPECT_EQ(item->GetItemLabel(), c.labels[i]);
                // Only the two toggles may be checkable; every other labelled entry must be a
                // plain command.
                EXPECT_EQ(item->IsCheckable(),
                          c.labels[i] == "Stay on top" || c.labels[i] == "Embed to desktop");
            }
        }
    }
    const int standard[] = {wxID_UNDO, wxID_REDO, wxID_CUT, wxID_COPY, wxID_PASTE, wxID_CLEAR,
                            wxID_SELECTALL};
    // The editing entries use stock ids, so they are looked up by id as well as by label.
    for (int id : standard) EXPECT_NE(note->GetFullMenu()->FindItem(id), nullptr) << id;
}

TEST_F(SimpleNoteDlgTest, EditingCommandsFollowTheSelection) {
    // The menu over the text is shown by the text control: its entries ask it.
    wxTextCtrl* text = note->GetTextCtrl();
    text->ChangeValue("one two");
    // An entry counts as enabled when no handler set its state, or when a handler set it to
    // enabled.
    const auto enabled = [text](int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(text);
        text->ProcessWindowEvent(event);
        return !event.GetSetEnabled() || event.GetEnabled();
    };
    struct Case {
        long from, to;
        bool cut, clear;
    };
    // A caret at position 3 selects nothing, so cut and delete are off. Positions 0 to 3 select
    // "one", so both are on.
    const Case cases[] = {{3, 3, false, false}, {0, 3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to - c.from);
        text->SetSelection(c.from, c.to);
        EXPECT_EQ(enabled(wxID_CUT), c.cut);
        EXPECT_EQ(enabled(wxID_CLEAR), c.clear);
    }
    // The selection 0..3 left by the last case is still set, so Delete removes "one" from "one
    // two" and leaves " two".
    wxCommandEvent clear(wxEVT_MENU, wxID_CLEAR);
    clear.SetEventObject(text);
    text->ProcessWindowEvent(clear);
    EXPECT_EQ(text->GetValue().ToStdString(), " two");
}

TEST_F(SimpleNoteDlgTest, RightClickOpensTheMenuOfThePlaceWithCurrentCheckMarks) {
    // Both toggles are switched on beforehand, so every menu opened below must show both check
    // marks.
    note->SetEmbedDesktop(true);
    SendMenuCommand(note, SimpleNoteDlg::ID_MENU_STAYONTOP, true);

    struct Opened {
        wxMenu* menu = nullptr;
        bool embedChecked = false;
        bool topChecked = false;
    } opened;
    // Records only the first menu opened in each case; later open events in the same case are
    // ignored.
    auto onOpen = [&](wxMenuEvent& event) {
        wxMenu* menu = event.GetMenu();
        if (!menu || opened.menu) return;
        opened.menu = menu;
        opened.embedChecked = menu->IsChecked(SimpleNoteDlg::ID_MENU_EMBED);
        opened.topChecked = menu->IsChecked(SimpleNoteDlg::ID_MENU_STAYONTOP);
        // Close it again, as the Escape key would.
        note->CallAfter([menu] { gtk_menu_popdown(GTK_MENU(menu->m_menu)); });
    };
    // Bound on the note and on its text control alike, because the text control opens its own menu
    // and reports it there.
    note->Bind(wxEVT_MENU_OPEN, onOpen);
    bool closed = false;
    auto onClose = [&](wxMenuEvent& event) {
        closed = true;
        // Skip lets the toolkit's own close handling run as well.
        event.Skip();
    };
    note->Bind(wxEVT_MENU_CLOSE, onClose);
    note->GetTextCtrl()->Bind(wxEVT_MENU_CLOSE, onClose);
    note->GetTextCtrl()->Bind(wxEVT_MENU_OPEN, onOpen);

    struct Case {
        const char* place;
        wxPoint at;
        wxMenu* expected;
    };
    // Built from the note's place and size, so "left margin" is 2 pixels inside the left edge at
    // half the note's height.
    const wxRect frame(note->GetNotePosition(), note->GetSize());
    const Case cases[] = {
        {"text", ScreenCentre(note->GetTextCtrl()), note->GetFullMenu()},
        {"title", ScreenCentre(note->GetTitleLabel()), note->GetShortMenu()},
        {"left margin", wxPoint(frame.x + 2, frame.y + frame.height / 2), note->GetShortMenu()},
        {"grip", ScreenCentre(note->GetGrip()), note->GetShortMenu()},
    };
    wxUIActionSimulator sim;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        opened = Opened();
        closed = false;
        sim.MouseMove(c.at);
        PumpEvents();
        sim.MouseClick(wxMOUSE_BTN_RIGHT);
        ASSERT_TRUE(WaitFor([&] { return opened.menu != nullptr; }));
        EXPECT_EQ(opened.menu, c.expected);
        EXPECT_TRUE(opened.embedChecked);
        EXPECT_TRUE(opened.topChecked);
        // Each menu must close before the next case moves the pointer, so the cases never overlap.
        ASSERT_TRUE(WaitFor([&] { return closed; }));
        PumpEvents(std::chrono::milliseconds(100));
    }
}

// The text's own entries of its menu, chosen in the menu a right click on
// the text opens, act on the text and the clipboard.
TEST_F(SimpleNoteDlgTest, TheTextMenusEditingEntriesReachTheText) {
    wxTextCtrl* text = note->GetTextCtrl();
    text->ChangeValue("alpha beta gamma");
    text->SetFocus();
    wxUIActionSimulator sim;

    // Right-clicks the centre of the text and, when the full menu opens, activates the entry for
    // `id` after the open handler has returned.
    const auto choose = [&](int id) {
        bool chosen = false, closed = false;
        auto onOpen = [&](wxMenuEvent& event) {
            wxMenu* menu = event.GetMenu();
            if (menu != note->GetFullMenu() || chosen) return;
            chosen = true;
            GtkWidget* item = menu->FindItem(id)->GetMenuItem();
            note->CallAfter([menu, item] {
                gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu->m_menu), item, TRUE);
            });
        };
        auto onClose = [&](wxMenuEvent& event) {
            closed = true;
            event.Skip();
        };
        text->Bind(wxEVT_MENU_OPEN, onOpen);
        text->Bind(wxEVT_MENU_CLOSE, onClose);
        sim.MouseMove(ScreenCentre(text));
        PumpEvents();
        sim.MouseClick(wxMOUSE_BTN_RIGHT);
        EXPECT_TRUE(WaitFor([&] { return chosen && closed; }));
        PumpEvents();
        // The handlers capture this call's local `chosen` and `closed` by reference, so they are
        // unbound before those locals go out of scope.
        text->Unbind(wxEVT_MENU_OPEN, onOpen);
        text->Unbind(wxEVT_MENU_CLOSE, onClose);
    };
    // Returns "(not open)" when the clipboard cannot be opened, so the comparisons fail with a
    // readable value instead of an empty one.
    const auto clipboard = [] {
        wxTextDataObject data;
        if (!wxTheClipboard->Open()) return wxString("(not open)");
        wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
        return data.GetText();
    };

    choose(wxID_SELECTALL);
    EXPECT_EQ(text->GetStringSelection(), "alpha beta gamma");

    // Positions 0 to 6 select "alpha ", so Cut leaves "beta gamma" and puts "alpha " on the
    // clipboard.
    text->SetSelection(0, 6);
    choose(wxID_CUT);
    EXPECT_EQ(text->GetValue(), "beta gamma");
    EXPECT_EQ(clipboard(), "alpha ");

    text->SetInsertionPointEnd();
    // With the caret at the end, Paste appends "alpha " to give "beta gammaalpha ".
    choose(wxID_PASTE);
    EXPECT_EQ(text->GetValue(), "beta gammaalpha ");

    text->SetSelection(0, 5);
    // Positions 0 to 5 select "beta ", so the text becomes "gammaalpha " while the clipboard still
    // holds the cut text.
    choose(wxID_CLEAR);  // "Delete"
    EXPECT_EQ(text->GetValue(), "gammaalpha ");
    EXPECT_EQ(clipboard(), "alpha ") << "Delete leaves the clipboard alone";
    EXPECT_TRUE(text->IsModified());
}

TEST_F(SimpleNoteDlgTest, StayOnTopFlipsTheAboveStateEachTime) {
    ASSERT_EQ(XWindowState(note).find("_NET_WM_STATE_ABOVE"), std::string::npos);
    // Repeating each state checks that a command asking for the state the note already has keeps
    // that state and does not flip it.
    const bool steps[] = {true, true, false, false, true};
    for (bool checked : steps) {
        SendMenuCommand(note, SimpleNoteDlg::ID_MENU_STAYONTOP, checked);
        EXPECT_EQ(note->IsStayOnTop(), checked);
        EXPECT_EQ(note->HasFlag(wxSTAY_ON_TOP), checked);
        EXPECT_TRUE(WaitFor([&] {
            // Polled, because the window manager updates the state property some time after the
            // request.
            return (XWindowState(note).find("_NET_WM_STATE_ABOVE") != std::string::npos) == checked;
        })) << XWindowState(note);
    }
    // Never saved: the next start shows the note without it.
    store.reset();
    // A new manager on the same database file stands for the next start of the program.
    store = std::make_unique<NoteManager>(controller, path);
    store->ShowAllNotes();
    ASSERT_TRUE(WaitFor([&] { return IsMapped(store->Notes()[0]); }));
    EXPECT_EQ(XWindowState(store->Notes()[0]).find("_NET_WM_STATE_ABOVE"), std::string::npos);
    EXPECT_FALSE(store->Notes()[0]->IsStayOnTop());
    EXPECT_FALSE(store->Notes()[0]->HasFlag(wxSTAY_ON_TOP));
}

TEST_F(SimpleNoteDlgTest, EmbedAsksTheControllerAndKeepsTheRequestedState) {
    // The controller refuses the pin, yet the note must still report the state that was asked for.
    controller.pinAnswer = false;
    SendMenuCommand(note, SimpleNoteDlg::ID_MENU_EMBED, true);
    ASSERT_EQ(controller.pins.size(), 1u);
    EXPECT_EQ(controller.pins[0].window, note);
    EXPECT_TRUE(controller.pins[0].pin);
    EXPECT_EQ(controller.pins[0].alpha, controller.noteOpacity);
    EXPECT_TRUE(note->IsEmbedDesktop());

    // Changed between the two calls to show that the alpha value is read from the controller on
    // each request rather than kept from the first one.
    controller.noteOpacity = 0;
    SendMenuCommand(note, SimpleNoteDlg::ID_MENU_EMBED, false);
    ASSERT_EQ(controller.pins.size(), 2u);
    EXPECT_FALSE(controller.pins[1].pin);
    EXPECT_EQ(controller.pins[1].alpha, 0);
    EXPECT_FALSE(note->IsEmbedDesktop());
}

TEST_F(SimpleNoteDlgTest, SettingsOpensTheNotePage) {
    SendMenuCommand(note, SimpleNoteDlg::ID_MENU_SETTINGS, false);
    // Both calls are expected, in this order and no others.
    EXPECT_EQ(controller.calls,
              (std::vector<std::string>{"SelectPage(Note)", "ShowMainWindows(false)"}));
}

TEST_F(SimpleNoteDlgTest, DeleteNoteRemovesTheNoteWithoutAsking) {
    // The weak reference turns null once the window object is destroyed, which happens later than
    // the note's removal from the list, hence the wait below.
    wxWeakRef<SimpleNoteDlg> gone = note;
    SendMenuCommand(note, SimpleNoteDlg::ID_MENU_DELETENOTE, false);
    EXPECT_TRUE(store->Notes().empty());
    EXPECT_TRUE(WaitFor([&] { return !gone; }));
    // The note's row is removed from the database as well.
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM note"), "0");
}

TEST_F(SimpleNoteDlgTest, TheGripResizesTheNoteKeepingItsPlace) {
    wxUIActionSimulator sim;
    const wxPoint origin = note->GetNotePosition();
    // Pressing at the grip's centre and releasing at start + (120,80) moves the bottom-right
    // corner with the pointer, so the new size is the end point minus the note's position.
    const wxPoint start = ScreenCentre(note->GetGrip());

    sim.MouseMove(start);
    PumpEvents();
    // A valid cursor on the grip is the sign that it is ready before the button goes down.
    EXPECT_TRUE(WaitFor([&] { return note->GetGrip()->GetCursor().IsOk(); }));
    sim.MouseDown();
    PumpEvents();
    for (int step = 1; step <= 4; ++step) {
        sim.MouseMove(start + wxPoint(30 * step, 20 * step));
        PumpEvents();
    }
    sim.MouseUp();
    // The corner follows the pointer.
    const wxPoint end = start + wxPoint(120, 80);
    EXPECT_TRUE(WaitFor([&] { return note->GetSize() == wxSize(end.x - origin.x, end.y - origin.y); }))
        << note->GetSize().x << "x" << note->GetSize().y;
    EXPECT_EQ(note->GetNotePosition(), origin);
    // The grip must release the mouse capture after the button goes up.
    EXPECT_TRUE(WaitFor([&] { return !note->GetGrip()->HasCapture(); }));

    // Pressed again right away (which may count as a double click) and dragged
    // above and left of the corner: the layout's minimum, not less. First the
    // grip must be where the grown note has it now.
    ASSERT_TRUE(WaitFor([&] {
        const wxRect grip = note->GetGrip()->GetScreenRect();
        // The grip's last pixel is the note's last pixel: position plus size minus (1,1).
        return grip.GetBottomRight() == note->GetNotePosition() + note->GetSize() - wxSize(1, 1);
    }));
    sim.MouseMove(ScreenCentre(note->GetGrip()));
    PumpEvents();
    sim.MouseDown();
    PumpEvents();
    // A point 50 pixels above and left of the note's position would give a negative size, so the
    // note must stop at its minimum size.
    sim.MouseMove(origin - wxPoint(50, 50));
    PumpEvents();
    sim.MouseUp();
    EXPECT_TRUE(WaitFor([&] { return note->GetSize() == note->GetMinSize(); }))
        << note->GetSize().x << "x" << note->GetSize().y;
    // A positive minimum keeps the previous check from passing on a zero size.
    EXPECT_GT(note->GetMinSize().x, 0);
    EXPECT_EQ(note->GetNotePosition(), origin);
}

TEST_F(SimpleNoteDlgTest, DraggingTheTitleMovesTheNote) {
    wxUIActionSimulator sim;
    const wxPoint origin = note->GetNotePosition();
    const wxPoint start = ScreenCentre(note->GetTitleLabel());
    sim.MouseMove(start);
    PumpEvents();
    sim.MouseDown();
    PumpEvents();
    // Eight steps of (10,8) add up to (80,64), the offset the note is expected to move by.
    for (int step = 1; step <= 8; ++step) {
        sim.MouseMove(start + wxPoint(10 * step, 8 * step));
        PumpEvents();
    }
    sim.MouseUp();
    EXPECT_TRUE(WaitFor([&] { return note->GetNotePosition() == origin + wxPoint(80, 64); }))
        << note->GetNotePosition().x << "," << note->GetNotePosition().y;
}

// Colour and font changes restyle existing text of two characters or more;
// shorter text keeps its look and only later typing follows.
TEST_F(SimpleNoteDlgTest, AppearanceChangesReachTheTextAndLaterTyping) {
    wxTextCtrl* text = note->GetTextCtrl();
    const wxColour bg(210, 240, 200), fg(150, 20, 20);
    wxFont font = controller.noteFont;
    font.SetPointSize(font.GetPointSize() + 8);
    font.SetWeight(wxFONTWEIGHT_BOLD);

    for (const wxString& content : {wxString(""), wxString("a"), wxString("hello there")}) {
        SCOPED_TRACE(content.ToStdString());
        // The controller's defaults are restored before each case, so each one starts from the
        // same look.
        note->SetNoteBgColour(controller.noteBg);
        note->SetNoteFgColour(controller.noteFg);
        note->SetNoteFont(controller.noteFont);
        note->SetNoteText(content);

        note->SetNoteBgColour(bg);
        note->SetNoteFgColour(fg);
        note->SetNoteFont(font);

        EXPECT_EQ(note->GetBackgroundColour(), bg);
        EXPECT_EQ(note->GetForegroundColour(), fg);
        EXPECT_EQ(note->GetTitleLabel()->GetFont().GetPointSize(), font.GetPointSize());
        const wxTextAttr later = text->GetDefaultStyle();
        EXPECT_EQ(later.GetBackgroundColour(), bg);
        EXPECT_EQ(later.GetTextColour(), fg);
        EXPECT_EQ(later.GetFontSize(), font.GetPointSize());
        EXPECT_EQ(later.GetFontWeight(), wxFONTWEIGHT_BOLD);

        if (!content.empty()) {
            wxTextAttr existing;
            ASSERT_TRUE(text->GetStyle(0, existing));
            // One-character text keeps its old style; only longer text is restyled.
            const bool restyled = content.length() > 1;
            EXPECT_EQ(existing.GetTextColour() == fg, restyled);
            EXPECT_EQ(existing.GetFontSize() == font.GetPointSize(), restyled);
        }

        // Typed text takes the new look.
        text->SetInsertionPointEnd();
        text->WriteText("xy");
        wxTextAttr typed;
        // GetLastPosition() - 1 addresses the last typed character, the "y".
        ASSERT_TRUE(text->GetStyle(text->GetLastPosition() - 1, typed));
        EXPECT_EQ(typed.GetTextColour(), fg);
        EXPECT_EQ(typed.GetFontSize(), font.GetPointSize());
    }
}

TEST_F(SimpleNoteDlgTest, ModifiedTextIsSavedWhenTheTextLosesTheFocus) {
    wxTextCtrl* text = note->GetTextCtrl();
    text->ChangeValue("kept on focus loss");
    // The text was changed with ChangeValue and not marked modified, so this focus loss must leave
    // the stored default text in place.
    wxFocusEvent unchanged(wxEVT_KILL_FOCUS, text->GetId());
    unchanged.SetEventObject(text);
    text->ProcessWindowEvent(unchanged);
    EXPECT_EQ(Sql(path, "SELECT note_txt FROM note"), "Please input...");

    // Marked as typing would mark it, so the next focus loss must save the text and then clear the
    // modified flag.
    text->MarkDirty();
    wxFocusEvent lost(wxEVT_KILL_FOCUS, text->GetId());
    lost.SetEventObject(text);
    text->ProcessWindowEvent(lost);
    EXPECT_EQ(Sql(path, "SELECT note_txt FROM note"), "kept on focus loss");
    EXPECT_FALSE(text->IsModified());
}

TEST_F(SimpleNoteDlgTest, TypedTextIsSavedOnceTypingPauses) {
    wxTextCtrl* text = note->GetTextCtrl();
    note->Raise();
    text->SetFocus();
    // Focus moves asynchronously, so the typed keys are sent only once the text control has it.
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == text; }));
    text->SetInsertionPointEnd();
    wxUIActionSimulator sim;
    sim.Text(" typed");
    ASSERT_TRUE(WaitFor([&] { return text->GetValue() == "Please input... typed"; }))
        << text->GetValue();
    // The focus stays in the note; the pause alone saves the text.
    EXPECT_TRUE(WaitFor([&] { return Sql(path, "SELECT note_txt FROM note") == "Please input... typed"; }));
    // The focus never left the text control, so the save cannot have come from a focus loss.
    EXPECT_EQ(wxWindow::FindFocus(), text);
}

TEST_F(SimpleNoteDlgTest, DestructionSavesEmbedFlagPlaceSizeAndText) {
    note->SetEmbedDesktop(true);
    note->SetNotePlace(321, 234, 280, 190);
    note->SetNoteText("saved on the way out");
    // Without this flag the text would count as unchanged.
    note->GetTextCtrl()->MarkDirty();  // as typing would
    ASSERT_TRUE(WaitFor([&] { return note->GetNotePosition() == wxPoint(321, 234); }));
    store.reset();
    // The columns are joined with "|" in the order selected: embed flag, x, y, width, height and
    // text.
    EXPECT_EQ(Sql(path, "SELECT embeddesktop, win_x, win_y, win_width, win_hight, note_txt FROM note"),
              "1|321|234|280|190|saved on the way out");
}

}  // namespace
