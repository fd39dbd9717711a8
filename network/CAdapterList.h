// The machine's Ethernet adapters, read on request, and the pending notice
// that an address changed since they were read.
#pragma once

#include "network/AdapterInfo.h"
#include "platform/Adapters.h"

#include <cstddef>
#include <vector>

/// The text that stands for each of `adapters` where the user picks one: its
/// description, and where another adapter has the same description (without
/// regard to case) its NamedLabel().
std::vector<wxString> AdapterLabels(const std::vector<AdapterInfo>& adapters);
/// The description followed by " (" + name + ")".
wxString NamedLabel(const AdapterInfo& adapter);

/// Not thread-safe: CIpInfo serialises every use of its list.
class CAdapterList {
public:
    /// An empty list that is already watching for address changes.
    CAdapterList();

    CAdapterList(const CAdapterList&) = delete;
    CAdapterList& operator=(const CAdapterList&) = delete;

    /// Appends one entry per Ethernet adapter (without clearing first);
    /// returns how many were appended, 0 when the system cannot be asked.
    size_t Load();
    /// Removes every adapter.
    void Clear();
    /// 1: a change was signalled (the notice is consumed and the list
    /// cleared); 2: no change but the list is empty; 0: neither.
    int CheckChange();

    /// The first adapter (resets the cursor), or nullptr when empty.
    const AdapterInfo* First();
    /// The adapter after the previous First/Next, or nullptr at the end.
    const AdapterInfo* Next();
    /// The first adapter whose description equals `description` exactly, or nullptr.
    const AdapterInfo* FindByDescription(const wxString& description) const;

    /// Number of adapters in the list.
    size_t GetCount() const { return adapters_.size(); }
    /// The adapter at 0-based position `n`, or nullptr past the end.
    const AdapterInfo* Item(size_t n) const { return n < adapters_.size() ? &adapters_[n] : nullptr; }
    /// Every adapter in list order.
    const std::vector<AdapterInfo>& Adapters() const { return adapters_; }

private:
    std::vector<AdapterInfo> adapters_;
    size_t cursor_ = 0;
    platform::AddressChangeMonitor monitor_;
};
