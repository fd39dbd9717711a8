#include "platform/AdapterConfig.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <glib.h>

#include <map>
#include <string>

#include <arpa/inet.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// What a tool said and how it ended.
struct ToolRun {
    bool started = false;
    int exitStatus = -1;
    std::string out;
    std::string err;
    bool Succeeded() const { return started && exitStatus == 0; }
};

// Runs `program` with `args` as its argument vector (no shell) and waits,
// telling `waits` (if any) while it does.
ToolRun RunTool(const wxString& program, const std::vector<wxString>& args, ToolWaits* waits) {
    std::vector<std::string> storage;
    storage.push_back(program.fn_str().data());
    for (const wxString& arg : args) storage.push_back(arg.utf8_string());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    ToolRun run;
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    GError* error = nullptr;
    if (waits) waits->Begin();
    run.started = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_STDIN_FROM_DEV_NULL, nullptr,
                               nullptr, &out, &err, &status, &error);
    if (waits) waits->End();
    if (run.started) {
        run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = out ? out : "";
        run.err = err ? err : "";
    }
    g_free(out);
    g_free(err);
    if (error) g_error_free(error);
    return run;
}

// Why a tool failed, in one line: the first line of its error output that
// names a cause ("...: cause"; dhclient puts it between a banner and a
// trailer), else its last line, else its exit status.
wxString FailureReason(const wxString& tool, const ToolRun& run) {
    if (!run.started) return wxString::Format(_("%s could not be started"), tool);
    wxString last;
    for (wxString line : wxSplit(wxString::FromUTF8(run.err), '\n', '\0')) {
        line.Trim().Trim(false);
        if (line.empty()) continue;
        if (line.Contains(": ")) return line;
        last = line;
    }
    if (!last.empty()) return last;
    return wxString::Format(_("%s ended with status %d"), tool, run.exitStatus);
}

wxString NoDhcpClient() {
    return _("No DHCP client (dhclient or dhcpcd) is installed");
}

// An adapter name that a tool would take for one of its options. Interface
// names may begin with "-"; a tool that knows "--" is given one after its
// options, and one that does not (dhclient, nmcli) is never given the name.
bool LooksLikeOption(const wxString& adapter) {
    return adapter.StartsWith("-");
}

StepResult OptionLikeName(const wxString& tool, const wxString& adapter) {
    return StepResult::Failed(wxString::Format(
        _("%s would take the adapter name \"%s\" for an option, as it begins with \"-\""), tool, adapter));
}

// "0.0.0.0" and an empty text both mean "none".
bool IsUnset(const wxString& address) {
    return address.empty() || address == "0.0.0.0";
}

bool ParseIPv4(const wxString& text, in_addr& address) {
    return inet_pton(AF_INET, text.utf8_string().c_str(), &address) == 1;
}

wxString NotAnAddress(const wxString& text) {
    return wxString::Format(_("\"%s\" is not an IPv4 address"), text);
}

// The prefix length of a subnet mask (1..32); -1 when `mask` is not one.
int PrefixLength(const wxString& mask) {
    in_addr parsed;
    if (!ParseIPv4(mask, parsed)) return -1;
    const std::uint32_t bits = ntohl(parsed.s_addr);
    const std::uint32_t inverted = ~bits;
    if (bits == 0 || (inverted & (inverted + 1)) != 0) return -1;  // ones, then zeros
    return __builtin_popcount(bits);
}

// "address/prefix" for a fixed address, or the reason it cannot be one.
bool AddressWithPrefix(const wxString& address, const wxString& mask, wxString& result,
                       wxString& why) {
    in_addr parsed;
    if (!ParseIPv4(address, parsed)) {
        why = NotAnAddress(address);
        return false;
    }
    const int prefix = PrefixLength(mask);
    if (prefix < 0) {
        why = wxString::Format(_("\"%s\" is not a subnet mask"), mask);
        return false;
    }
    result = wxString::Format("%s/%d", address, prefix);
    return true;
}

