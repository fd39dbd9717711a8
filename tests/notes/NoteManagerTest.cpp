// The note store with real note windows over a real database file.
#include "notes/NoteManager.h"
#include "notes/SimpleNoteDlg.h"

#include "FakeController.h"
#include "LogCapture.h"
#include "ModalRecorder.h"
#include "SqliteTool.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/wxsqlite3.h>

#include <memory>

#include <sqlite3.h>

using testsupport::ModalRecorder;
using testsupport::TempDir;
using testsupport::WaitFor;

namespace {

// The table `note` as the program makes it.
const std::string kTable =
    "CREATE TABLE note (note_index integer PRIMARY KEY, create_time DATETIME, "
    "resolve_time DATATIME, close_time DATETIME, win_x integer, win_y integer, "
    "win_width integer, win_hight integer, embeddesktop integer, note_txt TEXT); ";

// The same message format as the wrapper's exceptions: its code name, the code in brackets, ": "
// and SQLite's text.
wxString WrapperMessage(int code, const char* message) {
    return wxSQLite3Exception::ErrorCodeAsString(code) + wxString::Format("[%d]: ", code) + message;
}

class NoteManagerTest : public ::testing::Test {
protected:
    // TearDown runs before the fixture's members are destroyed. Ending the store and pumping
    // events lets the windows close and save while the temporary folder still exists.
    void TearDown() override {
        store.reset();
        testsupport::PumpEvents();
    }

    // The store is made on first use. A test can prepare the file with Sql before the store opens
    // it, and after EndStore the next call builds a new store over the same file, as a restart
    // would.
    NoteManager& Store() {
        if (!store) store = std::make_unique<NoteManager>(controller, path);
        return *store;
    }
    // Ends this store as the program's exit does; the windows save themselves.
    void EndStore() { store.reset(); }

    // Destroys a window's deferred destruction and waits until it is gone.
    static bool WaitGone(const wxWeakRef<SimpleNoteDlg>& window) {
        // The weak reference is cleared only when the window is really destroyed. WaitFor pumps
        // events until that happens or its limit passes.
        return WaitFor([&] { return !window; });
    }

    // Declared in this order so the path exists before the controller and the store that use it.
    TempDir dir;
    wxString path = dir.File("tessivar.db");
    FakeController controller;
    std::unique_ptr<NoteManager> store;
};

TEST_F(NoteManagerTest, FirstStartCreatesTheDatabaseAndShowsTheFirstNote) {
    LogCapture log;
    Store().ShowAllNotes();

    ASSERT_EQ(Store().Notes().size(), 1u);
    SimpleNoteDlg* note = Store().Notes()[0];
    EXPECT_TRUE(note->IsShown());
    EXPECT_EQ(note->GetNoteText(), "Please input...");
    // Polled, because the window system may apply the move after the call returns.
    EXPECT_TRUE(WaitFor([&] { return note->GetNotePosition() == wxPoint(50, 50); }));
    EXPECT_EQ(note->GetSize(), wxSize(200, 200));
    EXPECT_EQ(note->GetNoteIndex(), 1);
    EXPECT_FALSE(note->IsEmbedDesktop());
    EXPECT_EQ(note->GetBackgroundColour(), controller.noteBg);
    EXPECT_EQ(note->GetForegroundColour(), controller.noteFg);
    // The embed state is applied at once with the note opacity.
    ASSERT_EQ(controller.pins.size(), 1u);
    EXPECT_EQ(controller.pins[0].window, note);
    EXPECT_FALSE(controller.pins[0].pin);
    EXPECT_EQ(controller.pins[0].alpha, controller.noteOpacity);

    // The first start writes exactly the values the window shows, so the row and the window agree
    // from the start.
    EXPECT_EQ(Sql(path, "SELECT note_index, win_x, win_y, win_width, win_hight, embeddesktop, note_txt FROM note"),
              "1|50|50|200|200|0|Please input...");
    EXPECT_TRUE(log.entries.empty());
}

// A file that holds only another table gives no notes, one error prefixed with the operation's
// name, and no repair.
TEST_F(NoteManagerTest, ADatabaseWithoutTheTableLogsOneErrorAndIsNotRepaired) {
    Sql(path, "CREATE TABLE other (x integer)");
    LogCapture log;
    Store().ShowAllNotes();

    EXPECT_TRUE(Store().Notes().empty());
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].level, wxLOG_Error);
    EXPECT_EQ(log.entries[0].text, "ShowAllNotes:" + WrapperMessage(1, "no such table: note"));
    EXPECT_EQ(Sql(path, "SELECT name FROM sqlite_master"), "other");
}

