/*
 * Keeps the note windows in step with the note database without making the GUI thread wait on
 * another connection's lock. LoadNotes opens hidden windows for stored rows. Write runs a
 * statement at once or queues it in pending_. RetryTimer calls Retry every kRetryMs, which flushes
 * the queue in order and then repeats a load that met the lock. notes_ holds live windows and
 * dying_ holds those awaiting deferred destruction; each window's destructor saves through this
 * store and then calls NoteDestroyed.
 */
#include "notes/NoteManager.h"

#include "core/MainController.h"
#include "notes/SimpleNoteDlg.h"
#include "platform/WindowStacking.h"
#include "platform/WindowTransparency.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <algorithm>

namespace {

// Removes only the first match; a pointer not in the list leaves it unchanged, so erasing twice is
// harmless.
void Erase(std::vector<SimpleNoteDlg*>& list, SimpleNoteDlg* window) {
    auto it = std::find(list.begin(), list.end(), window);
    if (it != list.end()) list.erase(it);
}

}  // namespace

namespace {

// wxTopLevelWindow::SetTransparent does nothing on GTK 3 once a window is
// shown, so opacity goes through the desktop layer. A note pinned with
// opacity 0 keeps its colour key: alpha 0 on top of it would hide the note.
void ApplyOpacity(SimpleNoteDlg* window, int alpha) {
    if (alpha == 0 && HasWindowColourKey(window)) return;
    SetWindowAlpha(window, alpha);
}

}  // namespace

// Holds the store by reference, so the store's destructor stops it before anything else.
class NoteManager::RetryTimer : public wxTimer {
public:
    explicit RetryTimer(NoteManager& store) : store_(store) {}
    void Notify() override { store_.Retry(); }

private:
    NoteManager& store_;
};

NoteManager::NoteManager(MainController& owner, const wxString& databasePath)
    : owner_(&owner), database_(databasePath), retry_(std::make_unique<RetryTimer>(*this)) {
    database_.SetBusyTimeout(kBusyTimeoutMs);
}

NoteManager::~NoteManager() {
    retry_->Stop();
    // Deleted at once, not deferred: each window writes its embed flag,
    // place, size and text through this store while it still exists.
    std::vector<SimpleNoteDlg*> windows;
    // Swapping empties notes_ before any delete, so the NoteDestroyed call from each destructor
    // cannot erase from the vector being iterated.
    windows.swap(notes_);
    windows.insert(windows.end(), dying_.begin(), dying_.end());
    dying_.clear();
    for (SimpleNoteDlg* window : windows) delete window;

    // The last chance for what waits: a little longer, then what is still
    // not written is reported.
    database_.SetBusyTimeout(kExitBusyTimeoutMs);
    // A busy failure drops the timeout to 0, so at most one write waits the full
    // kExitBusyTimeoutMs; the rest are tried once more and logged if they fail.
    while (!pending_.empty()) {
        const PendingWrite& write = pending_.front();
        if (!database_.Execute(write.statement)) {
            LogError(write.operation);
            if (database_.LastErrorWasBusy()) database_.SetBusyTimeout(0);
        }
        pending_.pop_front();
    }
}

void NoteManager::LogError(const char* operation) {
    wxLogError("%s", wxString(operation) + ":" + database_.LastError());
}

SimpleNoteDlg* NoteManager::CreateNoteWindow() {
    auto* window = new SimpleNoteDlg(nullptr);
    notes_.push_back(window);
    return window;
}

