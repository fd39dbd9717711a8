// Reading and writing note databases with the sqlite3 command, as a user or
// another program would.
#pragma once

#include "TestSupport.h"

#include <wx/string.h>

#include <string>

/// Runs statements with the sqlite3 command; its output without the last newline.
inline std::string Sql(const wxString& path, const std::string& statements) {
    std::string out = testsupport::RunTool("sqlite3 -batch '" + path.ToStdString() + "' \"" +
                                           statements + "\" 2>&1");
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}
