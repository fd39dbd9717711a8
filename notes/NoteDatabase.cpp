#include "notes/NoteDatabase.h"

#include "core/OwnFile.h"

// The wrapper declares names that sqlite3.h defines as macros: it comes first.
#include <wx/wxsqlite3.h>
#include <sqlite3.h>

#include <glib.h>

namespace {

// The column order and the declared types are the file format: rows are read
// by column position, and older files were made with exactly these types.
const char* const kCreateTable =
    "CREATE TABLE note ("
    "note_index integer PRIMARY KEY, "
    "create_time DATETIME, "
    "resolve_time DATATIME, "
    "close_time DATETIME, "
    "win_x integer, "
    "win_y integer, "
    "win_width integer, "
    "win_hight integer, "
    "embeddesktop integer, "
    "note_txt TEXT)";

const char* const kInsertNote =
    "INSERT INTO note (win_x, win_y, win_width, win_hight, embeddesktop, note_txt) "
    "VALUES (?, ?, ?, ?, 0, ?)";

void BindAll(wxSQLite3Statement& statement, const std::vector<NoteSqlValue>& values) {
    int position = 1;
    for (const NoteSqlValue& value : values) {
        if (const std::int64_t* number = std::get_if<std::int64_t>(&value))
            statement.Bind(position, wxLongLong(*number));
        else
            statement.Bind(position, std::get<wxString>(value));
        ++position;
    }
}

// The stored text as it is, also when it is not valid UTF-8 or holds a NUL:
// such bytes read as U+FFFD instead of the whole text reading as empty or
// being cut short.
wxString LenientText(wxSQLite3ResultSet& result, int column) {
    int length = 0;
    const unsigned char* bytes = result.GetBlob(column, length);
    if (!bytes || length <= 0) return wxString();
    gchar* valid = g_utf8_make_valid(reinterpret_cast<const gchar*>(bytes), length);
    const wxString text = wxString::FromUTF8(valid);
    g_free(valid);
    return text;
}

}  // namespace

NoteStatement NoteStatement::Text(NoteIndex index, const wxString& text) {
    return {"UPDATE note SET note_txt = ? WHERE note_index = ?", {text, index}};
}

NoteStatement NoteStatement::Size(NoteIndex index, int width, int height) {
    return {"UPDATE note SET win_width = ?, win_hight = ? WHERE note_index = ?",
            {width, height, index}};
}

NoteStatement NoteStatement::Position(NoteIndex index, int x, int y) {
    return {"UPDATE note SET win_x = ?, win_y = ? WHERE note_index = ?", {x, y, index}};
}

NoteStatement NoteStatement::Embedded(NoteIndex index, bool embedded) {
    return {"UPDATE note SET embeddesktop = ? WHERE note_index = ?", {embedded ? 1 : 0, index}};
}

NoteStatement NoteStatement::Deletion(NoteIndex index) {
    return {"DELETE FROM note WHERE note_index = ?", {index}};
}

NoteStatement NoteStatement::DeletionOfAll() {
    return {"DELETE FROM note", {}};
}

// Opens a connection, runs `body` on it and closes it again, also when the
// body fails; a failure leaves the wrapper's message in LastError().
template <typename Body>
bool NoteDatabase::WithConnection(Body&& body) {
    try {
        // SQLite opens its files in a way that waits on a FIFO for ever:
        // anything but a regular file in the place of the database or of
        // its journal is refused, as SQLite refuses a file it cannot open.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            if (OwnFile::Probe(path_ + suffix) == OwnFile::Kind::Other)
                throw wxSQLite3Exception(SQLITE_CANTOPEN,
                                         wxString::FromUTF8(sqlite3_errstr(SQLITE_CANTOPEN)));
        }
        wxSQLite3Database db;
        db.Open(path_);
        db.SetBusyTimeout(busyTimeoutMs_);
        body(db);
        db.Close();
        return true;
    } catch (const wxSQLite3Exception& e) {
        // The database object's destructor closes the connection.
        lastError_ = e.GetMessage();
        lastBusy_ = e.GetErrorCode() == SQLITE_BUSY || e.GetErrorCode() == SQLITE_LOCKED;
        return false;
    }
}

NoteDatabase::NoteDatabase(const wxString& path) : path_(path) {}

bool NoteDatabase::Exists() const {
    return OwnFile::Probe(path_) != OwnFile::Kind::Missing;
}

bool NoteDatabase::Create(const wxString& firstText) {
    return WithConnection([&](wxSQLite3Database& db) {
        // One transaction, so an interrupted first start cannot leave an
        // empty table behind that would never get its first note.
        db.Begin(WXSQLITE_TRANSACTION_IMMEDIATE);
        db.ExecuteUpdate(kCreateTable);
        wxSQLite3Statement insert = db.PrepareStatement(kInsertNote);
        BindAll(insert, {50, 50, 200, 200, firstText});
        insert.ExecuteUpdate();
        db.Commit();
    });
}

bool NoteDatabase::LoadAll(std::vector<NoteRow>& rows) {
    return WithConnection([&](wxSQLite3Database& db) {
        wxSQLite3ResultSet result = db.ExecuteQuery("SELECT * FROM note");
        while (result.NextRow()) {
            NoteRow row;
            row.index = result.GetInt64(0).GetValue();
            row.x = result.GetInt(4);
            row.y = result.GetInt(5);
            row.width = result.GetInt(6);
            row.height = result.GetInt(7);
            row.embedded = result.GetInt(8) != 0;
            row.text = LenientText(result, 9);
            rows.push_back(row);
        }
    });
}

std::optional<NoteIndex> NoteDatabase::Insert(int width, int height, const wxString& text) {
    std::optional<NoteIndex> index;
    WithConnection([&](wxSQLite3Database& db) {
        wxSQLite3Statement insert = db.PrepareStatement(kInsertNote);
        BindAll(insert, {-1, -1, width, height, text});
        insert.ExecuteUpdate();
        index = db.GetLastRowId().GetValue();
    });
    return index;
}

bool NoteDatabase::UpdateText(NoteIndex index, const wxString& text) {
    return Execute(NoteStatement::Text(index, text));
}

bool NoteDatabase::UpdateSize(NoteIndex index, int width, int height) {
    return Execute(NoteStatement::Size(index, width, height));
}

bool NoteDatabase::UpdatePosition(NoteIndex index, int x, int y) {
    return Execute(NoteStatement::Position(index, x, y));
}

bool NoteDatabase::Execute(const wxString& statement, const std::vector<NoteSqlValue>& values) {
    return WithConnection([&](wxSQLite3Database& db) {
        wxSQLite3Statement prepared = db.PrepareStatement(statement);
        BindAll(prepared, values);
        prepared.ExecuteUpdate();
    });
}

bool NoteDatabase::Delete(NoteIndex index) {
    return Execute(NoteStatement::Deletion(index));
}

bool NoteDatabase::DeleteAll() {
    return Execute(NoteStatement::DeletionOfAll());
}