std::vector<SimpleNoteDlg*> NoteManager::LoadNotes() {
    if (!database_.Exists()) NewNoteDB();

    std::vector<NoteRow> rows;
    loaded_ = database_.LoadAll(rows);
    const wxFont font = owner_->NoteFont();
    const wxColour fg = owner_->NoteFgColour();
    const wxColour bg = owner_->NoteBgColour();
    const int opacity = owner_->NoteOpacity();
    std::vector<SimpleNoteDlg*> created;
    for (const NoteRow& row : rows) {
        // A row read by an earlier, interrupted load, or a note made since.
        const bool open = std::any_of(notes_.begin(), notes_.end(), [&row](SimpleNoteDlg* w) {
            return w->GetNoteIndex() == row.index;
        });
        if (open) continue;
        SimpleNoteDlg* window = CreateNoteWindow();
        // Windows start hidden; ShowAllNotes shows all of notes_, while Retry shows only the
        // windows this call returns.
        window->Hide();
        // Must come before SetEmbedDesktop, which asks the controller to pin only when the window
        // has a store.
        window->SetNoteManager(this);
        window->SetNoteText(row.text);
        window->SetNotePlace(row.x, row.y, row.width, row.height);
        window->SetNoteIndex(row.index);
        window->SetNoteFont(font);
        window->SetNoteFgColour(fg);
        window->SetNoteBgColour(bg);
        // Pinned with its paper in place: opacity 0 keys on that colour.
        window->SetEmbedDesktop(row.embedded);
        ApplyOpacity(window, opacity);
        created.push_back(window);
    }
    // Only a busy failure arms the timer; any other error is logged and loaded_ stays false, so
    // the next ShowAllNotes loads again.
    loadMetLock_ = !loaded_ && database_.LastErrorWasBusy();
    if (loadMetLock_) {
        MetLock("ShowAllNotes");
        retry_->Start(kRetryMs);
    } else if (!loaded_) {
        LogError("ShowAllNotes");
    }
    return created;
}

void NoteManager::ShowAllNotes() {
    if (!loaded_) LoadNotes();
    for (SimpleNoteDlg* window : notes_) window->Show();
}

void NoteManager::ShowAllNotesWithoutActivating() {
    if (!loaded_) LoadNotes();
    for (SimpleNoteDlg* window : notes_) window->ShowWithoutActivating();
}

void NoteManager::MetLock(const char* operation) {
    // Cleared only when Retry has finished everything, so one lock episode logs once however many
    // operations meet it.
    if (lockReported_) return;
    lockReported_ = true;
    LogError(operation);
}

bool NoteManager::Write(const char* operation, NoteStatement statement) {
    // With writes already queued the statement is not tried now, so it cannot overtake them.
    if (pending_.empty()) {
        if (database_.Execute(statement)) return true;
        if (!database_.LastErrorWasBusy()) {
            LogError(operation);
            return false;
        }
        MetLock(operation);
        retry_->Start(kRetryMs);
    }
    // Behind the writes that already wait; a newer value of the same columns
    // of the same row takes the older one's place.
    for (PendingWrite& kept : pending_) {
        // Two position updates for the same note while locked: the second has the same SQL and the
        // same last bound value, so it replaces the first in the first one's queue slot. The older
        // operation name is kept. Statements with no values are never merged.
        if (kept.statement.sql == statement.sql && !statement.values.empty() &&
            kept.statement.values.back() == statement.values.back()) {
            kept.statement = std::move(statement);
            return true;
        }
    }
    pending_.push_back({operation, std::move(statement)});
    return true;
}

void NoteManager::Retry() {
    // Stops at the first busy write and leaves it at the front, so order is kept; a write failing
    // for another reason is logged and dropped.
    while (!pending_.empty()) {
        const PendingWrite& write = pending_.front();
        if (!database_.Execute(write.statement)) {
            if (database_.LastErrorWasBusy()) return;  // still held: the timer goes on
            LogError(write.operation);
        }
        pending_.pop_front();
    }
    // The load is repeated only after the queue is empty; if it meets the lock again, the timer
    // keeps running.
    if (!loaded_ && loadMetLock_) {
        for (SimpleNoteDlg* window : LoadNotes()) window->Show();
        if (!loaded_ && loadMetLock_) return;
    }
    retry_->Stop();
    lockReported_ = false;
}

bool NoteManager::NewNoteDB() {
    if (database_.Create(_("Please input..."))) return true;
    LogError("NewNoteDB");
    return false;
}

