// The note database file: the table `note` and every statement the note
// store runs on it. Needs no display. Each call opens its own short-lived
// connection and closes it again, so two running instances can share the file.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

/// note_index: SQLite's row id, a 64-bit number.
using NoteIndex = std::int64_t;

/// One row of the table `note` as the windows need it.
struct NoteRow {
    NoteIndex index = 0;  ///< note_index (SQLite's row id)
    int x = 0;            ///< win_x; -1 = not yet placed
    int y = 0;            ///< win_y; -1 = not yet placed
    int width = 0;        ///< win_width
    int height = 0;       ///< win_hight
    bool embedded = false;  ///< embeddesktop != 0
    wxString text;        ///< note_txt; bytes that are not UTF-8 read as U+FFFD
};

/// A value bound to a `?` parameter of a statement.
using NoteSqlValue = std::variant<std::int64_t, wxString>;

/// One statement with the values bound to its `?` parameters in order.
struct NoteStatement {
    wxString sql;
    std::vector<NoteSqlValue> values;

    static NoteStatement Text(NoteIndex index, const wxString& text);
    static NoteStatement Size(NoteIndex index, int width, int height);
    static NoteStatement Position(NoteIndex index, int x, int y);
    static NoteStatement Embedded(NoteIndex index, bool embedded);
    static NoteStatement Deletion(NoteIndex index);
    static NoteStatement DeletionOfAll();
};

class NoteDatabase {
public:
    /// How long one connection waits for another one's lock before failing,
    /// unless SetBusyTimeout says otherwise.
    static constexpr int kBusyTimeoutMs = 5000;

    /// The database at `path`; nothing is opened here.
    explicit NoteDatabase(const wxString& path);

    const wxString& Path() const { return path_; }
    /// How long each later call waits for another connection's lock.
    void SetBusyTimeout(int milliseconds) { busyTimeoutMs_ = milliseconds; }
    /// Whether anything is at the database's path (what is not a regular
    /// file is there, but cannot be opened).
    bool Exists() const;

    /// Creates the table `note` and the first note ("Please input..." text
    /// given as `firstText`) at 50, 50, 200 x 200, both or neither.
    bool Create(const wxString& firstText);
    /// Reads every row in row-id order. On an error the rows read before it
    /// stay in `rows` and the result is false.
    bool LoadAll(std::vector<NoteRow>& rows);
    /// Inserts a not yet placed note of the given size; its note_index.
    std::optional<NoteIndex> Insert(int width, int height, const wxString& text);
    /// Stores note_txt of one row.
    bool UpdateText(NoteIndex index, const wxString& text);
    /// Stores win_width and win_hight of one row.
    bool UpdateSize(NoteIndex index, int width, int height);
    /// Stores win_x and win_y of one row.
    bool UpdatePosition(NoteIndex index, int x, int y);
    /// Runs one statement with every value bound to its `?` parameters in order.
    bool Execute(const wxString& statement, const std::vector<NoteSqlValue>& values);
    bool Execute(const NoteStatement& statement) { return Execute(statement.sql, statement.values); }
    /// Deletes one row.
    bool Delete(NoteIndex index);
    /// Deletes every row; the table stays.
    bool DeleteAll();

    /// The wrapper's message of the last failed call: result-code name, the
    /// code in brackets, ": " and SQLite's own message.
    const wxString& LastError() const { return lastError_; }
    /// Whether the last failed call failed because another connection held
    /// the database (it may succeed later).
    bool LastErrorWasBusy() const { return lastBusy_; }

private:
    template <typename Body>
    bool WithConnection(Body&& body);

    wxString path_;
    wxString lastError_;
    bool lastBusy_ = false;
    int busyTimeoutMs_ = kBusyTimeoutMs;
};
