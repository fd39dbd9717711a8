/*
 * Builds and fills the month control. The constructor creates two title labels and a grid, stacks
 * them in a vertical sizer and sets the displayed date to the clock's today. SetStyle applies a
 * preset or the current settings and formats the grid: a header row and six weeks, each day taking
 * three rows. It then calls ShowMonth, which walks 42 days starting in the previous month and
 * writes day numbers, lunar or festival text, holiday marks and colours, and builds the plain text
 * that GetCopyText returns. The mouse handlers pass child presses to the control, highlight a
 * hovered day and show a double-clicked day's number, while Render draws the control onto any DC.
 */
#include "calendar/wxRichCalendar.h"

#include "core/Clock.h"
#include "core/ResourceArchive.h"
#include "calendar/ChineseLunar.h"
#include "calendar/CivilDays.h"
#include "calendar/Festivals.h"
#include "calendar/PublicHolidays.h"
#include "calendar/ParentAttributes.h"
#include "calendar/wxSimpleGrid.h"
#include "calendar/wxStatic.h"

#include <wx/datetime.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/gdicmn.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

// Title labels: no mode bit, the label given at creation makes them text labels.
constexpr long TITLE_LABEL_FLAGS = 32;
// Equal column widths; every cell shows its text.
constexpr long GRID_STYLE = wxSimpleGrid::EQUAL_COLUMNS | wxSimpleGrid::TEXT_CELL;
// Six rows of seven always suffice: ShowMonth shows 1 to 7 days of the previous month, and with at
// most 31 days after them that is at most 38 of the 42 cells.
constexpr int WEEKS = 6;
constexpr int DAYS_PER_WEEK = 7;
constexpr int SUNDAY = 0;
constexpr int SATURDAY = 6;

// month is 1-12 here, and wxDateTime::Month counts January as 0.
int DaysInMonth(int year, int month) {
    return wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), year);
}

// Default family, normal slant, not underlined, no face name; only size and weight differ between
// the presets.
wxFont PresetFont(int points, wxFontWeight weight) {
    return wxFont(points, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, weight, false, wxEmptyString);
}

}  // namespace

wxRichCalendar::wxRichCalendar(wxWindow* parent, wxWindowID id)
    : wxRichCalendar(parent, id, Clock::System()) {}

