#include "notes/NoteDatabase.h"

#include <wx/filename.h>
#include <wx/wxsqlite3.h>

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

// Opens a connection, runs `body` on it and closes it again, also when the
// body fails; a failure leaves the wrapper's message in `error`.
template <typename Body>
bool WithConnection(const wxString& path, wxString& error, Body&& body) {
    try {
        wxSQLite3Database db;
        db.Open(path);
        db.SetBusyTimeout(NoteDatabase::kBusyTimeoutMs);
        body(db);
        db.Close();
        return true;
    } catch (const wxSQLite3Exception& e) {
        // The database object's destructor closes the connection.
        error = e.GetMessage();
        return false;
    }
}

void BindAll(wxSQLite3Statement& statement, const std::vector<NoteSqlValue>& values) {
    int position = 1;
    for (const NoteSqlValue& value : values) {
        if (const int* number = std::get_if<int>(&value))
            statement.Bind(position, *number);
        else
            statement.Bind(position, std::get<wxString>(value));
        ++position;
    }
}

}  // namespace

NoteDatabase::NoteDatabase(const wxString& path) : path_(path) {}

bool NoteDatabase::Exists() const {
    return wxFileName::FileExists(path_);
}

bool NoteDatabase::Create(const wxString& firstText) {
    return WithConnection(path_, lastError_, [&](wxSQLite3Database& db) {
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
    return WithConnection(path_, lastError_, [&](wxSQLite3Database& db) {
        wxSQLite3ResultSet result = db.ExecuteQuery("SELECT * FROM note");
        while (result.NextRow()) {
            NoteRow row;
            row.index = result.GetInt(0);
            row.x = result.GetInt(4);
            row.y = result.GetInt(5);
            row.width = result.GetInt(6);
            row.height = result.GetInt(7);
            row.embedded = result.GetInt(8) != 0;
            row.text = result.GetString(9);
            rows.push_back(row);
        }
    });
}

std::optional<int> NoteDatabase::Insert(int width, int height, const wxString& text) {
    std::optional<int> index;
    WithConnection(path_, lastError_, [&](wxSQLite3Database& db) {
        wxSQLite3Statement insert = db.PrepareStatement(kInsertNote);
        BindAll(insert, {-1, -1, width, height, text});
        insert.ExecuteUpdate();
        index = static_cast<int>(db.GetLastRowId().GetValue());
    });
    return index;
}

bool NoteDatabase::UpdateText(int index, const wxString& text) {
    return Execute("UPDATE note SET note_txt = ? WHERE note_index = ?", {text, index});
}

bool NoteDatabase::UpdateSize(int index, int width, int height) {
    return Execute("UPDATE note SET win_width = ?, win_hight = ? WHERE note_index = ?",
                   {width, height, index});
}

bool NoteDatabase::UpdatePosition(int index, int x, int y) {
    return Execute("UPDATE note SET win_x = ?, win_y = ? WHERE note_index = ?", {x, y, index});
}

bool NoteDatabase::Execute(const wxString& statement, const std::vector<NoteSqlValue>& values) {
    return WithConnection(path_, lastError_, [&](wxSQLite3Database& db) {
        wxSQLite3Statement prepared = db.PrepareStatement(statement);
        BindAll(prepared, values);
        prepared.ExecuteUpdate();
    });
}

bool NoteDatabase::Delete(int index) {
    return Execute("DELETE FROM note WHERE note_index = ?", {index});
}

bool NoteDatabase::DeleteAll() {
    return Execute("DELETE FROM note", {});
}
