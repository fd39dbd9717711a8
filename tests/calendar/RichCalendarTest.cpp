// The month control in real windows on a virtual display, in the Chinese
// locale the program runs with: month layout, lunar texts, today mark,
// styles, copy text, hover, double click and mouse forwarding.
#include "calendar/wxRichCalendar.h"

#include "calendar/PublicHolidays.h"
#include "calendar/wxSimpleGrid.h"
#include "calendar/wxStatic.h"

#include "ChineseLocale.h"
#include "FakeClock.h"
#include "ModalRecorder.h"
#include "PixelProbe.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// Exercises the month control inside a borderless frame whose clock is a fake set to 17 May 2024,
// reading results through the inner grid that GetGrid returns: cell text, text and background
// colours, line flags, visibility and highlight state. Row 0 of the grid holds the weekday names
// and every day takes LINES_PER_DAY rows below it, so DayRow turns a week index into the row of
// its number line, with the lunar line at +1 and the third line at +2. Settings are written with
// SetFlag and only take effect on the following SetStyle(STYLE_CUSTOM), after which a test shows a
// month and inspects it; pixel and pointer tests first call ShowOnScreen. The mouse fixture binds
// recorders on the calendar so a test can tell which child a forwarded event came from. U turns
// the UTF-8 literals used throughout into wxString.
wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }

// Background of the frame; the calendar, its grid and its title labels are expected to take it,
// and the pixel probes check empty cell interiors against it.
const wxColour kWindowBackground(254, 254, 254);

// Example: if LINES_PER_DAY is 3, as the three-line checks below assume, week 0 starts at row 1
// and week 2 at row 7.
int DayRow(int week) { return 1 + wxRichCalendar::LINES_PER_DAY * week; }

class RichCalendarTest : public testing::Test {
protected:
    // The calendar reads today from clock_, so changing the fake clock changes which day is
    // marked; the sizer gives it proportion 1 and Expand so it fills the frame. The frame stays
    // hidden until ShowOnScreen, which is enough for tests that inspect cell state only.
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, wxEmptyString, wxPoint(100, 100), wxDefaultSize,
                             wxBORDER_NONE);
        frame_->SetBackgroundColour(kWindowBackground);
        calendar_ = new wxRichCalendar(frame_, wxID_ANY, clock_);
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(calendar_, wxSizerFlags(1).Expand());
        frame_->SetSizer(sizer);
        // The grid belongs to the calendar; this pointer is only valid while the frame lives.
        grid_ = calendar_->GetGrid();
    }
    // Destroy schedules the frame's deletion, and the calendar and grid go with it, so the raw
    // pointers are never deleted here.
    void TearDown() override { frame_->Destroy(); }

    // The settings dialog's way: write the settings, then apply Custom.
    void ApplyCustom(bool sundayFirst, bool surroundings, bool title = true, bool info = false) {
        // Lunar text, lines and hover are switched on and background text and full week names off;
        // a test wanting other values sets them afterwards and calls SetStyle(STYLE_CUSTOM) again.
        calendar_->SetFlag(wxRichCalendar::SUNDAY_FIRST, sundayFirst);
        calendar_->SetFlag(wxRichCalendar::SHOW_OTHER_INFO, info);
        calendar_->SetFlag(wxRichCalendar::SHOW_SURROUNDING_WEEK, surroundings);
        calendar_->SetFlag(wxRichCalendar::SHOW_TITLE, title);
        calendar_->SetFlag(wxRichCalendar::SHOW_LUNDAR, true);
        calendar_->SetFlag(wxRichCalendar::SHOW_LINES, true);
        calendar_->SetFlag(wxRichCalendar::SHOW_BACKGROUND_TEXT, false);
        calendar_->SetFlag(wxRichCalendar::SHOW_MOUSE_HOVER, true);
        calendar_->SetFlag(wxRichCalendar::WEEK_FULL_NAME, false);
        // Custom rebuilds the grid from the flags just written;
        // a_repeated_style_does_nothing_except_custom shows it does so on every call.
        calendar_->SetStyle(wxRichCalendar::STYLE_CUSTOM);
    }

    void ShowOnScreen() {
        // Fits the frame to the calendar's best size before it is shown.
        frame_->GetSizer()->SetSizeHints(frame_);
        frame_->Show();
        // An ASSERT inside a helper only leaves the helper, so a test continues even if the grid
        // never appears.
        ASSERT_TRUE(testsupport::WaitFor([&] { return grid_->IsShownOnScreen(); }));
        // Drains pending size and paint events so pixel and pointer checks see a settled window.
        testsupport::PumpEvents();
    }

    wxPoint ScreenPointOfCell(int row, int column) const {
        const wxRect cell = grid_->GetCellRect(row, column);
        // Screen coordinates, because wxUIActionSimulator moves the real pointer.
        return grid_->ClientToScreen(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
    }

    // (week, column) of the in-month cell showing `day`; the neighbours must be hidden.
    std::pair<int, int> CellOfDay(int day) const {
        // Only visible cells count: with neighbouring weeks shown, February 2015 with Sunday first
        // would first match the January 25 in week 0 when asked for 25.
        for (int w = 0; w < 6; ++w)
            for (int c = 0; c < 7; ++c)
                if (grid_->IsCellVisible(DayRow(w), c) && grid_->GetCellText(DayRow(w), c) == wxString::Format("%d", day))
                    return {w, c};
        // A non-fatal failure; (0, 0) lets the caller carry on and report its own mismatch.
        ADD_FAILURE() << "day " << day << " not shown";
        return {0, 0};
    }

    std::vector<wxString> Header() const {
        std::vector<wxString> names;
        for (int c = 0; c < 7; ++c)
            names.push_back(grid_->GetCellText(0, c));
        return names;
    }

    /// The cells filled with a background colour, row by row.
    std::vector<std::pair<int, int>> MarkedCells() const {
        std::vector<std::pair<int, int>> marked;
        // Starting at row 1 skips the header; a cell counts when any background colour is set, and
        // the order is row by row, so today's lines come back number line first.
        for (int r = 1; r < grid_->GetRowCount(); ++r)
            for (int c = 0; c < 7; ++c)
                if (grid_->GetCellBackgroundColour(r, c).IsOk()) marked.emplace_back(r, c);
        return marked;
    }

    // Today, as the month control sees it.
    testsupport::FakeClock clock_{testsupport::At(2024, 5, 17, 8, 30)};
    wxFrame* frame_ = nullptr;
    wxRichCalendar* calendar_ = nullptr;
    wxSimpleGrid* grid_ = nullptr;
};

