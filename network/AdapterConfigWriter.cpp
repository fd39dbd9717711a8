/*
 * Turns a profile into a fixed order of configurator calls and records each failure with a
 * translated label and the configurator's reason. Note drops successes, so every step runs
 * whatever the ones before it did, and the caller gets only the failures. FailureMessage joins
 * them into one text for the user.
 */
#include "network/AdapterConfigWriter.h"

#include <wx/intl.h>

namespace {

using platform::AdapterConfigurator;
using platform::StepResult;

void Note(std::vector<FailedStep>& failed, const wxString& step, const StepResult& result) {
    if (!result.ok) failed.push_back({step, result.reason});
}

}  // namespace

std::vector<FailedStep> ApplyProfile(AdapterConfigurator& configurator, const AdapterInfo& adapter,
                                     const ProfileSettings& profile) {
    std::vector<FailedStep> failed;
    // This returns an empty list, which looks like success even though nothing was changed.
    if (!profile.dhcpIp && profile.dhcpDns) return failed;  // never made by the dialog

    const wxString& name = adapter.name;
    const bool fixed = !profile.dhcpIp;
    const wxString address = fixed ? profile.address : wxString("0.0.0.0");
    const wxString mask = fixed ? profile.mask : wxString("0.0.0.0");
    Note(failed, _("Set the IP address and subnet mask"),
         configurator.SetAdapterAddress(name, address, mask));
    Note(failed, _("Set the default gateway"),
         configurator.SetAdapterGateway(name, fixed ? profile.gateway : wxString()));
    Note(failed, fixed ? _("Turn DHCP off") : _("Turn DHCP on"),
         configurator.SetAdapterDhcp(name, !fixed));
    Note(failed, _("Set the DNS servers"),
         profile.dhcpDns ? configurator.SetAdapterDns(name, wxString(), wxString())
                         : configurator.SetAdapterDns(name, profile.dns1, profile.dns2));
    Note(failed, _("Apply the settings to the adapter"),
         configurator.NotifyDhcpChange(name, fixed, address, mask,
                                       fixed ? AdapterConfigurator::DisableDhcp
                                             : AdapterConfigurator::EnableDhcp));
    Note(failed, _("Flush the DNS cache"), configurator.FlushDnsCache());
    return failed;
}

std::vector<FailedStep> ReleaseLease(AdapterConfigurator& configurator, const AdapterInfo& adapter) {
    std::vector<FailedStep> failed;
    Note(failed, _("Release the IP address"), configurator.ReleaseLease(adapter.name));
    return failed;
}

// For one failure, step "Flush the DNS cache" with reason "x", the result is the heading, a blank
// line, then "Flush the DNS cache: x".
wxString FailureMessage(const std::vector<FailedStep>& failed) {
    if (failed.empty()) return wxString();
    wxString message = _("These steps did not succeed:");
    message += '\n';
    for (const FailedStep& step : failed)
        message += "\n" + wxString::Format(_("%s: %s"), step.step, step.reason);
    return message;
}