// The set DNS servers among `dns1` and `dns2`, or the reason one is not an address.
bool DnsServers(const wxString& dns1, const wxString& dns2, std::vector<wxString>& servers,
                wxString& why) {
    for (const wxString& server : {dns1, dns2}) {
        if (IsUnset(server)) continue;
        in_addr parsed;
        if (!ParseIPv4(server, parsed)) {
            why = NotAnAddress(server);
            return false;
        }
        servers.push_back(server);
    }
    return true;
}

// Whether a process whose command name is `name` runs in this system.
bool ProcessRuns(const char* name) {
    DIR* proc = opendir("/proc");
    if (!proc) return false;
    bool found = false;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        char comm[64] = {};
        const std::string path = std::string("/proc/") + entry->d_name + "/comm";
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const ssize_t n = read(fd, comm, sizeof comm - 1);
        close(fd);
        if (n > 0 && strncmp(comm, name, strlen(name)) == 0 && comm[strlen(name)] == '\n') {
            found = true;
            break;
        }
    }
    closedir(proc);
    return found;
}

// Replaces the content of `path` in place: the resolver file may be a bind
// mount (a network namespace's own) or a link, which a rename would break.
bool WriteInPlace(const wxString& path, const std::string& bytes, wxString& why) {
    const int fd = open(path.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int error = fd < 0 ? errno : 0;
    size_t written = 0;
    while (error == 0 && written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        else written += static_cast<size_t>(n);
    }
    if (fd >= 0 && close(fd) != 0 && error == 0) error = errno;
    if (error != 0) why = wxString::Format("%s: %s", path, wxSysErrorMsgStr(error));
    return error == 0;
}

class LinuxAdapterConfigurator : public AdapterConfigurator {
public:
    explicit LinuxAdapterConfigurator(const AdapterToolSetup& setup);

    StepResult SetAdapterAddress(const wxString& adapter, const wxString& address,
                                 const wxString& mask) override;
    StepResult SetAdapterGateway(const wxString& adapter, const wxString& gateway) override;
    StepResult SetAdapterDhcp(const wxString& adapter, bool enable) override;
    StepResult SetAdapterDns(const wxString& adapter, const wxString& dns1,
                             const wxString& dns2) override;
    StepResult NotifyDhcpChange(const wxString& adapter, bool newAddress, const wxString& address,
                                const wxString& mask, DhcpAction action) override;
    StepResult FlushDnsCache() override;
    StepResult ReleaseLease(const wxString& adapter) override;

private:
    // The path of `tool` in the search folders; empty when it is not there.
    wxString Find(const wxString& tool) const;
    // Runs the program at `path` and waits for it.
    ToolRun RunAt(const wxString& path, const std::vector<wxString>& args) const {
        return RunTool(path, args, setup_.waits.get());
    }
    // Runs `tool`; Done when it ends with status 0, else why not.
    StepResult Run(const wxString& tool, const std::vector<wxString>& args) const;
    StepResult Ip(const std::vector<wxString>& args) const { return Run("ip", args); }
    bool ManagedByNetworkManager(const wxString& adapter);
    bool ResolvedRuns() const;

    // NetworkManager keeps the configuration in the connection profile: the
    // steps collect the changes, the notification writes them all at once
    // (the profile must be valid after each write) and applies them.
    StepResult Collect(std::initializer_list<wxString> propertiesAndValues);
    StepResult CommitToNetworkManager(const wxString& adapter);
    // The connection active on `adapter`: false with `why` empty when there
    // is none, with `why` set when nmcli could not be asked.
    bool ActiveConnection(const wxString& adapter, wxString& uuid, wxString& why) const;

    // The installed DHCP client: "dhclient", "dhcpcd" or empty.
    wxString DhcpClient() const;
    wxString DhclientPidFile(const wxString& adapter) const;
    // dhclient's arguments for `mode` (start in the background, stop,
    // release) on `adapter`, with `script` run on lease changes.
    std::vector<wxString> DhclientArgs(const wxString& mode, const wxString& adapter,
                                       const wxString& script, const wxString& config) const;
    StepResult RunDhclient(const wxString& mode, const wxString& adapter, const wxString& script,
                           const wxString& config) const;
    // dhclient's configuration with the fixed DNS servers in place of those
    // from DHCP; false, with `why`, when it could not be written.
    bool WriteDhclientConfig(const wxString& adapter, const std::vector<wxString>& servers,
                             wxString& path, wxString& why) const;
    StepResult StartDhcpClient(const wxString& adapter) const;
    StepResult StopDhcpClient(const wxString& adapter) const;

    StepResult WriteResolverFile(const std::vector<wxString>& servers) const;

    AdapterToolSetup setup_;
    std::map<wxString, bool> managed_;
    std::vector<wxString> pendingProperties_;
    // The fixed DNS servers set in this configuration, for a DHCP client
    // started afterwards to keep.
    std::map<wxString, std::vector<wxString>> fixedServers_;
};

LinuxAdapterConfigurator::LinuxAdapterConfigurator(const AdapterToolSetup& setup) : setup_(setup) {
    if (setup_.searchPath.empty()) {
        wxString path;
        wxGetEnv("PATH", &path);
        for (const wxString& folder : wxSplit(path, ':', '\0'))
            if (!folder.empty()) setup_.searchPath.push_back(folder);
        // Desktop users' PATH often leaves out the system tools' folders.
        setup_.searchPath.push_back("/usr/sbin");
        setup_.searchPath.push_back("/sbin");
    }
}

wxString LinuxAdapterConfigurator::Find(const wxString& tool) const {
    for (const wxString& folder : setup_.searchPath) {
        const wxString path = folder + "/" + tool;
        if (wxFileName::IsFileExecutable(path) && !wxDirExists(path)) return path;
    }
    return wxString();
}

StepResult LinuxAdapterConfigurator::Run(const wxString& tool,
                                         const std::vector<wxString>& args) const {
    const wxString path = Find(tool);
    if (path.empty()) return StepResult::Failed(wxString::Format(_("%s is not installed"), tool));
    const ToolRun run = RunAt(path, args);
    return run.Succeeded() ? StepResult::Done() : StepResult::Failed(FailureReason(tool, run));
}

bool LinuxAdapterConfigurator::ManagedByNetworkManager(const wxString& adapter) {
    const auto known = managed_.find(adapter);
    if (known != managed_.end()) return known->second;
    bool managed = false;
    const wxString nmcli = Find("nmcli");
    if (!nmcli.empty() && LooksLikeOption(adapter)) {
        // nmcli cannot be asked about it, and neither ip nor a DHCP client
        // may touch a device that NetworkManager may manage: its steps
        // refuse the name.
        managed = true;
    } else if (!nmcli.empty()) {
        // "100 (connected)"; state 10 is "unmanaged". Not running, or no
        // such device: the tool fails.
        const ToolRun run = RunAt(nmcli, {"-g", "GENERAL.STATE", "device", "show", adapter});
        long state = 0;
        managed = run.Succeeded() &&
                  wxString::FromUTF8(run.out).BeforeFirst(' ').Trim().ToLong(&state) && state > 10;
    }
    managed_[adapter] = managed;
    return managed;
}

bool LinuxAdapterConfigurator::ResolvedRuns() const {
    switch (setup_.resolved) {
    case AdapterToolSetup::Resolved::Use: return true;
    case AdapterToolSetup::Resolved::Ignore: return false;
    case AdapterToolSetup::Resolved::Detect: break;
    }
    return !Find("resolvectl").empty() &&
           wxFileName::Exists("/run/systemd/resolve/io.systemd.Resolve", wxFILE_EXISTS_ANY);
}

StepResult LinuxAdapterConfigurator::Collect(std::initializer_list<wxString> propertiesAndValues) {
    pendingProperties_.insert(pendingProperties_.end(), propertiesAndValues);
    return StepResult::Done();
}

bool LinuxAdapterConfigurator::ActiveConnection(const wxString& adapter, wxString& uuid,
                                                wxString& why) const {
    const wxString nmcli = Find("nmcli");
    const ToolRun run = RunAt(nmcli, {"-g", "UUID,DEVICE", "connection", "show", "--active"});
    if (!run.Succeeded()) {
        why = FailureReason("nmcli", run);
        return false;
    }
    // Lines "uuid:device"; neither holds a colon.
    for (const wxString& line : wxSplit(wxString::FromUTF8(run.out), '\n', '\0')) {
        if (line.AfterFirst(':') == adapter) {
            uuid = line.BeforeFirst(':');
            return true;
        }
    }
    return false;
}

StepResult LinuxAdapterConfigurator::CommitToNetworkManager(const wxString& adapter) {
    std::vector<wxString> properties;
    properties.swap(pendingProperties_);
    if (LooksLikeOption(adapter)) return OptionLikeName("nmcli", adapter);
    wxString uuid;
    wxString why;
    if (!ActiveConnection(adapter, uuid, why)) {
        if (!why.empty()) return StepResult::Failed(why);
        // Released ("device disconnect") or not yet connected: the device's
        // own connection comes up again and then takes the profile.
        const StepResult connected = Run("nmcli", {"device", "connect", adapter});
        if (!connected.ok) return connected;
        if (!ActiveConnection(adapter, uuid, why))
            return StepResult::Failed(why.empty() ? _("NetworkManager has no active connection on this adapter")
                                                  : why);
    }
    if (!properties.empty()) {
        std::vector<wxString> args{"connection", "modify", uuid};
        args.insert(args.end(), properties.begin(), properties.end());
        const StepResult modified = Run("nmcli", args);
        if (!modified.ok) return modified;
    }
    return Run("nmcli", {"device", "reapply", adapter});
}

wxString LinuxAdapterConfigurator::DhcpClient() const {
    for (const char* client : {"dhclient", "dhcpcd"})
        if (!Find(client).empty()) return client;
    return wxString();
}

// The same files as the system's own network scripts use, so that a client
// they started is the one found here.
wxString LinuxAdapterConfigurator::DhclientPidFile(const wxString& adapter) const {
    return setup_.pidFolder + "/dhclient." + adapter + ".pid";
}

std::vector<wxString> LinuxAdapterConfigurator::DhclientArgs(const wxString& mode,
                                                             const wxString& adapter,
                                                             const wxString& script,
                                                             const wxString& config) const {
    // -v: a failure says why on the error output.
    std::vector<wxString> args{"-4", mode, "-v", "-pf", DhclientPidFile(adapter), "-lf",
                               setup_.leaseFolder + "/dhclient." + adapter + ".leases"};
    if (!config.empty()) args.insert(args.end(), {"-cf", config});
    if (!script.empty()) args.insert(args.end(), {"-sf", script});
    args.push_back(adapter);
    return args;
}

StepResult LinuxAdapterConfigurator::RunDhclient(const wxString& mode, const wxString& adapter,
                                                 const wxString& script, const wxString& config) const {
    // dhclient knows no "--": it would take such a name for an option, and
    // "-d" alone keeps it in the foreground on every adapter.
    if (LooksLikeOption(adapter)) return OptionLikeName("dhclient", adapter);
    return Run("dhclient", DhclientArgs(mode, adapter, script, config));
}

bool LinuxAdapterConfigurator::WriteDhclientConfig(const wxString& adapter,
                                                   const std::vector<wxString>& servers,
                                                   wxString& path, wxString& why) const {
    // The system's configuration (or the one set up), then the servers.
    wxString base = setup_.dhclientConfig;
    if (base.empty() && wxFileName::FileExists("/etc/dhcp/dhclient.conf")) base = "/etc/dhcp/dhclient.conf";
    wxString text;
    if (!base.empty()) {
        wxFile file(base);
        if (!file.IsOpened() || !file.ReadAll(&text, wxConvUTF8)) {
            why = wxString::Format("%s: %s", base, wxSysErrorMsgStr());
            return false;
        }
    }
    wxString list;
    for (const wxString& server : servers) list += (list.empty() ? "" : ", ") + server;
    text << "\nsupersede domain-name-servers " << list << ";\n";
    path = setup_.pidFolder + "/dhclient." + adapter + ".conf";
    return WriteInPlace(path, text.utf8_string(), why);
}

StepResult LinuxAdapterConfigurator::StartDhcpClient(const wxString& adapter) const {
    const wxString client = DhcpClient();
    if (client.empty()) return StepResult::Failed(NoDhcpClient());
    const auto fixed = fixedServers_.find(adapter);
    const bool fixedDns = fixed != fixedServers_.end();
    if (client == "dhcpcd") {
        if (!fixedDns) return Run(client, {"-4", "-b", "--", adapter});
        wxString list;
        for (const wxString& server : fixed->second) list += (list.empty() ? "" : " ") + server;
        return Run(client, {"-4", "-b", "--nooption", "domain_name_servers", "--static",
                            "domain_name_servers=" + list, "--", adapter});
    }
    if (LooksLikeOption(adapter)) return OptionLikeName(client, adapter);
    wxString config = setup_.dhclientConfig;
    wxString why;
    if (fixedDns && !WriteDhclientConfig(adapter, fixed->second, config, why))
        return StepResult::Failed(why);
    // -nw: the lease comes in the background, as with the system's own client.
    return RunDhclient("-nw", adapter, setup_.dhclientScript, config);
}

StepResult LinuxAdapterConfigurator::StopDhcpClient(const wxString& adapter) const {
    const wxString client = DhcpClient();
    if (client == "dhcpcd")
        return ProcessRuns("dhcpcd") ? Run(client, {"-4", "-x", "--", adapter}) : StepResult::Done();
    if (client != "dhclient" || !wxFileName::FileExists(DhclientPidFile(adapter)))
        return StepResult::Done();  // no client runs on the adapter
    // The stopping client runs its script to take the leased address away;
    // the fixed address set before must stay, so it runs none.
    return RunDhclient("-x", adapter, "/bin/true", setup_.dhclientConfig);
}

StepResult LinuxAdapterConfigurator::WriteResolverFile(const std::vector<wxString>& servers) const {
    wxString text;
    if (wxFileName::FileExists(setup_.resolverFile)) {
        wxFile file(setup_.resolverFile);
        if (!file.IsOpened() || !file.ReadAll(&text, wxConvUTF8))
            return StepResult::Failed(wxString::Format("%s: %s", setup_.resolverFile, wxSysErrorMsgStr()));
    }
    wxString why;
    if (!WriteInPlace(setup_.resolverFile, ResolverTextWithServers(text, servers).utf8_string(), why))
        return StepResult::Failed(why);
    return StepResult::Done();
}

StepResult LinuxAdapterConfigurator::SetAdapterAddress(const wxString& adapter,
                                                       const wxString& address,
                                                       const wxString& mask) {
    wxString withPrefix;
    wxString why;
    if (!IsUnset(address) && !AddressWithPrefix(address, mask, withPrefix, why))
        return StepResult::Failed(why);
    if (ManagedByNetworkManager(adapter)) return Collect({"ipv4.addresses", withPrefix});
    const StepResult flushed = Ip({"-4", "address", "flush", "dev", adapter});
    if (!flushed.ok || withPrefix.empty()) return flushed;
    return Ip({"-4", "address", "add", withPrefix, "broadcast", "+", "dev", adapter});
}

StepResult LinuxAdapterConfigurator::SetAdapterGateway(const wxString& adapter,
                                                       const wxString& gateway) {
    in_addr parsed;
    if (!IsUnset(gateway) && !ParseIPv4(gateway, parsed))
        return StepResult::Failed(NotAnAddress(gateway));
    const wxString value = IsUnset(gateway) ? wxString() : gateway;
    if (ManagedByNetworkManager(adapter)) return Collect({"ipv4.gateway", value});
    if (value.empty()) return Ip({"-4", "route", "flush", "exact", "0.0.0.0/0", "dev", adapter});
    return Ip({"-4", "route", "replace", "default", "via", value, "dev", adapter});
}

StepResult LinuxAdapterConfigurator::SetAdapterDhcp(const wxString& adapter, bool enable) {
    if (ManagedByNetworkManager(adapter)) return Collect({"ipv4.method", enable ? "auto" : "manual"});
    // The client starts when the change is notified; a client that runs
    // must leave before it takes the fixed address away at its next renewal.
    return enable ? StepResult::Done() : StopDhcpClient(adapter);
}

StepResult LinuxAdapterConfigurator::SetAdapterDns(const wxString& adapter, const wxString& dns1,
                                                   const wxString& dns2) {
    std::vector<wxString> servers;
    wxString why;
    if (!DnsServers(dns1, dns2, servers, why)) return StepResult::Failed(why);
    if (ManagedByNetworkManager(adapter)) {
        wxString list;
        for (const wxString& server : servers) list += (list.empty() ? "" : ",") + server;
        return Collect({"ipv4.dns", list, "ipv4.ignore-auto-dns", servers.empty() ? "no" : "yes"});
    }
    if (servers.empty())
        fixedServers_.erase(adapter);
    else
        fixedServers_[adapter] = servers;
    if (ResolvedRuns()) {
        if (servers.empty()) return Run("resolvectl", {"revert", "--", adapter});
        std::vector<wxString> args{"dns", "--", adapter};
        args.insert(args.end(), servers.begin(), servers.end());
        return Run("resolvectl", args);
    }
    // Servers from DHCP: the DHCP client writes the resolver file itself.
    if (servers.empty()) return StepResult::Done();
    return WriteResolverFile(servers);
}

StepResult LinuxAdapterConfigurator::NotifyDhcpChange(const wxString& adapter, bool newAddress,
                                                      const wxString& address,
                                                      const wxString& mask, DhcpAction action) {
    if (ManagedByNetworkManager(adapter)) return CommitToNetworkManager(adapter);
    if (action == EnableDhcp) return StartDhcpClient(adapter);
    if (!newAddress || IsUnset(address)) return StepResult::Done();
    // A DHCP client that left may have taken its address with it.
    wxString withPrefix;
    wxString why;
    if (!AddressWithPrefix(address, mask, withPrefix, why)) return StepResult::Failed(why);
    return Ip({"-4", "address", "replace", withPrefix, "broadcast", "+", "dev", adapter});
}

StepResult LinuxAdapterConfigurator::FlushDnsCache() {
    // Without systemd-resolved nothing on the system caches lookups for us.
    return ResolvedRuns() ? Run("resolvectl", {"flush-caches"}) : StepResult::Done();
}

StepResult LinuxAdapterConfigurator::ReleaseLease(const wxString& adapter) {
    if (ManagedByNetworkManager(adapter)) {
        if (LooksLikeOption(adapter)) return OptionLikeName("nmcli", adapter);
        return Run("nmcli", {"device", "disconnect", adapter});
    }
    const wxString client = DhcpClient();
    if (client.empty()) return StepResult::Failed(NoDhcpClient());
    if (client == "dhcpcd") return Run(client, {"-4", "-k", "--", adapter});
    return RunDhclient("-r", adapter, setup_.dhclientScript, setup_.dhclientConfig);
}

}  // namespace

std::unique_ptr<AdapterConfigurator> CreateAdapterConfigurator(const AdapterToolSetup& setup) {
    return std::make_unique<LinuxAdapterConfigurator>(setup);
}

wxString ResolverTextWithServers(const wxString& resolverText, const std::vector<wxString>& servers) {
    wxString result;
    bool placed = false;
    auto placeServers = [&] {
        for (const wxString& server : servers) result << "nameserver " << server << '\n';
        placed = true;
    };
    wxArrayString lines = wxSplit(resolverText, '\n', '\0');
    if (!lines.empty() && lines.Last().empty()) lines.RemoveAt(lines.size() - 1);
    for (const wxString& line : lines) {
        wxString word = wxString(line).Trim(false).BeforeFirst(' ').BeforeFirst('\t');
        if (word == "nameserver") {
            // The new servers stand where the first old one stood.
            if (!placed) placeServers();
            continue;
        }
        result << line << '\n';
    }
    if (!placed) placeServers();
    return result;
}

}  // namespace platform
