// One sticky note on the screen: a borderless frame with a title, a
// separator, the note text and a resize grip. It saves itself through the
// note store when it is destroyed.
#pragma once

#include "notes/NoteDatabase.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>

class MoveDragger;

class NoteManager;
class wxMenu;
class wxStatic;
class wxStaticLine;
class wxTextAttr;
class wxTextCtrl;

class SimpleNoteDlg : public wxFrame {
public:
    static const long ID_TEXTCTRL_NOTE;
    static const long ID_STATIC_TITLE;
    static const long ID_STATICLINE1;
    static const long ID_CUSTOM_SIZE;
    static const long ID_MENU_SETTINGS;
    static const long ID_MENU_STAYONTOP;
    static const long ID_MENU_EMBED;
    static const long ID_MENU_DELETENOTE;

    /// How long typing must pause before the text is saved, in milliseconds.
    static constexpr int kSaveDelayMs = 1000;

    SimpleNoteDlg(wxWindow* parent, wxWindowID id = wxID_ANY,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    /// Saves embed flag, position, size and, when it changed since it was
    /// loaded or last saved, the text to the store, when it has one.
    ~SimpleNoteDlg() override;

    /// Replaces the note text (not counted as an edit).
    void SetNoteText(const wxString& text);
    /// The whole note text.
    wxString GetNoteText() const;
    /// One move-and-resize; -1 for x or y keeps that coordinate, -1 for the
    /// width or height takes the best size. A place on no screen is brought
    /// back into the visible work area.
    void SetNotePlace(int x, int y, int width, int height);

    /// The top-left corner on the screen as the window server has it (the
    /// toolkit's cached position can be stale for a window it just mapped).
    wxPoint GetNotePosition() const;
    /// Hiding remembers the place the window server had last.
    bool Show(bool show = true) override;

    /// The store this note saves itself to.
    void SetNoteManager(NoteManager* store) { store_ = store; }
    NoteManager* GetNoteManager() const { return store_; }
    /// The note_index of this note's row.
    void SetNoteIndex(NoteIndex index) { noteIndex_ = index; }
    NoteIndex GetNoteIndex() const { return noteIndex_; }

    /// Asks the controller to pin the note into the desktop or to release it;
    /// the flag is kept (and saved) whatever the answer.
    void SetEmbedDesktop(bool embed);
    bool IsEmbedDesktop() const { return embedded_; }
    /// Whether "Stay on top" is on.
    bool IsStayOnTop() const { return stayOnTop_; }

    /// Paper colour of the frame and the text, also for text typed later.
    void SetNoteBgColour(const wxColour& colour);
    /// Text colour, also for text typed later.
    void SetNoteFgColour(const wxColour& colour);
    /// Font of the title and the text, also for text typed later.
    void SetNoteFont(const wxFont& font);

    /// The menu shown over the text (built when first needed, as the other:
    /// hundreds of notes would otherwise start with menus nobody opened).
    wxMenu* GetFullMenu();
    /// The menu shown over the rest of the note.
    wxMenu* GetShortMenu();
    wxTextCtrl* GetTextCtrl() const { return text_; }
    wxStatic* GetTitleLabel() const { return title_; }
    wxStatic* GetGrip() const { return grip_; }

private:
    wxMenu* BuildMenu(bool full);
    void UpdateCheckMarks(wxMenu* menu) const;
    void SaveTextIfModified();
    void ApplyToText(const wxTextAttr& style);

    void OnTextContextMenu(wxContextMenuEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnTextKillFocus(wxFocusEvent& event);
    void OnTextChanged(wxCommandEvent& event);
    void OnSaveTimer(wxTimerEvent& event);
    void OnGripEnter(wxMouseEvent& event);
    void OnGripLeave(wxMouseEvent& event);
    void OnGripLeftDown(wxMouseEvent& event);
    void OnGripMotion(wxMouseEvent& event);
    void OnGripLeftUp(wxMouseEvent& event);
    void OnGripCaptureLost(wxMouseCaptureLostEvent& event);
    void OnSettings(wxCommandEvent& event);
    void OnStayOnTop(wxCommandEvent& event);
    void OnEmbed(wxCommandEvent& event);
    void OnDeleteNote(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxTextCtrl* text_ = nullptr;
    wxStatic* title_ = nullptr;
    wxStaticLine* separator_ = nullptr;
    wxStatic* grip_ = nullptr;
    NoteManager* store_ = nullptr;
    NoteIndex noteIndex_ = 0;
    bool embedded_ = false;
    bool stayOnTop_ = false;
    wxPoint hiddenAt_ = wxDefaultPosition;
    int grabX_ = 0;
    int grabY_ = 0;
    wxMenu* fullMenu_ = nullptr;
    wxMenu* shortMenu_ = nullptr;
    wxTimer saveTimer_;
    std::unique_ptr<MoveDragger> mover_;
};