TEST_F(RichCalendarTest, february_2015_with_sunday_first) {
    // Sunday first with neighbouring weeks shown; 1 February 2015 is a Sunday, so week 0 is all of
    // January's 25 to 31 and week 5 all of March's 1 to 7.
    ApplyCustom(true, true);
    calendar_->ShowMonth(2015, 2, 1);

    EXPECT_EQ(Header(), (std::vector<wxString>{U("日"), U("一"), U("二"), U("三"), U("四"), U("五"), U("六")}));
    const int expected[6][7] = {
        {25, 26, 27, 28, 29, 30, 31}, {1, 2, 3, 4, 5, 6, 7},       {8, 9, 10, 11, 12, 13, 14},
        {15, 16, 17, 18, 19, 20, 21}, {22, 23, 24, 25, 26, 27, 28}, {1, 2, 3, 4, 5, 6, 7},
    };
    for (int w = 0; w < 6; ++w)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(grid_->GetCellText(DayRow(w), c), wxString::Format("%d", expected[w][c]))
                << "week " << w << " column " << c;

    // Both neighbouring weeks use this item colour, the first and the last cell of the six weeks
    // alike.
    const wxColour grey = calendar_->GetItemColour(wxRichCalendar::SURROUNDING_WEEK_COLOUR);
    EXPECT_EQ(grid_->GetCellTextColour(DayRow(0), 0), grey);
    EXPECT_EQ(grid_->GetCellTextColour(DayRow(5), 6), grey);
    // With Sunday first, Sundays are column 0 and Saturdays column 6.
    EXPECT_EQ(grid_->GetCellTextColour(DayRow(1), 0), calendar_->sundayColour);
    EXPECT_EQ(grid_->GetCellTextColour(DayRow(1), 6), calendar_->saturdayColour);
    EXPECT_EQ(grid_->GetCellTextColour(DayRow(1), 3), calendar_->normalColour);
    // All three lines of a day carry its colour.
    EXPECT_EQ(grid_->GetCellTextColour(DayRow(1) + 1, 0), calendar_->sundayColour);
    EXPECT_EQ(grid_->GetCellTextColour(DayRow(1) + 2, 0), calendar_->sundayColour);

    // 4 February is 立春; 19 February 2015, the lunar new year, is also 雨水,
    // and the term wins; 20 February is 初二; 31 January is 十二.
    EXPECT_EQ(grid_->GetCellText(DayRow(1) + 1, 3), U("立春"));
    EXPECT_EQ(grid_->GetCellText(DayRow(3) + 1, 4), U("雨水"));
    EXPECT_EQ(grid_->GetCellText(DayRow(3) + 1, 5), U("初二"));
    EXPECT_EQ(grid_->GetCellText(DayRow(0) + 1, 6), U("十二"));
    // The third line of a day carries no text.
    EXPECT_EQ(grid_->GetCellText(DayRow(0) + 2, 6), wxString());
}

TEST_F(RichCalendarTest, march_2024_with_monday_first_and_its_copy_text) {
    // Monday first without neighbours; 1 March 2024 is a Friday, so it sits in column 4.
    ApplyCustom(false, false);
    calendar_->ShowMonth(2024, 3, 1);

    for (int c = 0; c < 4; ++c)
        EXPECT_FALSE(grid_->IsCellVisible(DayRow(0), c)) << "February day in column " << c;
    // A hidden cell still holds its February day; only its visibility is off.
    EXPECT_EQ(grid_->GetCellText(DayRow(0), 0), "26");
    EXPECT_EQ(grid_->GetCellText(DayRow(0), 4), "1");
    // With Monday first, Sunday is column 6.
    EXPECT_EQ(grid_->GetCellTextColour(DayRow(0), 6), calendar_->sundayColour);

    // zh_CN.UTF-8: the header is 1 + 7 x 4 bytes, the title "三月 2024" 11 bytes.
    const wxString expected = U(
        "\n"
        "         三月 2024\n"
        "\n"
        "一 二 三 四 五 六 日 \n"
        "             1  2  3 \n"
        " 4  5  6  7  8  9 10 \n"
        "11 12 13 14 15 16 17 \n"
        "18 19 20 21 22 23 24 \n"
        "25 26 27 28 29 30 31 \n"
        "                     \n");
    // Hidden days become blanks, each day takes two right-aligned characters and a space, and six
    // week lines are emitted, so March's five weeks end with one blank line.
    EXPECT_EQ(calendar_->GetCopyText(), expected);
    EXPECT_EQ(calendar_->GetTitleLeft()->GetLabel(), U("三月"));
    // The right title shows the month number, the left one its name.
    EXPECT_EQ(calendar_->GetTitleRight()->GetLabel(), "3");
}

