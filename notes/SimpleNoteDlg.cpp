#include "notes/SimpleNoteDlg.h"

#include "core/MainController.h"
#include "core/ResourceArchive.h"
#include "calendar/wxStatic.h"
#include "notes/NoteManager.h"
#include "platform/MoveDragger.h"
#include "platform/ScreenPlacement.h"
#include "platform/WindowRole.h"
#include "platform/WindowTransparency.h"

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <algorithm>

const long SimpleNoteDlg::ID_TEXTCTRL_NOTE = wxNewId();
const long SimpleNoteDlg::ID_STATIC_TITLE = wxNewId();
const long SimpleNoteDlg::ID_STATICLINE1 = wxNewId();
const long SimpleNoteDlg::ID_CUSTOM_SIZE = wxNewId();
const long SimpleNoteDlg::ID_MENU_SETTINGS = wxNewId();
const long SimpleNoteDlg::ID_MENU_STAYONTOP = wxNewId();
const long SimpleNoteDlg::ID_MENU_EMBED = wxNewId();
const long SimpleNoteDlg::ID_MENU_DELETENOTE = wxNewId();

namespace {

// wxStatic mode flags: the title shows text, the grip a picture.
constexpr long kTitleFlags = 33;
constexpr long kGripFlags = 34;

}  // namespace

SimpleNoteDlg::SimpleNoteDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size)
    : saveTimer_(this) {
    Create(parent, id, wxEmptyString, pos, size,
           wxBORDER_NONE | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR, "id");
    SetWindowRole(this, "note");

    auto* sizer = new wxBoxSizer(wxVERTICAL);

    title_ = new wxStatic;
    title_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    title_->Create(this, ID_STATIC_TITLE, _("Note"), wxDefaultPosition, wxDefaultSize, kTitleFlags,
                   wxDefaultValidator, "ID_STATIC_TITLE");
    sizer->Add(title_, 0, wxTOP | wxBOTTOM | wxALIGN_CENTER_HORIZONTAL, 5);

    separator_ = new wxStaticLine(this, ID_STATICLINE1, wxDefaultPosition, wxDefaultSize,
                                  wxLI_HORIZONTAL, "ID_STATICLINE1");
    sizer->Add(separator_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    text_ = new wxTextCtrl(this, ID_TEXTCTRL_NOTE, wxEmptyString, wxDefaultPosition,
                           wxDefaultSize, wxBORDER_NONE | wxTE_RICH | wxTE_MULTILINE,
                           wxDefaultValidator, "ID_TEXTCTRL_NOTE");
    sizer->Add(text_, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);

    grip_ = new wxStatic;
    grip_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    grip_->Create(this, ID_CUSTOM_SIZE, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                  kGripFlags, wxDefaultValidator, "ID_CUSTOM_SIZE");
    const wxImage gripImage = LoadImage(resourceBase, "size.png");
    if (gripImage.IsOk()) grip_->SetBitmap(wxBitmap(gripImage));
    sizer->Add(grip_, 0, wxALIGN_RIGHT, 5);

    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);

    // The title and the margins move the note like a caption would.
    mover_ = std::make_unique<MoveDragger>(this);
    mover_->AddHandle(this);
    mover_->AddHandle(title_);

    text_->Bind(wxEVT_CONTEXT_MENU, &SimpleNoteDlg::OnTextContextMenu, this);
    // The toolkit's text control performs Undo, Redo, Cut, Copy and Paste of
    // its menu itself, but not Delete and Select All.
    text_->Bind(wxEVT_MENU, [this](wxCommandEvent&) { text_->RemoveSelection(); }, wxID_CLEAR);
    text_->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        event.Enable(text_->IsEditable() && text_->HasSelection());
    }, wxID_CLEAR);
    text_->Bind(wxEVT_MENU, [this](wxCommandEvent&) { text_->SelectAll(); }, wxID_SELECTALL);
    text_->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        event.Enable(!text_->IsEmpty());
    }, wxID_SELECTALL);
    Bind(wxEVT_CONTEXT_MENU, &SimpleNoteDlg::OnContextMenu, this);
    text_->Bind(wxEVT_KILL_FOCUS, &SimpleNoteDlg::OnTextKillFocus, this);
    text_->Bind(wxEVT_TEXT, &SimpleNoteDlg::OnTextChanged, this);
    Bind(wxEVT_TIMER, &SimpleNoteDlg::OnSaveTimer, this, saveTimer_.GetId());

    grip_->Bind(wxEVT_ENTER_WINDOW, &SimpleNoteDlg::OnGripEnter, this);
    grip_->Bind(wxEVT_LEAVE_WINDOW, &SimpleNoteDlg::OnGripLeave, this);
    grip_->Bind(wxEVT_LEFT_DOWN, &SimpleNoteDlg::OnGripLeftDown, this);
    // A second quick press arrives as a double click; it grabs the grip too.
    grip_->Bind(wxEVT_LEFT_DCLICK, &SimpleNoteDlg::OnGripLeftDown, this);
    grip_->Bind(wxEVT_MOTION, &SimpleNoteDlg::OnGripMotion, this);
    grip_->Bind(wxEVT_LEFT_UP, &SimpleNoteDlg::OnGripLeftUp, this);
    grip_->Bind(wxEVT_MOUSE_CAPTURE_LOST, &SimpleNoteDlg::OnGripCaptureLost, this);

    Bind(wxEVT_MENU, &SimpleNoteDlg::OnSettings, this, ID_MENU_SETTINGS);
    Bind(wxEVT_MENU, &SimpleNoteDlg::OnStayOnTop, this, ID_MENU_STAYONTOP);
    Bind(wxEVT_MENU, &SimpleNoteDlg::OnEmbed, this, ID_MENU_EMBED);
    Bind(wxEVT_MENU, &SimpleNoteDlg::OnDeleteNote, this, ID_MENU_DELETENOTE);
    Bind(wxEVT_CLOSE_WINDOW, &SimpleNoteDlg::OnClose, this);
}