wxRichCalendar::wxRichCalendar(wxWindow* parent, wxWindowID id, const Clock& clock)
    : clock_(clock) {
    // Defined values before the first SetStyle: those of "Large".
    ApplyPreset(STYLE_LARGE);
    // ApplyPreset leaves weekFullName alone, and only Custom reads it, so this gives Custom full
    // names until the settings say otherwise.
    weekFullName = true;

    // Set before Create, so the window exists with this style from the start; OnPaint fills the
    // whole client area itself through wxAutoBufferedPaintDC.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "id");

    // Created in two steps so the background style is in place before the label's window exists;
    // the labels and the grid are child windows, which wx destroys with this panel.
    titleLeft_ = new wxStatic;
    titleLeft_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    titleLeft_->Create(this, NewControlId(), wxEmptyString, wxDefaultPosition, wxDefaultSize,
                       TITLE_LABEL_FLAGS, wxDefaultValidator, "ID_CUSTOM1");
    grid_ = new wxSimpleGrid(this, NewControlId(), wxEmptyString, wxDefaultPosition,
                             wxDefaultSize, GRID_STYLE, wxDefaultValidator, "ID_CUSTOM2");
    titleRight_ = new wxStatic;
    titleRight_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    titleRight_->Create(this, NewControlId(), wxEmptyString, wxDefaultPosition, wxDefaultSize,
                        TITLE_LABEL_FLAGS, wxDefaultValidator, "ID_CUSTOM3");

    // The title row spans the full width above the grid, and the grid is centred under it.
    auto* column = new wxBoxSizer(wxVERTICAL);
    titleRow_ = new wxBoxSizer(wxHORIZONTAL);
    titleRow_->Add(titleLeft_, wxSizerFlags().Bottom().Border(wxLEFT | wxRIGHT | wxBOTTOM, 10));
    titleRow_->AddStretchSpacer(1);
    // The spacer already pushes it to the right; a horizontal box ignores
    // horizontal alignment.
    titleRow_->Add(titleRight_, wxSizerFlags().Bottom().Border(wxLEFT | wxRIGHT, 10));
    column->Add(titleRow_, wxSizerFlags().Expand());
    column->Add(grid_, wxSizerFlags().CentreHorizontal().Border(wxALL, 5));
    SetSizer(column);
    // Fit sizes the panel to its children as they are now, and SetSizeHints makes that the
    // minimum; SetStyle replaces the minimum once the grid has content.
    column->Fit(this);
    column->SetSizeHints(this);

    // Only the date is set here; the grid stays empty until SetStyle builds it and calls
    // ShowMonth.
    const wxDateTime today = clock_.Today();
    year_ = today.GetYear();
    month_ = today.GetMonth() + 1;
    day_ = today.GetDay();

    // Motion over the grid goes to OnGridMotion, which highlights days before it forwards. Presses
    // and motion on the labels are forwarded at once, so a drag can start on any part of the
    // control.
    Bind(wxEVT_PAINT, &wxRichCalendar::OnPaint, this);
    for (wxStatic* label : {titleLeft_, titleRight_}) {
        label->Bind(wxEVT_LEFT_DOWN, &wxRichCalendar::OnForwardMouse, this);
        label->Bind(wxEVT_LEFT_UP, &wxRichCalendar::OnForwardMouse, this);
        label->Bind(wxEVT_MOTION, &wxRichCalendar::OnForwardMouse, this);
    }
    grid_->Bind(wxEVT_LEFT_DOWN, &wxRichCalendar::OnForwardMouse, this);
    grid_->Bind(wxEVT_LEFT_UP, &wxRichCalendar::OnForwardMouse, this);
    grid_->Bind(wxEVT_MOTION, &wxRichCalendar::OnGridMotion, this);
    grid_->Bind(wxEVT_LEAVE_WINDOW, &wxRichCalendar::OnGridLeave, this);
    grid_->Bind(wxEVT_LEFT_DCLICK, &wxRichCalendar::OnGridDoubleClick, this);
}

void wxRichCalendar::ApplyPreset(int style) {
    // Any style other than STYLE_LARGE gets the small values. showOtherInfo and weekFullName are
    // never touched here.
    const bool large = style == STYLE_LARGE;
    // The user's "Show info" stands under every style.
    sundayFirst = false;
    showSurroundingWeek = false;
    showLines = true;
    showMouseHover = true;
    showBackgroundText = !large;
    showLundar = large;
    showTitle = large;

    // Large, for example, gets a 72-point month number on the right, while Small gets 24 points.
    titleLeftFont = PresetFont(large ? 12 : 9, wxFONTWEIGHT_BOLD);
    titleRightFont = PresetFont(large ? 72 : 24, wxFONTWEIGHT_BOLD);
    backgroundTextFont = PresetFont(large ? 196 : 96, wxFONTWEIGHT_BOLD);
    weekFont = PresetFont(12, wxFONTWEIGHT_BOLD);
    dayFont = PresetFont(large ? 24 : 12, wxFONTWEIGHT_BOLD);
    lunarFont = PresetFont(large ? 9 : 8, wxFONTWEIGHT_NORMAL);

    sundayColour = *wxRED;
    saturdayColour = *wxGREEN;
    normalColour = *wxBLACK;
    surroundingWeekColour = *wxLIGHT_GREY;
    todayColour = wxTheColourDatabase->Find("GOLDENROD");
    backgroundTextColour = wxTheColourDatabase->Find("WHEAT");
    weekFgColour = *wxWHITE;
    weekBgColour = *wxLIGHT_GREY;
    mouseHoverColour = *wxBLUE;
    linesColour = *wxLIGHT_GREY;
    titleColour = *wxBLACK;
}

// With Monday first, column 0 gives (0 + 1) % 7 = 1 (Monday) and column 6 gives 7 % 7 = 0
// (Sunday).
int wxRichCalendar::WeekdayOfColumn(int column) const {
    return sundayFirst ? column : (column + 1) % DAYS_PER_WEEK;
}

