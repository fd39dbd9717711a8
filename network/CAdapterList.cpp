/*
 * Fills the list from the platform's Ethernet adapter enumeration and converts each entry into an
 * AdapterInfo with a cut description, a default address and a formatted hardware address. Callers
 * walk the list with First/Next or by index. CheckChange consumes an address-change notice from
 * the monitor and clears the list, so the caller reloads it with Load. AdapterLabels makes the
 * labels unique where descriptions clash.
 */
#include "network/CAdapterList.h"

#include <algorithm>

namespace {

// The part of a description before " - " (drops driver suffixes such as
// "Packet Scheduler Miniport").
wxString CutDescription(const wxString& description) {
    // "Intel NIC - Packet Scheduler Miniport" becomes "Intel NIC"; the text is cut at the first "
    // - " only.
    const int cut = description.Find(" - ");
    return cut == wxNOT_FOUND ? description : description.Left(cut);
}

// Bytes as upper-case hex pairs joined by "-".
wxString FormatPhysicalAddress(const std::vector<unsigned char>& bytes) {
    wxString text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) text += '-';
        // For example, bytes 00 1A FF become "00-1A-FF", and no bytes give an empty text.
        text += wxString::Format("%02X", bytes[i]);
    }
    return text;
}

}  // namespace

std::vector<wxString> AdapterLabels(const std::vector<AdapterInfo>& adapters) {
    std::vector<wxString> labels;
    for (const AdapterInfo& adapter : adapters) {
        const auto sameDescription = [&](const AdapterInfo& other) {
            // Comparing addresses keeps an adapter from matching itself; both adapters of a
            // clashing pair get the named label.
            return &other != &adapter && other.description.CmpNoCase(adapter.description) == 0;
        };
        const bool shared = std::any_of(adapters.begin(), adapters.end(), sameDescription);
        labels.push_back(shared ? NamedLabel(adapter) : adapter.description);
    }
    return labels;
}

wxString NamedLabel(const AdapterInfo& adapter) {
    return adapter.description + " (" + adapter.name + ")";
}

CAdapterList::CAdapterList() = default;

size_t CAdapterList::Load() {
    std::vector<platform::EthernetAdapter> found;
    // When enumeration fails, the list is left as it was.
    if (!platform::ListEthernetAdapters(found)) return 0;
    for (const platform::EthernetAdapter& adapter : found) {
        AdapterInfo info;
        info.index = adapter.index;
        info.name = adapter.name;
        info.description = CutDescription(adapter.description);
        info.address = adapter.ipv4.empty() ? wxString("0.0.0.0") : adapter.ipv4;
        info.physicalAddress = FormatPhysicalAddress(adapter.hardwareAddress);
        adapters_.push_back(std::move(info));
    }
    return found.size();
}

void CAdapterList::Clear() {
    adapters_.clear();
    cursor_ = 0;
}

int CAdapterList::CheckChange() {
    // When no change has been signalled, 2 tells the caller that the list is empty and a load is
    // due.
    if (!monitor_.IsSignalled()) return adapters_.empty() ? 2 : 0;
    // The notice is reset before the list is cleared, so a change signalled after this point is
    // reported on a later call.
    monitor_.Reset();
    Clear();
    return 1;
}

const AdapterInfo* CAdapterList::First() {
    cursor_ = 0;
    return Next();
}

const AdapterInfo* CAdapterList::Next() {
    // After the end, every later call keeps returning nullptr until First or Clear resets the
    // cursor.
    if (cursor_ >= adapters_.size()) return nullptr;
    return &adapters_[cursor_++];
}

const AdapterInfo* CAdapterList::FindByDescription(const wxString& description) const {
    for (const AdapterInfo& adapter : adapters_)
        if (adapter.description == description) return &adapter;
    return nullptr;
}
