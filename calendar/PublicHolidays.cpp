/*
 * Builds a map from day numbers (DaysFromCivil) to holiday marks out of iCalendar files.
 * ReadSmallFile reads a file of limited size, AddText checks that it is UTF-8 text, parses it with
 * libical, walks every VEVENT of every VCALENDAR and lets MarkOfEvent decide what the event says.
 * Each marked event's days are written into days_, so later events and later files overwrite
 * earlier ones. AddFolder reads a folder's .ics files in name order, Load reads the shipped folder
 * and then the user's, and MarkOf answers lookups.
 */
#include "calendar/PublicHolidays.h"

#include "calendar/CivilDays.h"
#include "core/OwnFile.h"

#include <libical/ical.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

/// What an event says of its days, by either convention.
PublicHolidays::Mark MarkOfEvent(icalcomponent* event) {
    // The X-APPLE-SPECIAL-DAY property decides first, and the first one with a known value wins.
    // Other values, or no such property, fall through to the summary text.
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(p);
        if (!name || strcasecmp(name, "X-APPLE-SPECIAL-DAY") != 0) continue;
        const char* value = icalproperty_get_x(p);
        if (value && strcasecmp(value, "WORK-HOLIDAY") == 0) return PublicHolidays::Mark::DayOff;
        if (value && strcasecmp(value, "ALTERNATE-WORKDAY") == 0) return PublicHolidays::Mark::Workday;
    }
    const char* summaryText = icalcomponent_get_summary(event);
    if (!summaryText) return PublicHolidays::Mark::None;
    const std::string summary(summaryText);
    // The marks first, in either width of brackets; then the words, those of
    // a workday before 休, which 调休 (a day moved) also contains.
    if (Contains(summary, "(休)") || Contains(summary, "（休）")) return PublicHolidays::Mark::DayOff;
    if (Contains(summary, "(班)") || Contains(summary, "（班）")) return PublicHolidays::Mark::Workday;
    // Example: "调休上班" matches 上班 here and is a Workday, although it also contains 休.
    if (Contains(summary, "补班") || Contains(summary, "上班")) return PublicHolidays::Mark::Workday;
    if (Contains(summary, "假期") || Contains(summary, "放假") || Contains(summary, "休"))
        return PublicHolidays::Mark::DayOff;
    return PublicHolidays::Mark::None;
}

// Rejects null times and impossible fields so that DaysFromCivil gets a real date; for example
// February 30 fails the days-in-month check.
bool IsCalendarDate(const icaltimetype& t) {
    return !icaltime_is_null_time(t) && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= icaltime_days_in_month(t.month, t.year);
}

struct OwnedComponent {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

wxString CannotRead(const wxString& why) {
    return wxString::Format(_("it cannot be read (%s)"), why);
}

/// Reads at most `limit` bytes of a file; false with `reason` set otherwise.
bool ReadSmallFile(const wxString& path, long limit, std::string& text, wxString& reason) {
    // Never waits, not even on a pipe named like a calendar.
    const OwnFile file = OwnFile::Open(path, O_RDONLY);
    if (!file.IsOpen()) {
        reason = CannotRead(file.Reason());
        return false;
    }
    struct stat info {};
    if (::fstat(file.Fd(), &info) != 0) {
        reason = CannotRead(wxSysErrorMsgStr(errno));
        return false;
    }
    // With the 4 MB cap, `limit >> 20` shows as 4 in the message.
    if (info.st_size > limit) {
        reason = wxString::Format(_("it is larger than %ld MB"), limit >> 20);
        return false;
    }
    // The buffer is sized from fstat; the loop retries reads cut short by signals and stops early
    // if the file has shrunk, so the final resize keeps only the bytes actually read.
    text.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(file.Fd(), &text[done], text.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            reason = CannotRead(wxSysErrorMsgStr(errno));
            return false;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    text.resize(done);
    return true;
}

}  // namespace

bool PublicHolidays::AddFile(const wxString& path, const Report& report) {
    std::string text;
    wxString reason;
    if (!ReadSmallFile(path, kMaxFileBytes, text, reason)) {
        if (report) report(wxString::Format(_("Public holidays: %s: %s"), path, reason));
        return false;
    }
    return AddText(text, path, report);
}

bool PublicHolidays::AddText(const std::string& text, const wxString& name, const Report& report) {
    const auto refuse = [&](const wxString& reason) {
        if (report) report(wxString::Format(_("Public holidays: %s: %s"), name, reason));
        return false;
    };
    // A NUL is rejected because the parser gets c_str(), which would end the text there. The
    // ToWChar call with no buffer only measures, and it fails on invalid UTF-8.
    if (text.find('\0') != std::string::npos ||
        wxConvUTF8.ToWChar(nullptr, 0, text.data(), text.size()) == wxCONV_FAILED)
        return refuse(_("it is not text"));

    // call_once changes libical's process-wide error setting a single time, even when several
    // loads run at once.
    static std::once_flag quiet;
    // By default libical aborts the program on malformed input.
    std::call_once(quiet, [] { icalerror_set_errors_are_fatal(0); });
    // root owns the whole tree; the pointers gathered in calendars are only valid while it lives.
    std::unique_ptr<icalcomponent, OwnedComponent> root(icalparser_parse_string(text.c_str()));
    if (!root) return refuse(_("it is not an iCalendar file"));

    // One calendar, or several under a root of their own.
    std::vector<icalcomponent*> calendars;
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars.push_back(root.get());
    } else {
        for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(c);
    }
    if (calendars.empty()) return refuse(_("it is not an iCalendar file"));