SimpleNoteDlg::~SimpleNoteDlg() {
    // The base classes still move the focus out of the text while they tear
    // the window down, after this object's members are gone.
    text_->Unbind(wxEVT_KILL_FOCUS, &SimpleNoteDlg::OnTextKillFocus, this);
    text_->Unbind(wxEVT_TEXT, &SimpleNoteDlg::OnTextChanged, this);
    saveTimer_.Stop();
    if (grip_->HasCapture()) grip_->ReleaseMouse();
    if (store_) {
        const NoteStatement embed = NoteStatement::Embedded(noteIndex_, embedded_);
        store_->ExecuteSqlCommand(noteIndex_, embed.sql, embed.values);
        const wxPoint position = GetNotePosition();
        store_->UpdateNotePostion(noteIndex_, position.x, position.y);
        const wxSize size = GetSize();
        store_->UpdateNoteSize(noteIndex_, size.x, size.y);
        // Only this window's own edits: a text it never changed may have been
        // changed by another instance since, or may not have survived the
        // round trip through the text control unchanged.
        if (text_->IsModified()) store_->UpdateNoteTXT(noteIndex_, text_->GetValue());
    }
    delete fullMenu_;
    delete shortMenu_;
    if (store_) store_->NoteDestroyed(this);
}

wxMenu* SimpleNoteDlg::GetFullMenu() {
    if (!fullMenu_) fullMenu_ = BuildMenu(true);
    return fullMenu_;
}

wxMenu* SimpleNoteDlg::GetShortMenu() {
    if (!shortMenu_) shortMenu_ = BuildMenu(false);
    return shortMenu_;
}