TEST_F(RichCalendarTest, copy_text_with_the_title_hidden) {
    // The small preset hides the title and, as the header shows, puts Monday first.
    calendar_->SetStyle(wxRichCalendar::STYLE_SMALL);
    calendar_->ShowMonth(2015, 2, 1);
    const wxString text = calendar_->GetCopyText();
    // The three leading newlines stand where the blank, title and blank lines are in copy_text
    // with a title.
    EXPECT_TRUE(text.StartsWith(U("\n\n\n一 二 三 四 五 六 日 \n"))) << text;
    // February 2015 begins on a Sunday, the last column when Monday comes first.
    EXPECT_TRUE(text.EndsWith(U(
        "                   1 \n"
        " 2  3  4  5  6  7  8 \n"
        " 9 10 11 12 13 14 15 \n"
        "16 17 18 19 20 21 22 \n"
        "23 24 25 26 27 28    \n"
        "                     \n"))) << text;
}

TEST_F(RichCalendarTest, starts_on_the_month_of_today) {
    // No ShowMonth call: the month comes from the fake clock alone.
    calendar_->SetStyle(wxRichCalendar::STYLE_LARGE);
    EXPECT_EQ(calendar_->GetDisplayedYear(), 2024);
    EXPECT_EQ(calendar_->GetDisplayedMonth(), 5);
    EXPECT_EQ(calendar_->GetTitleLeft()->GetLabel(), U("五月"));
    const std::vector<std::pair<int, int>> marked = MarkedCells();
    // Three marked cells are today's three lines; the first in row order is the number line.
    ASSERT_EQ(marked.size(), 3u);
    EXPECT_EQ(grid_->GetCellText(marked[0].first, marked[0].second), "17");
}

// Near the ends of months, where today may also stand among the grey days
// of the month before or after: only the month that holds today marks it,
// on the three lines of that day.
TEST_F(RichCalendarTest, today_is_marked_only_in_its_own_month) {
    ApplyCustom(true, true);
    // Each case pairs a moment with the month shown; the same moment is tried against its own
    // month and a neighbour.
    const struct {
        wxDateTime now;
        int year, month;
        int marked;  // the day of the month marked; 0: none
    } cases[] = {
        {testsupport::At(2025, 1, 31, 23, 59, 59), 2025, 1, 31},
        {testsupport::At(2025, 1, 31, 23, 59, 59), 2025, 2, 0},  // 31 January among February's grey days
        {testsupport::At(2025, 2, 1, 0, 0, 0), 2025, 2, 1},
        {testsupport::At(2025, 2, 1, 0, 0, 0), 2025, 1, 0},  // 1 February after January
        {testsupport::At(2024, 2, 29, 12), 2024, 2, 29},
        {testsupport::At(2024, 2, 29, 12), 2024, 3, 0},
        {testsupport::At(2025, 3, 1, 8), 2025, 2, 0},
        {testsupport::At(2024, 12, 31, 23, 59, 59), 2024, 12, 31},
        {testsupport::At(2024, 12, 31, 23, 59, 59), 2025, 1, 0},
        {testsupport::At(2025, 1, 1, 0, 0, 0), 2024, 12, 0},
        {testsupport::At(2025, 1, 1, 0, 0, 0), 2025, 1, 1},
        {testsupport::At(2025, 1, 1, 0, 0, 0), 2026, 1, 0},  // the same month of another year
    };
    // Where today's date stands among the grey days.
    const auto greyCell = [this](int day) {
        // True when the day's number appears in a cell coloured as a neighbouring week.
        for (int w = 0; w < 6; ++w)
            for (int col = 0; col < 7; ++col)
                if (grid_->GetCellText(DayRow(w), col) == wxString::Format("%d", day) &&
                    grid_->GetCellTextColour(DayRow(w), col) == calendar_->surroundingWeekColour)
                    return true;
        return false;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now.FormatISOCombined().ToStdString() + " showing " + std::to_string(c.year) +
                     "-" + std::to_string(c.month));
        // The clock moves before ShowMonth so the mark is worked out for the new today.
        clock_.Set(c.now);
        calendar_->ShowMonth(c.year, c.month, 1);
        const std::vector<std::pair<int, int>> marked = MarkedCells();
        if (c.marked == 0) {
            EXPECT_TRUE(marked.empty());
            // GetMonth counts from 0, hence the + 1; the grey check is skipped only when the same
            // month of another year is shown, as in the 2026 case, where today is not on screen at
            // all.
            if (c.year == c.now.GetYear() || c.month != c.now.GetMonth() + 1) {
                EXPECT_TRUE(greyCell(c.now.GetDay())) << "today is shown, greyed";
            }
            continue;
        }
        ASSERT_EQ(marked.size(), 3u);
        const auto [row, column] = marked[0];
        // The mark starts on a number line: row minus the header row is a multiple of
        // LINES_PER_DAY.
        EXPECT_EQ((row - 1) % wxRichCalendar::LINES_PER_DAY, 0) << "from the day number line";
        EXPECT_EQ(marked[1], std::make_pair(row + 1, column));
        EXPECT_EQ(marked[2], std::make_pair(row + 2, column));
        EXPECT_EQ(grid_->GetCellText(row, column), wxString::Format("%d", c.marked));
        // The marked day belongs to the month shown, so it does not carry the neighbouring-week
        // grey.
        EXPECT_NE(grid_->GetCellTextColour(row, column), calendar_->surroundingWeekColour);
        for (const auto& [r, cl] : marked)
            EXPECT_EQ(grid_->GetCellBackgroundColour(r, cl), calendar_->todayColour);
    }
}