void wxRichCalendar::SetStyle(int style) {
    // Styles are 0 (Large), 1 (Small) and 2 (Custom); anything else asserts and changes nothing.
    wxCHECK_RET(style >= STYLE_LARGE && style <= STYLE_CUSTOM, "unknown calendar style");
    // Re-applying a preset would give the same grid, but Custom always rebuilds because its
    // settings may have changed since.
    if (style == style_ && style != STYLE_CUSTOM)
        return;
    style_ = style;
    // Presets decide the header names by style, Large full and Small abbreviated; Custom follows
    // weekFullName.
    bool fullNames = weekFullName;
    if (style != STYLE_CUSTOM) {
        ApplyPreset(style);
        fullNames = style == STYLE_LARGE;
    }

    grid_->ClearCells();
    // 1 header row + 3 lines × 6 weeks = 19 rows; ShowMonth fills cells only when the grid has
    // exactly this many rows.
    grid_->SetGridSize(LINES_PER_DAY * WEEKS + 1, DAYS_PER_WEEK);
    grid_->SetHighlightColour(mouseHoverColour);
    grid_->SetLineColour(linesColour);
    // With the day information, a day keeps room for its 休 or 班 whether it
    // has one or not: the month does not widen when the holidays arrive.
    const wxString off = PublicHolidays::MarkText(PublicHolidays::Mark::DayOff);
    const wxString work = PublicHolidays::MarkText(PublicHolidays::Mark::Workday);
    // With the day information off, an empty string reserves no room; with it on, room is reserved
    // for whichever of the two marks is longer.
    grid_->SetMarkFont(lunarFont, !showOtherInfo ? wxString() : off.length() >= work.length() ? off : work);

    // The copy text always uses the abbreviated names, whatever the grid header shows.
    weekHeaderText_ = "\n";
    for (int c = 0; c < DAYS_PER_WEEK; ++c) {
        const auto weekday = static_cast<wxDateTime::WeekDay>(WeekdayOfColumn(c));
        wxString abbreviated = wxDateTime::GetWeekDayName(weekday, wxDateTime::Name_Abbr);
        const wxString full = wxDateTime::GetWeekDayName(weekday, wxDateTime::Name_Full);
        // Some locales abbreviate to 星期日 .. 星期六; the header wants 日 .. 六.
        if (abbreviated.Contains(wxString::FromUTF8("星期")))
            abbreviated = abbreviated.Last();
        weekHeaderText_ << abbreviated << ' ';
        grid_->SetCellText(0, c, fullNames ? full : abbreviated);
        grid_->SetCellInsets(0, c, 5, 5, 5, 5);
        grid_->SetCellColours(0, c, weekFgColour, weekBgColour);
        grid_->SetCellFont(0, c, weekFont);
        // The line bits are ORed into the flags the cell already has, so the text flag set by the
        // grid style is kept.
        if (showLines)
            grid_->SetCellFlags(0, c, grid_->GetCellFlags(0, c) | wxSimpleGrid::LINES_ALL);
    }

    // The three lines of a day form one framed box.
    struct LineFormat {
        int left, top, right, bottom;
        int lineBits;
    };
    // Each entry gives the insets (left, top, right, bottom) and the borders of one line. The top
    // line is open at the bottom and the bottom line at the top, so the three cells draw one box.
    static const LineFormat lines[LINES_PER_DAY] = {
        {3, 3, 3, 0, wxSimpleGrid::LINE_TOP | wxSimpleGrid::LINE_LEFT | wxSimpleGrid::LINE_RIGHT},
        {3, 1, 3, 1, wxSimpleGrid::LINE_LEFT | wxSimpleGrid::LINE_RIGHT},
        {3, 0, 3, 3, wxSimpleGrid::LINE_LEFT | wxSimpleGrid::LINE_RIGHT | wxSimpleGrid::LINE_BOTTOM},
    };
    for (int w = 0; w < WEEKS; ++w) {
        for (int c = 0; c < DAYS_PER_WEEK; ++c) {
            for (int line = 0; line < LINES_PER_DAY; ++line) {
                const int row = 1 + LINES_PER_DAY * w + line;
                const LineFormat& format = lines[line];
                grid_->SetCellInsets(row, c, format.left, format.top, format.right, format.bottom);
                grid_->SetCellFont(row, c, line == 0 ? dayFont : lunarFont);
                // Only the day-number line gets room for the mark, matching the mark font set
                // above.
                if (line == 0 && showOtherInfo)
                    grid_->SetCellFlags(row, c, grid_->GetCellFlags(row, c) | wxSimpleGrid::MARK_ROOM);
                if (showLines)
                    grid_->SetCellFlags(row, c, grid_->GetCellFlags(row, c) | format.lineBits);
            }
        }
    }

    // The grid was rebuilt, so the month is filled again from day 1; GetDisplayedDay reads 1 after
    // any SetStyle.
    ShowMonth(year_, month_, 1);

    // Fonts and text may have changed size, so the cached best size is discarded before it is read
    // below.
    InvalidateBestSize();
    // The toolkit never lets the best size fall below the minimum size, so the
    // old minimum goes first: "Small" after "Large" must be able to shrink.
    SetMinSize(wxDefaultSize);
    SetMinSize(GetBestSize());
    Refresh();
}

