// One network adapter as the address texts and the IP changer see it.
#pragma once

#include <wx/string.h>

#include <cstdint>

struct AdapterInfo {
    /// The system's index of the adapter.
    std::uint32_t index = 0;
    /// The system's identifier of the adapter (the interface name).
    wxString name;
    /// The adapter's description, cut at the first " - ".
    wxString description;
    /// First IPv4 address in dotted decimal; "0.0.0.0" when it has none.
    wxString address;
    /// Bytes as upper-case hex pairs joined by "-"; empty when none reported.
    wxString physicalAddress;
};