TEST_F(RichCalendarTest, neighbouring_weeks_hidden_show_frames_only_and_shown_are_grey) {
    // Sunday first and neighbours hidden, so January 25 to 31 fill week 0 as hidden cells.
    ApplyCustom(true, false);
    calendar_->ShowMonth(2015, 2, 1);
    ShowOnScreen();
    const wxColour lines = calendar_->linesColour;
    const wxRect jan25 = grid_->GetCellRect(DayRow(0), 0);
    const wxRect jan25Lunar = grid_->GetCellRect(DayRow(0) + 1, 0);
    for (int line = 0; line < 3; ++line)
        EXPECT_FALSE(grid_->IsCellVisible(DayRow(0) + line, 0));
    EXPECT_TRUE(grid_->IsCellVisible(DayRow(1), 0));

    wxImage image = probe::Rendered(*grid_);
    // A hidden cell still draws its frame: the top edge midpoint and left edge midpoint are in the
    // line colour.
    EXPECT_EQ(probe::At(image, jan25.x + jan25.width / 2, jan25.y), lines);
    EXPECT_EQ(probe::At(image, jan25.x, jan25.y + jan25.height / 2), lines);
    // Deflating by one leaves out the frame, so any text or fill inside would show here.
    EXPECT_EQ(probe::CountOther(image, wxRect(jan25).Deflate(1), kWindowBackground), 0);
    EXPECT_EQ(probe::CountOther(image, wxRect(jan25Lunar).Deflate(1), kWindowBackground), 0);

    // The pointer over a hidden day highlights nothing.
    wxMouseEvent motion(wxEVT_MOTION);
    // Grid client coordinates, because the event goes straight to the grid's handler.
    motion.SetPosition(wxPoint(jan25.x + jan25.width / 2, jan25.y + jan25.height / 2));
    motion.SetEventObject(grid_);
    grid_->GetEventHandler()->ProcessEvent(motion);
    for (int line = 0; line < 3; ++line)
        EXPECT_FALSE(grid_->IsCellHighlighted(DayRow(0) + line, 0));
    // The calendar's cursor stays unset, so the ordinary pointer remains.
    EXPECT_FALSE(calendar_->GetCursor().IsOk());

    // The field is written directly instead of through SetFlag; the following Custom makes it take
    // effect.
    calendar_->showSurroundingWeek = true;
    calendar_->SetStyle(wxRichCalendar::STYLE_CUSTOM);
    EXPECT_TRUE(grid_->IsCellVisible(DayRow(0), 0));
    image = probe::Rendered(*grid_);
    // Once shown, January 25 draws its number and its lunar text in the neighbouring-week grey.
    EXPECT_GT(probe::Count(image, jan25, calendar_->surroundingWeekColour, 30), 10);
    EXPECT_GT(probe::Count(image, jan25Lunar, calendar_->surroundingWeekColour, 30), 5);
}

struct LunarCase {
    int year, month, day;
    const char* text;
};

TEST_F(RichCalendarTest, solar_terms_and_new_lunar_months_replace_the_lunar_day) {
    // Neighbours hidden so CellOfDay finds the month's own day.
    ApplyCustom(true, false);
    // A new lunar month shows its month name, including a leap month, in place of the day; a solar
    // term replaces either; 30 January 1900, before the table begins, shows a single space.
    const LunarCase cases[] = {
        {2024, 2, 4, "立春"},   {2024, 2, 10, "正月"}, {2024, 2, 9, "三十"}, {2024, 2, 11, "初二"},
        {2023, 3, 22, "闰二月"}, {2023, 3, 23, "初二"}, {2024, 12, 21, "冬至"}, {2023, 10, 24, "霜降"},
        {2023, 10, 23, "初九"},  {2026, 6, 5, "芒种"},
        {1900, 1, 30, " "},     {1900, 1, 31, "正月"}, {2100, 12, 31, "腊月"},
    };
    for (const LunarCase& c : cases) {
        calendar_->ShowMonth(c.year, c.month, 1);
        const auto [week, column] = CellOfDay(c.day);
        EXPECT_EQ(grid_->GetCellText(DayRow(week) + 1, column), U(c.text))
            << c.year << "-" << c.month << "-" << c.day;
    }
    // Days after the table's end have no lunar text either.
    calendar_->showSurroundingWeek = true;
    calendar_->SetStyle(wxRichCalendar::STYLE_CUSTOM);
    calendar_->ShowMonth(2100, 12, 1);
    EXPECT_EQ(grid_->GetCellText(DayRow(5) + 1, 6), " ");
}