wxMenu* SimpleNoteDlg::BuildMenu(bool full) {
    auto* menu = new wxMenu;
    menu->Append(ID_MENU_SETTINGS, _("Settings"));
    menu->AppendSeparator();
    menu->AppendCheckItem(ID_MENU_STAYONTOP, _("Stay on top"));
    menu->AppendCheckItem(ID_MENU_EMBED, _("Embed to desktop"));
    menu->AppendSeparator();
    if (full) {
        // Standard ids: the text control performs these (Delete and Select
        // All with the handlers bound above) and keeps them enabled or
        // disabled according to its state.
        menu->Append(wxID_UNDO, _("&Undo"));
        menu->Append(wxID_REDO, _("&Redo"));
        menu->AppendSeparator();
        menu->Append(wxID_CUT, _("Cu&t"));
        menu->Append(wxID_COPY, _("&Copy"));
        menu->Append(wxID_PASTE, _("&Paste"));
        menu->Append(wxID_CLEAR, _("&Delete"));
        menu->AppendSeparator();
        menu->Append(wxID_SELECTALL, _("Select &All"));
        menu->AppendSeparator();
    }
    menu->Append(ID_MENU_DELETENOTE, _("Delete Note"));
    return menu;
}

void SimpleNoteDlg::UpdateCheckMarks(wxMenu* menu) const {
    menu->Check(ID_MENU_EMBED, embedded_);
    menu->Check(ID_MENU_STAYONTOP, stayOnTop_);
}

void SimpleNoteDlg::SetNoteText(const wxString& text) {
    text_->ChangeValue(text);
}

wxString SimpleNoteDlg::GetNoteText() const {
    return text_->GetValue();
}

void SimpleNoteDlg::SetNotePlace(int x, int y, int width, int height) {
    SetSize(x, y, width, height);
    if (x == wxDefaultCoord || y == wxDefaultCoord) return;
    // A place saved on a monitor that is gone now would leave the note out of reach.
    const wxRect saved = GetRect();
    const wxRect visible = PlaceOnVisibleScreen(saved);
    if (visible != saved) Move(visible.GetPosition());
}

wxPoint SimpleNoteDlg::GetNotePosition() const {
    // A borderless frame without bars has its client origin at its corner;
    // the window server knows it once the frame is mapped.
    if (IsShown() && gtk_widget_get_mapped(GetHandle())) return ClientToScreen(wxPoint(0, 0));
    return hiddenAt_ != wxDefaultPosition ? hiddenAt_ : GetPosition();
}

bool SimpleNoteDlg::Show(bool show) {
    if (!show && IsShown()) hiddenAt_ = GetNotePosition();
    if (show) hiddenAt_ = wxDefaultPosition;
    return wxFrame::Show(show);
}

void SimpleNoteDlg::SetEmbedDesktop(bool embed) {
    // The flag holds the request even when pinning is refused: it is saved
    // and asked for again at the next start.
    embedded_ = embed;
    if (!store_) return;
    MainController& controller = store_->Owner();
    controller.PinToDesktop(this, embed, controller.NoteOpacity());
}

void SimpleNoteDlg::ApplyToText(const wxTextAttr& style) {
    // Text of one character or none keeps its look; only later typing and
    // the frame follow.
    const long last = text_->GetLastPosition();
    if (last > 1) text_->SetStyle(0, last, style);
    text_->SetDefaultStyle(style);
}

void SimpleNoteDlg::SetNoteBgColour(const wxColour& colour) {
    SetBackgroundColour(colour);
    wxTextAttr style = text_->GetDefaultStyle();
    style.SetBackgroundColour(colour);
    text_->SetBackgroundColour(colour);
    ApplyToText(style);
    // A note pinned with opacity 0 shows its paper as see-through: the key
    // is the paper, whichever colour it has now.
    if (HasWindowColourKey(this)) SetWindowColourKey(this, colour);
    Refresh(true);
}

void SimpleNoteDlg::SetNoteFgColour(const wxColour& colour) {
    SetForegroundColour(colour);
    wxTextAttr style = text_->GetDefaultStyle();
    style.SetTextColour(colour);
    ApplyToText(style);
    Refresh(true);
}

void SimpleNoteDlg::SetNoteFont(const wxFont& font) {
    SetFont(font);
    wxTextAttr style = text_->GetDefaultStyle();
    style.SetFontFaceName(font.GetFaceName());
    style.SetFontSize(font.GetPointSize());
    style.SetFontWeight(font.GetWeight());
    style.SetFontStyle(font.GetStyle());
    style.SetFontUnderlined(font.GetUnderlined());
    ApplyToText(style);
    title_->SetFont(font);
    Layout();
    Refresh(true);
}

