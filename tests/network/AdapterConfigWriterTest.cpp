// The order of the configuration steps for each kind of profile, the message
// that lists failed steps, and the resolver file's rewrite; no adapter is
// touched here (a recording configurator stands in).
#include "network/AdapterConfigWriter.h"
#include "platform/AdapterConfig.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using platform::AdapterConfigurator;
using platform::StepResult;

// Records each step as one line and fails the steps named in `failing`.
class RecordingConfigurator : public AdapterConfigurator {
public:
    // Each step the writer asks for, as one UTF-8 line in call order; the tests compare the whole
    // vector, so both the order and the exact text matter.
    std::vector<std::string> calls;
    // Step keys such as "address" or "notify", not whole recorded lines; a step whose key is here
    // returns a failure.
    std::set<std::string> failing;

    StepResult SetAdapterAddress(const wxString& a, const wxString& address, const wxString& mask) override {
        return Record("address " + a + " " + address + " " + mask, "address");
    }
    StepResult SetAdapterGateway(const wxString& a, const wxString& gateway) override {
        // The brackets make an empty gateway show as "[]", which is what the automatic-address
        // profiles expect.
        return Record("gateway " + a + " [" + gateway + "]", "gateway");
    }
    StepResult SetAdapterDhcp(const wxString& a, bool enable) override {
        return Record("dhcp " + a + (enable ? " on" : " off"), "dhcp");
    }
    StepResult SetAdapterDns(const wxString& a, const wxString& dns1, const wxString& dns2) override {
        return Record("dns " + a + " [" + dns1 + "] [" + dns2 + "]", "dns");
    }
    StepResult NotifyDhcpChange(const wxString& a, bool newAddress, const wxString& address,
                                const wxString& mask, DhcpAction action) override {
        return Record(wxString::Format("notify %s %d %s %s %d", a, newAddress, address, mask,
                                       static_cast<int>(action)),
                      "notify");
    }
    StepResult FlushDnsCache() override { return Record("flush", "flush"); }
    StepResult ReleaseLease(const wxString& a) override { return Record("release " + a, "release"); }

private:
    // The line is recorded before success or failure is decided, so a failing step still appears
    // in calls; its reason is "no right for " followed by the key, for example "no right for
    // address".
    StepResult Record(const wxString& call, const std::string& step) {
        calls.push_back(call.utf8_string());
        return failing.count(step) ? StepResult::Failed("no right for " + step) : StepResult::Done();
    }
};

// Only the name, enp3s0, reaches the recorded lines.
AdapterInfo Adapter() {
    AdapterInfo adapter;
    adapter.index = 3;
    adapter.name = "enp3s0";
    adapter.description = "Fast Ethernet Adapter";
    return adapter;
}

ProfileSettings Profile(bool dhcpIp, bool dhcpDns) {
    return {dhcpIp, dhcpDns, "192.168.10.20", "255.255.255.0", "192.168.10.1", "192.168.10.1", "8.8.8.8"};
}

}  // namespace