// "Show info": festivals before solar terms on the lunar line, and the
// public holidays (休, Sunday colour) and make-up workdays (班, working-day
// colour, also on a Saturday) of February 2026. Without a catalogue the
// festival names are their English source texts.
TEST_F(RichCalendarTest, show_info_adds_festivals_holidays_and_make_up_workdays) {
    // TESSIVAR_SHIPPED_HOLIDAYS names the holiday file that is shipped; loading must succeed
    // before any check.
    auto holidays = std::make_shared<PublicHolidays>();
    ASSERT_TRUE(holidays->AddFile(TESSIVAR_SHIPPED_HOLIDAYS));
    // Sunday first, no neighbours, title on and Show info on.
    ApplyCustom(true, false, true, true);
    calendar_->ShowMonth(2026, 2, 1);
    // Arriving after the month was shown, the holidays show at once.
    calendar_->SetHolidays(holidays);
    const wxColour sunday = calendar_->sundayColour, saturday = calendar_->saturdayColour,
                   normal = calendar_->normalColour;
    for (int day = 1; day <= 28; ++day) {
        SCOPED_TRACE(day);
        const auto [week, column] = CellOfDay(day);
        // 15 to 23 February are days off and the Saturdays 14 and 28 make-up workdays.
        const bool off = day >= 15 && day <= 23;
        const bool work = day == 14 || day == 28;  // both Saturdays
        EXPECT_EQ(grid_->GetCellMark(DayRow(week), column), off ? U("Off") : work ? U("Work") : wxString());
        // Example: 14 February is a Saturday in column 6 but a workday, so it takes the normal
        // colour; 16 February is a Monday but off, so it takes the Sunday colour.
        const wxColour expected = off || column == 0 ? sunday : work ? normal : column == 6 ? saturday : normal;
        EXPECT_EQ(grid_->GetCellTextColour(DayRow(week), column), expected);
    }
    const LunarCase lines[] = {
        {2026, 2, 16, "Chinese New Year's Eve"}, {2026, 2, 17, "Spring Festival"},
        {2026, 2, 14, "Valentine's Day"},        {2026, 2, 4, "立春"},
        {2026, 2, 18, "雨水"},                   {2020, 10, 1, "Mid-Autumn Festival"},  // also 国庆节
        {2026, 5, 10, "Mother's Day"},           {2026, 4, 5, "清明"},
        {2026, 2, 19, "初三"},
    };
    for (const LunarCase& c : lines) {
        calendar_->ShowMonth(c.year, c.month, 1);
        const auto [week, column] = CellOfDay(c.day);
        EXPECT_EQ(grid_->GetCellText(DayRow(week) + 1, column), U(c.text))
            << c.year << "-" << c.month << "-" << c.day;
    }

    // The mark is drawn in the corner of the number cell, in its colour.
    calendar_->ShowMonth(2026, 2, 1);
    ShowOnScreen();
    const auto [week16, column16] = CellOfDay(16);
    const wxRect cell = grid_->GetCellRect(DayRow(week16), column16);
    // The top half of the cell's right quarter, where the mark is drawn.
    const wxRect corner(cell.x + cell.width * 3 / 4, cell.y, cell.width / 4, cell.height / 2);
    EXPECT_GT(probe::Count(probe::Rendered(*grid_), corner, sunday, 60), 0);

    // Off, everything is as without it.
    calendar_->SetFlag(wxRichCalendar::SHOW_OTHER_INFO, false);
    calendar_->SetStyle(wxRichCalendar::STYLE_CUSTOM);
    EXPECT_EQ(probe::Count(probe::Rendered(*grid_), corner, sunday, 60), 0);
    EXPECT_EQ(grid_->GetCellMark(DayRow(week16), column16), wxString());
    EXPECT_EQ(grid_->GetCellTextColour(DayRow(week16), column16), normal);
    // Without info 16 February shows its lunar day and 17 February the new lunar month, not the
    // festival names.
    EXPECT_EQ(grid_->GetCellText(DayRow(week16) + 1, column16), U("廿九"));
    const auto [week17, column17] = CellOfDay(17);
    EXPECT_EQ(grid_->GetCellText(DayRow(week17) + 1, column17), U("正月"));
    const auto [week14, column14] = CellOfDay(14);
    // The make-up workday falls back to the Saturday colour.
    EXPECT_EQ(grid_->GetCellTextColour(DayRow(week14), column14), saturday);
}

// The presets keep the user's "Show info", on or off.
TEST_F(RichCalendarTest, presets_leave_show_info_as_it_is) {
    for (const bool info : {false, true}) {
        for (const int style : {wxRichCalendar::STYLE_LARGE, wxRichCalendar::STYLE_SMALL}) {
            SCOPED_TRACE(testing::Message() << "info " << info << ", style " << style);
            // Each pass starts from Custom with the wanted Show info, so one preset's result never
            // carries into the next.
            ApplyCustom(false, false, true, info);
            calendar_->SetStyle(style);
            EXPECT_EQ(calendar_->GetFlag(wxRichCalendar::SHOW_OTHER_INFO), info);
        }
    }
}