// Once the table exists, an empty table stays empty at the next start. A first note comes only
// with creating the table.
TEST_F(NoteManagerTest, NoFirstNoteComesBackAfterAllNotesWereDeleted) {
    Store().ShowAllNotes();
    // Answers the confirmation box with Yes, so DeleteAllNotes goes ahead.
    ModalRecorder yes(wxID_YES);
    ASSERT_TRUE(Store().DeleteAllNotes());
    EndStore();

    Store().ShowAllNotes();
    EXPECT_TRUE(Store().Notes().empty());
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM note"), "0");
}

TEST_F(NoteManagerTest, TextPlaceAndSizeComeBackAtTheNextStart) {
    Store().ShowAllNotes();
    SimpleNoteDlg* note = Store().Notes()[0];
    // Quotes, semicolons, a tab and an SQL fragment check that the text reaches the file through
    // binding, unchanged.
    const wxString text = "Bob's \"list\"; milk;\nbread\n\t'); DELETE FROM note; --";
    note->SetNoteText(text);
    note->GetTextCtrl()->MarkDirty();  // as typing would
    note->SetNotePlace(300, 220, 260, 180);
    EXPECT_TRUE(WaitFor([&] { return note->GetNotePosition() == wxPoint(300, 220); }));
    EndStore();

    // The row is checked before the next store starts, so the place and size come from the
    // windows' own saves at the end.
    EXPECT_EQ(Sql(path, "SELECT win_x, win_y, win_width, win_hight FROM note"), "300|220|260|180");
    Store().ShowAllNotes();
    ASSERT_EQ(Store().Notes().size(), 1u);
    note = Store().Notes()[0];
    EXPECT_EQ(note->GetNoteText(), text);
    EXPECT_TRUE(WaitFor([&] { return note->GetNotePosition() == wxPoint(300, 220); }));
    EXPECT_EQ(note->GetSize(), wxSize(260, 180));
}

