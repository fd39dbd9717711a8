/*
 * Keeps named adapter profiles as groups of an INI file handled by a SettingsFile. Each change
 * passes a lambda to Rewrite, which edits a wxFileConfig that is then written in place, while each
 * lookup takes a fresh config from Read and starts at its root. NamesOneGroup guards reads and
 * deletes; the stricter IsUsableName guards saves only.
 */
#include "network/IpProfileFile.h"

#include <wx/filename.h>

namespace {

const char kDefaultProfile[] = "DEFAULT";

// An absolute path, so SetPath never lands relative to a path set before; "DEFAULT" gives
// "/DEFAULT".
wxString GroupPath(const wxString& name) {
    return "/" + name;
}

// Whether `name` stands for exactly one group: a "/" would make a nested
// group, and "." and ".." name no group at all.
bool NamesOneGroup(const wxString& name) {
    return !name.Contains("/") && name != "." && name != "..";
}

}  // namespace

IpProfileFile::IpProfileFile(const wxString& path, const wxString& backupPath)
    : file_(path, backupPath) {}

bool IpProfileFile::EnsureExists(const wxString& adapterDescription) {
    if (wxFileName::FileExists(file_.Path())) return true;
    if (wxFileName::FileExists(file_.BackupPath()))
        // Reading falls back to the backup copy; writing puts it in place.
        return file_.Rewrite([](wxFileConfig&) {});
    return file_.Rewrite([&](wxFileConfig& cfg) {
        cfg.SetPath(GroupPath(kDefaultProfile));
        settings::WriteString(cfg, "ADAPTER_DESC", adapterDescription);
        settings::WriteBool(cfg, "DHCP_IP", true);
        settings::WriteBool(cfg, "DHCP_DNS", true);
    });
}

wxArrayString IpProfileFile::Names() const {
    const std::unique_ptr<wxFileConfig> cfg = file_.Read();
    wxArrayString names;
    wxString name;
    long cookie = 0;
    // The cookie walks the groups directly under the root of the fresh config; keys outside any
    // group are not listed.
    for (bool more = cfg->GetFirstGroup(name, cookie); more; more = cfg->GetNextGroup(name, cookie))
        names.Add(name);
    return names;
}

bool IpProfileFile::Read(const wxString& name, IpProfile& profile) const {
    const std::unique_ptr<wxFileConfig> cfg = file_.Read();
    if (!NamesOneGroup(name) || (!cfg->HasGroup(name) && !cfg->HasEntry(name))) return false;
    cfg->SetPath(GroupPath(name));
    const IpProfile defaults;
    profile.adapterDescription = settings::ReadString(*cfg, "ADAPTER_DESC", defaults.adapterDescription);
    profile.dhcpIp = settings::ReadBool(*cfg, "DHCP_IP", defaults.dhcpIp);
    profile.dhcpDns = settings::ReadBool(*cfg, "DHCP_DNS", defaults.dhcpDns);
    profile.ip = settings::ReadString(*cfg, "IP", defaults.ip);
    profile.networkMask = settings::ReadString(*cfg, "NETWORKMASK", defaults.networkMask);
    profile.gateway = settings::ReadString(*cfg, "GATEWAY", defaults.gateway);
    profile.dns1 = settings::ReadString(*cfg, "DNS1", defaults.dns1);
    profile.dns2 = settings::ReadString(*cfg, "DNS2", defaults.dns2);
    return true;
}

bool IpProfileFile::Save(const wxString& name, const IpProfile& profile) {
    if (!IsUsableName(name)) return false;
    return file_.Rewrite([&](wxFileConfig& cfg) {
        cfg.SetPath(GroupPath(name));
        settings::WriteString(cfg, "ADAPTER_DESC", profile.adapterDescription);
        settings::WriteBool(cfg, "DHCP_IP", profile.dhcpIp);
        settings::WriteBool(cfg, "DHCP_DNS", profile.dhcpDns);
        if (!profile.dhcpIp) {
            settings::WriteString(cfg, "IP", profile.ip);
            settings::WriteString(cfg, "NETWORKMASK", profile.networkMask);
            settings::WriteString(cfg, "GATEWAY", profile.gateway);
        }
        if (!profile.dhcpDns) {
            settings::WriteString(cfg, "DNS1", profile.dns1);
            settings::WriteString(cfg, "DNS2", profile.dns2);
        }
    });
}

bool IpProfileFile::Delete(const wxString& name) {
    return file_.Rewrite([&](wxFileConfig& cfg) {
        // An empty name is refused because GroupPath would give "/", the root. The file is
        // rewritten even when no group is removed, so the result reports only whether that write
        // worked.
        if (NamesOneGroup(name) && !name.empty() && cfg.HasGroup(name)) cfg.DeleteGroup(GroupPath(name));
    });
}

void IpProfileFile::DiscardBackup() {
    // With the file missing, the backup is the only copy left and must stay for EnsureExists to
    // recover.
    if (wxFileName::FileExists(file_.Path()) && wxFileName::FileExists(file_.BackupPath()))
        wxRemoveFile(file_.BackupPath());
}

bool IpProfileFile::IsUsableName(const wxString& name) {
    if (!NamesOneGroup(name)) return false;
    // Each character is checked, so "Office 2" passes while "Home[1]" or a name holding a tab
    // fails.
    for (const wxUniChar c : name) {
        // A line break in a group header splits it, and the keys after it
        // fall into the group before; brackets end or start a header for
        // every reader that does not know the toolkit's escapes.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029 || c == '[' || c == ']')
            return false;
    }
    return true;
}