void wxRichCalendar::ShowMonth(int year, int month, int day) {
    // Only the month is checked; the year and day are stored as given.
    wxCHECK_RET(month >= 1 && month <= 12, "month outside 1..12");

    // The left label shows the month name and the right label the number. titleText_ adds the year
    // for the copy text and is left empty when the title is hidden.
    if (showTitle) {
        GetSizer()->Show(titleRow_, true);
        const wxString monthName =
            wxDateTime::GetMonthName(static_cast<wxDateTime::Month>(month - 1), wxDateTime::Name_Full);
        for (wxStatic* label : {titleLeft_, titleRight_})
            label->SetForegroundColour(titleColour);
        titleLeft_->SetFont(titleLeftFont);
        titleLeft_->SetLabel(monthName);
        titleRight_->SetFont(titleRightFont);
        titleRight_->SetLabel(DecimalText(month));
        titleText_ = monthName + " " + DecimalText(year);
    } else {
        GetSizer()->Show(titleRow_, false);
        titleText_.clear();
    }

    year_ = year;
    month_ = month;
    day_ = day;

    const wxDateTime today = clock_.Today();
    // 0 when today lies in another month; day numbers start at 1, so no cell matches then.
    const int todayDay =
        (today.GetYear() == year && today.GetMonth() + 1 == month) ? today.GetDay() : 0;

    // The month before and after, each with its own year.
    const int prevYear = month == 1 ? year - 1 : year;
    const int prevMonth = month == 1 ? 12 : month - 1;
    const int nextYear = month == 12 ? year + 1 : year;
    const int nextMonth = month == 12 ? 1 : month + 1;
    const int prevLast = DaysInMonth(prevYear, prevMonth);
    const int last = DaysInMonth(year, month);
    const int prevLastWeekday = WeekdayOf(prevYear, prevMonth, prevLast);
    // Days of the previous month before the 1st; a month starting in the
    // first column is preceded by a whole week.
    const int leading = sundayFirst ? prevLastWeekday : (prevLastWeekday == 0 ? 6 : prevLastWeekday - 1);

    // The rows that this month's days need exist only once SetStyle has built the grid.
    if (grid_->GetRowCount() == LINES_PER_DAY * WEEKS + 1) {
        enum Phase { PREVIOUS, CURRENT, NEXT };
        Phase phase = PREVIOUS;
        // The walk starts leading days before the previous month's last day, so leading + 1
        // previous days are shown; with a 31-day previous month and leading 2, it starts at 29.
        int j = prevLast - leading;
        wxColour textColour = normalColour;
        // One converter is reused for every cell and set to each day in turn.
        ChineseLunar lunar;
        daysText_.clear();
        for (int w = 0; w < WEEKS; ++w) {
            for (int c = 0; c < DAYS_PER_WEEK; ++c) {
                const int y = phase == PREVIOUS ? prevYear : phase == NEXT ? nextYear : year;
                const int m = phase == PREVIOUS ? prevMonth : phase == NEXT ? nextMonth : month;
                // A festival takes the line first, then a solar term, then the lunar day. When
                // none applies, the line gets a single space.
                wxString lunarText = " ";
                const bool converted = lunar.SetSolarDate(y, m, j, 1);
                const char* festival = showOtherInfo ? Festivals::NameOf(lunar) : nullptr;
                if (festival) {
                    lunarText = wxGetTranslation(festival);
                } else if (converted) {
                    // The converter returns narrow encoded bytes, which TextFromGbk turns into a
                    // wxString.
                    std::string gbk = lunar.GetSolarTermText();
                    if (gbk.empty())
                        gbk = lunar.GetLunarText(1);
                    lunarText = TextFromGbk(gbk.data(), gbk.size());
                }
                const PublicHolidays::Mark mark =
                    showOtherInfo && holidays_ ? holidays_->MarkOf(y, m, j) : PublicHolidays::Mark::None;

                // An invalid wxColour on every cell but today's.
                wxColour background;
                const bool inMonth = phase == CURRENT;
                const wxString dayText = DecimalText(j);
                if (inMonth) {
                    // "%2d ": right-aligned in two characters, then a space.
                    daysText_ << (j < 10 ? " " : "") << dayText << ' ';
                    // Only the current month can carry the today colour, so the same day number in
                    // a neighbouring month is never marked.
                    if (j == todayDay)
                        background = todayColour;
                    const int weekday = WeekdayOfColumn(c);
                    // Holiday marks outrank weekdays. A day off is drawn in the Sunday colour on
                    // any weekday, and a make-up workday on a Saturday is drawn in the normal
                    // colour, not the Saturday one.
                    textColour = mark == PublicHolidays::Mark::DayOff    ? sundayColour
                                 : mark == PublicHolidays::Mark::Workday ? normalColour
                                 : weekday == SUNDAY                     ? sundayColour
                                 : weekday == SATURDAY                   ? saturdayColour
                                                                         : normalColour;
                } else {
                    // Hidden neighbours keep whatever colour they had.
                    if (showSurroundingWeek)
                        textColour = surroundingWeekColour;
                    // Three spaces take the width of a "%2d " day, so the columns of the copy text
                    // stay aligned.
                    daysText_ << "   ";
                }

                const int first = 1 + LINES_PER_DAY * w;
                for (int line = 0; line < LINES_PER_DAY; ++line) {
                    const int row = first + line;
                    // All three lines of a day are shown or hidden together; neighbouring months'
                    // days are shown only with showSurroundingWeek.
                    grid_->SetCellVisible(row, c, inMonth || showSurroundingWeek);
                    if (line == 0) {
                        grid_->SetCellText(row, c, dayText);
                        grid_->SetCellMark(row, c, PublicHolidays::MarkText(mark));
                    } else if (line == 1 && showLundar) {
                        grid_->SetCellText(row, c, lunarText);
                    }
                    grid_->SetCellColours(row, c, textColour, background);
                }

                ++j;
                // At the end of a month the counter restarts at 1 in the next phase. NEXT never
                // ends, since at most 13 of its days are needed.
                if (phase == PREVIOUS && j > prevLast) {
                    phase = CURRENT;
                    j = 1;
                } else if (phase == CURRENT && j > last) {
                    phase = NEXT;
                    j = 1;
                }
            }
            // One text line per week, so the copy text always has six lines of days.
            daysText_ << '\n';
        }
        // Cell positions are computed once, after every text has been set.
        grid_->LayoutCells();
    }

    // The grid's own label carries the large month number drawn behind the days, in its own font
    // and colour.
    if (showBackgroundText) {
        grid_->SetFont(backgroundTextFont);
        grid_->SetForegroundColour(backgroundTextColour);
        grid_->SetLabel(DecimalText(month));
    } else {
        grid_->SetLabel(wxEmptyString);
    }

    InvalidateBestSize();
    Layout();
    Refresh();
}