// NewNoteDB makes the table with its first note. Row 5 then has every column but its index NULL.
TEST_F(NoteManagerTest, NullColumnsLoadAsAnEmptyNote) {
    Store().NewNoteDB();
    Sql(path, "INSERT INTO note (note_index) VALUES (5)");
    LogCapture log;
    Store().ShowAllNotes();
    ASSERT_EQ(Store().Notes().size(), 2u);
    SimpleNoteDlg* note = Store().Notes()[1];
    EXPECT_EQ(note->GetNoteIndex(), 5);
    EXPECT_EQ(note->GetNoteText(), "");
    EXPECT_FALSE(note->IsEmbedDesktop());
    EXPECT_TRUE(note->IsShown());
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(NoteManagerTest, ShowAllNotesAgainOnlyShowsTheOpenWindows) {
    Store().ShowAllNotes();
    ASSERT_EQ(Store().Notes().size(), 1u);
    SimpleNoteDlg* note = Store().Notes()[0];
    // Only hidden, not closed: the window stays in the store's list.
    note->Hide();

    // Were the database read again, this file would give a second note.
    Sql(path, "INSERT INTO note (note_txt) VALUES ('second')");
    LogCapture log;
    Store().ShowAllNotes();
    ASSERT_EQ(Store().Notes().size(), 1u);
    EXPECT_EQ(Store().Notes()[0], note);
    EXPECT_TRUE(note->IsShown());
    EXPECT_TRUE(log.entries.empty());
}

// The No answer has to leave both windows and both rows in place.
TEST_F(NoteManagerTest, AnsweringNoToDeleteAllChangesNothing) {
    Store().ShowAllNotes();
    Store().NewNote(320, 240);
    ModalRecorder no(wxID_NO);

    EXPECT_FALSE(Store().DeleteAllNotes());
    ASSERT_EQ(no.shown.size(), 1u);
    EXPECT_TRUE(no.shown[0].messageBox);
    EXPECT_EQ(no.shown[0].caption, "Delete all notes");
    EXPECT_EQ(no.shown[0].message, "Delete all notes! Confirm?");
    // Both button bits are set, and wxNO_DEFAULT makes No the default button, so pressing Enter
    // deletes nothing.
    EXPECT_EQ(no.shown[0].style & wxYES_NO, wxYES_NO);
    EXPECT_TRUE(no.shown[0].style & wxNO_DEFAULT);

    // Runs pending events, so any deferred closing would already show in the checks below.
    testsupport::PumpEvents();
    EXPECT_EQ(Store().Notes().size(), 2u);
    for (SimpleNoteDlg* note : Store().Notes()) EXPECT_TRUE(note->IsShown());
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM note"), "2");
}

TEST_F(NoteManagerTest, DeleteAllRemovesEveryWindowAndRow) {
    Store().ShowAllNotes();
    Store().NewNote(320, 240);
    wxWeakRef<SimpleNoteDlg> first = Store().Notes()[0];
    wxWeakRef<SimpleNoteDlg> second = Store().Notes()[1];
    ModalRecorder yes(wxID_YES);

    // The list is empty at once, while the windows go only when the event loop destroys them.
    EXPECT_TRUE(Store().DeleteAllNotes());
    EXPECT_TRUE(Store().Notes().empty());
    EXPECT_TRUE(WaitGone(first));
    EXPECT_TRUE(WaitGone(second));
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM note"), "0");
}

TEST_F(NoteManagerTest, DeleteNoteLeavesNoRowAlthoughTheWindowSavesItself) {
    Store().ShowAllNotes();
    Store().NewNote(320, 240);
    SimpleNoteDlg* note = Store().Notes()[1];
    note->SetNotePlace(400, 300, 250, 150);
    note->SetNoteText("moved, resized, then deleted");
    wxWeakRef<SimpleNoteDlg> gone = note;
    LogCapture log;

    // The row is deleted and the window leaves the list now. Its destruction is only scheduled.
    EXPECT_TRUE(Store().DeleteNote(note->GetNoteIndex(), note));
    ASSERT_EQ(Store().Notes().size(), 1u);
    EXPECT_NE(Store().Notes()[0], note);
    // The window still exists until the event loop runs; its saves come after
    // the row is gone and reach nothing.
    EXPECT_TRUE(gone);
    EXPECT_TRUE(WaitGone(gone));
    EXPECT_EQ(Sql(path, "SELECT note_index FROM note"), "1");
    EXPECT_TRUE(log.entries.empty());
}

// The store is ended while a deleted window still waits for destruction. The weak reference is
// already empty right after EndStore, so the store destroyed the window itself.
TEST_F(NoteManagerTest, AStoreEndedBeforeADeferredDestructionTakesTheWindowAlong) {
    Store().ShowAllNotes();
    SimpleNoteDlg* note = Store().Notes()[0];
    wxWeakRef<SimpleNoteDlg> gone = note;
    Store().DeleteNote(note->GetNoteIndex(), note);
    EndStore();
    EXPECT_FALSE(gone);
    testsupport::PumpEvents();
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM note"), "0");
}

TEST_F(NoteManagerTest, NewNoteIsCentredAndPlacedOnlyWhenItCloses) {
    Store().ShowAllNotes();
    ASSERT_TRUE(Store().NewNote(320, 240));
    ASSERT_EQ(Store().Notes().size(), 2u);
    SimpleNoteDlg* note = Store().Notes()[1];
    EXPECT_TRUE(note->IsShown());
    EXPECT_EQ(note->GetNoteText(), "Please input...");
    EXPECT_EQ(note->GetSize(), wxSize(320, 240));
    const wxRect screen = wxDisplay(wxDisplay::GetFromWindow(note)).GetGeometry();
    const wxRect rect = note->GetRect();
    // Allows one pixel of difference, because halving an odd width or height rounds down.
    EXPECT_NEAR(rect.x + rect.width / 2, screen.x + screen.width / 2, 1);
    EXPECT_NEAR(rect.y + rect.height / 2, screen.y + screen.height / 2, 1);
    EXPECT_EQ(note->GetNoteIndex(), 2);
    EXPECT_EQ(note->GetNoteManager(), store.get());
    EXPECT_EQ(note->GetBackgroundColour(), controller.noteBg);

    // Until the note closes, its row keeps -1,-1 as a place that was never set.
    EXPECT_EQ(Sql(path, "SELECT win_x, win_y, win_width, win_hight, embeddesktop, note_txt "
                        "FROM note WHERE note_index = 2"),
              "-1|-1|320|240|0|Please input...");
    wxPoint position;
    // Waits until the note's own idea of its position matches the window's, then keeps that value
    // to compare with what EndStore writes.
    EXPECT_TRUE(WaitFor([&] {
        position = note->GetNotePosition();
        return position == note->GetPosition();
    }));
    EndStore();
    EXPECT_EQ(Sql(path, "SELECT win_x, win_y FROM note WHERE note_index = 2"),
              std::to_string(position.x) + "|" + std::to_string(position.y));
}

// A row at -1,-1 is not moved to those coordinates. The system places the window, here somewhere
// on the first display, and the stored size still applies.
TEST_F(NoteManagerTest, ANotYetPlacedRowKeepsTheSystemsPlacement) {
    Store().NewNoteDB();
    Sql(path, "INSERT INTO note (win_x, win_y, win_width, win_hight, embeddesktop, note_txt) "
              "VALUES (-1, -1, 300, 200, 0, 'new')");
    Store().ShowAllNotes();
    ASSERT_EQ(Store().Notes().size(), 2u);
    EXPECT_EQ(Store().Notes()[1]->GetSize(), wxSize(300, 200));
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_TRUE(screen.Contains(Store().Notes()[1]->GetPosition()));
}

// A place at 3000,-2500 is outside the displays checked here. The window is moved inside the first
// display's client area, and its 240×170 size is kept.
TEST_F(NoteManagerTest, ANoteOffEveryScreenComesBackKeepingItsSize) {
    Store().NewNoteDB();
    Sql(path, "UPDATE note SET win_x = 3000, win_y = -2500, win_width = 240, win_hight = 170");
    Store().ShowAllNotes();
    ASSERT_EQ(Store().Notes().size(), 1u);
    const wxRect rect = Store().Notes()[0]->GetRect();
    EXPECT_EQ(rect.GetSize(), wxSize(240, 170));
    EXPECT_TRUE(wxDisplay(0u).GetClientArea().Contains(rect)) << rect.x << "," << rect.y;
}

// The pin request asks to pin with the note opacity. It is refused, and still the window keeps the
// embed flag and writes 1 back at the end.
TEST_F(NoteManagerTest, EmbeddedNotesAskToBePinnedAndKeepTheFlagWhenRefused) {
    Store().NewNoteDB();
    Sql(path, "UPDATE note SET embeddesktop = 1");
    controller.pinAnswer = false;
    Store().ShowAllNotes();
    ASSERT_EQ(controller.pins.size(), 1u);
    EXPECT_TRUE(controller.pins[0].pin);
    EXPECT_EQ(controller.pins[0].alpha, controller.noteOpacity);
    EXPECT_TRUE(Store().Notes()[0]->IsEmbedDesktop());
    EndStore();
    EXPECT_EQ(Sql(path, "SELECT embeddesktop FROM note"), "1");
}

TEST_F(NoteManagerTest, AClosedNoteLeavesTheListAndKeepsItsRow) {
    Store().ShowAllNotes();
    Store().NewNote(320, 240);
    SimpleNoteDlg* note = Store().Notes()[1];
    note->SetNoteText("closed with Alt+F4");
    note->GetTextCtrl()->MarkDirty();
    wxWeakRef<SimpleNoteDlg> gone = note;

    // Close takes the note out of the list at once. Its last save still writes the edited text and
    // a real place, not -1.
    note->Close();
    ASSERT_EQ(Store().Notes().size(), 1u);
    EXPECT_TRUE(WaitGone(gone));
    EXPECT_EQ(Sql(path, "SELECT note_txt FROM note WHERE note_index = 2"), "closed with Alt+F4");
    EXPECT_NE(Sql(path, "SELECT win_x FROM note WHERE note_index = 2"), "-1");

    // Operations over all notes no longer reach it.
    Store().RaiseAllNotes();
    Store().SetAllNotesOpacity(128);
    EndStore();
    Store().ShowAllNotes();
    // After a restart both rows load again, so closing kept the closed note's row.
    EXPECT_EQ(Store().Notes().size(), 2u);
}

TEST_F(NoteManagerTest, AppearanceReachesEveryWindow) {
    Store().ShowAllNotes();
    Store().NewNote(320, 240);
    const wxColour bg(200, 230, 255), fg(128, 0, 0);
    wxFont font = controller.noteFont;
    font.SetPointSize(font.GetPointSize() + 6);
    Store().SetAllNotesBgColour(bg);
    Store().SetAllNotesFgColour(fg);
    Store().SetAllNotesFont(font);
    Store().SetAllNotesOpacity(200);
    for (SimpleNoteDlg* note : Store().Notes()) {
        EXPECT_EQ(note->GetBackgroundColour(), bg);
        EXPECT_EQ(note->GetForegroundColour(), fg);
        EXPECT_EQ(note->GetFont().GetPointSize(), font.GetPointSize());
        // The text control's default style is changed too, so newly typed text takes the new
        // colours.
        EXPECT_EQ(note->GetTextCtrl()->GetDefaultStyle().GetBackgroundColour(), bg);
        EXPECT_EQ(note->GetTextCtrl()->GetDefaultStyle().GetTextColour(), fg);
    }
    // The database is not touched by any of them.
    EXPECT_EQ(Sql(path, "SELECT group_concat(note_txt, '|') FROM note"),
              "Please input...|Please input...");
}

// Each operation logs exactly one error, in call order, prefixed with its own name and ":".
// NewNote and DeleteNote also report failure through their return value.
TEST_F(NoteManagerTest, UpdateErrorsAreLoggedUnderTheirOperationsNames) {
    Sql(path, "CREATE TABLE other (x integer)");
    LogCapture log;
    Store().UpdateNoteTXT(1, "x");
    Store().UpdateNoteSize(1, 2, 3);
    Store().UpdateNotePostion(1, 2, 3);
    Store().ExecuteSqlCommand(1, "UPDATE note SET embeddesktop = ? WHERE note_index = ?", {1, 1});
    EXPECT_FALSE(Store().NewNote(320, 240));
    EXPECT_TRUE(Store().Notes().empty());
    EXPECT_FALSE(Store().DeleteNote(1, nullptr));
    const char* names[] = {"UpdateNoteTXT", "UpdateNoteSize", "UpdateNotePostion",
                           "ExecuteSqlCommand", "NewNote", "DeleteNote"};
    ASSERT_EQ(log.entries.size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(log.entries[i].level, wxLOG_Error);
        EXPECT_EQ(log.entries[i].text,
                  wxString(names[i]) + ":" + WrapperMessage(1, "no such table: note"));
    }

    {
        // The Yes answer lasts only for this block, and DeleteAllNotes still fails at its delete.
        ModalRecorder yes(wxID_YES);
        EXPECT_FALSE(Store().DeleteAllNotes());
    }
    ASSERT_EQ(log.entries.size(), std::size(names) + 1);
    EXPECT_EQ(log.entries.back().text, "DeleteAllNotes:" + WrapperMessage(1, "no such table: note"));

    // A note table with only the column x makes NewNoteDB's CREATE fail with "already exists".
    Sql(path, "DROP TABLE other; CREATE TABLE note (x)");
    log.entries.clear();
    EXPECT_FALSE(Store().NewNoteDB());
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text, "NewNoteDB:" + WrapperMessage(1, "table note already exists"));
}

