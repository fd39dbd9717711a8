// Loads the public holidays on a thread of its own, so that the program never
// waits for the files, and hands them to the GUI thread. Problems with the
// files go to standard error, one line a file.
#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

class PublicHolidays;
class wxEvtHandler;

class HolidayLoader {
public:
    using Done = std::function<void(std::shared_ptr<const PublicHolidays>)>;

    /// Starts reading the shipped schedule (the first of `shippedFolders`
    /// with a "holidays" folder) and then `userFolder`; `done` runs on the
    /// GUI thread, through `receiver`, once they are read.
    HolidayLoader(wxEvtHandler& receiver, std::vector<wxString> shippedFolders, wxString userFolder, Done done);
    /// A result still to come is dropped. The thread stops before its next
    /// file and is waited for: the program never ends under it, and waits
    /// at most for the one file being read (they are small, 4 MB at most).
    ~HolidayLoader();

    HolidayLoader(const HolidayLoader&) = delete;
    HolidayLoader& operator=(const HolidayLoader&) = delete;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};
