// The note store: keeps the sticky notes in the note database and owns the
// note windows that show them.
#pragma once

#include "notes/NoteDatabase.h"

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

#include <deque>
#include <memory>
#include <vector>

class MainController;
class SimpleNoteDlg;

/// While another program holds the database, nothing waits for it on the GUI
/// thread: a load that meets the lock is tried again until it succeeds, and
/// writes that meet it are kept, in order, and written once it is free. The
/// first time an operation meets the lock it is reported; retries are quiet.
class NoteManager {
public:
    /// How long one operation waits for another connection's lock (short, so
    /// the window stays responsive).
    static constexpr int kBusyTimeoutMs = 100;
    /// How often kept writes and an unfinished load are tried again.
    static constexpr int kRetryMs = 1000;
    /// How long the last try at exit waits for the lock.
    static constexpr int kExitBusyTimeoutMs = 1000;

    /// An empty store over the database file at `databasePath`; touches no file.
    NoteManager(MainController& owner, const wxString& databasePath);
    /// Destroys every note window at once; each saves itself on the way out.
    /// Writes still kept are tried once more; those that fail are reported.
    ~NoteManager();
    NoteManager(const NoteManager&) = delete;
    NoteManager& operator=(const NoteManager&) = delete;

    /// Loads every stored note into a window unless that was done already,
    /// then shows all windows.
    void ShowAllNotes();
    /// The same, but the windows leave the focus where it is: the window
    /// manager then places them behind the window the user is in.
    void ShowAllNotesWithoutActivating();
    /// Creates the table `note` with the first note; false after a database error.
    bool NewNoteDB();
    /// Loads the stored notes first if a load is waiting for the database,
    /// then stores a new note of the given size and opens it centred on the screen.
    bool NewNote(int width, int height);
    /// Stores the text of one note.
    void UpdateNoteTXT(NoteIndex noteIndex, const wxString& text);
    /// Stores the size of one note.
    void UpdateNoteSize(NoteIndex noteIndex, int width, int height);
    /// Stores the screen position of one note.
    void UpdateNotePostion(NoteIndex noteIndex, int x, int y);
    /// Runs one statement built by a note window, `values` bound to its `?`
    /// parameters in order; the index only names the note it concerns.
    void ExecuteSqlCommand(NoteIndex noteIndex, const wxString& statement,
                           const std::vector<NoteSqlValue>& values);
    /// Destroys `window` (deferred, safe from its own handlers) and deletes the row.
    bool DeleteNote(NoteIndex noteIndex, SimpleNoteDlg* window);
    /// After the user's confirmation destroys every window and deletes every row.
    bool DeleteAllNotes();
    /// "Show all notes": loads the stored notes first if a load is waiting
    /// for the database, then brings every note window to the front, in
    /// creation order.
    void RaiseAllNotes();
    /// The background colour of every note window.
    void SetAllNotesBgColour(const wxColour& colour);
    /// The text colour of every note window.
    void SetAllNotesFgColour(const wxColour& colour);
    /// The font of every note window.
    void SetAllNotesFont(const wxFont& font);
    /// The opacity (0..255) of every note window.
    void SetAllNotesOpacity(int alpha);

    /// The main controller the store and its windows work for.
    MainController& Owner() const { return *owner_; }
    /// The open note windows, in creation order.
    const std::vector<SimpleNoteDlg*>& Notes() const { return notes_; }

    /// A window closed by the window manager: dropped from the list and
    /// destroyed; it saves itself, so its row stays for the next start.
    void CloseNote(SimpleNoteDlg* window);
    /// Called by a note window's destructor: forget every pointer to it.
    void NoteDestroyed(SimpleNoteDlg* window);

    /// Whether the stored notes have been loaded into windows.
    bool IsLoaded() const { return loaded_; }
    /// Whether writes wait for the database to be free.
    bool HasPendingWrites() const { return !pending_.empty(); }

private:
    class RetryTimer;
    struct PendingWrite {
        const char* operation;
        NoteStatement statement;
    };

    SimpleNoteDlg* CreateNoteWindow();
    void Forget(SimpleNoteDlg* window);
    void DestroyDeferred(SimpleNoteDlg* window);
    void LogError(const char* operation);
    /// Loads the rows that have no window yet; the new windows, hidden.
    std::vector<SimpleNoteDlg*> LoadNotes();
    /// Writes now, or keeps the write for later while the database is held.
    /// False only after an error other than the lock.
    bool Write(const char* operation, NoteStatement statement);
    /// Tries the kept writes in order, then an unfinished load.
    void Retry();
    /// A database held by another connection: reported the first time only.
    void MetLock(const char* operation);

    MainController* owner_;
    NoteDatabase database_;
    bool loaded_ = false;
    bool loadMetLock_ = false;
    bool lockReported_ = false;
    std::deque<PendingWrite> pending_;
    std::unique_ptr<RetryTimer> retry_;
    std::vector<SimpleNoteDlg*> notes_;
    // Windows whose deferred destruction is pending; they still save through
    // this store, so it must outlive them or take them along.
    std::vector<SimpleNoteDlg*> dying_;
};