TEST_F(RichCalendarTest, a_repeated_style_does_nothing_except_custom) {
    calendar_->SetStyle(wxRichCalendar::STYLE_LARGE);
    EXPECT_EQ(calendar_->GetStyle(), wxRichCalendar::STYLE_LARGE);
    // The three lines of the day in week 2, column 3, given as parallel row and column arrays.
    const int rows[] = {DayRow(2), DayRow(2) + 1, DayRow(2) + 2};
    const int columns[] = {3, 3, 3};
    // A highlight only survives while the grid is not rebuilt, which makes it a probe for a
    // rebuild.
    grid_->SetHighlight(3, rows, columns);
    const wxFont huge(wxFontInfo(40));
    // A font the preset would not set, to see whether the preset runs again.
    calendar_->SetItemFont(wxRichCalendar::DAY_FONT, huge);

    calendar_->SetStyle(wxRichCalendar::STYLE_LARGE);
    EXPECT_TRUE(grid_->IsCellHighlighted(DayRow(2), 3)) << "the grid was rebuilt";
    EXPECT_EQ(calendar_->GetItemFont(wxRichCalendar::DAY_FONT), huge) << "the preset was applied again";

    calendar_->SetStyle(wxRichCalendar::STYLE_CUSTOM);
    // Custom rebuilt the grid, clearing the highlight, but kept the font.
    EXPECT_FALSE(grid_->IsCellHighlighted(DayRow(2), 3));
    EXPECT_EQ(calendar_->GetItemFont(wxRichCalendar::DAY_FONT), huge);
    grid_->SetHighlight(3, rows, columns);
    calendar_->sundayFirst = true;
    // Custom rebuilds again even when called twice in a row.
    calendar_->SetStyle(wxRichCalendar::STYLE_CUSTOM);
    EXPECT_FALSE(grid_->IsCellHighlighted(DayRow(2), 3));
    EXPECT_EQ(grid_->GetCellText(0, 0), U("星期日")) << "Custom keeps WEEK_FULL_NAME (set)";
}

TEST_F(RichCalendarTest, presets_large_and_small) {
    // Shown before the style is set, so the preset must redraw the month already shown.
    calendar_->ShowMonth(2024, 2, 1);
    calendar_->SetStyle(wxRichCalendar::STYLE_LARGE);
    ShowOnScreen();
    EXPECT_TRUE(calendar_->GetTitleLeft()->IsShown());
    EXPECT_EQ(calendar_->GetTitleLeft()->GetLabel(), U("二月"));
    EXPECT_EQ(calendar_->GetTitleRight()->GetFont().GetPointSize(), 72);
    EXPECT_EQ(Header(), (std::vector<wxString>{U("星期一"), U("星期二"), U("星期三"), U("星期四"),
                                               U("星期五"), U("星期六"), U("星期日")}));
    // 4 February 2024 is a Sunday, the last column of week 0 with Monday first.
    EXPECT_EQ(grid_->GetCellText(DayRow(0) + 1, 6), U("立春"));
    EXPECT_EQ(grid_->GetLabel(), wxString());
    EXPECT_EQ(grid_->GetHighlightColour(), wxColour(0, 0, 255));
    EXPECT_EQ(calendar_->todayColour, wxColour(219, 219, 112));
    // Header cells carry every line bit; the three lines of a day carry the different subsets
    // checked below.
    EXPECT_EQ(grid_->GetCellFlags(0, 0) & wxSimpleGrid::LINES_ALL, wxSimpleGrid::LINES_ALL);
    EXPECT_EQ(grid_->GetCellFlags(DayRow(0), 0) & wxSimpleGrid::LINES_ALL, 0x7);
    EXPECT_EQ(grid_->GetCellFlags(DayRow(0) + 1, 0) & wxSimpleGrid::LINES_ALL, 0x6);
    EXPECT_EQ(grid_->GetCellFlags(DayRow(0) + 2, 0) & wxSimpleGrid::LINES_ALL, 0xE);
    // The minimum size follows the best size under each preset.
    const wxSize large = calendar_->GetBestSize();
    EXPECT_EQ(calendar_->GetMinSize(), large);

    calendar_->SetStyle(wxRichCalendar::STYLE_SMALL);
    EXPECT_FALSE(calendar_->GetTitleLeft()->IsShown());
    EXPECT_EQ(grid_->GetCellText(0, 0), U("一"));
    // The small preset draws the month number as the grid's background label, in a large
    // wheat-coloured font.
    EXPECT_EQ(grid_->GetLabel(), "2");
    EXPECT_EQ(grid_->GetForegroundColour(), wxColour(216, 216, 191));
    EXPECT_EQ(grid_->GetFont().GetPointSize(), 96);
    // Without lunar texts the second line collapses to its insets, the third always does.
    EXPECT_EQ(grid_->GetCellRect(DayRow(0) + 1, 0).height, 2);
    EXPECT_EQ(grid_->GetCellRect(DayRow(0) + 2, 0).height, 3);
    // In the small preset every column has the same width.
    for (int c = 1; c < 7; ++c)
        EXPECT_EQ(grid_->GetCellRect(0, c).width, grid_->GetCellRect(0, 0).width);
    const wxSize small = calendar_->GetBestSize();
    EXPECT_LT(small.x, large.x);
    EXPECT_LT(small.y, large.y);
    EXPECT_EQ(calendar_->GetMinSize(), small);
}

