// The note store: keeps the sticky notes in the note database and owns the
// note windows that show them.
#pragma once

#include "notes/NoteDatabase.h"

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

#include <vector>

class MainController;
class SimpleNoteDlg;

class NoteManager {
public:
    /// An empty store over the database file at `databasePath`; touches no file.
    NoteManager(MainController& owner, const wxString& databasePath);
    /// Destroys every note window at once; each saves itself on the way out.
    ~NoteManager();
    NoteManager(const NoteManager&) = delete;
    NoteManager& operator=(const NoteManager&) = delete;

    /// Loads every stored note into a window when none is open yet, then shows all windows.
    void ShowAllNotes();
    /// Creates the table `note` with the first note; false after a database error.
    bool NewNoteDB();
    /// Stores a new note of the given size and opens it centred on the screen.
    bool NewNote(int width, int height);
    /// Stores the text of one note.
    void UpdateNoteTXT(int noteIndex, const wxString& text);
    /// Stores the size of one note.
    void UpdateNoteSize(int noteIndex, int width, int height);
    /// Stores the screen position of one note.
    void UpdateNotePostion(int noteIndex, int x, int y);
    /// Runs one statement built by a note window, `values` bound to its `?`
    /// parameters in order; the index only names the note it concerns.
    void ExecuteSqlCommand(int noteIndex, const wxString& statement,
                           const std::vector<NoteSqlValue>& values);
    /// Destroys `window` (deferred, safe from its own handlers) and deletes the row.
    bool DeleteNote(int noteIndex, SimpleNoteDlg* window);
    /// After the user's confirmation destroys every window and deletes every row.
    bool DeleteAllNotes();
    /// Brings every note window to the front, in creation order.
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

private:
    SimpleNoteDlg* CreateNoteWindow();
    void Forget(SimpleNoteDlg* window);
    void DestroyDeferred(SimpleNoteDlg* window);
    void LogError(const char* operation);

    MainController* owner_;
    NoteDatabase database_;
    std::vector<SimpleNoteDlg*> notes_;
    // Windows whose deferred destruction is pending; they still save through
    // this store, so it must outlive them or take them along.
    std::vector<SimpleNoteDlg*> dying_;
};
