#include "platform/Adapters.h"

#include <wx/filename.h>

#include <glib-unix.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include <arpa/inet.h>
#include <errno.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// First line of a small sysfs file without its line break; empty when unreadable.
std::string ReadFirstLine(const wxString& path) {
    std::ifstream in(path.fn_str());
    std::string line;
    std::getline(in, line);
    return line;
}

bool UeventSaysWireless(const wxString& path) {
    std::ifstream in(path.fn_str());
    std::string line;
    while (std::getline(in, line))
        if (line == "DEVTYPE=wlan") return true;
    return false;
}

// Kernel strings are UTF-8 by convention but not by rule; never lose a name.
wxString FromKernelText(const std::string& bytes) {
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (text.empty() && !bytes.empty())
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return text;
}

wxString SysfsDir(const std::string& interfaceName) {
    return "/sys/class/net/" + FromKernelText(interfaceName);
}

// A route socket that receives the kernel's messages on IPv4 addresses and
// links, never blocking; -1 when the kernel refuses it.
int OpenChangeSocket() {
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return -1;
    sockaddr_nl local = {};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_IPV4_IFADDR | RTMGRP_LINK;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads every message waiting on a route socket; what they say does not
// matter, only that something changed.
void Drain(int fd) {
    char buffer[8192];
    for (;;) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got >= 0) continue;
        if (errno == EINTR || errno == ENOBUFS) continue;
        break;  // EAGAIN: drained
    }
}

}  // namespace

bool IsWiredEthernetDevice(const wxString& deviceDir) {
    if (ReadFirstLine(deviceDir + "/type") != std::to_string(ARPHRD_ETHER))
        return false;
    // Wireless cards present themselves as Ethernet to the stack.
    if (wxFileName::Exists(deviceDir + "/phy80211", wxFILE_EXISTS_ANY) ||
        wxFileName::Exists(deviceDir + "/wireless", wxFILE_EXISTS_ANY))
        return false;
    return !UeventSaysWireless(deviceDir + "/uevent");
}

bool ListEthernetAdapters(std::vector<EthernetAdapter>& adapters) {
    adapters.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;

    struct Found {
        bool hasLink = false;
        bool loopback = false;
        EthernetAdapter adapter;
    };
    std::map<std::string, Found> byName;

    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name || !entry->ifa_addr) continue;
        // Addresses with a label ("eth0:1") belong to the device before the colon.
        std::string name = entry->ifa_name;
        name = name.substr(0, name.find(':'));
        Found& found = byName[name];
        if (entry->ifa_flags & IFF_LOOPBACK) found.loopback = true;

        if (entry->ifa_addr->sa_family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            found.hasLink = true;
            found.adapter.index = static_cast<std::uint32_t>(link->sll_ifindex);
            const size_t length = std::min<size_t>(link->sll_halen, sizeof link->sll_addr);
            found.adapter.hardwareAddress.assign(link->sll_addr, link->sll_addr + length);
        } else if (entry->ifa_addr->sa_family == AF_INET && found.adapter.ipv4.empty()) {
            const auto* inet = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            char text[INET_ADDRSTRLEN] = {};
            if (inet_ntop(AF_INET, &inet->sin_addr, text, sizeof text))
                found.adapter.ipv4 = text;
        }
    }
    freeifaddrs(list);

    for (auto& [name, found] : byName) {
        if (!found.hasLink || found.loopback) continue;
        const wxString dir = SysfsDir(name);
        if (!IsWiredEthernetDevice(dir)) continue;
        found.adapter.name = FromKernelText(name);
        const wxString alias = FromKernelText(ReadFirstLine(dir + "/ifalias"));
        found.adapter.description = alias.empty() ? found.adapter.name : alias;
        adapters.push_back(std::move(found.adapter));
    }
    std::sort(adapters.begin(), adapters.end(),
              [](const EthernetAdapter& a, const EthernetAdapter& b) { return a.index < b.index; });
    return true;
}

AddressChangeMonitor::AddressChangeMonitor() : fd_(OpenChangeSocket()) {}

AddressChangeMonitor::~AddressChangeMonitor() {
    if (fd_ >= 0) close(fd_);
}

bool AddressChangeMonitor::IsSignalled() const {
    if (fd_ < 0) return false;
    pollfd watch = {fd_, POLLIN, 0};
    // An overrun socket (ENOBUFS) reports POLLERR: changes were lost, so
    // something changed.
    return poll(&watch, 1, 0) > 0 && (watch.revents & (POLLIN | POLLERR)) != 0;
}

void AddressChangeMonitor::Reset() {
    if (fd_ >= 0) Drain(fd_);
}

namespace {

gboolean OnChangeReadable(gint, GIOCondition, gpointer watch) {
    static_cast<AddressChangeWatch*>(watch)->TakeChanges();
    return G_SOURCE_CONTINUE;
}

}  // namespace

AddressChangeWatch::AddressChangeWatch(std::function<void()> changed)
    : fd_(OpenChangeSocket()), changed_(std::move(changed)) {
    // G_IO_ERR: the queue overflowed (ENOBUFS) and changes were lost.
    if (fd_ >= 0) source_ = g_unix_fd_add(fd_, GIOCondition(G_IO_IN | G_IO_ERR), OnChangeReadable, this);
}

AddressChangeWatch::~AddressChangeWatch() {
    if (source_ != 0) g_source_remove(source_);
    if (fd_ >= 0) close(fd_);
}

void AddressChangeWatch::TakeChanges() {
    Drain(fd_);
    if (changed_) changed_();
}

}  // namespace platform
