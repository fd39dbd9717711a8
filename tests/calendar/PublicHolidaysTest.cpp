// Public holidays and make-up workdays from iCalendar files: both
// conventions, all-day events with their exclusive end, folded lines and
// escapes, later files over earlier ones day by day, and one line for each
// file that cannot be read whole, the others still counting.
#include "calendar/PublicHolidays.h"

#include "FifoInPlace.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using Mark = PublicHolidays::Mark;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// Wraps the events in a calendar with CRLF line endings, adding the VERSION and PRODID lines that
// iCalendar asks every calendar to carry.
std::string Calendar(const std::string& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + events + "END:VCALENDAR\r\n";
}

// The UID is a hash of the event's own lines, so events with different lines get different UIDs
// and identical lines repeat one; every line passed in must already end with CRLF.
std::string Event(const std::string& lines) {
    return "BEGIN:VEVENT\r\nUID:" + std::to_string(std::hash<std::string>()(lines)) +
           "@test\r\nDTSTAMP:20250101T000000Z\r\n" + lines + "END:VEVENT\r\n";
}

// Keeps each reported line in the order it arrives; the callback from Collect captures this, so
// the Reports must outlive every call to it, as it does in each test's scope.
struct Reports {
    std::vector<wxString> lines;
    PublicHolidays::Report Collect() {
        return [this](const wxString& line) { lines.push_back(line); };
    }
};

// One date to check against the calendar built from events; what names the case in the failure
// trace.
struct MarkCase {
    const char* what;
    std::string events;
    int year, month, day;
    Mark mark;
};

TEST(PublicHolidays, ReadsTheDayOfEachConvention) {
    // The first event is a day off from the 15th with an exclusive end on the 24th, so it covers
    // the 15th to the 23rd; the second has no DTEND and covers only the 14th.
    const std::string apple = Event(
        "DTSTART;VALUE=DATE:20260215\r\nDTEND;VALUE=DATE:20260224\r\nSUMMARY:春节\r\n"
        "X-APPLE-SPECIAL-DAY:WORK-HOLIDAY\r\n") +
        Event("DTSTART;VALUE=DATE:20260214\r\nSUMMARY:春节\r\nX-APPLE-SPECIAL-DAY:ALTERNATE-WORKDAY\r\n");
    const MarkCase cases[] = {
        {"X-APPLE-SPECIAL-DAY: first day off", apple, 2026, 2, 15, Mark::DayOff},
        {"X-APPLE-SPECIAL-DAY: last day off", apple, 2026, 2, 23, Mark::DayOff},
        {"all-day end is exclusive", apple, 2026, 2, 24, Mark::None},
        {"X-APPLE-SPECIAL-DAY: workday, one day without an end", apple, 2026, 2, 14, Mark::Workday},
        {"the day before", apple, 2026, 2, 13, Mark::None},
        {"summary marked (休)", Event("DTSTART;VALUE=DATE:20251001\r\nSUMMARY:国庆节(休)\r\n"), 2025, 10, 1,
         Mark::DayOff},
        {"summary marked （班）", Event("DTSTART;VALUE=DATE:20250928\r\nSUMMARY:国庆节（班）\r\n"), 2025, 9, 28,
         Mark::Workday},
        {"summary 放假", Event("DTSTART;VALUE=DATE:20250501\r\nSUMMARY:劳动节放假\r\n"), 2025, 5, 1, Mark::DayOff},
        {"summary 假期", Event("DTSTART;VALUE=DATE:20250501\r\nSUMMARY:劳动节假期\r\n"), 2025, 5, 1, Mark::DayOff},
        {"summary 休", Event("DTSTART;VALUE=DATE:20250501\r\nSUMMARY:劳动节 休\r\n"), 2025, 5, 1, Mark::DayOff},
        {"summary 补班", Event("DTSTART;VALUE=DATE:20250427\r\nSUMMARY:劳动节补班\r\n"), 2025, 4, 27,
         Mark::Workday},
        {"summary 上班, also with 调休", Event("DTSTART;VALUE=DATE:20250427\r\nSUMMARY:调休上班\r\n"), 2025, 4,
         27, Mark::Workday},
        {"a festival without a mark is no holiday", Event("DTSTART;VALUE=DATE:20250214\r\nSUMMARY:情人节\r\n"),
         2025, 2, 14, Mark::None},
        {"a cancelled event counts for nothing",
         Event("DTSTART;VALUE=DATE:20250501\r\nSUMMARY:劳动节(休)\r\nSTATUS:CANCELLED\r\n"), 2025, 5, 1,
         Mark::None},
        {"a timed event covers its days",
         Event("DTSTART:20250501T090000\r\nDTEND:20250502T120000\r\nSUMMARY:(休)\r\n"), 2025, 5, 2, Mark::DayOff},
        {"a duration instead of an end",
         Event("DTSTART;VALUE=DATE:20251001\r\nDURATION:P8D\r\nSUMMARY:国庆节(休)\r\n"), 2025, 10, 8, Mark::DayOff},
        {"a folded summary with escapes",
         Event("DTSTART;VALUE=DATE:20150903\r\nSUMMARY:中国人民抗日战争暨世界反法西斯战争胜利70周\r\n 年纪念日\\, "
               "全国(休)\r\n"),
         2015, 9, 3, Mark::DayOff},
    };
    // A fresh PublicHolidays for each case, so no marks carry over from an earlier case.
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.what);
        PublicHolidays holidays;
        Reports reports;
        EXPECT_TRUE(holidays.AddText(Calendar(c.events), "test.ics", reports.Collect()));
        EXPECT_EQ(holidays.MarkOf(c.year, c.month, c.day), c.mark);
        // gtest evaluates the streamed message only on failure, and failure here means at least
        // one line exists, so front() then has an element.
        EXPECT_TRUE(reports.lines.empty()) << reports.lines.front();
    }
}

