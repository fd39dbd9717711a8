// The IP profile file: one INI group per named adapter profile, saying which
// adapter it is for and whether its address and DNS servers are fixed or
// obtained automatically.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/SettingsFile.h"

/// One profile as the file holds it. Keys missing from the file read as
/// these defaults.
struct IpProfile {
    wxString adapterDescription;  ///< ADAPTER_DESC
    bool dhcpIp = true;           ///< DHCP_IP: obtain the address automatically
    bool dhcpDns = true;          ///< DHCP_DNS: obtain the DNS servers automatically
    wxString ip = "0.0.0.0";      ///< IP
    wxString networkMask = "0.0.0.0";  ///< NETWORKMASK
    wxString gateway = "0.0.0.0";      ///< GATEWAY
    wxString dns1 = "0.0.0.0";    ///< DNS1, the preferred server
    wxString dns2 = "0.0.0.0";    ///< DNS2, the alternate server
};

/// Reads and rewrites the profile file. Every rewrite goes through a
/// temporary file renamed into place, so a stop at any moment leaves either
/// the old or the new file; a file missing while its backup copy exists (an
/// interrupted rewrite) is recovered from that copy.
class IpProfileFile {
public:
    /// The program's file is "brannoc.ini" in the working directory, with
    /// the backup copy "brannoc.bak" beside it.
    explicit IpProfileFile(const wxString& path = "brannoc.ini",
                           const wxString& backupPath = "brannoc.bak");

    /// Makes sure the file exists: recovers it from the backup copy when
    /// there is one, or else creates it with the one profile "DEFAULT" for
    /// `adapterDescription` with automatic address and DNS servers. False
    /// when the file is missing and could not be written.
    bool EnsureExists(const wxString& adapterDescription);

    /// The profile names in the file's order (sorted without regard to case).
    wxArrayString Names() const;
    /// Fills `profile` from the group `name` (group names compare without
    /// regard to case); false, leaving `profile` alone, when the file has no
    /// group and no key of that name. A name the file lists reads, also one
    /// that IsUsableName() would refuse for a new profile.
    bool Read(const wxString& name, IpProfile& profile) const;
    /// Writes `profile` into the group `name` (outside any group for an
    /// empty name): ADAPTER_DESC, DHCP_IP and DHCP_DNS always, IP,
    /// NETWORKMASK and GATEWAY only for a fixed address, DNS1 and DNS2 only
    /// for fixed DNS servers. Keys written before and not now stay. False
    /// when IsUsableName() refuses `name` or the file could not be
    /// rewritten (it is then unchanged).
    bool Save(const wxString& name, const IpProfile& profile);
    /// Removes the group `name` when there is one. False when the file could
    /// not be rewritten (it is then unchanged).
    bool Delete(const wxString& name);
    /// Removes the backup copy, unless the file itself is missing and the
    /// copy is all that is left of it.
    void DiscardBackup();

    /// Whether `name` can name a new profile: a "/" would make a nested
    /// group, "." and ".." name no group at all, and a control character
    /// (a line break above all), "[" or "]" would break the group's header.
    static bool IsUsableName(const wxString& name);

private:
    SettingsFile file_;
};
