// China's public holidays and make-up workdays, day by day, as iCalendar
// files say them: the schedule shipped with the program, then the files the
// user puts in the data folder's "holidays" folder. Read with libical; never
// written. Needs no display.
#pragma once

#include <wx/string.h>

#include <atomic>
#include <functional>
#include <unordered_map>
#include <vector>

class PublicHolidays {
public:
    /// What a day is in the schedule.
    enum class Mark {
        None,     ///< an ordinary day (or one no file speaks of)
        DayOff,   ///< a public holiday: 休
        Workday,  ///< a make-up workday on what would be a day off: 班
    };

    /// Files larger than this are not read.
    static constexpr long kMaxFileBytes = 4L << 20;
    /// Events longer than this many days are taken for mistakes.
    static constexpr int kMaxEventDays = 60;

    /// Told of each file that could not be read whole, once, as one line
    /// naming the file and the reason.
    using Report = std::function<void(const wxString& line)>;

    /// Reads one iCalendar file; its days override those read before. A file
    /// that is not iCalendar, not text, too large or unreadable adds nothing;
    /// events without a date or running too long are skipped. Both
    /// conventions count: X-APPLE-SPECIAL-DAY (WORK-HOLIDAY, ALTERNATE-WORKDAY),
    /// else the SUMMARY's (休) or (班) or its words. False when `report` was told.
    bool AddFile(const wxString& path, const Report& report = Report());
    /// The same for iCalendar text already read; `name` names it in reports.
    bool AddText(const std::string& text, const wxString& name, const Report& report = Report());

    /// Every "*.ics" in `folder`, by name; a missing folder adds nothing.
    /// With `stop`, no further file is read once it is set.
    void AddFolder(const wxString& folder, const Report& report = Report(),
                   const std::atomic<bool>* stop = nullptr);

    /// The mark of a Gregorian date.
    Mark MarkOf(int year, int month, int day) const;
    /// How a mark is shown, translated: 休, 班, or empty for none.
    static wxString MarkText(Mark mark);
    /// How many days carry a mark.
    size_t Size() const { return days_.size(); }

    /// The shipped schedule and the user's: the first of `shippedFolders`
    /// that has a "holidays" folder gives its files, then every file of
    /// `userFolder`, each overriding what came before.
    static PublicHolidays Load(const std::vector<wxString>& shippedFolders, const wxString& userFolder,
                               const Report& report = Report(), const std::atomic<bool>* stop = nullptr);

private:
    std::unordered_map<long, Mark> days_;  // by days since 1970-01-01
};
