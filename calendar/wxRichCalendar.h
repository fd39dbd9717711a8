// The month control of the desktop calendar: a title row (month name and
// number), a header of weekday names and six weeks of days, each day three
// grid lines: the day number (with 休 or 班 in its corner on public holidays
// and make-up workdays), its festival, solar term or lunar day, and an empty
// line.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/panel.h>

#include <memory>

class Clock;
class PublicHolidays;
class wxBoxSizer;
class wxDC;
class wxSimpleGrid;
class wxStatic;

class wxRichCalendar : public wxPanel {
public:
    /// Styles of SetStyle: two fixed presets and the values written into the control.
    enum {
        STYLE_LARGE = 0,
        STYLE_SMALL = 1,
        STYLE_CUSTOM = 2
    };
    /// The boolean settings, named after their settings keys.
    enum Flag {
        SUNDAY_FIRST,
        SHOW_SURROUNDING_WEEK,
        SHOW_LINES,
        SHOW_BACKGROUND_TEXT,
        SHOW_LUNDAR,
        SHOW_OTHER_INFO,
        SHOW_MOUSE_HOVER,
        SHOW_TITLE,
        WEEK_FULL_NAME
    };
    /// The colour settings, named after their settings keys.
    enum ColourItem {
        TITLE_COLOUR,
        BACKGROUND_TEXT_COLOUR,
        WEEK_FG_COLOUR,
        WEEK_BG_COLOUR,
        SUNDAY_COLOUR,
        SATURDAY_COLOUR,
        NORMAL_COLOUR,
        SURROUNDING_WEEK_COLOUR,
        TODAY_COLOUR,
        MOUSE_HOVER_COLOUR,
        LINES_COLOUR
    };
    /// The font settings, named after their settings keys.
    enum FontItem {
        TITLE_LEFT_FONT,
        TITLE_RIGHT_FONT,
        WEEK_FONT,
        DAY_FONT,
        LUNAR_FONT,
        BACKGROUND_TEXT_FONT
    };
    /// Grid lines per day: day number, lunar text, third line.
    static constexpr int LINES_PER_DAY = 3;

    /// Builds the title labels, the grid and the layout; shows nothing until
    /// the first SetStyle. The displayed date starts as today; `clock` says
    /// what today is, here and for the today mark, and must outlive the control.
    wxRichCalendar(wxWindow* parent, wxWindowID id, const Clock& clock);
    /// The same on the computer's clock.
    wxRichCalendar(wxWindow* parent, wxWindowID id);

    /// Applies preset 0 ("Large") or 1 ("Small"), or 2 ("Custom": the current
    /// settings), rebuilds the grid and shows the displayed month again. A
    /// repeated style does nothing, except Custom.
    void SetStyle(int style);
    /// The last style applied; -1 before the first SetStyle.
    int GetStyle() const { return style_; }

    /// Fills the grid with month 1-12 of `year` and lays out the children
    /// within the current size. Today's three cells are marked when today
    /// lies in that month.
    void ShowMonth(int year, int month, int day);
    int GetDisplayedYear() const { return year_; }
    int GetDisplayedMonth() const { return month_; }
    int GetDisplayedDay() const { return day_; }

    /// The month as plain text: centred title, weekday header, six lines of days.
    wxString GetCopyText() const;

    /// The public holidays and make-up workdays to mark (null: none known
    /// yet); shows the month again with them when "Show info" is on.
    void SetHolidays(std::shared_ptr<const PublicHolidays> holidays);

    // Settings. They take effect at the next SetStyle(STYLE_CUSTOM); the
    // presets overwrite them.
    /// Writes one boolean setting.
    void SetFlag(Flag flag, bool on);
    bool GetFlag(Flag flag) const;
    /// Writes one colour setting (a null colour is allowed, e.g. no week background).
    void SetItemColour(ColourItem item, const wxColour& colour);
    wxColour GetItemColour(ColourItem item) const;
    /// Writes one font setting.
    void SetItemFont(FontItem item, const wxFont& font);
    wxFont GetItemFont(FontItem item) const;

    wxSimpleGrid* GetGrid() const { return grid_; }
    wxStatic* GetTitleLeft() const { return titleLeft_; }
    wxStatic* GetTitleRight() const { return titleRight_; }

    /// Draws the control and its shown children as they look now onto `dc`.
    void Render(wxDC& dc) const;
    /// The control's client area as a bitmap, drawn by Render.
    wxBitmap RenderBitmap() const;

    wxVisualAttributes GetDefaultAttributes() const override;

    // The settings, public as the settings dialog writes them; SetFlag,
    // SetItemColour and SetItemFont write the same members by key.
    bool sundayFirst;
    bool showSurroundingWeek;
    bool showLines;
    bool showBackgroundText;
    bool showLundar;
    /// The day information: a festival on the lunar line before the solar
    /// term, and 休 or 班 with the Sunday or working-day colour on public
    /// holidays and make-up workdays. The presets leave it as it is.
    bool showOtherInfo = true;
    bool showMouseHover;
    bool showTitle;
    bool weekFullName;  ///< under Custom: full weekday names in the header
    wxFont titleLeftFont;
    wxFont titleRightFont;
    wxFont weekFont;
    wxFont dayFont;
    wxFont lunarFont;
    wxFont backgroundTextFont;
    wxColour titleColour;
    wxColour backgroundTextColour;
    wxColour weekFgColour;
    wxColour weekBgColour;
    wxColour sundayColour;
    wxColour saturdayColour;
    wxColour normalColour;
    wxColour surroundingWeekColour;
    wxColour todayColour;
    wxColour mouseHoverColour;
    wxColour linesColour;

private:
    void ApplyPreset(int style);
    /// Weekday (0 Sunday .. 6 Saturday) shown in grid column `column`.
    int WeekdayOfColumn(int column) const;
    void SetHandPointer(bool hand);

    void OnPaint(wxPaintEvent& event);
    void OnForwardMouse(wxMouseEvent& event);
    void OnGridMotion(wxMouseEvent& event);
    void OnGridLeave(wxMouseEvent& event);
    void OnGridDoubleClick(wxMouseEvent& event);

    const Clock& clock_;
    wxStatic* titleLeft_ = nullptr;
    wxStatic* titleRight_ = nullptr;
    wxSimpleGrid* grid_ = nullptr;
    wxBoxSizer* titleRow_ = nullptr;

    int style_ = -1;
    int year_ = 0;
    int month_ = 0;
    int day_ = 0;
    bool handPointer_ = false;
    wxString titleText_;
    wxString weekHeaderText_;
    wxString daysText_;
    std::shared_ptr<const PublicHolidays> holidays_;
};
