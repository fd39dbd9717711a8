// Applying an IP profile to an adapter, step by step, and telling the user
// which steps did not succeed.
#pragma once

#include "network/AdapterInfo.h"
#include "platform/AdapterConfig.h"

#include <wx/string.h>

#include <vector>

/// A configuration step that did not succeed.
struct FailedStep {
    wxString step;    ///< what the step does, for the user
    wxString reason;  ///< why it failed
};

/// The values of the profile to apply.
struct ProfileSettings {
    bool dhcpIp = true;
    bool dhcpDns = true;
    wxString address, mask, gateway, dns1, dns2;
};

/// Configures `adapter` for the profile with the steps of its kind, in their
/// order: for a fixed address with fixed DNS servers, or an automatic
/// address with automatic or fixed DNS servers, address, gateway, DHCP, DNS,
/// the DHCP notification and the cache flush. A fixed address with automatic
/// DNS servers does nothing. Every step is attempted whatever the one before
/// it did; returns the steps that failed.
std::vector<FailedStep> ApplyProfile(platform::AdapterConfigurator& configurator,
                                     const AdapterInfo& adapter, const ProfileSettings& profile);

/// Gives up the DHCP lease of `adapter`; returns the failed step, if any.
std::vector<FailedStep> ReleaseLease(platform::AdapterConfigurator& configurator,
                                     const AdapterInfo& adapter);

/// The one message that lists the failed steps and why; empty when none failed.
wxString FailureMessage(const std::vector<FailedStep>& failed);