void wxRichCalendar::SetHolidays(std::shared_ptr<const PublicHolidays> holidays) {
    holidays_ = std::move(holidays);
    // style_ >= 0 means SetStyle has built the grid; before that there is nothing to refill, and
    // the first SetStyle will use the table anyway.
    if (showOtherInfo && style_ >= 0)
        ShowMonth(year_, month_, day_);
}

wxString wxRichCalendar::GetCopyText() const {
    wxString text = "\n";
    if (!titleText_.empty()) {
        // Centred over the header by narrow-encoding width, as a fixed-pitch reader sees it.
        const long header = static_cast<long>(MultibyteLength(weekHeaderText_));
        const long title = static_cast<long>(MultibyteLength(titleText_));
        // Example: a header measuring 30 and a title measuring 14 give a pad of 8 spaces; a title
        // wider than the header gets no pad.
        const long pad = std::max(0L, (header - title) / 2);
        text << wxString(' ', pad) << titleText_;
    }
    // weekHeaderText_ starts with a newline, so a blank line separates the title from the header.
    text << '\n' << weekHeaderText_ << '\n' << daysText_;
    return text;
}

namespace {

// The settings members by key, in the order of the Flag, ColourItem and FontItem enums.
constexpr bool wxRichCalendar::*FLAG_MEMBERS[] = {
    &wxRichCalendar::sundayFirst,        &wxRichCalendar::showSurroundingWeek,
    &wxRichCalendar::showLines,          &wxRichCalendar::showBackgroundText,
    &wxRichCalendar::showLundar,         &wxRichCalendar::showOtherInfo,
    &wxRichCalendar::showMouseHover,     &wxRichCalendar::showTitle,
    &wxRichCalendar::weekFullName,
};
// Each table is indexed by its enum value, so an entry's position must match the enum's order.
constexpr wxColour wxRichCalendar::*COLOUR_MEMBERS[] = {
    &wxRichCalendar::titleColour,        &wxRichCalendar::backgroundTextColour,
    &wxRichCalendar::weekFgColour,       &wxRichCalendar::weekBgColour,
    &wxRichCalendar::sundayColour,       &wxRichCalendar::saturdayColour,
    &wxRichCalendar::normalColour,       &wxRichCalendar::surroundingWeekColour,
    &wxRichCalendar::todayColour,        &wxRichCalendar::mouseHoverColour,
    &wxRichCalendar::linesColour,
};
constexpr wxFont wxRichCalendar::*FONT_MEMBERS[] = {
    &wxRichCalendar::titleLeftFont, &wxRichCalendar::titleRightFont, &wxRichCalendar::weekFont,
    &wxRichCalendar::dayFont,       &wxRichCalendar::lunarFont,      &wxRichCalendar::backgroundTextFont,
};

template <typename Table>
bool IsKey(const Table& table, int key) {
    // WXSIZEOF gives the element count; the flag table has 9 entries, so keys 0-8 pass and 9 is
    // rejected.
    return key >= 0 && key < static_cast<int>(WXSIZEOF(table));
}

}  // namespace