void SimpleNoteDlg::SaveTextIfModified() {
    saveTimer_.Stop();
    if (store_ && text_->IsModified()) {
        store_->UpdateNoteTXT(noteIndex_, text_->GetValue());
        text_->DiscardEdits();
    }
}

void SimpleNoteDlg::OnTextContextMenu(wxContextMenuEvent&) {
    wxMenu* menu = GetFullMenu();
    UpdateCheckMarks(menu);
    text_->PopupMenu(menu);
}

void SimpleNoteDlg::OnContextMenu(wxContextMenuEvent&) {
    wxMenu* menu = GetShortMenu();
    UpdateCheckMarks(menu);
    PopupMenu(menu);
}

void SimpleNoteDlg::OnTextKillFocus(wxFocusEvent& event) {
    SaveTextIfModified();
    event.Skip();
}

void SimpleNoteDlg::OnTextChanged(wxCommandEvent& event) {
    // Typing is also saved once it pauses, so that a crash or a kill loses
    // at most the last moment of it.
    saveTimer_.StartOnce(kSaveDelayMs);
    event.Skip();
}

void SimpleNoteDlg::OnSaveTimer(wxTimerEvent&) {
    SaveTextIfModified();
}

void SimpleNoteDlg::OnGripEnter(wxMouseEvent& event) {
    grip_->SetCursor(wxCursor(wxCURSOR_SIZENWSE));
    event.Skip();
}

void SimpleNoteDlg::OnGripLeave(wxMouseEvent& event) {
    grip_->SetCursor(wxNullCursor);
    event.Skip();
}

void SimpleNoteDlg::OnGripLeftDown(wxMouseEvent&) {
    const wxPoint origin = GetNotePosition();
    grabX_ = origin.x;
    grabY_ = origin.y;
    if (!grip_->HasCapture()) grip_->CaptureMouse();
}

void SimpleNoteDlg::OnGripMotion(wxMouseEvent& event) {
    if (!event.Dragging() || !grip_->HasCapture()) return;
    // The pointer's own screen position: the grip moves with the corner it
    // resizes, so converting the event's grip coordinates can lag behind.
    const wxPoint pointer = wxGetMousePosition();
    // Never smaller than the layout needs, also when the grip is dragged
    // above or left of the note's corner.
    const wxSize minimum = GetMinSize();
    SetSize(std::max(pointer.x - grabX_, minimum.x), std::max(pointer.y - grabY_, minimum.y));
}

void SimpleNoteDlg::OnGripLeftUp(wxMouseEvent&) {
    if (grip_->HasCapture()) grip_->ReleaseMouse();
}

void SimpleNoteDlg::OnGripCaptureLost(wxMouseCaptureLostEvent&) {}

void SimpleNoteDlg::OnSettings(wxCommandEvent&) {
    if (!store_) return;
    MainController& controller = store_->Owner();
    controller.SelectPage(_("Note"));
    controller.ShowMainWindows(false);
}

void SimpleNoteDlg::OnStayOnTop(wxCommandEvent& event) {
    const bool checked = event.IsChecked();
    if (checked == stayOnTop_) return;
    stayOnTop_ = checked;
    const long style = GetWindowStyleFlag();
    SetWindowStyleFlag(checked ? style | wxSTAY_ON_TOP : style & ~wxSTAY_ON_TOP);
}

void SimpleNoteDlg::OnEmbed(wxCommandEvent& event) {
    SetEmbedDesktop(event.IsChecked());
}

void SimpleNoteDlg::OnDeleteNote(wxCommandEvent&) {
    if (store_)
        store_->DeleteNote(noteIndex_, this);
    else
        Destroy();
}

void SimpleNoteDlg::OnClose(wxCloseEvent&) {
    // Closed by the window manager (Alt+F4, its window menu): the note goes
    // away for this session and saves itself, so it is back at the next start.
    if (store_)
        store_->CloseNote(this);
    else
        Destroy();
}
