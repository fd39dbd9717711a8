// Changing how a network adapter gets its IPv4 configuration: fixed address,
// mask, default gateway and DNS servers, or DHCP; and giving up a DHCP lease.
// Reconfiguring a real adapter is what tests must never do on the machine
// itself, so the work sits behind a replaceable interface.
#pragma once

#include <wx/string.h>

#include <memory>
#include <vector>

namespace platform {

/// What one configuration step came to: done, or why not.
struct StepResult {
    bool ok = true;
    wxString reason;  ///< why the step failed, in words for the user; empty when ok

    static StepResult Done() { return {}; }
    static StepResult Failed(const wxString& why) { return {false, why}; }
};

/// The steps of an adapter configuration. `adapter` is the system's name of
/// the adapter. Every step is attempted on its own: none assumes that the
/// steps before it succeeded, and each says whether it did.
class AdapterConfigurator {
public:
    /// What NotifyDhcpChange asks of the DHCP client.
    enum DhcpAction { EnableDhcp = 1, DisableDhcp = 2 };

    virtual ~AdapterConfigurator() = default;

    /// The fixed address and subnet mask; "0.0.0.0" as the address removes
    /// the fixed address.
    virtual StepResult SetAdapterAddress(const wxString& adapter, const wxString& address,
                                         const wxString& mask) = 0;
    /// The default gateway; empty (or "0.0.0.0") for none.
    virtual StepResult SetAdapterGateway(const wxString& adapter, const wxString& gateway) = 0;
    /// Whether DHCP configures the adapter.
    virtual StepResult SetAdapterDhcp(const wxString& adapter, bool enable) = 0;
    /// The DNS servers; both empty (or "0.0.0.0") to take them from DHCP.
    virtual StepResult SetAdapterDns(const wxString& adapter, const wxString& dns1,
                                     const wxString& dns2) = 0;
    /// Makes the steps above take effect: with EnableDhcp the DHCP client
    /// starts on the adapter; with DisableDhcp it leaves the adapter, which
    /// keeps `address` and `mask` when `newAddress` is set.
    virtual StepResult NotifyDhcpChange(const wxString& adapter, bool newAddress,
                                        const wxString& address, const wxString& mask,
                                        DhcpAction action) = 0;
    /// Empties the resolver's cache.
    virtual StepResult FlushDnsCache() = 0;
    /// Gives up the adapter's DHCP lease.
    virtual StepResult ReleaseLease(const wxString& adapter) = 0;
};

/// Told by a configurator, on the thread it configures on, when it starts and
/// ends waiting for a tool. In between that thread runs nothing of the program
/// (only GLib waits for the tool), so the program may end meanwhile; End may
/// keep the thread from coming back into a program that has ended.
class ToolWaits {
public:
    virtual ~ToolWaits() = default;
    virtual void Begin() = 0;
    virtual void End() = 0;
};

/// Where the Linux configurator finds its tools and keeps the DHCP client's
/// files. The defaults are the system's own.
struct AdapterToolSetup {
    /// Folders searched for nmcli, ip, dhclient, dhcpcd and resolvectl, in
    /// order. Empty: the folders of PATH, then /usr/sbin and /sbin.
    std::vector<wxString> searchPath;
    /// The resolver file written for fixed DNS servers when systemd-resolved
    /// does not run.
    wxString resolverFile = "/etc/resolv.conf";
    /// Whether systemd-resolved holds the DNS servers.
    enum class Resolved { Detect, Use, Ignore } resolved = Resolved::Detect;
    /// dhclient's lease files ("dhclient.IF.leases") go here.
    wxString leaseFolder = "/var/lib/dhcp";
    /// dhclient's process id files ("dhclient.IF.pid") go here.
    wxString pidFolder = "/run";
    /// The script dhclient runs on lease changes; empty: its own.
    wxString dhclientScript;
    /// dhclient's configuration file; empty: its own.
    wxString dhclientConfig;
    /// Told around every wait for a tool; none: nobody.
    std::shared_ptr<ToolWaits> waits;
};

/// The configurator of this system: through NetworkManager for the adapters
/// it manages, otherwise through the kernel, the resolver and the installed
/// DHCP client. Never through a shell.
std::unique_ptr<AdapterConfigurator> CreateAdapterConfigurator(const AdapterToolSetup& setup = {});

/// `resolverText` (a resolver file) with its "nameserver" lines replaced by
/// one line for each of `servers`; every other line stays where it was.
wxString ResolverTextWithServers(const wxString& resolverText, const std::vector<wxString>& servers);

}  // namespace platform
