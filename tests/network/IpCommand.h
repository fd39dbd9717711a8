// The ip command, for the tests that make and look at devices in their own
// network namespace (TESSIVAR_IP_COMMAND is its path).
#pragma once

#include "NetworkTestSupport.h"

#include <wx/arrstr.h>

#include <string>
#include <vector>

namespace nettest {

/// Runs ip with `args`; true when it succeeded.
inline bool Ip(std::vector<std::string> args) {
    args.insert(args.begin(), TESSIVAR_IP_COMMAND);
    return Run(args) == 0;
}

/// The IPv4 addresses of `adapter` as "address/prefix".
inline std::vector<std::string> Addresses(const char* adapter) {
    std::vector<std::string> addresses;
    for (const wxString& line : wxSplit(Output({TESSIVAR_IP_COMMAND, "-4", "-o", "address", "show", "dev", adapter}),
                                        '\n', '\0')) {
        const wxArrayString fields = wxSplit(line, ' ', '\0');
        for (size_t i = 0; i + 1 < fields.size(); ++i)
            if (fields[i] == "inet") addresses.push_back(fields[i + 1].utf8_string());
    }
    return addresses;
}

}  // namespace nettest