void wxRichCalendar::SetFlag(Flag flag, bool on) {
    wxCHECK_RET(IsKey(FLAG_MEMBERS, flag), "unknown flag");
    // Writes through the member pointer only; the grid keeps its look until the next
    // SetStyle(STYLE_CUSTOM).
    this->*FLAG_MEMBERS[flag] = on;
}

bool wxRichCalendar::GetFlag(Flag flag) const {
    // An unknown key asserts and reads as false; the colour and font getters return a
    // default-constructed object instead.
    wxCHECK_MSG(IsKey(FLAG_MEMBERS, flag), false, "unknown flag");
    return this->*FLAG_MEMBERS[flag];
}

void wxRichCalendar::SetItemColour(ColourItem item, const wxColour& colour) {
    wxCHECK_RET(IsKey(COLOUR_MEMBERS, item), "unknown colour item");
    this->*COLOUR_MEMBERS[item] = colour;
}

wxColour wxRichCalendar::GetItemColour(ColourItem item) const {
    wxCHECK_MSG(IsKey(COLOUR_MEMBERS, item), wxColour(), "unknown colour item");
    return this->*COLOUR_MEMBERS[item];
}

void wxRichCalendar::SetItemFont(FontItem item, const wxFont& font) {
    wxCHECK_RET(IsKey(FONT_MEMBERS, item), "unknown font item");
    this->*FONT_MEMBERS[item] = font;
}

wxFont wxRichCalendar::GetItemFont(FontItem item) const {
    wxCHECK_MSG(IsKey(FONT_MEMBERS, item), wxFont(), "unknown font item");
    return this->*FONT_MEMBERS[item];
}

wxVisualAttributes wxRichCalendar::GetDefaultAttributes() const {
    return ParentAttributes(this, wxPanel::GetClassDefaultAttributes());
}

