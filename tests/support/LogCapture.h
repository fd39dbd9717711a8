// Keeps the log entries a test provokes, so it can check them.
#pragma once

#include <wx/log.h>

#include <vector>

/// Collects the log entries written while it exists.
class LogCapture : public wxLog {
public:
    struct Entry {
        wxLogLevel level;
        wxString text;
    };
    LogCapture() { previous_ = wxLog::SetActiveTarget(this); }
    ~LogCapture() override { wxLog::SetActiveTarget(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> entries;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override {
        entries.push_back({level, text});
    }

private:
    wxLog* previous_;
};
