// The list of time servers in the file "datetime.ini" (group TIMESERVER,
// keys TS0, TS1, ...), and the address of one server as the user types it.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

namespace timeservers {

/// The file's name; it lives in the working directory.
extern const char kFileName[];
/// The UDP port of SNTP.
constexpr unsigned short kSntpPort = 123;

/// The list a new file is given: four servers of one national time service,
/// then the address of another.
wxArrayString Defaults();

struct Loaded {
    wxArrayString servers;
    /// The file was missing and could not be created, or it is there but
    /// cannot be read (anything but a regular file cannot): `servers` holds
    /// the defaults, which live in memory only.
    bool createFailed = false;
};

/// The servers of the file at `path`, from TS0 up to the first missing key
/// (keys after a gap are ignored). A missing file is created with the
/// defaults; a file that appears meanwhile is never overwritten.
Loaded Load(const wxString& path);

/// A server as typed into the server box: a host name or dotted IPv4
/// address, optionally followed by ":" and a port.
struct Address {
    wxString host;
    unsigned short port = kSntpPort;
};
Address ParseAddress(const wxString& text);

}  // namespace timeservers