TEST(PublicHolidays, LaterFilesOverrideEarlierOnesDayByDay) {
    TempDir dir;
    const wxString folder = dir.File("holidays");
    ASSERT_EQ(mkdir(folder.fn_str(), 0755), 0);
    // Read by name: a-… first, then b-…; "notes.txt" is no calendar.
    ASSERT_TRUE(WriteFileBytes(folder + "/a-official.ics",
                               Calendar(Event("DTSTART;VALUE=DATE:20270101\r\nDTEND;VALUE=DATE:20270104\r\n"
                                              "SUMMARY:元旦(休)\r\n"))));
    // The upper-case extension is still read, while notes.txt is skipped although it starts like a
    // calendar; read after a-official.ics, this file turns 3 January from a day off into a
    // workday.
    ASSERT_TRUE(WriteFileBytes(folder + "/b-correction.ICS",
                               Calendar(Event("DTSTART;VALUE=DATE:20270103\r\nSUMMARY:元旦(班)\r\n"))));
    ASSERT_TRUE(WriteFileBytes(folder + "/notes.txt", "BEGIN:VCALENDAR\r\nnonsense"));

    PublicHolidays holidays;
    Reports reports;
    holidays.AddFolder(folder, reports.Collect());
    EXPECT_EQ(holidays.MarkOf(2027, 1, 1), Mark::DayOff);
    EXPECT_EQ(holidays.MarkOf(2027, 1, 2), Mark::DayOff);
    EXPECT_EQ(holidays.MarkOf(2027, 1, 3), Mark::Workday);
    // 1, 2 and 3 January give three days, not four, so the later file replaces the earlier entry
    // for the 3rd rather than adding one.
    EXPECT_EQ(holidays.Size(), 3u);
    EXPECT_TRUE(reports.lines.empty());

    // The user's folder after the shipped one, which is the first that has
    // a "holidays" folder.
    TempDir shipped;
    ASSERT_EQ(mkdir(shipped.File("holidays").fn_str(), 0755), 0);
    ASSERT_TRUE(WriteFileBytes(shipped.File("holidays/cn-public-holidays.ics"),
                               Calendar(Event("DTSTART;VALUE=DATE:20261231\r\nDTEND;VALUE=DATE:20270104\r\n"
                                              "SUMMARY:(休)\r\n"))));
    TempDir empty;
    // The empty directory has no holidays folder, so the shipped one is used, and the user folder
    // is applied after it: 31 December stays off from the shipped file, and 3 January becomes a
    // workday.
    const PublicHolidays both = PublicHolidays::Load({empty.Path(), shipped.Path()}, folder, reports.Collect());
    EXPECT_EQ(both.MarkOf(2026, 12, 31), Mark::DayOff);
    EXPECT_EQ(both.MarkOf(2027, 1, 3), Mark::Workday);
    // A missing user folder leaves the shipped schedule.
    const PublicHolidays shippedOnly = PublicHolidays::Load({shipped.Path()}, dir.File("none"), reports.Collect());
    EXPECT_EQ(shippedOnly.MarkOf(2027, 1, 3), Mark::DayOff);
    EXPECT_TRUE(reports.lines.empty());
}

