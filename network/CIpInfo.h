// The IP information object: the adapter list, the address texts and the last
// known Internet IP address, shared by the GUI thread and the background
// worker.
#pragma once

#include "network/AdapterInfo.h"
#include "network/CAdapterList.h"
#include "network/HttpGet.h"

#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class AdapterConfigRunner;
class lumatrelwDialog;

/// Every operation takes the object's one lock, so the GUI thread and the
/// background worker may call any of them at any time. The network request of
/// FetchInternetIP runs outside the lock: a fetch in progress never holds up
/// the address texts.
class CIpInfo {
public:
    /// Creates the adapter list and reads the adapters at once.
    CIpInfo();
    /// An adapter configuration still running is left behind.
    ~CIpInfo();

    CIpInfo(const CIpInfo&) = delete;
    CIpInfo& operator=(const CIpInfo&) = delete;

    /// Clears the adapter list and reads the adapters again.
    void Refresh();
    /// The adapter at 0-based position `n` in list order: false when the list
    /// is shorter; `text` is its address, or empty when it has none.
    bool GetLocalIP(size_t n, wxString& text) const;
    /// False, after reading the adapters again and forgetting the Internet IP
    /// address, when an address changed since the last look or the list is
    /// empty; otherwise whether an adapter has an address.
    bool AddressesUsable();
    /// The address of each adapter that has one (with " | " and its physical
    /// address when `withPhysical`), joined by " || "; only the first such
    /// adapter unless `allAdapters`. Empty when no adapter has an address.
    wxString GetLocalIPText(bool allAdapters, bool withPhysical) const;
    /// A copy of the adapter list in list order.
    std::vector<AdapterInfo> GetAdapters() const;
    /// Runs the IP changer dialog modally, without a parent, over a copy of
    /// the adapter list; a change the kernel reports while it runs (see
    /// WatchAddressChanges) gives it the new list. Its configurations run
    /// one at a time, and on after it has closed.
    void OpenProfileDialog();
    /// From now on reads the adapters again as soon as the kernel reports an
    /// address or link change, forgets then the Internet IP address (it
    /// belonged to the old network), and calls `changed`. The list is then
    /// current for the next look, which sees no change pending. Call it on
    /// the thread that runs the main loop: the changes arrive there, and
    /// so do the calls of `changed`.
    void WatchAddressChanges(std::function<void()> changed);

    /// Sets the scheme and host ("http://host[:port]") of Internet-IP service
    /// endpoint 1 or 2; other numbers are ignored. Both start empty.
    void SetEndpoint(int number, const wxString& schemeAndHost);
    /// The scheme and host of endpoint `number`; empty when unset or not 1 or 2.
    wxString GetEndpoint(int number) const;
    /// Forgets the last known Internet IP address, asks endpoint `endpoint`
    /// for it (and, when `email` is not empty, asks the service to mail it
    /// there) and keeps the answer when it is an IPv4 or IPv6 address.
    /// Blocks the calling thread for at most the request's time-out (10 s),
    /// name lookup included, or until AbandonRequests(). False, without a
    /// request, for an unset endpoint; false, and nothing kept, when the
    /// addresses changed while the request ran.
    bool FetchInternetIP(const wxString& email, int endpoint);
    /// Abandons every Internet-IP request in flight and any made later: they
    /// fail at once and their answers are discarded. Any thread; for the end
    /// of the program, which must not wait for a slow service.
    void AbandonRequests();
    /// Whether the local addresses are usable and an Internet IP address is
    /// known; when they are not usable, the known address is forgotten.
    bool InternetIPKnown();
    /// The last known Internet IP address; empty while none is known.
    wxString GetInternetIP() const;

private:
    bool GetLocalIPLocked(size_t n, wxString& text) const;
    bool AddressesUsableLocked();
    wxString LocalIPTextLocked(bool allAdapters, bool withPhysical) const;
    void RefreshLocked();
    void ForgetInternetIPLocked();
    void OnAddressesChanged();

    mutable std::mutex mutex_;
    CAdapterList list_;
    wxString internetIP_;
    wxString endpoints_[2];
    // Counts the times the known address was forgotten because the local
    // addresses changed or were not usable, so that a fetch begun before
    // does not store an answer about the old network.
    unsigned long forgotten_ = 0;
    HttpCancel cancel_;

    // The main loop's thread alone uses these.
    std::function<void()> addressesChanged_;
    lumatrelwDialog* profileDialog_ = nullptr;  // the one running, if any
    std::unique_ptr<AdapterConfigRunner> configRunner_;
    std::unique_ptr<platform::AddressChangeWatch> watch_;
};