TEST_F(RichCalendarTest, takes_the_windows_background_everywhere) {
    calendar_->SetStyle(wxRichCalendar::STYLE_LARGE);
    ShowOnScreen();
    EXPECT_EQ(calendar_->GetBackgroundColour(), kWindowBackground);
    EXPECT_EQ(grid_->GetBackgroundColour(), kWindowBackground);
    EXPECT_EQ(calendar_->GetTitleLeft()->GetBackgroundColour(), kWindowBackground);

    // RenderBitmap draws off screen; its corners must be the window background too.
    const wxImage rendered = calendar_->RenderBitmap().ConvertToImage();
    EXPECT_EQ(probe::At(rendered, 1, 1), kWindowBackground);
    EXPECT_EQ(probe::At(rendered, rendered.GetWidth() - 2, rendered.GetHeight() - 2), kWindowBackground);
    // The title's month number is drawn where the right label sits.
    const wxRect right = calendar_->GetTitleRight()->GetRect();
    EXPECT_GT(probe::Count(rendered, right, calendar_->titleColour, 40), 100);
    // Painting is asynchronous, so the on-screen check waits for it.
    EXPECT_TRUE(testsupport::WaitFor([&] {
        const wxImage screen = probe::OnScreen(calendar_);
        return probe::At(screen, 1, 1) == kWindowBackground &&
               probe::Count(screen, right, calendar_->titleColour, 40) > 100;
    }));
}

class RichCalendarMouseTest : public RichCalendarTest {
protected:
    void SetUp() override {
        // Sunday first without neighbours, February 2015, shown on screen.
        RichCalendarTest::SetUp();
        ApplyCustom(true, false);
        calendar_->ShowMonth(2015, 2, 1);
        ShowOnScreen();
        for (const auto& type : kRecorded)
            calendar_->Bind(type, &RichCalendarMouseTest::Record, this);
        // Moves the pointer outside the frame, which sits at (100, 100), so tests start with
        // nothing hovered; events from this set-up are then dropped.
        sim_.MouseMove(1, 1);
        testsupport::PumpEvents();
        received_.clear();
    }
    void TearDown() override {
        // The frame goes at the next idle time, after this fixture: events
        // still coming must not reach it.
        for (const auto& type : kRecorded)
            calendar_->Unbind(type, &RichCalendarMouseTest::Record, this);
        RichCalendarTest::TearDown();
    }
    // Keeps the event object per event type, so a test can tell which child an event reaching the
    // calendar came from.
    void Record(wxMouseEvent& e) { received_[e.GetEventType()].push_back(e.GetEventObject()); }

    bool Received(wxEventType type, wxObject* from) const {
        const auto it = received_.find(type);
        return it != received_.end() && std::find(it->second.begin(), it->second.end(), from) != it->second.end();
    }
    size_t CountFrom(wxEventType type, wxObject* from) const {
        const auto it = received_.find(type);
        return it == received_.end() ? 0 : std::count(it->second.begin(), it->second.end(), from);
    }

    // The event types bound in SetUp and unbound in TearDown; both must use the same list.
    const std::vector<wxEventTypeTag<wxMouseEvent>> kRecorded{wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION};
    wxUIActionSimulator sim_;
    std::map<wxEventType, std::vector<wxObject*>> received_;
};

TEST_F(RichCalendarMouseTest, hovering_a_day_highlights_its_three_lines_with_a_hand) {
    // 11 February 2015: week 2, Wednesday; the pointer on its lunar line.
    sim_.MouseMove(ScreenPointOfCell(DayRow(2) + 1, 3));
    ASSERT_TRUE(testsupport::WaitFor([&] { return grid_->IsCellHighlighted(DayRow(2), 3); }));
    EXPECT_TRUE(grid_->IsCellHighlighted(DayRow(2) + 1, 3));
    EXPECT_TRUE(grid_->IsCellHighlighted(DayRow(2) + 2, 3));
    EXPECT_FALSE(grid_->IsCellHighlighted(DayRow(3), 3));
    EXPECT_TRUE(calendar_->GetCursor().IsOk());
    // No motion from the grid reached the calendar while a day was highlighted.
    EXPECT_EQ(CountFrom(wxEVT_MOTION, grid_), 0u) << "motion that highlights a day stays with the grid";

    const wxRect day = grid_->GetCellRect(DayRow(2), 3);
    EXPECT_TRUE(testsupport::WaitFor([&] {
        const wxImage screen = probe::OnScreen(grid_);
        // Two pixels inside the number cell's left edge, clear of its text.
        return probe::At(screen, day.x + 2, day.y + day.height / 2) == calendar_->mouseHoverColour;
    }));

    // The header clears the highlight, restores the pointer and passes the motion on.
    sim_.MouseMove(ScreenPointOfCell(0, 3));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !grid_->IsCellHighlighted(DayRow(2), 3); }));
    EXPECT_FALSE(calendar_->GetCursor().IsOk());
    EXPECT_TRUE(testsupport::WaitFor([&] { return Received(wxEVT_MOTION, grid_); }));

    sim_.MouseMove(ScreenPointOfCell(DayRow(4), 5));
    ASSERT_TRUE(testsupport::WaitFor([&] { return grid_->IsCellHighlighted(DayRow(4), 5); }));
    // Leaving the grid clears it too.
    sim_.MouseMove(calendar_->GetTitleLeft()->GetScreenRect().GetPosition() + wxPoint(2, 2));
    EXPECT_TRUE(testsupport::WaitFor([&] { return !grid_->IsCellHighlighted(DayRow(4), 5); }));
    EXPECT_FALSE(calendar_->GetCursor().IsOk());
}