// A text the window never changed stays as the row holds it, whatever it is
// and whoever changed it meanwhile; an edited one is written.
TEST_F(NoteManagerTest, OnlyAnEditedTextIsWrittenBack) {
    struct Row {
        std::string stored;    // note_txt as hex bytes
        std::string later;     // another instance's text, written while the note is open
        bool edit;             // typed into here
        std::string expected;  // note_txt as hex bytes after the store ended
        wxString shown;        // the window's text
    };
    const std::pair<const char*, Row> rows[] = {
        {"not UTF-8", {"636166E9206175206C616974", "", false, "636166E9206175206C616974",
                       wxString::FromUTF8("caf\xEF\xBF\xBD au lait")}},
        {"embedded NUL", {"6669727374007365636F6E64", "", false, "6669727374007365636F6E64",
                          wxString::FromUTF8("first\xEF\xBF\xBDsecond")}},
        {"another instance's edit", {"6F6C64", "edited elsewhere", false, "", "old"}},
        {"edited here", {"6F6C64", "", true, "6F6C64206E6577", "old"}},
    };
    // Each case writes a new file and starts a new store, so the cases share nothing.
    for (const auto& [name, row] : rows) {
        SCOPED_TRACE(name);
        store.reset();
        wxRemoveFile(path);
        // CAST of a blob literal stores the bytes exactly as given, so bytes that are not valid
        // UTF-8 and an embedded NUL reach the file.
        Sql(path, kTable + "INSERT INTO note VALUES (1, NULL, NULL, NULL, 60, 60, 240, 200, 0, "
                  "CAST(X'" + row.stored + "' AS TEXT))");
        Store().ShowAllNotes();
        ASSERT_EQ(Store().Notes().size(), 1u);
        SimpleNoteDlg* note = Store().Notes()[0];
        EXPECT_EQ(note->GetNoteText(), row.shown) << "bytes that are not UTF-8 read as U+FFFD";
        // Another instance changes the row after this window has loaded it.
        if (!row.later.empty()) Sql(path, "UPDATE note SET note_txt = '" + row.later + "'");
        if (row.edit) {
            note->GetTextCtrl()->AppendText(" new");
            note->GetTextCtrl()->MarkDirty();  // as typing would
        }
        EndStore();
        // In the "later" case the expected bytes are SQLite's own hex of the other instance's
        // text: the unedited window must not overwrite it.
        const std::string expected =
            row.later.empty() ? row.expected : Sql(path, "SELECT hex('" + row.later + "')");
        EXPECT_EQ(Sql(path, "SELECT hex(note_txt) FROM note"), expected);
    }
}

