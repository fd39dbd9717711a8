// The note database against real files, checked through the code and with
// the sqlite3 command.
#include "notes/NoteDatabase.h"

#include "FifoInPlace.h"
#include "SqliteTool.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
// The wrapper declares names that sqlite3.h defines as macros: it comes first.
#include <wx/wxsqlite3.h>
#include <sqlite3.h>

#include <wx/dir.h>
#include <wx/filename.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using testsupport::TempDir;

namespace {

// Prints each byte as two upper-case hex digits, the same form SQLite's hex() gives. For byte
// 0x4A, c >> 4 = 4 gives '4' and c & 15 = 10 gives 'A'. Because the loop variable is unsigned
// char, bytes above 0x7F stay positive before the shift.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// File descriptors of this process that refer to `path`.
int OpenHandlesTo(const wxString& path) {
    // Compares each /proc/self/fd link target with `path` exactly, so a relative spelling or a
    // path through a link is not counted. Entries whose link cannot be read count as nothing.
    int count = 0;
    wxDir dir("/proc/self/fd");
    wxString name;
    for (bool more = dir.GetFirst(&name); more; more = dir.GetNext(&name)) {
        const wxString link = "/proc/self/fd/" + name;
        char target[4096];
        // readlink writes no terminating zero and may fill the whole buffer, so one byte is kept
        // free for the target[n] = 0 below.
        const ssize_t n = readlink(link.fn_str(), target, sizeof target - 1);
        if (n > 0) {
            target[n] = 0;
            if (wxString::FromUTF8(target) == path) ++count;
        }
    }
    return count;
}

// The wrapper's error text: its name of the result code, the code in
// brackets, ": " and SQLite's own message.
wxString WrapperMessage(int code, const char* message) {
    // For code 1 and "no such table: note" this gives the wrapper's name for code 1, then "[1]: no
    // such table: note".
    return wxSQLite3Exception::ErrorCodeAsString(code) + wxString::Format("[%d]: ", code) + message;
}

// Members are initialised in declaration order: the folder first, then the path inside it, then
// the database bound to that path. Building the database object makes no file (the first test
// checks that Exists() is false).
class NoteDatabaseTest : public ::testing::Test {
protected:
    TempDir dir;
    wxString path = dir.File("tessivar.db");
    NoteDatabase db{path};
};

// Create makes the table and one note with fixed values: place 50,50, size 200×200, not embedded,
// and all three time columns NULL.
TEST_F(NoteDatabaseTest, CreateMakesTheTableAndTheFirstNote) {
    EXPECT_FALSE(db.Exists());
    ASSERT_TRUE(db.Create("Please input...")) << db.LastError();
    EXPECT_TRUE(db.Exists());

    // Column order, names and declared types are the file format.
    EXPECT_EQ(Sql(path, "SELECT sql FROM sqlite_master WHERE name = 'note'"),
              "CREATE TABLE note (note_index integer PRIMARY KEY, create_time DATETIME, "
              "resolve_time DATATIME, close_time DATETIME, win_x integer, win_y integer, "
              "win_width integer, win_hight integer, embeddesktop integer, note_txt TEXT)");
    // pk = 1 means note_index is the primary key. Declared "integer PRIMARY KEY", it is also the
    // rowid.
    EXPECT_EQ(Sql(path, "SELECT pk FROM pragma_table_info('note') WHERE name = 'note_index'"), "1");
    // quote() prints a NULL as the word NULL rather than an empty field, so the check can tell
    // missing times from empty text.
    EXPECT_EQ(Sql(path, "SELECT note_index, quote(create_time), quote(resolve_time), quote(close_time), "
                        "win_x, win_y, win_width, win_hight, embeddesktop, note_txt FROM note"),
              "1|NULL|NULL|NULL|50|50|200|200|0|Please input...");

    std::vector<NoteRow> rows;
    ASSERT_TRUE(db.LoadAll(rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].index, 1);
    EXPECT_EQ(rows[0].x, 50);
    EXPECT_EQ(rows[0].y, 50);
    EXPECT_EQ(rows[0].width, 200);
    EXPECT_EQ(rows[0].height, 200);
    EXPECT_FALSE(rows[0].embedded);
    EXPECT_EQ(rows[0].text, "Please input...");
}

// The CREATE of the second call fails before any insert runs, so the file keeps its first note and
// no second one is added.
TEST_F(NoteDatabaseTest, CreateOverAnExistingTableFailsAndAddsNoNote) {
    ASSERT_TRUE(db.Create("first"));
    EXPECT_FALSE(db.Create("second"));
    EXPECT_EQ(db.LastError(), WrapperMessage(SQLITE_ERROR, "table note already exists"));
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM note"), "1");
}

// A file that holds only some other table is never repaired. Reads and writes fail with SQLite's
// message, and no note table is created by any of the calls.
TEST_F(NoteDatabaseTest, AFileWithoutTheTableReportsTheErrorAndStaysUnrepaired) {
    Sql(path, "CREATE TABLE other (x integer)");
    std::vector<NoteRow> rows;
    EXPECT_FALSE(db.LoadAll(rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(db.LastError(), WrapperMessage(SQLITE_ERROR, "no such table: note"));
    EXPECT_EQ(Sql(path, "SELECT name FROM sqlite_master"), "other");

    EXPECT_FALSE(db.UpdateText(1, "x"));
    EXPECT_FALSE(db.Insert(320, 240, "x").has_value());
    EXPECT_EQ(Sql(path, "SELECT name FROM sqlite_master"), "other");
}

// SQLite opens a FIFO and then waits in it for ever: a FIFO or a folder in
// the place of the database or of its journal is refused with the message
// of a file SQLite cannot open (here, one in a missing folder), and stays.
TEST(NoteDatabaseFiles, WhatIsNoRegularFileInTheDatabasesPlaceIsRefusedWithoutWaiting) {
    TempDir dir;
    // A path in a folder that does not exist gives the reference "cannot open" message that each
    // case below must also produce.
    NoteDatabase unopenable(dir.File("missing/tessivar.db"));
    ASSERT_FALSE(unopenable.Create("first"));
    const wxString cannotOpen = unopenable.LastError();
    EXPECT_EQ(cannotOpen, WrapperMessage(SQLITE_CANTOPEN, "unable to open database file"));

    // Each case puts something other than a regular file at the database's path or at its
    // journal's path. The journal case first makes a real database, so the FIFO blocks only the
    // journal.
    const struct {
        const char* name;
        const char* fifo;    // made a FIFO, next to the database's path
        bool linked;         // the database's path a link to the FIFO
        const char* folder;  // made a folder
        bool withTable;      // the database holds its table
    } cases[] = {
        {"a FIFO", "tessivar.db", false, nullptr, false},
        {"a link to a FIFO", "elsewhere", true, nullptr, false},
        {"a folder", nullptr, false, "tessivar.db", false},
        {"a FIFO for the journal", "tessivar.db-journal", false, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so one case's FIFO, link or folder cannot affect the next.
        TempDir folder;
        const wxString path = folder.File("tessivar.db");
        NoteDatabase db(path);
        if (c.withTable) {
            ASSERT_TRUE(db.Create("first")) << db.LastError();
        }
        std::unique_ptr<testsupport::FifoInPlace> fifo;
        if (c.fifo) {
            fifo = std::make_unique<testsupport::FifoInPlace>(folder.File(c.fifo).ToStdString());
            ASSERT_TRUE(fifo->Made());
        }
        if (c.linked) {
            // symlink(target, linkpath): the database's path becomes a link to the FIFO made under
            // the other name.
            ASSERT_EQ(symlink(folder.File(c.fifo).fn_str(), path.fn_str()), 0);
        }
        if (c.folder) {
            ASSERT_TRUE(wxFileName::Mkdir(folder.File(c.folder)));
        }

        EXPECT_TRUE(db.Exists()) << "something is there: no first note is made over it";
        std::vector<NoteRow> rows;
        EXPECT_FALSE(db.LoadAll(rows));
        EXPECT_EQ(db.LastError(), cannotOpen);
        EXPECT_FALSE(db.UpdateText(1, "typed"));
        EXPECT_EQ(db.LastError(), cannotOpen);
        // The failure is not a lock held by someone else, so nothing marks it as worth trying
        // again.
        EXPECT_FALSE(db.LastErrorWasBusy()) << "no use trying again";
        if (fifo) {
            EXPECT_FALSE(fifo->Waited()) << "the program waited on the FIFO";
            EXPECT_TRUE(fifo->StillThere());
        }
        if (c.folder) {
            EXPECT_TRUE(wxFileName::DirExists(folder.File(c.folder)));
        }
    }
}

TEST_F(NoteDatabaseTest, TextsRoundTripUnchanged) {
    ASSERT_TRUE(db.Create("first"));
    // Quotes, semicolons, mixed line ends, SQL fragments and placeholder syntax would change the
    // statement if the text were spliced into it rather than bound. The non-ASCII entry reaches a
    // four-byte UTF-8 sequence, and the empty text is last.
    const wxString texts[] = {
        "it's Bob's note",
        "say \"hello\"",
        "a; b; c;",
        "line one\nline two\r\nline three\n",
        "'); DELETE FROM note; --",
        "?1 ?2 :name @x $y",
        wxString::FromUTF8("农历 腊月初八 \xF0\x9F\x93\x9D"),
        "",
    };
    for (const wxString& text : texts) {
        SCOPED_TRACE(text.ToStdString(wxConvUTF8));
        ASSERT_TRUE(db.UpdateText(1, text)) << db.LastError();
        std::vector<NoteRow> rows;
        ASSERT_TRUE(db.LoadAll(rows));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].text, text);
        const std::string utf8 = text.ToStdString(wxConvUTF8);
        // Comparing hex bytes shows the column holds exactly the UTF-8 of the text, with no
        // escaping, no changed line ends and no other encoding.
        EXPECT_EQ(Sql(path, "SELECT hex(note_txt) FROM note"), Hex(utf8));
    }
}

TEST_F(NoteDatabaseTest, NullColumnsLoadAsZeroAndEmptyText) {
    ASSERT_TRUE(db.Create("first"));
    // Only note_index is given, so every other column of row 7 is NULL.
    Sql(path, "INSERT INTO note (note_index) VALUES (7)");
    std::vector<NoteRow> rows;
    ASSERT_TRUE(db.LoadAll(rows));
    ASSERT_EQ(rows.size(), 2u);
    const NoteRow& row = rows[1];
    EXPECT_EQ(row.index, 7);
    EXPECT_EQ(row.x, 0);
    EXPECT_EQ(row.y, 0);
    EXPECT_EQ(row.width, 0);
    EXPECT_EQ(row.height, 0);
    EXPECT_FALSE(row.embedded);
    EXPECT_EQ(row.text, "");
}

// Rows are inserted as 9 and then 4, and they load as 1, 4, 9. Because note_index is the rowid,
// rowid order is index order, not insertion order.
TEST_F(NoteDatabaseTest, RowsComeInRowIdOrder) {
    ASSERT_TRUE(db.Create("first"));
    Sql(path, "INSERT INTO note (note_index, note_txt) VALUES (9, 'nine'); "
              "INSERT INTO note (note_index, note_txt) VALUES (4, 'four')");
    std::vector<NoteRow> rows;
    ASSERT_TRUE(db.LoadAll(rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].index, 1);
    EXPECT_EQ(rows[1].text, "four");
    EXPECT_EQ(rows[2].text, "nine");
}

TEST_F(NoteDatabaseTest, InsertedNotesAreNotYetPlaced) {
    ASSERT_TRUE(db.Create("first"));
    // Insert's two numbers are the width and height. The place is stored as -1,-1, which marks a
    // note that has not been placed yet. The returned index follows the first note: 2, then 3.
    const std::optional<int> a = db.Insert(320, 240, "a");
    const std::optional<int> b = db.Insert(100, 80, "b's");
    ASSERT_TRUE(a && b) << db.LastError();
    EXPECT_EQ(*a, 2);
    EXPECT_EQ(*b, 3);
    EXPECT_EQ(Sql(path, "SELECT win_x, win_y, win_width, win_hight, embeddesktop, note_txt "
                        "FROM note WHERE note_index = 3"),
              "-1|-1|100|80|0|b's");
}

TEST_F(NoteDatabaseTest, UpdatesTouchOnlyTheirRowAndColumns) {
    ASSERT_TRUE(db.Create("first"));
    ASSERT_TRUE(db.Insert(320, 240, "second").has_value());
    ASSERT_TRUE(db.UpdatePosition(2, 640, -20));
    ASSERT_TRUE(db.UpdateSize(2, 333, 222));
    // The values are bound in order to the placeholders: embeddesktop = 1 for note_index = 2.
    ASSERT_TRUE(db.Execute("UPDATE note SET embeddesktop = ? WHERE note_index = ?", {1, 2}));
    EXPECT_EQ(Sql(path, "SELECT note_index, win_x, win_y, win_width, win_hight, embeddesktop, note_txt "
                        "FROM note"),
              "1|50|50|200|200|0|first\n2|640|-20|333|222|1|second");

    // An update of a row that is gone changes nothing and is no error.
    EXPECT_TRUE(db.UpdateText(99, "ghost"));
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM note"), "2");
}

TEST_F(NoteDatabaseTest, ExecuteBindsTextValues) {
    ASSERT_TRUE(db.Create("first"));
    ASSERT_TRUE(db.Execute("UPDATE note SET note_txt = ? WHERE note_index = ?",
                           {wxString("x'); DROP TABLE note; --"), 1}));
    EXPECT_EQ(Sql(path, "SELECT note_txt FROM note"), "x'); DROP TABLE note; --");

    // An unknown table makes Execute fail and leaves SQLite's message in LastError.
    EXPECT_FALSE(db.Execute("UPDATE missing SET x = ?", {1}));
    EXPECT_EQ(db.LastError(), WrapperMessage(SQLITE_ERROR, "no such table: missing"));
}

TEST_F(NoteDatabaseTest, DeleteRemovesOneRowAndDeleteAllKeepsTheTable) {
    ASSERT_TRUE(db.Create("first"));
    ASSERT_TRUE(db.Insert(320, 240, "second").has_value());
    ASSERT_TRUE(db.Delete(1));
    EXPECT_EQ(Sql(path, "SELECT note_index FROM note"), "2");
    ASSERT_TRUE(db.DeleteAll());
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM note"), "0");
    EXPECT_EQ(Sql(path, "SELECT name FROM sqlite_master WHERE type = 'table'"), "note");
}

// No descriptor refers to the file after a read, a write and a failed statement. Each call opens
// and closes its own connection, even when it fails.
TEST_F(NoteDatabaseTest, NoConnectionStaysOpenBetweenCalls) {
    ASSERT_TRUE(db.Create("first"));
    std::vector<NoteRow> rows;
    ASSERT_TRUE(db.LoadAll(rows));
    ASSERT_TRUE(db.UpdateText(1, "x"));
    EXPECT_FALSE(db.Execute("not sql", {}));
    EXPECT_EQ(OpenHandlesTo(path), 0);
}

TEST_F(NoteDatabaseTest, AWriterWaitsForAnotherInstancesLock) {
    ASSERT_TRUE(db.Create("first"));

    // A second instance holds the write lock for a moment, as another
    // running program saving its notes would.
    sqlite3* other = nullptr;
    // A second connection through the plain C API, outside the wrapper. BEGIN EXCLUSIVE with a
    // write keeps every other connection from writing until COMMIT.
    ASSERT_EQ(sqlite3_open(path.utf8_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE note SET win_x = 1", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    // The commit has to come from another thread, because the UpdateText below blocks this one
    // while it waits for the lock.
    std::thread releaser([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });

    const bool written = db.UpdateText(1, "typed while locked");
    releaser.join();
    sqlite3_close(other);
    EXPECT_TRUE(written) << db.LastError();
    // win_x = 1 comes from the other connection's commit and the text from UpdateText. Both writes
    // land, so the waiting writer overwrote nothing.
    EXPECT_EQ(Sql(path, "SELECT win_x, note_txt FROM note"), "1|typed while locked");
}

}  // namespace