void wxRichCalendar::Render(wxDC& dc) const {
    const wxSize size = GetClientSize();
    // The transparent pen keeps the filled rectangle borderless; both are reset afterwards so the
    // children start from a neutral DC.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);

    // Offsets are added to the DC's current origin, so a DC that is already shifted still gets
    // each child in the right place.
    const wxPoint origin = dc.GetDeviceOrigin();
    auto renderChild = [&](const wxWindow* child, auto render) {
        if (!child->IsShown())
            return;
        const wxPoint at = child->GetPosition();
        // Each child draws from its own top-left corner, so the origin moves to the child's
        // position within the control and is restored after it.
        dc.SetDeviceOrigin(origin.x + at.x, origin.y + at.y);
        render();
        dc.SetDeviceOrigin(origin.x, origin.y);
    };
    renderChild(titleLeft_, [&] { titleLeft_->Render(dc); });
    renderChild(titleRight_, [&] { titleRight_->Render(dc); });
    renderChild(grid_, [&] { grid_->Render(dc); });
}

wxBitmap wxRichCalendar::RenderBitmap() const {
    const wxSize size = GetClientSize();
    // A client area of zero width or height still gives a valid 1-pixel bitmap.
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1));
    wxMemoryDC dc(bitmap);
    Render(dc);
    // Deselecting the bitmap from the memory DC before returning it is required before the bitmap
    // is used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void wxRichCalendar::SetHandPointer(bool hand) {
    // Motion arrives often; the cached state keeps the cursor from being set again on every move.
    if (hand == handPointer_)
        return;
    handPointer_ = hand;
    // wxNullCursor restores the default arrow.
    SetCursor(hand ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
}

void wxRichCalendar::OnPaint(wxPaintEvent&) {
    // Only the panel's background is painted here; the children paint themselves.
    wxAutoBufferedPaintDC dc(this);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(GetClientSize());
}

void wxRichCalendar::OnForwardMouse(wxMouseEvent& event) {
    // Whoever listens to the month control (the calendar window's drag) sees
    // presses made anywhere on it. The event keeps its child coordinates.
    if (!GetEventHandler()->ProcessEvent(event))
        event.Skip();
}

void wxRichCalendar::OnGridMotion(wxMouseEvent& event) {
    if (showMouseHover) {
        const int column = grid_->ColumnAt(event.GetX());
        const int row = grid_->RowAt(event.GetY());
        // Row 0 is the weekday header and never highlights.
        if (row >= 1 && column >= 0 && grid_->IsCellVisible(row, column)) {
            // Rounds down to the group's first row: for row 8, (8 - 1) / 3 × 3 + 1 = 7, so rows 7,
            // 8 and 9 are highlighted.
            const int first = 1 + (row - 1) / LINES_PER_DAY * LINES_PER_DAY;
            const int rows[LINES_PER_DAY] = {first, first + 1, first + 2};
            const int columns[LINES_PER_DAY] = {column, column, column};
            SetHandPointer(true);
            grid_->SetHighlight(LINES_PER_DAY, rows, columns);
            // Motion over a highlighted day ends here and is not forwarded.
            return;
        }
        // The header, above the grid, or a hidden day.
        SetHandPointer(false);
        grid_->SetHighlight(0, nullptr, nullptr);
    }
    // Reached with hover off, or off any visible day.
    OnForwardMouse(event);
}

void wxRichCalendar::OnGridLeave(wxMouseEvent& event) {
    if (showMouseHover) {
        SetHandPointer(false);
        grid_->SetHighlight(0, nullptr, nullptr);
    }
    // Skip lets other handlers of the grid also see the leave.
    event.Skip();
}

void wxRichCalendar::OnGridDoubleClick(wxMouseEvent& event) {
    const int column = grid_->ColumnAt(event.GetX());
    const int row = grid_->RowAt(event.GetY());
    // Clicks outside the cells or on a hidden day do nothing.
    if (row < 0 || column < 0 || !grid_->IsCellVisible(row, column))
        return;
    // The first line of the day's group: its day number; the header is its own group.
    const int first = row == 0 ? 0 : 1 + (row - 1) / LINES_PER_DAY * LINES_PER_DAY;
    wxMessageBox(grid_->GetCellText(first, column), _("Message"), wxOK | wxCENTRE, this);
}