    // skipped counts events, while problems keeps each distinct message once, so the report names
    // each kind of fault a single time.
    int skipped = 0;
    std::vector<wxString> problems;  // each kind once
    const auto skip = [&](const wxString& problem) {
        ++skipped;
        if (std::find(problems.begin(), problems.end(), problem) == problems.end()) problems.push_back(problem);
    };
    for (icalcomponent* calendar : calendars) {
        for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            // Cancelled and unmarked events are passed over silently and are not counted as
            // skipped.
            if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) continue;
            const Mark mark = MarkOfEvent(event);
            if (mark == Mark::None) continue;

            const icaltimetype start = icalcomponent_get_dtstart(event);
            if (!IsCalendarDate(start)) {
                skip(_("an event without a date"));
                continue;
            }
            const long first = DaysFromCivil(start.year, start.month, start.day);
            // Without a usable DTEND the event covers one day. Example: DTSTART 2024-02-10 with
            // DTEND 2024-02-18 as dates gives first..end = 8 days, the 10th to the 17th; a timed
            // DTEND of 2024-02-10 18:00 moves end to the 11th, which covers the 10th.
            long end = first + 1;  // exclusive
            const icaltimetype until = icalcomponent_get_dtend(event);
            if (IsCalendarDate(until)) {
                end = DaysFromCivil(until.year, until.month, until.day);
                // A timed event ends within its last day, unless at its midnight.
                if (!until.is_date && (until.hour || until.minute || until.second)) ++end;
                if (end < first) {
                    skip(_("an event that ends before it begins"));
                    continue;
                }
                // A DTEND equal to DTSTART still marks the start day.
                end = std::max(end, first + 1);
            }
            // Example: an event of 61 days is skipped whole and none of its days are marked.
            if (end - first > kMaxEventDays) {
                skip(wxString::Format(_("an event of %ld days"), end - first));
                continue;
            }
            // Plain assignment lets a later event or file replace any earlier mark for the same
            // day.
            for (long day = first; day < end; ++day) days_[day] = mark;
        }
    }
    if (skipped > 0) {
        wxString why;
        for (const wxString& problem : problems) why << (why.empty() ? "" : "; ") << problem;
        if (report)
            report(wxString::Format(_("Public holidays: %s: events skipped (%d): %s"), name, skipped, why));
        // The days of the valid events stay stored; false only means the report was told of
        // skipped events.
        return false;
    }
    return true;
}

void PublicHolidays::AddFolder(const wxString& folder, const Report& report, const std::atomic<bool>* stop) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> files;
    // An error, such as a missing folder, ends the loop and leaves files empty.
    for (fs::directory_iterator it(folder.fn_str().data(), error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        std::string extension = path.extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".ics") files.push_back(path);
    }
    // Sorting fixes the order of overrides: of two files naming one day, the later name wins.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        // stop is checked only between files, so a file already started is read to the end.
        if (stop && *stop) return;
        AddFile(wxString(file.string()), report);
    }
}

PublicHolidays::Mark PublicHolidays::MarkOf(int year, int month, int day) const {
    if (days_.empty()) return Mark::None;
    const auto found = days_.find(DaysFromCivil(year, month, day));
    return found == days_.end() ? Mark::None : found->second;
}

wxString PublicHolidays::MarkText(Mark mark) {
    switch (mark) {
    case Mark::DayOff:
        return _("Off");
    case Mark::Workday:
        return _("Work");
    case Mark::None:
        break;
    }
    return wxString();
}

PublicHolidays PublicHolidays::Load(const std::vector<wxString>& shippedFolders, const wxString& userFolder,
                                    const Report& report, const std::atomic<bool>* stop) {
    namespace fs = std::filesystem;
    PublicHolidays holidays;
    fs::path shipped;
    for (const wxString& folder : shippedFolders) {
        std::error_code error;
        // Only the first listed folder that has a "holidays" subfolder is read.
        const fs::path candidate = fs::path(folder.fn_str().data()) / "holidays";
        if (fs::is_directory(candidate, error)) {
            shipped = candidate;
            holidays.AddFolder(wxString(candidate.string()), report, stop);
            break;
        }
    }
    // Run beside its executable, the user's folder is the shipped one.
    std::error_code error;
    // If the user folder does not exist, equivalent reports an error and returns false, so
    // AddFolder is called and adds nothing.
    if (shipped.empty() || !fs::equivalent(shipped, fs::path(userFolder.fn_str().data()), error))
        holidays.AddFolder(userFolder, report, stop);
    return holidays;
}