bool NoteManager::NewNote(int width, int height) {
    // A load still waiting for the lock is tried first, and its windows are shown.
    if (!loaded_ && loadMetLock_) ShowAllNotes();
    const wxString text = _("Please input...");
    // Goes straight to the database, not through Write: a busy database makes this fail and log,
    // with nothing queued.
    const std::optional<NoteIndex> index = database_.Insert(width, height, text);
    if (!index) {
        LogError("NewNote");
        return false;
    }
    SimpleNoteDlg* window = CreateNoteWindow();
    window->SetNoteText(text);
    window->SetSize(width, height);
    window->SetNoteIndex(*index);
    window->SetNoteManager(this);
    window->SetNoteFont(owner_->NoteFont());
    window->SetNoteBgColour(owner_->NoteBgColour());
    window->SetNoteFgColour(owner_->NoteFgColour());
    ApplyOpacity(window, owner_->NoteOpacity());
    window->Centre(wxBOTH);
    ShowOnTop(window);  // asked for by the user: it must not open behind the calendar
    return true;
}

void NoteManager::UpdateNoteTXT(NoteIndex noteIndex, const wxString& text) {
    Write("UpdateNoteTXT", NoteStatement::Text(noteIndex, text));
}

void NoteManager::UpdateNoteSize(NoteIndex noteIndex, int width, int height) {
    Write("UpdateNoteSize", NoteStatement::Size(noteIndex, width, height));
}

void NoteManager::UpdateNotePostion(NoteIndex noteIndex, int x, int y) {
    Write("UpdateNotePostion", NoteStatement::Position(noteIndex, x, y));
}

void NoteManager::ExecuteSqlCommand(NoteIndex /*noteIndex*/, const wxString& statement,
                                    const std::vector<NoteSqlValue>& values) {
    Write("ExecuteSqlCommand", {statement, values});
}

void NoteManager::Forget(SimpleNoteDlg* window) {
    Erase(notes_, window);
}

void NoteManager::DestroyDeferred(SimpleNoteDlg* window) {
    // The request may come from a handler of that very window.
    dying_.push_back(window);
    window->Destroy();
}

bool NoteManager::DeleteNote(NoteIndex noteIndex, SimpleNoteDlg* window) {
    // Only a window still in notes_ is destroyed, so one already closed is not destroyed twice;
    // the row is deleted either way.
    if (window && std::find(notes_.begin(), notes_.end(), window) != notes_.end()) {
        Forget(window);
        DestroyDeferred(window);
    }
    return Write("DeleteNote", NoteStatement::Deletion(noteIndex));
}

bool NoteManager::DeleteAllNotes() {
    const int answer = wxMessageBox(_("Delete all notes! Confirm?"), _("Delete all notes"),
                                    wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    if (answer != wxYES) return false;

    std::vector<SimpleNoteDlg*> windows;
    // The list is emptied first, so later calls see no windows even before the deferred
    // destructions run.
    windows.swap(notes_);
    for (SimpleNoteDlg* window : windows) DestroyDeferred(window);
    return Write("DeleteAllNotes", NoteStatement::DeletionOfAll());
}

void NoteManager::RaiseAllNotes() {
    // Same as NewNote: a load waiting for the lock is tried first, so stored notes are raised too.
    if (!loaded_ && loadMetLock_) ShowAllNotes();
    for (SimpleNoteDlg* window : notes_) window->Raise();
}

void NoteManager::SetAllNotesBgColour(const wxColour& colour) {
    for (SimpleNoteDlg* window : notes_) window->SetNoteBgColour(colour);
}

void NoteManager::SetAllNotesFgColour(const wxColour& colour) {
    for (SimpleNoteDlg* window : notes_) window->SetNoteFgColour(colour);
}

void NoteManager::SetAllNotesFont(const wxFont& font) {
    for (SimpleNoteDlg* window : notes_) window->SetNoteFont(font);
}

void NoteManager::SetAllNotesOpacity(int alpha) {
    // Goes through ApplyOpacity, so a window with a colour key does not take alpha 0.
    for (SimpleNoteDlg* window : notes_) ApplyOpacity(window, alpha);
}

void NoteManager::CloseNote(SimpleNoteDlg* window) {
    Forget(window);
    DestroyDeferred(window);
}

void NoteManager::NoteDestroyed(SimpleNoteDlg* window) {
    // A window may be in either list, depending on whether it was closed through the store or
    // deleted directly.
    Erase(notes_, window);
    Erase(dying_, window);
}
