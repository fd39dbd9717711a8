#include "calendar/CalendarView.h"

#include "core/Clock.h"
#include "core/MainController.h"
#include "core/Settings.h"
#include "calendar/wxRichCalendar.h"
#include "calendar/wxSimpleGrid.h"
#include "platform/MoveDragger.h"
#include "platform/ScreenPlacement.h"
#include "platform/WindowRole.h"
#include "platform/WindowTransparency.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <utility>

const long CalendarView::ID_MENU_SETTINGS = wxNewId();
const long CalendarView::ID_MENU_EMBED = wxNewId();
const long CalendarView::ID_MENU_COPY = wxNewId();

CalendarView::CalendarView(MainController* owner) : CalendarView(owner, Clock::System()) {}

CalendarView::CalendarView(MainController* owner, const Clock& clock) : owner_(owner) {
    Create(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
           wxBORDER_NONE | wxFRAME_TOOL_WINDOW, "wxID_ANY");
    SetWindowRole(this, "calendar");
    // The month control and its children take this colour over.
    SetBackgroundColour(BackgroundColour());

    calendar_ = new wxRichCalendar(this, NewControlId(), clock);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(calendar_, wxSizerFlags(1).Expand());
    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);

    menu_ = std::make_unique<wxMenu>();
    menu_->Append(ID_MENU_SETTINGS, _("Settings"));
    menu_->AppendSeparator();
    menu_->AppendCheckItem(ID_MENU_EMBED, _("Embed to desktop"));
    menu_->AppendSeparator();
    menu_->Append(ID_MENU_COPY, _("Copy"));

    // Pressing anywhere moves the window: the month control passes presses on
    // its labels and grid on to itself, but motion over a highlighted day it
    // keeps, so the children are handles of their own.
    mover_ = std::make_unique<MoveDragger>(this);
    mover_->AddHandle(this);
    mover_->AddHandleWithChildren(calendar_);

    Bind(wxEVT_CONTEXT_MENU, &CalendarView::OnContextMenu, this);
    Bind(wxEVT_MENU, &CalendarView::OnMenuSettings, this, ID_MENU_SETTINGS);
    Bind(wxEVT_MENU, &CalendarView::OnMenuEmbed, this, ID_MENU_EMBED);
    Bind(wxEVT_MENU, &CalendarView::OnMenuCopy, this, ID_MENU_COPY);
    Bind(wxEVT_ACTIVATE, &CalendarView::OnActivate, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CalendarView::OnCaptureLost, this);
    calendar_->Bind(wxEVT_MOUSE_CAPTURE_LOST, &CalendarView::OnCaptureLost, this);
}

CalendarView::~CalendarView() = default;

void CalendarView::ApplyStyle(int style) {
    calendar_->SetStyle(style);
    FitToCalendar();
}

void CalendarView::ShowMonth(int year, int month) {
    calendar_->ShowMonth(year, month, 1);
    FitToCalendar();
}

void CalendarView::CallAfterFirstPaint(std::function<void()> action, int latestMs) {
    afterFirstPaint_ = std::move(action);
    calendar_->GetGrid()->Bind(wxEVT_PAINT, &CalendarView::OnFirstPaint, this);
    afterFirstPaintTimer_.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { RunAfterFirstPaint(); }, afterFirstPaintTimer_.GetId());
    afterFirstPaintTimer_.StartOnce(latestMs);
}

void CalendarView::OnFirstPaint(wxPaintEvent& event) {
    event.Skip();
    // After this paint and what follows it in the queue.
    CallAfter(&CalendarView::RunAfterFirstPaint);
}

void CalendarView::RunAfterFirstPaint() {
    calendar_->GetGrid()->Unbind(wxEVT_PAINT, &CalendarView::OnFirstPaint, this);
    afterFirstPaintTimer_.Stop();
    if (!afterFirstPaint_)
        return;
    const std::function<void()> action = std::move(afterFirstPaint_);
    afterFirstPaint_ = nullptr;
    action();
}

void CalendarView::SetHolidays(std::shared_ptr<const PublicHolidays> holidays) {
    calendar_->SetHolidays(std::move(holidays));
    FitToCalendar();
}

void CalendarView::FitToCalendar() {
    // The minimum goes first, both for the month control and the window, so
    // that a smaller style or month can shrink the window again. A resize
    // keeps the top-left corner where it is.
    calendar_->SetMinSize(wxDefaultSize);
    calendar_->SetMinSize(calendar_->GetBestSize());
    GetSizer()->SetSizeHints(this);
    Layout();
}

void CalendarView::SetEmbedded(bool embed) {
    if (!owner_)
        return;
    // A refusal (desktop composition on) was already told to the user; the
    // window and the settings toggle keep their old state.
    if (!owner_->PinToDesktop(this, embed, owner_->CalendarOpacity()))
        return;
    embedded_ = embed;
    owner_->SetCalendarEmbedToggle(embed);
}

void CalendarView::SetOpacity(int alpha) {
    alpha = std::clamp(alpha, 0, 255);
    // Pinned at 0 the background is see-through, not the whole window: the
    // opacity slider then shows what the next pinning will show.
    if (embedded_ && alpha == 0)
        SetWindowColourKey(this, GetBackgroundColour());
    else
        SetWindowAlpha(this, alpha);
}

