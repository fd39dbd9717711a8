#include "notes/NoteManager.h"

#include "core/MainController.h"
#include "notes/SimpleNoteDlg.h"
#include "platform/WindowTransparency.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <algorithm>

namespace {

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

NoteManager::NoteManager(MainController& owner, const wxString& databasePath)
    : owner_(&owner), database_(databasePath) {}

NoteManager::~NoteManager() {
    // Deleted at once, not deferred: each window writes its embed flag,
    // place, size and text through this store while it still exists.
    std::vector<SimpleNoteDlg*> windows;
    windows.swap(notes_);
    windows.insert(windows.end(), dying_.begin(), dying_.end());
    dying_.clear();
    for (SimpleNoteDlg* window : windows) delete window;
}

void NoteManager::LogError(const char* operation) {
    wxLogError("%s", wxString(operation) + ":" + database_.LastError());
}

SimpleNoteDlg* NoteManager::CreateNoteWindow() {
    auto* window = new SimpleNoteDlg(nullptr);
    notes_.push_back(window);
    return window;
}

void NoteManager::ShowAllNotes() {
    if (notes_.empty()) {
        if (!database_.Exists()) NewNoteDB();

        std::vector<NoteRow> rows;
        const bool loaded = database_.LoadAll(rows);
        const wxFont font = owner_->NoteFont();
        const wxColour fg = owner_->NoteFgColour();
        const wxColour bg = owner_->NoteBgColour();
        const int opacity = owner_->NoteOpacity();
        for (const NoteRow& row : rows) {
            SimpleNoteDlg* window = CreateNoteWindow();
            window->Hide();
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
        }
        if (!loaded) LogError("ShowAllNotes");
    }
    for (SimpleNoteDlg* window : notes_) window->Show();
}

bool NoteManager::NewNoteDB() {
    if (database_.Create(_("Please input..."))) return true;
    LogError("NewNoteDB");
    return false;
}

bool NoteManager::NewNote(int width, int height) {
    const wxString text = _("Please input...");
    const std::optional<int> index = database_.Insert(width, height, text);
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
    window->Show();
    return true;
}

void NoteManager::UpdateNoteTXT(int noteIndex, const wxString& text) {
    if (!database_.UpdateText(noteIndex, text)) LogError("UpdateNoteTXT");
}

void NoteManager::UpdateNoteSize(int noteIndex, int width, int height) {
    if (!database_.UpdateSize(noteIndex, width, height)) LogError("UpdateNoteSize");
}

void NoteManager::UpdateNotePostion(int noteIndex, int x, int y) {
    if (!database_.UpdatePosition(noteIndex, x, y)) LogError("UpdateNotePostion");
}

void NoteManager::ExecuteSqlCommand(int /*noteIndex*/, const wxString& statement,
                                    const std::vector<NoteSqlValue>& values) {
    if (!database_.Execute(statement, values)) LogError("ExecuteSqlCommand");
}

void NoteManager::Forget(SimpleNoteDlg* window) {
    Erase(notes_, window);
}

void NoteManager::DestroyDeferred(SimpleNoteDlg* window) {
    // The request may come from a handler of that very window.
    dying_.push_back(window);
    window->Destroy();
}

bool NoteManager::DeleteNote(int noteIndex, SimpleNoteDlg* window) {
    if (window && std::find(notes_.begin(), notes_.end(), window) != notes_.end()) {
        Forget(window);
        DestroyDeferred(window);
    }
    if (database_.Delete(noteIndex)) return true;
    LogError("DeleteNote");
    return false;
}

bool NoteManager::DeleteAllNotes() {
    const int answer = wxMessageBox(_("Delete all notes! Confirm?"), _("Delete all notes"),
                                    wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    if (answer != wxYES) return false;

    std::vector<SimpleNoteDlg*> windows;
    windows.swap(notes_);
    for (SimpleNoteDlg* window : windows) DestroyDeferred(window);
    if (database_.DeleteAll()) return true;
    LogError("DeleteAllNotes");
    return false;
}

void NoteManager::RaiseAllNotes() {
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
    for (SimpleNoteDlg* window : notes_) ApplyOpacity(window, alpha);
}

void NoteManager::CloseNote(SimpleNoteDlg* window) {
    Forget(window);
    DestroyDeferred(window);
}

void NoteManager::NoteDestroyed(SimpleNoteDlg* window) {
    Erase(notes_, window);
    Erase(dying_, window);
}