TEST(PublicHolidays, BadInputIsOneLineNamingTheFileAndTheOthersStillCount) {
    TempDir dir;
    const wxString folder = dir.File("holidays");
    ASSERT_EQ(mkdir(folder.fn_str(), 0755), 0);
    const std::string good = Calendar(Event("DTSTART;VALUE=DATE:20270501\r\nSUMMARY:劳动节(休)\r\n"));
    ASSERT_TRUE(WriteFileBytes(folder + "/0-good.ics", good));
    // Plain prose, with no BEGIN:VCALENDAR line.
    ASSERT_TRUE(WriteFileBytes(folder + "/1-prose.ics", "Dear user,\nthe holidays are in May.\n"));
    // The explicit length of 16 keeps the embedded NUL bytes that constructing from the literal
    // alone would cut off.
    ASSERT_TRUE(WriteFileBytes(folder + "/2-binary.ics", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    // The undated event is skipped and reported, while the dated one on 2 May still counts.
    ASSERT_TRUE(WriteFileBytes(folder + "/3-no-date.ics",
                               Calendar(Event("SUMMARY:劳动节(休)\r\n") +
                                        Event("DTSTART;VALUE=DATE:20270502\r\nSUMMARY:劳动节(休)\r\n"))));
    // From 2027-01-01 to the exclusive 2054-05-19: 27 years with 7 leap days make 9862 days, plus
    // 138 into 2054, giving exactly 10000.
    ASSERT_TRUE(WriteFileBytes(folder + "/4-long.ics",
                               Calendar(Event("DTSTART;VALUE=DATE:20270101\r\nDTEND;VALUE=DATE:20540519\r\n"
                                              "SUMMARY:(休)\r\n"))));
    {
        // 50 MB that would parse: never read.
        std::string big = Calendar(Event("DTSTART;VALUE=DATE:20270601\r\nSUMMARY:(休)\r\n"));
        // Inserts 50 << 20 bytes of spaces 15 bytes before the end, which is just before the
        // closing END:VCALENDAR line, so the file would still parse.
        big.insert(big.size() - 15, std::string(50 << 20, ' ') + "\r\n");
        ASSERT_TRUE(WriteFileBytes(folder + "/5-big.ics", big));
    }
    // Unreadable also for root: a link to nowhere.
    ASSERT_EQ(symlink((dir.Path() + "/missing").fn_str(), (folder + "/6-unreadable.ics").fn_str()), 0);
    testsupport::FifoInPlace pipe((folder + "/7-pipe.ics").ToStdString());
    ASSERT_TRUE(pipe.Made());

    PublicHolidays holidays;
    Reports reports;
    holidays.AddFolder(folder, reports.Collect());
    // Opening a FIFO for reading blocks until a writer appears, so it has to be rejected as not a
    // regular file without waiting on it.
    EXPECT_FALSE(pipe.Waited()) << "the program waited on the FIFO";

    EXPECT_EQ(holidays.MarkOf(2027, 5, 1), Mark::DayOff);
    EXPECT_EQ(holidays.MarkOf(2027, 5, 2), Mark::DayOff);  // the dated event of 3-no-date.ics
    // Nothing from 5-big.ics, which is never read.
    EXPECT_EQ(holidays.MarkOf(2027, 6, 1), Mark::None);
    // 4-long.ics adds nothing at all, so one event that is too long rejects its whole file.
    EXPECT_EQ(holidays.MarkOf(2030, 1, 1), Mark::None);
    // Only 1 May and 2 May survive, from the two files that are accepted.
    EXPECT_EQ(holidays.Size(), 2u);

    const struct {
        const char* file;
        const char* reason;
    } expected[] = {
        {"1-prose.ics", "not an iCalendar file"},
        {"2-binary.ics", "not text"},
        {"3-no-date.ics", "events skipped (1): an event without a date"},
        {"4-long.ics", "an event of 10000 days"},
        {"5-big.ics", "larger than 4 MB"},
        {"6-unreadable.ics", "cannot be read (No such file or directory)"},
        {"7-pipe.ics", "cannot be read (Not a regular file)"},
    };
    // One line for each bad file, in the order of their names; 0-good.ics adds none.
    ASSERT_EQ(reports.lines.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].file);
        // Each line names the full path of the file and gives its reason.
        EXPECT_TRUE(reports.lines[i].Contains(folder + "/" + expected[i].file)) << reports.lines[i];
        EXPECT_TRUE(reports.lines[i].Contains(expected[i].reason)) << reports.lines[i];
        EXPECT_FALSE(reports.lines[i].Contains("\n"));
    }
}

TEST(PublicHolidays, TheShippedScheduleHasFebruary2026) {
    PublicHolidays holidays;
    Reports reports;
    ASSERT_TRUE(holidays.AddFile(TESSIVAR_SHIPPED_HOLIDAYS, reports.Collect()));
    EXPECT_TRUE(reports.lines.empty());
    for (int day = 1; day <= 28; ++day) {
        SCOPED_TRACE(day);
        // In February 2026 the days off run from the 15th to the 23rd, with make-up workdays on
        // the 14th and the 28th.
        const Mark expected = day >= 15 && day <= 23 ? Mark::DayOff
                              : day == 14 || day == 28 ? Mark::Workday
                                                       : Mark::None;
        EXPECT_EQ(holidays.MarkOf(2026, 2, day), expected);
    }
    // From 2004 on: the first 元旦 and the 2015 day of remembrance.
    EXPECT_EQ(holidays.MarkOf(2004, 1, 1), Mark::DayOff);
    EXPECT_EQ(holidays.MarkOf(2015, 9, 3), Mark::DayOff);
    EXPECT_EQ(holidays.MarkOf(2015, 9, 6), Mark::Workday);
    // Before 2004 the shipped schedule marks nothing, not even National Day.
    EXPECT_EQ(holidays.MarkOf(2003, 10, 1), Mark::None);
}

}  // namespace