TEST_F(NoteManagerTest, NoteIndexesBeyond32BitsReachTheirOwnRows) {
    // 4294967301 is 2^32 + 5, so an index cut to 32 bits would reach row 5. Row 5 staying 60, 240,
    // "small" shows that the big row's saves went to their own row.
    Sql(path, kTable + "INSERT INTO note VALUES (5, NULL, NULL, NULL, 60, 60, 240, 200, 0, 'small'); "
              "INSERT INTO note VALUES (4294967301, NULL, NULL, NULL, 400, 60, 240, 200, 0, 'big')");
    Store().ShowAllNotes();
    ASSERT_EQ(Store().Notes().size(), 2u);
    SimpleNoteDlg* big = Store().Notes()[1];
    EXPECT_EQ(big->GetNoteIndex(), 4294967301LL);
    big->GetTextCtrl()->AppendText(" changed");
    big->GetTextCtrl()->MarkDirty();
    big->SetNotePlace(500, 300, 250, 210);
    ASSERT_TRUE(WaitFor([&] { return big->GetNotePosition() == wxPoint(500, 300); }));
    EndStore();
    EXPECT_EQ(Sql(path, "SELECT note_index, win_x, win_width, note_txt FROM note"),
              "5|60|240|small\n4294967301|500|250|big changed");

    // A new note after it gets the next 64-bit index.
    Store().NewNote(320, 240);
    // The new index is one more than the largest, 4294967301 + 1, so it is assigned in 64 bits as
    // well.
    EXPECT_EQ(Store().Notes().back()->GetNoteIndex(), 4294967302LL);
}