// Custom with the lines, the hover and the title switched off: no frame
// line anywhere, no title row, and a day under the pointer keeps its look
// and the ordinary pointer.
TEST_F(RichCalendarMouseTest, custom_without_lines_hover_and_title) {
    // Position and title height are taken before the title is switched off.
    const int belowTitle = grid_->GetPosition().y;
    const int titleHeight = calendar_->GetTitleLeft()->GetSize().y;
    ASSERT_GT(titleHeight, 0);
    calendar_->SetFlag(wxRichCalendar::SHOW_LINES, false);
    calendar_->SetFlag(wxRichCalendar::SHOW_MOUSE_HOVER, false);
    calendar_->SetFlag(wxRichCalendar::SHOW_TITLE, false);
    calendar_->SetStyle(wxRichCalendar::STYLE_CUSTOM);
    // The sizer has to lay out again for the grid to move up.
    frame_->GetSizer()->SetSizeHints(frame_);
    testsupport::PumpEvents();

    EXPECT_FALSE(calendar_->GetTitleLeft()->IsShown());
    EXPECT_FALSE(calendar_->GetTitleRight()->IsShown());
    EXPECT_LE(grid_->GetPosition().y, belowTitle - titleHeight) << "the grid moved up into the title's place";
    for (int r = 0; r < grid_->GetRowCount(); ++r)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(grid_->GetCellFlags(r, c) & wxSimpleGrid::LINES_ALL, 0) << "row " << r << " column " << c;

    // With the hover on, this motion would stay with the grid; now it goes on.
    sim_.MouseMove(ScreenPointOfCell(DayRow(2) + 1, 3));
    ASSERT_TRUE(testsupport::WaitFor([&] { return Received(wxEVT_MOTION, grid_); }));
    for (int line = 0; line < wxRichCalendar::LINES_PER_DAY; ++line)
        EXPECT_FALSE(grid_->IsCellHighlighted(DayRow(2) + line, 3));
    EXPECT_FALSE(calendar_->GetCursor().IsOk());
}

TEST_F(RichCalendarMouseTest, presses_on_titles_and_grid_reach_the_month_control) {
    // A press at the centre of each child must reach the calendar with that child as the event
    // object.
    for (wxWindow* child : std::initializer_list<wxWindow*>{calendar_->GetTitleLeft(), calendar_->GetTitleRight(), grid_}) {
        const wxRect rect = child->GetScreenRect();
        sim_.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
        sim_.MouseClick();
        EXPECT_TRUE(testsupport::WaitFor([&] {
            return Received(wxEVT_LEFT_DOWN, child) && Received(wxEVT_LEFT_UP, child);
        })) << child->GetName();
    }
    const wxRect title = calendar_->GetTitleRight()->GetScreenRect();
    sim_.MouseMove(title.GetPosition() + wxPoint(2, 2));
    // Motion over the title is passed on too.
    EXPECT_TRUE(testsupport::WaitFor([&] { return Received(wxEVT_MOTION, calendar_->GetTitleRight()); }));
}

TEST_F(RichCalendarMouseTest, double_click_shows_the_day_number_of_visible_cells) {
    // Records the message boxes that would be shown modally.
    testsupport::ModalRecorder dialogs;
    // Third line of 14 February 2015 (week 2, Saturday).
    sim_.MouseMove(ScreenPointOfCell(DayRow(2) + 2, 6));
    // A double click on the third line reports the number of that day's number cell.
    sim_.MouseDblClick();
    ASSERT_TRUE(testsupport::WaitFor([&] { return dialogs.shown.size() == 1; }));
    EXPECT_EQ(dialogs.shown[0].message, "14");
    EXPECT_EQ(dialogs.shown[0].caption, _("Message"));

    sim_.MouseMove(ScreenPointOfCell(0, 1));
    sim_.MouseDblClick();
    ASSERT_TRUE(testsupport::WaitFor([&] { return dialogs.shown.size() == 2; }));
    // On the header the message is the weekday name.
    EXPECT_EQ(dialogs.shown[1].message, U("一"));

    // 25 January is hidden: no message. The next visible double click is
    // the only one to arrive after it.
    sim_.MouseMove(ScreenPointOfCell(DayRow(0), 0));
    sim_.MouseDblClick();
    sim_.MouseMove(ScreenPointOfCell(DayRow(3), 2));
    sim_.MouseDblClick();
    // Waiting for at least three and then pumping catches a dialog that arrives late from the
    // hidden cell.
    ASSERT_TRUE(testsupport::WaitFor([&] { return dialogs.shown.size() >= 3; }));
    testsupport::PumpEvents();
    ASSERT_EQ(dialogs.shown.size(), 3u);
    // 17 February 2015 is the Tuesday of week 3.
    EXPECT_EQ(dialogs.shown[2].message, "17");
}

}  // namespace
