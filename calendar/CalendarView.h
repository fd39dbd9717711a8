// The desktop calendar window: a borderless tool frame that holds nothing but
// the month control. It moves when dragged anywhere, and its context menu
// opens the calendar settings, pins it into the desktop and copies the month.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

class Clock;
class MainController;
class MoveDragger;
class PublicHolidays;
class wxMenu;
class wxRichCalendar;
struct CalendarSettings;

class CalendarView : public wxFrame {
public:
    static const long ID_MENU_SETTINGS;
    static const long ID_MENU_EMBED;
    static const long ID_MENU_COPY;

    /// The window's background (254, 254, 254); pinning with opacity 0 makes
    /// exactly this colour see-through.
    static wxColour BackgroundColour() { return wxColour(254, 254, 254); }

    /// Builds the hidden window, its month control and its menu. `owner` is
    /// the main controller the menu commands and the pinning go through;
    /// `clock` tells the month control what today is and must outlive it.
    explicit CalendarView(MainController* owner);
    CalendarView(MainController* owner, const Clock& clock);
    ~CalendarView() override;

    /// The main controller (set by the constructor; may be replaced).
    void SetOwner(MainController* owner) { owner_ = owner; }
    MainController* GetOwner() const { return owner_; }

    /// The month control, which the settings dialog writes and calls directly.
    wxRichCalendar* GetCalendar() const { return calendar_; }
    /// The context menu.
    wxMenu* GetMenu() const { return menu_.get(); }

    /// Applies style 0 "Large", 1 "Small" or 2 "Custom" to the month control,
    /// then resizes the window to the control's best size keeping its top-left corner.
    void ApplyStyle(int style);
    /// Shows month 1-12 of `year` and resizes the window when the month needs
    /// another size (lunar month names differ in length).
    void ShowMonth(int year, int month);

    /// Calls `action` once from the event loop after the month is first
    /// painted, or after `latestMs` milliseconds if nothing was painted by
    /// then (a covered window paints nothing).
    void CallAfterFirstPaint(std::function<void()> action, int latestMs);

    /// Marks the public holidays and make-up workdays in the month shown,
    /// resizing the window when the month needs another size.
    void SetHolidays(std::shared_ptr<const PublicHolidays> holidays);

    /// Pins the window into the desktop or releases it through the
    /// controller, with the calendar opacity of the settings. Only when the
    /// controller did it does the embedded flag change and the settings'
    /// "Embed to desktop" toggle follow.
    void SetEmbedded(bool embed);
    /// Whether the window is pinned into the desktop now.
    bool IsEmbedded() const { return embedded_; }

    /// Gives the whole window the opacity `alpha` (0..255); while pinned, 0
    /// makes only the background see-through, as pinning itself does.
    void SetOpacity(int alpha);

    /// Pushes the calendar settings into the window and the month control:
    /// opacity; flags, colours (no week background when it equals the week
    /// text colour) and fonts; style Custom, then the selected style.
    /// Pinning is left to the caller (SetEmbedded).
    void ApplySettings(const CalendarSettings& settings);

    /// Moves the top-left corner to a saved place; -1 keeps that coordinate
    /// (both -1: the window system's choice). A place on no screen that exists
    /// now is brought back into the nearest visible work area.
    void PlaceAt(int x, int y);
    /// The top-left corner on the screen as the window server has it now,
    /// also while hidden (where it was last); for saving. (-1, -1) while the
    /// window was neither placed nor shown: the window system has not chosen yet.
    wxPoint GetPlace() const;

    /// Puts the picture of the window's client area and the month's copy text
    /// on the clipboard as one item; false when the clipboard could not be opened.
    bool CopyToClipboard();
    /// The window's client area as it looks now, hover highlight included.
    wxBitmap RenderBitmap() const;

    bool Show(bool show = true) override;

private:
    /// Gives the window the size the month control asks for, top-left corner kept.
    void FitToCalendar();

    void OnContextMenu(wxContextMenuEvent& event);
    void OnMenuSettings(wxCommandEvent& event);
    void OnMenuEmbed(wxCommandEvent& event);
    void OnMenuCopy(wxCommandEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnFirstPaint(wxPaintEvent& event);
    void RunAfterFirstPaint();

    MainController* owner_ = nullptr;
    wxRichCalendar* calendar_ = nullptr;
    std::unique_ptr<wxMenu> menu_;
    std::unique_ptr<MoveDragger> mover_;
    bool embedded_ = false;
    wxPoint hiddenAt_ = wxDefaultPosition;  // where the window was when last hidden
    bool placed_ = false;                   // placed by PlaceAt or shown and hidden again
    std::function<void()> afterFirstPaint_;
    wxTimer afterFirstPaintTimer_;
};