// Another program holding the database, as the sqlite3 command inside a
// transaction would; released on demand.
class Lock {
public:
    // A separate connection that holds an exclusive transaction keeps every other connection from
    // reading or writing the file until Release commits.
    explicit Lock(const wxString& path) {
        sqlite3_open(path.utf8_str(), &db_);
        sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    ~Lock() { Release(); }
    // After the first call db_ is null, so the destructor does nothing after an explicit Release.
    void Release() {
        if (!db_) return;
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

// Counts the entries that carry SQLite's busy message, whatever the operation prefix.
int LockErrors(const LogCapture& log) {
    int count = 0;
    for (const auto& entry : log.entries)
        if (entry.text.Contains("database is locked")) ++count;
    return count;
}

TEST_F(NoteManagerTest, NotesLockedAtStartAppearOnceTheDatabaseIsFree) {
    // Released by the store's own retry, or sooner by the user's next
    // "Show all notes" or "New note".
    const std::function<void(NoteManager&)> afterRelease[] = {
        [](NoteManager&) {},
        [](NoteManager& store) { store.RaiseAllNotes(); },
        [](NoteManager& store) { store.NewNote(320, 240); },
    };
    // Each round has a new file, store, log and lock. The Lock is destroyed at the end of the
    // round, so it never outlives it.
    for (const auto& act : afterRelease) {
        store.reset();
        wxRemoveFile(path);
        Sql(path, kTable + "INSERT INTO note (win_x, win_y, win_width, win_hight, embeddesktop, note_txt) "
                  "VALUES (60, 60, 240, 200, 0, 'one'), (400, 60, 240, 200, 0, 'two')");
        LogCapture log;
        Lock lock(path);
        // While the file is locked, the load fails: no windows, and the store does not count as
        // loaded.
        Store().ShowAllNotes();
        EXPECT_TRUE(Store().Notes().empty());
        EXPECT_FALSE(Store().IsLoaded());
        // Calling it while still locked tries the load again, but the busy error is not logged a
        // second time.
        Store().RaiseAllNotes();
        EXPECT_EQ(LockErrors(log), 1) << "reported once, not at every try";

        lock.Release();
        act(Store());
        ASSERT_TRUE(WaitFor([&] { return Store().IsLoaded(); }));
        // At least two notes, because in the "New note" round a third note may be added after the
        // two loaded ones.
        ASSERT_GE(Store().Notes().size(), 2u);
        EXPECT_EQ(Store().Notes()[0]->GetNoteText(), "one");
        EXPECT_EQ(Store().Notes()[1]->GetNoteText(), "two");
        // Waited for, since a note made by a deferred load may reach the screen only after later
        // events.
        EXPECT_TRUE(WaitFor([&] { return Store().Notes()[1]->IsShownOnScreen(); }));
        EXPECT_EQ(LockErrors(log), 1);
    }
}

TEST_F(NoteManagerTest, WritesWhileLockedAreKeptAndLandOnceTheDatabaseIsFree) {
    Store().ShowAllNotes();
    Store().NewNote(320, 240);
    ASSERT_EQ(Store().Notes().size(), 2u);
    const NoteIndex first = Store().Notes()[0]->GetNoteIndex();
    const NoteIndex second = Store().Notes()[1]->GetNoteIndex();
    LogCapture log;
    Lock lock(path);
    // Writes made during the lock are kept, not dropped. The two text updates of the first note
    // end with the later one, "second while locked", in the file.
    Store().UpdateNoteTXT(first, "first while locked");
    Store().UpdateNotePostion(first, 120, 130);
    Store().UpdateNoteTXT(second, "the other note");
    Store().UpdateNoteTXT(first, "second while locked");
    EXPECT_TRUE(Store().HasPendingWrites());
    EXPECT_EQ(LockErrors(log), 1) << "reported once, not at every write";

    // Still held when the store tries again: nothing is lost or reported
    // anew. A timer of a longer period, started later, rings after the
    // store's first try.
    bool retried = false;
    wxTimer afterRetry;
    afterRetry.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { retried = true; });
    // A one-shot timer of 1.5 retry periods, started after the first failed write, rings after the
    // store's first retry is due. The WaitFor limit of ten periods only bounds the wait.
    afterRetry.StartOnce(NoteManager::kRetryMs * 3 / 2);
    ASSERT_TRUE(WaitFor([&] { return retried; }, std::chrono::milliseconds(NoteManager::kRetryMs * 10)));
    EXPECT_TRUE(Store().HasPendingWrites());
    EXPECT_EQ(LockErrors(log), 1);

    lock.Release();
    ASSERT_TRUE(WaitFor([&] { return !Store().HasPendingWrites(); }));
    // The second note was never placed or closed, so its place is still -1,-1. Only its text was
    // written.
    EXPECT_EQ(Sql(path, "SELECT win_x, win_y, note_txt FROM note ORDER BY note_index"),
              "120|130|second while locked\n-1|-1|the other note");
    EXPECT_EQ(LockErrors(log), 1);
}

// When the store ends while the file is locked, each of the window's final saves fails and is
// logged under its operation's name instead of being kept.
TEST_F(NoteManagerTest, AtExitWritesStillLockedOutAreReported) {
    Store().ShowAllNotes();
    SimpleNoteDlg* note = Store().Notes()[0];
    note->GetTextCtrl()->AppendText(" typed");
    note->GetTextCtrl()->MarkDirty();
    LogCapture log;
    Lock lock(path);
    EndStore();
    // The embed flag, place, size and text, each named.
    for (const char* operation : {"ExecuteSqlCommand", "UpdateNotePostion", "UpdateNoteSize", "UpdateNoteTXT"}) {
        const bool reported = std::any_of(log.entries.begin(), log.entries.end(), [&](const auto& e) {
            return e.level == wxLOG_Error && e.text.StartsWith(wxString(operation) + ":");
        });
        EXPECT_TRUE(reported) << operation;
    }
    lock.Release();
    // None of the final writes landed, so the row keeps the first note's text without " typed".
    EXPECT_EQ(Sql(path, "SELECT note_txt FROM note"), "Please input...");
}

}  // namespace
