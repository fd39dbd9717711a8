// The machine's wired Ethernet adapters and the signal that their addresses
// changed, as the kernel reports them.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

/// One wired Ethernet adapter as the system reports it.
struct EthernetAdapter {
    std::uint32_t index = 0;                 ///< interface index
    wxString name;                           ///< interface name, e.g. "enp3s0"
    wxString description;                    ///< the interface alias when set, else the name
    wxString ipv4;                           ///< first IPv4 address, dotted; empty when none
    std::vector<unsigned char> hardwareAddress;  ///< link-layer address bytes; may be empty
};

/// Fills `adapters` with the wired Ethernet adapters (no loopback, no
/// wireless; virtual Ethernet devices and bridges count) ordered by interface
/// index; false, leaving `adapters` empty, when the system cannot be asked.
bool ListEthernetAdapters(std::vector<EthernetAdapter>& adapters);

/// Whether the network device whose sysfs folder is `deviceDir`
/// (normally /sys/class/net/NAME) is wired Ethernet.
bool IsWiredEthernetDevice(const wxString& deviceDir);

/// Watches the kernel for IPv4 address and link changes. Polled: nothing
/// happens when a change arrives until IsSignalled() is asked.
class AddressChangeMonitor {
public:
    AddressChangeMonitor();
    ~AddressChangeMonitor();
    AddressChangeMonitor(const AddressChangeMonitor&) = delete;
    AddressChangeMonitor& operator=(const AddressChangeMonitor&) = delete;

    /// Whether a change arrived since construction or the last Reset(); never blocks.
    bool IsSignalled() const;
    /// Forgets the changes seen so far and goes on watching.
    void Reset();
    /// Whether the kernel accepted the watch (false: IsSignalled() is always false).
    bool IsWatching() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

/// Tells of IPv4 address and link changes as the kernel reports them: the
/// main loop (GLib's, which the toolkit runs) waits for the kernel's
/// message beside its other sources, without a timer or a thread of its own.
class AddressChangeWatch {
public:
    /// Calls `changed` on the main loop's thread once for each batch of
    /// changes read at a time (a change that was lost, because the kernel's
    /// queue overflowed, counts as one).
    explicit AddressChangeWatch(std::function<void()> changed);
    ~AddressChangeWatch();
    AddressChangeWatch(const AddressChangeWatch&) = delete;
    AddressChangeWatch& operator=(const AddressChangeWatch&) = delete;

    /// Whether the kernel accepted the watch.
    bool IsWatching() const { return fd_ >= 0; }
    /// Reads what the kernel reported and calls back; the main loop calls it.
    void TakeChanges();

private:
    int fd_ = -1;
    unsigned source_ = 0;
    std::function<void()> changed_;
};

}  // namespace platform