void CalendarView::ApplySettings(const CalendarSettings& s) {
    SetOpacity(s.opacity);

    wxRichCalendar& c = *calendar_;
    c.weekFullName = s.weekFullName;
    c.showTitle = s.showTitle;
    c.showSurroundingWeek = s.showSurroundingWeek;
    c.showBackgroundText = s.showBackgroundText;
    c.showLundar = s.showLunar;
    c.showOtherInfo = s.showOtherInfo;
    c.showMouseHover = s.showMouseHover;
    c.showLines = s.showLines;
    c.sundayFirst = s.sundayFirst;

    c.surroundingWeekColour = s.surroundingWeekColour;
    c.backgroundTextColour = s.backgroundTextColour;
    c.mouseHoverColour = s.mouseHoverColour;
    c.linesColour = s.linesColour;
    c.titleColour = s.titleColour;
    c.weekFgColour = s.weekFgColour;
    // A header text on a fill of its own colour could not be read: no fill then.
    c.weekBgColour = s.weekBgColour == s.weekFgColour ? wxNullColour : s.weekBgColour;
    c.saturdayColour = s.saturdayColour;
    c.sundayColour = s.sundayColour;
    c.normalColour = s.normalColour;
    c.todayColour = s.todayColour;

    c.titleLeftFont = s.titleLeftFont;
    c.titleRightFont = s.titleRightFont;
    c.backgroundTextFont = s.backgroundTextFont;
    c.weekFont = s.weekFont;
    c.dayFont = s.dayFont;
    c.lunarFont = s.lunarFont;

    // Custom takes the values just written; a preset chosen after it then
    // replaces them (and is applied even when it was the last style).
    ApplyStyle(wxRichCalendar::STYLE_CUSTOM);
    ApplyStyle(std::clamp(s.style, int(wxRichCalendar::STYLE_LARGE), int(wxRichCalendar::STYLE_CUSTOM)));
}

void CalendarView::PlaceAt(int x, int y) {
    if (x == wxDefaultCoord && y == wxDefaultCoord)
        return;
    wxPoint now = GetPlace();
    if (now == wxDefaultPosition)
        now = GetPosition();
    const wxRect saved(wxPoint(x == wxDefaultCoord ? now.x : x, y == wxDefaultCoord ? now.y : y),
                       GetSize());
    // A monitor that was removed since must not take the calendar out of reach.
    const wxPoint place = PlaceOnVisibleScreen(saved).GetPosition();
    hiddenAt_ = wxDefaultPosition;
    placed_ = true;
    Move(place, wxSIZE_USE_EXISTING | wxSIZE_ALLOW_MINUS_ONE);
}

wxPoint CalendarView::GetPlace() const {
    // Borderless, the client origin is the corner; the window server knows it
    // once the frame is mapped, where the toolkit's cached position can lag.
    if (IsShown() && gtk_widget_get_mapped(GetHandle()))
        return ClientToScreen(wxPoint(0, 0));
    if (hiddenAt_ != wxDefaultPosition)
        return hiddenAt_;
    // Never placed nor shown: the window system's choice is still to come.
    return placed_ ? GetPosition() : wxDefaultPosition;
}

bool CalendarView::Show(bool show) {
    if (!show && IsShown()) {
        hiddenAt_ = GetPlace();
        placed_ = true;
    }
    return wxFrame::Show(show);
}

wxBitmap CalendarView::RenderBitmap() const {
    // Drawn from the controls rather than read from the screen: a pinned
    // calendar lies below other windows, and the colour key or the opacity
    // would show in a screen copy.
    const wxSize size = GetClientSize();
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1));
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const wxPoint at = calendar_->GetPosition();
    dc.SetDeviceOrigin(at.x, at.y);
    calendar_->Render(dc);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

bool CalendarView::CopyToClipboard() {
    // The picture is offered as PNG, which needs its image handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);

    wxClipboardLocker clipboard;
    if (!clipboard)
        return false;
    auto* both = new wxDataObjectComposite;
    both->Add(new wxBitmapDataObject(RenderBitmap()));
    both->Add(new wxTextDataObject(calendar_->GetCopyText()));
    wxTheClipboard->SetData(both);
    // A clipboard manager, where one runs, keeps the month after the program
    // ends; the program itself stays the clipboard's owner meanwhile.
    wxTheClipboard->Flush();
    return true;
}

void CalendarView::OnContextMenu(wxContextMenuEvent&) {
    menu_->Check(ID_MENU_EMBED, embedded_);
    PopupMenu(menu_.get());
}

void CalendarView::OnMenuSettings(wxCommandEvent&) {
    if (!owner_)
        return;
    owner_->SelectPage(_("Calendar"));
    owner_->ShowMainWindows(false);
}

void CalendarView::OnMenuEmbed(wxCommandEvent& event) {
    SetEmbedded(event.IsChecked());
}

void CalendarView::OnMenuCopy(wxCommandEvent&) {
    CopyToClipboard();
}

void CalendarView::OnActivate(wxActivateEvent& event) {
    if (event.GetActive())
        Refresh();
    event.Skip();
}

void CalendarView::OnCaptureLost(wxMouseCaptureLostEvent&) {}