TEST(adapter_config_writer, each_kind_of_profile_runs_its_steps_in_order) {
    const struct {
        const char* kind;
        bool dhcpIp, dhcpDns;
        std::vector<std::string> calls;
    } cases[] = {
        {"fixed address, fixed DNS", false, false,
         {"address enp3s0 192.168.10.20 255.255.255.0", "gateway enp3s0 [192.168.10.1]",
          "dhcp enp3s0 off", "dns enp3s0 [192.168.10.1] [8.8.8.8]",
          "notify enp3s0 1 192.168.10.20 255.255.255.0 2", "flush"}},
        {"automatic address, automatic DNS", true, true,
         {"address enp3s0 0.0.0.0 0.0.0.0", "gateway enp3s0 []", "dhcp enp3s0 on", "dns enp3s0 [] []",
          "notify enp3s0 0 0.0.0.0 0.0.0.0 1", "flush"}},
        {"automatic address, fixed DNS", true, false,
         {"address enp3s0 0.0.0.0 0.0.0.0", "gateway enp3s0 []", "dhcp enp3s0 on",
          "dns enp3s0 [192.168.10.1] [8.8.8.8]", "notify enp3s0 0 0.0.0.0 0.0.0.0 1", "flush"}},
        {"fixed address, automatic DNS", false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        RecordingConfigurator configurator;
        // An empty result means that no step failed.
        EXPECT_TRUE(ApplyProfile(configurator, Adapter(), Profile(c.dhcpIp, c.dhcpDns)).empty());
        EXPECT_EQ(c.calls, configurator.calls);
    }
}

TEST(adapter_config_writer, every_step_is_attempted_and_the_failed_ones_are_told_in_one_message) {
    RecordingConfigurator configurator;
    // Three of the six steps of a fixed profile fail.
    configurator.failing = {"address", "gateway", "notify"};
    const std::vector<FailedStep> failed = ApplyProfile(configurator, Adapter(), Profile(false, false));
    EXPECT_EQ(6u, configurator.calls.size()) << "a failed step stops nothing";
    // Failures keep the order in which their steps ran: address, gateway, notify.
    ASSERT_EQ(3u, failed.size());
    EXPECT_EQ("Set the IP address and subnet mask", failed[0].step);
    EXPECT_EQ("no right for address", failed[0].reason);
    EXPECT_EQ("Set the default gateway", failed[1].step);
    EXPECT_EQ("Apply the settings to the adapter", failed[2].step);
    // The message is a header, a blank line, then one "step: reason" line for each failure, with
    // no newline after the last one.
    EXPECT_EQ("These steps did not succeed:\n\n"
              "Set the IP address and subnet mask: no right for address\n"
              "Set the default gateway: no right for gateway\n"
              "Apply the settings to the adapter: no right for notify",
              FailureMessage(failed));
    // With no failures the message is empty, not a bare header.
    EXPECT_EQ("", FailureMessage({}));
}

TEST(adapter_config_writer, release_reports_its_one_step) {
    RecordingConfigurator configurator;
    // The first call succeeds. The second, with release failing, is still recorded, which gives
    // two identical lines.
    EXPECT_TRUE(ReleaseLease(configurator, Adapter()).empty());
    configurator.failing = {"release"};
    const std::vector<FailedStep> failed = ReleaseLease(configurator, Adapter());
    EXPECT_EQ((std::vector<std::string>{"release enp3s0", "release enp3s0"}), configurator.calls);
    ASSERT_EQ(1u, failed.size());
    EXPECT_EQ("Release the IP address", failed[0].step);
}

TEST(adapter_config_writer, resolver_file_gets_new_servers_where_the_old_ones_stood) {
    const struct {
        const char* name;
        const char* before;
        std::vector<wxString> servers;
        const char* after;
    } cases[] = {
        {"empty file", "", {"10.0.0.1"}, "nameserver 10.0.0.1\n"},
        {"servers replaced, the rest kept", "# mine\nsearch lan\nnameserver 1.1.1.1\nnameserver\t9.9.9.9\noptions edns0",
         {"10.0.0.1", "10.0.0.2"}, "# mine\nsearch lan\nnameserver 10.0.0.1\nnameserver 10.0.0.2\noptions edns0\n"},
        {"no servers before", "search lan\n", {"10.0.0.1"}, "search lan\nnameserver 10.0.0.1\n"},
        {"comments are not servers", "#nameserver 1.1.1.1\n  nameserver 2.2.2.2\n", {"10.0.0.1"},
         "#nameserver 1.1.1.1\nnameserver 10.0.0.1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every nameserver line, including a tab-separated or indented one, is dropped. The new
        // servers go where the first one stood, and indentation is not kept. "#nameserver" is a
        // comment and stays. Every other line is kept, a final newline is added, and with no
        // earlier server the new ones go at the end.
        EXPECT_EQ(c.after, platform::ResolverTextWithServers(c.before, c.servers));
    }
}
