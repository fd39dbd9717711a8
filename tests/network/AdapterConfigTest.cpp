// The system's adapter configurator on a real veth adapter, with a real
// DHCP server (dnsmasq) behind its peer in a second namespace and the real
// dhclient. Runs inside a network namespace made by NetnsMain.cpp, whose
// /etc/resolv.conf is the namespace's own file; the DHCP client's lease, pid
// and configuration files and its script live in the test's folder. The
// NetworkManager route, resolvectl and dhcpcd are met through stand-ins on
// the configurator's search path that record how they were called.
#include <gtest/gtest.h>

#include "IpCommand.h"
#include "NetworkTestSupport.h"
#include "TestSupport.h"
#include "network/AdapterConfigWriter.h"
#include "platform/AdapterConfig.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <cstdlib>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::ReadFileBytes;
using testsupport::WaitFor;
using testsupport::WriteFileBytes;

namespace {

// The adapter under test and its veth peer, which dnsmasq serves from a namespace of its own; the
// recording script's answers are written for the name tvc0.
const char kAdapter[] = "tvc0";
const char kPeer[] = "tvc0p";

using nettest::Ip;

std::vector<std::string> Addresses() {
    return nettest::Addresses(kAdapter);
}

// Trim drops the newline of ip's output, so an empty string means there is no default route.
std::string DefaultRoute() {
    return wxString(nettest::Output({TESSIVAR_IP_COMMAND, "-4", "route", "show", "default"})).Trim().utf8_string();
}

// The test runs where /etc/resolv.conf is the namespace's own file, so this reads what the
// configurator or the client's script wrote there.
std::string Resolver() {
    return ReadFileBytes("/etc/resolv.conf");
}

// SetUp writes this line first into the resolver file; the tests expect it kept above the servers
// the configurator adds, or alone when nothing was written.
std::string ResolverMarker() {
    return nettest::NamespaceResolverMarker(std::getenv(nettest::kNamespaceNameVariable)) + "\n";
}

// Only the name and the description are set, both to tvc0.
AdapterInfo Adapter() {
    AdapterInfo adapter;
    adapter.name = kAdapter;
    adapter.description = kAdapter;
    return adapter;
}

// By position: automatic address, automatic DNS, address, mask, gateway, first and second DNS
// server, as the field names and cases of the later tests show.
ProfileSettings Fixed() {
    return {false, false, "10.77.0.20", "255.255.255.0", "10.77.0.1", "10.77.0.1", "10.77.0.2"};
}
ProfileSettings Automatic() {
    return {true, true, "", "", "", "", ""};
}

// The DHCP client's script of the test's own: the system's script would
// leave files beside the machine's /etc/resolv.conf, and may set the host
// name and the time servers. This one configures the adapter and writes
// the servers into the namespace's resolver file.
const char kScript[] = R"sh(#!/bin/sh
echo "$reason" >> "$(dirname "$0")/script.log"
case "$reason" in
BOUND|RENEW|REBIND|REBOOT)
    @IP@ -4 address replace "$new_ip_address/$new_subnet_mask" broadcast + dev "$interface"
    [ -n "$new_routers" ] && @IP@ -4 route replace default via "${new_routers%% *}" dev "$interface"
    : > /etc/resolv.conf
    for server in $new_domain_name_servers; do echo "nameserver $server" >> /etc/resolv.conf; done
    ;;
EXPIRE|FAIL|RELEASE|STOP)
    @IP@ -4 address flush dev "$interface"
    ;;
esac
echo "done $reason" >> "$(dirname "$0")/script.log"
exit 0
)sh";

// A stand-in that records its argument vector (one line a call, arguments
// separated by "|") and answers NetworkManager's questions as it would for
// tvc0 with its connection: connected until "device disconnect", connected
// again by "device connect".
const char kRecorder[] = R"sh(#!/bin/sh
dir="$(dirname "$0")"
log="$dir/calls.log"
printf '%s' "$(basename "$0")" >> "$log"
for arg in "$@"; do printf '|%s' "$arg" >> "$log"; done
echo >> "$log"
case "$*" in
"-g GENERAL.STATE device show tvc0")
    if [ -e "$dir/tvc0.disconnected" ]; then echo "30 (disconnected)"; else echo "100 (connected)"; fi ;;
"-g UUID,DEVICE connection show --active")
    echo "5e2b7a30-0000-4000-8000-00000000000a:lo"
    [ -e "$dir/tvc0.disconnected" ] || echo "0bd2a4c8-1f3e-4c55-9a51-3f0f4b1f7a2e:tvc0" ;;
"device disconnect tvc0") : > "$dir/tvc0.disconnected" ;;
"device connect tvc0") rm -f "$dir/tvc0.disconnected" ;;
esac
exit 0
)sh";

// Each test gets a resolver file holding only the marker, a veth pair that is up, the client's
// script and configuration in its temporary folder, and an empty bin/ that the configurator
// searches for its tools.
class ConfigNamespace : public testing::Test {
protected:
    void SetUp() override {
        // Written before anything else, so every test starts from a resolver file holding nothing
        // but the marker.
        ASSERT_TRUE(WriteFileBytes("/etc/resolv.conf", ResolverMarker()));
        ASSERT_TRUE(Ip({"link", "set", "lo", "up"}));
        ASSERT_TRUE(Ip({"link", "add", kAdapter, "type", "veth", "peer", "name", kPeer}));
        ASSERT_TRUE(Ip({"link", "set", kAdapter, "up"}));
        ASSERT_TRUE(Ip({"link", "set", kPeer, "up"}));

        wxString script = kScript;
        // The script calls ip by the path the tests use rather than through bin/, so it configures
        // the adapter whatever tools a test provides.
        script.Replace("@IP@", TESSIVAR_IP_COMMAND);
        ASSERT_TRUE(WriteFileBytes(File("dhclient-script"), script.utf8_string()));
        // dhclient has to be able to run the script, so it needs the execute bits.
        ASSERT_EQ(0, chmod(File("dhclient-script").fn_str(), 0755));
        // The client asks only for the options the script reads: mask, broadcast, routers and name
        // servers.
        ASSERT_TRUE(WriteFileBytes(File("dhclient.conf"),
                                   "request subnet-mask, broadcast-address, routers, domain-name-servers;\n"));
        ASSERT_TRUE(wxMkdir(File("bin")));
    }

    void TearDown() override {
        peer_.reset();  // dnsmasq goes, and its namespace with it
        // A child still running, such as a dhclient left behind, fails the test and is then ended,
        // so it does not outlive the test.
        const std::vector<int> left = nettest::ChildProcesses();
        EXPECT_TRUE(left.empty()) << "still running: " << nettest::Describe(left);
        for (int pid : left) nettest::EndProcess(pid);
        // The adapter may already be gone, so it is deleted only while sysfs still lists it.
        if (wxDirExists(wxString("/sys/class/net/") + kAdapter)) Ip({"link", "delete", kAdapter});
        // Whatever the test wrote, it wrote into the namespace's own file.
        struct stat seen = {}, own = {};
        ASSERT_EQ(0, stat("/etc/resolv.conf", &seen));
        ASSERT_EQ(0, stat((wxString("/etc/netns/") + std::getenv(nettest::kNamespaceNameVariable) +
                           "/resolv.conf").fn_str(), &own));
        // The same device and inode show that /etc/resolv.conf is still the same file as
        // /etc/netns/<namespace>/resolv.conf.
        EXPECT_TRUE(seen.st_dev == own.st_dev && seen.st_ino == own.st_ino);
    }

    wxString File(const wxString& name) const { return folder_.File(name); }

    // Puts `tool` on the configurator's search path: the real program, or
    // the recording stand-in.
    void Provide(const wxString& tool, const wxString& real = wxString()) {
        // A real program is linked into bin/ under the tool's name. Otherwise the recording script
        // is written there under that name: its basename heads each line of bin/calls.log, and
        // dirname puts the log and the tvc0.disconnected mark in bin/.
        const wxString path = File("bin/" + tool);
        if (!real.empty()) {
            ASSERT_EQ(0, symlink(real.fn_str(), path.fn_str()));
        } else {
            ASSERT_TRUE(WriteFileBytes(path, kRecorder));
            ASSERT_EQ(0, chmod(path.fn_str(), 0755));
        }
    }

    // The configurator as the system's, but with the tools of bin/ and the
    // DHCP client's files in the test's folder.
    std::unique_ptr<platform::AdapterConfigurator> Configurator(
        platform::AdapterToolSetup::Resolved resolved = platform::AdapterToolSetup::Resolved::Ignore) {
        // Tests that expect calls to resolvectl pass Resolved::Use; under the default, the
        // fixed-profile test sees the resolver file written directly.
        platform::AdapterToolSetup setup;
        setup.searchPath = {File("bin")};
        setup.resolved = resolved;
        // The pid file lands in the test folder, where DhclientPid reads dhclient.tvc0.pid.
        setup.leaseFolder = folder_.Path();
        setup.pidFolder = folder_.Path();
        setup.dhclientScript = File("dhclient-script");
        setup.dhclientConfig = File("dhclient.conf");
        return platform::CreateAdapterConfigurator(setup);
    }

    // dnsmasq serving 10.77.0.50-59 behind the peer, in a namespace of its own.
    void StartDhcpServer() {
        const std::string ip = TESSIVAR_IP_COMMAND;
        const std::string command =
            ip + " address add 10.77.0.1/24 dev " + kPeer + " && " + ip + " link set " + kPeer + " up && " +
            "exec " TESSIVAR_DNSMASQ " --keep-in-foreground --conf-file=/dev/null --port=0 --interface=" +
            kPeer + " --bind-interfaces --dhcp-range=10.77.0.50,10.77.0.59,255.255.255.0,1h" +
            " --dhcp-option=option:router,10.77.0.1 --dhcp-option=option:dns-server,10.77.0.1" +
            " --dhcp-leasefile=" + File("dnsmasq.leases").utf8_string() + " --log-facility=-";
        // The callback gets the new process's id and moves the peer into that process's namespace,
        // where the command's ip calls look for kPeer.
        peer_ = std::make_unique<nettest::PeerNamespace>(
            [](int pid) { return Ip({"link", "set", kPeer, "netns", std::to_string(pid)}); },
            std::vector<std::string>{"/bin/sh", "-c", command});
        ASSERT_TRUE(peer_->IsRunning());
    }

    std::string Leases() const { return ReadFileBytes(File("dnsmasq.leases")); }

    // The running dhclient's process id from its pid file; 0 when none runs.
    int DhclientPid() const {
        nettest::ChildProcesses();  // reaps a client that ended
        // atoi gives 0 for a missing or empty pid file.
        const int pid = std::atoi(ReadFileBytes(File(wxString("dhclient.") + kAdapter + ".pid")).c_str());
        // Checking /proc/<pid>/comm, which ends in a newline, keeps a stale pid file or a reused
        // pid from counting as a running client.
        return pid > 0 && ReadFileBytes(wxString::Format("/proc/%d/comm", pid)) == "dhclient\n" ? pid : 0;
    }

    // Applies a profile with an automatic address; the script's log starts
    // afresh, so that WaitForLease sees this lease's binding.
    std::vector<FailedStep> ApplyAutomatic(const ProfileSettings& profile = Automatic()) {
        wxRemoveFile(File("script.log"));
        // A new configurator is made for each call.
        return ApplyProfile(*Configurator(), Adapter(), profile);
    }

    // The address the adapter leased, once the client's script has
    // configured it from the server's range and the server keeps the lease.
    std::string WaitForLease() {
        std::string leased;
        WaitFor(
            [&] {
                const std::string log = ReadFileBytes(File("script.log"));
                // The script logs "done" only after it has set the address, route and servers.
                // BOUND comes from a new lease; REBOOT comes when dhclient asks again for a lease
                // from its lease file.
                if (log.find("done BOUND") == std::string::npos && log.find("done REBOOT") == std::string::npos)
                    return false;
                const std::vector<std::string> addresses = Addresses();
                // Any address of the range 10.77.0.50-59.
                if (addresses.size() != 1 || addresses[0].rfind("10.77.0.5", 0) != 0) return false;
                leased = addresses[0].substr(0, addresses[0].find('/'));
                // dnsmasq's lease lines hold the address between spaces; waiting for it lets the
                // release check watch the same text go.
                return Leases().find(" " + leased + " ") != std::string::npos;
            },
            std::chrono::seconds(60));
        return leased;
    }

    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        wxStringTokenizer lines(wxString::FromUTF8(ReadFileBytes(File("bin/calls.log"))), "\n");
        while (lines.HasMoreTokens()) calls.push_back(lines.GetNextToken().utf8_string());
        // Removing the log after reading it means each call returns only the calls made since the
        // last one; a missing log gives an empty list.
        if (wxFileName::FileExists(File("bin/calls.log"))) wxRemoveFile(File("bin/calls.log"));
        return calls;
    }

    testsupport::TempDir folder_;
    // Null unless the test started the DHCP server.
    std::unique_ptr<nettest::PeerNamespace> peer_;
};

}  // namespace

TEST_F(ConfigNamespace, a_fixed_profile_gives_address_mask_route_and_servers) {
    Provide("ip", TESSIVAR_IP_COMMAND);
    Provide("dhclient", TESSIVAR_DHCLIENT);
    // A /16 address set beforehand that the fixed profile has to replace rather than add to.
    ASSERT_TRUE(Ip({"address", "add", "10.77.0.99/16", "dev", kAdapter}));
    // The old server has to be replaced, while the marker and the search line stay.
    ASSERT_TRUE(WriteFileBytes("/etc/resolv.conf", ResolverMarker() + "search lan\nnameserver 192.0.2.53\n"));

    const std::vector<FailedStep> failed = ApplyProfile(*Configurator(), Adapter(), Fixed());
    EXPECT_TRUE(failed.empty()) << FailureMessage(failed);
    EXPECT_EQ(std::vector<std::string>{"10.77.0.20/24"}, Addresses()) << "the old address is gone";
    EXPECT_EQ(std::string("default via 10.77.0.1 dev ") + kAdapter, DefaultRoute());
    EXPECT_EQ(ResolverMarker() + "search lan\nnameserver 10.77.0.1\nnameserver 10.77.0.2\n", Resolver());

    // Without a gateway the default route goes; without servers the file stays.
    ProfileSettings noGateway = Fixed();
    noGateway.gateway = "";
    noGateway.dns1 = noGateway.dns2 = "0.0.0.0";
    EXPECT_TRUE(ApplyProfile(*Configurator(), Adapter(), noGateway).empty());
    EXPECT_EQ("", DefaultRoute());
    EXPECT_EQ(ResolverMarker() + "search lan\nnameserver 10.77.0.1\nnameserver 10.77.0.2\n", Resolver());
}

TEST_F(ConfigNamespace, an_automatic_profile_leases_an_address_and_release_gives_it_back) {
    Provide("ip", TESSIVAR_IP_COMMAND);
    Provide("dhclient", TESSIVAR_DHCLIENT);
    StartDhcpServer();
    // The fixed address has to go: WaitForLease only succeeds once the adapter holds exactly one
    // address, from the server's range.
    ASSERT_TRUE(Ip({"address", "add", "10.77.0.20/24", "dev", kAdapter}));

    std::vector<FailedStep> failed = ApplyAutomatic();
    ASSERT_TRUE(failed.empty()) << FailureMessage(failed);
    const std::string leased = WaitForLease();
    ASSERT_FALSE(leased.empty()) << "no lease from dnsmasq; the adapter has "
                                 << testing::PrintToString(Addresses());
    EXPECT_EQ(std::string("default via 10.77.0.1 dev ") + kAdapter, DefaultRoute());
    // The script empties the file before writing the servers, so the marker is gone too.
    EXPECT_EQ("nameserver 10.77.0.1\n", Resolver())
        << "the client's script wrote the servers into the namespace's resolver file";
    EXPECT_NE(0, DhclientPid());

    failed = ReleaseLease(*Configurator(), Adapter());
    ASSERT_TRUE(failed.empty()) << FailureMessage(failed);
    // The release has to reach dnsmasq, which then drops the lease line; the adapter is left with
    // no address.
    EXPECT_TRUE(WaitFor([&] { return Leases().find(" " + leased + " ") == std::string::npos; }))
        << "dnsmasq still holds the lease: " << Leases();
    EXPECT_EQ(std::vector<std::string>{}, Addresses());
    EXPECT_TRUE(WaitFor([&] { return DhclientPid() == 0; })) << "the client ended with the release";

    // Automatic again, then fixed: the client leaves and takes nothing with it.
    failed = ApplyAutomatic();
    ASSERT_TRUE(failed.empty()) << FailureMessage(failed);
    ASSERT_FALSE(WaitForLease().empty());
    // The pid is kept so that, after the fixed profile, the process itself is checked gone: kill
    // with signal 0 fails once it no longer exists.
    const int client = DhclientPid();
    ASSERT_NE(0, client);
    failed = ApplyProfile(*Configurator(), Adapter(), Fixed());
    EXPECT_TRUE(failed.empty()) << FailureMessage(failed);
    EXPECT_TRUE(WaitFor([&] { return DhclientPid() == 0 && kill(client, 0) != 0; }))
        << "the client still runs";
    EXPECT_EQ(std::vector<std::string>{"10.77.0.20/24"}, Addresses());
    EXPECT_EQ(std::string("default via 10.77.0.1 dev ") + kAdapter, DefaultRoute());
    // The marker was lost to the client's script earlier, so only the fixed servers are left.
    EXPECT_EQ("nameserver 10.77.0.1\nnameserver 10.77.0.2\n", Resolver());
}

TEST_F(ConfigNamespace, an_automatic_address_keeps_its_fixed_dns_servers) {
    Provide("ip", TESSIVAR_IP_COMMAND);
    Provide("dhclient", TESSIVAR_DHCLIENT);
    StartDhcpServer();
    ProfileSettings profile = Automatic();
    profile.dhcpDns = false;
    profile.dns1 = "10.77.0.53";

    std::vector<FailedStep> failed = ApplyAutomatic(profile);
    ASSERT_TRUE(failed.empty()) << FailureMessage(failed);
    ASSERT_FALSE(WaitForLease().empty());
    EXPECT_EQ("nameserver 10.77.0.53\n", Resolver()) << "the client's script wrote the fixed server, not 10.77.0.1";

    failed = ReleaseLease(*Configurator(), Adapter());
    EXPECT_TRUE(failed.empty()) << FailureMessage(failed);
    EXPECT_TRUE(WaitFor([&] { return DhclientPid() == 0; }));
}

TEST_F(ConfigNamespace, texts_that_are_no_addresses_fail_their_steps_and_touch_nothing) {
    Provide("ip", TESSIVAR_IP_COMMAND);
    Provide("dhclient", TESSIVAR_DHCLIENT);
    ASSERT_TRUE(Ip({"address", "add", "10.77.0.20/24", "dev", kAdapter}));
    // Each text is malformed: an octet of 300, a mask with a gap, a word for the gateway, a first
    // server with extra text; the second server is left empty.
    const ProfileSettings bad = {false, false, "10.77.0.300", "255.0.255.0", "gateway", "10.77.0.1;x", ""};

    const std::vector<FailedStep> failed = ApplyProfile(*Configurator(), Adapter(), bad);
    std::vector<std::string> told;
    for (const FailedStep& step : failed) told.push_back((step.step + ": " + step.reason).utf8_string());
    // Only the address's reason is given for its step, not the mask's, and the overall apply step
    // repeats it. The second half of the test shows the mask's own reason once the address is
    // valid.
    EXPECT_EQ((std::vector<std::string>{
                  "Set the IP address and subnet mask: \"10.77.0.300\" is not an IPv4 address",
                  "Set the default gateway: \"gateway\" is not an IPv4 address",
                  "Set the DNS servers: \"10.77.0.1;x\" is not an IPv4 address",
                  "Apply the settings to the adapter: \"10.77.0.300\" is not an IPv4 address",
              }),
              told);
    // Every step failed its check, so neither the adapter nor the resolver file changed.
    EXPECT_EQ(std::vector<std::string>{"10.77.0.20/24"}, Addresses());
    EXPECT_EQ(ResolverMarker(), Resolver());

    ProfileSettings badMask = Fixed();
    badMask.mask = "255.0.255.0";
    const std::vector<FailedStep> maskFailed = ApplyProfile(*Configurator(), Adapter(), badMask);
    ASSERT_FALSE(maskFailed.empty());
    EXPECT_EQ("\"255.0.255.0\" is not a subnet mask", maskFailed[0].reason);
}

TEST_F(ConfigNamespace, missing_tools_are_named_in_the_failures) {
    // bin/ is empty, so the configurator finds neither ip nor any DHCP client.
    const std::vector<FailedStep> applied = ApplyProfile(*Configurator(), Adapter(), Automatic());
    ASSERT_EQ(3u, applied.size()) << FailureMessage(applied);
    EXPECT_EQ("ip is not installed", applied[0].reason);
    EXPECT_EQ("ip is not installed", applied[1].reason);
    EXPECT_EQ("No DHCP client (dhclient or dhcpcd) is installed", applied[2].reason);
    const std::vector<FailedStep> released = ReleaseLease(*Configurator(), Adapter());
    ASSERT_EQ(1u, released.size());
    EXPECT_EQ("No DHCP client (dhclient or dhcpcd) is installed", released[0].reason);
}

TEST_F(ConfigNamespace, a_device_of_networkmanager_is_configured_through_its_connection) {
    // Stand-ins for every tool: only nmcli may be asked, and the adapter
    // itself must stay as it is.
    for (const char* tool : {"nmcli", "ip", "dhclient", "resolvectl"}) Provide(tool);
    // An address that has to survive every case, because only the recording scripts are called
    // here.
    ASSERT_TRUE(Ip({"address", "add", "10.77.0.99/24", "dev", kAdapter}));
    const std::string uuid = "0bd2a4c8-1f3e-4c55-9a51-3f0f4b1f7a2e";
    // Log lines as the recording script writes them: the tool's name, then each argument after a
    // "|".
    const std::string state = "nmcli|-g|GENERAL.STATE|device|show|tvc0";
    const std::string active = "nmcli|-g|UUID,DEVICE|connection|show|--active";
    const std::string reapply = "nmcli|device|reapply|tvc0";
    const std::string modify = "nmcli|connection|modify|" + uuid;
    const struct {
        const char* kind;
        ProfileSettings profile;
        std::vector<std::string> calls;
    } cases[] = {
        {"fixed address, fixed DNS", Fixed(),
         {state, active,
          modify + "|ipv4.addresses|10.77.0.20/24|ipv4.gateway|10.77.0.1|ipv4.method|manual"
                   "|ipv4.dns|10.77.0.1,10.77.0.2|ipv4.ignore-auto-dns|yes",
          reapply, "resolvectl|flush-caches"}},
        {"automatic address and DNS", Automatic(),
         {state, active,
          modify + "|ipv4.addresses||ipv4.gateway||ipv4.method|auto|ipv4.dns||ipv4.ignore-auto-dns|no",
          reapply, "resolvectl|flush-caches"}},
        {"automatic address, fixed DNS", {true, false, "", "", "", "10.77.0.53", ""},
         {state, active,
          modify + "|ipv4.addresses||ipv4.gateway||ipv4.method|auto|ipv4.dns|10.77.0.53|ipv4.ignore-auto-dns|yes",
          reapply, "resolvectl|flush-caches"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each case asks for the device's state, finds its connection's UUID among the active
        // ones, writes all five ipv4 settings in one modify, reapplies, and flushes the caches
        // because Resolved::Use is passed. Automatic settings leave the address, gateway and
        // servers empty.
        const std::vector<FailedStep> failed =
            ApplyProfile(*Configurator(platform::AdapterToolSetup::Resolved::Use), Adapter(), c.profile);
        EXPECT_TRUE(failed.empty()) << FailureMessage(failed);
        EXPECT_EQ(c.calls, Calls());
    }
    EXPECT_TRUE(ReleaseLease(*Configurator(), Adapter()).empty());
    // Release disconnects the device. The recording script then marks tvc0 disconnected, and it
    // drops out of the active list.
    EXPECT_EQ((std::vector<std::string>{state, "nmcli|device|disconnect|tvc0"}), Calls());

    // After the release the device has no active connection: Apply brings
    // the device's connection up again, then gives it the profile.
    const std::vector<FailedStep> failed =
        ApplyProfile(*Configurator(platform::AdapterToolSetup::Resolved::Use), Adapter(), Fixed());
    EXPECT_TRUE(failed.empty()) << FailureMessage(failed);
    // Once the device is connected, the active connections are asked again, so the connection's
    // UUID can be found for the modify.
    EXPECT_EQ((std::vector<std::string>{
                  state, active, "nmcli|device|connect|tvc0", active,
                  modify + "|ipv4.addresses|10.77.0.20/24|ipv4.gateway|10.77.0.1|ipv4.method|manual"
                           "|ipv4.dns|10.77.0.1,10.77.0.2|ipv4.ignore-auto-dns|yes",
                  reapply, "resolvectl|flush-caches"}),
              Calls());
    // The ip here is the recording script, so the real adapter keeps its address and the resolver
    // file keeps only its marker.
    EXPECT_EQ(std::vector<std::string>{"10.77.0.99/24"}, Addresses());
    EXPECT_EQ(ResolverMarker(), Resolver());
}

TEST_F(ConfigNamespace, resolvectl_and_dhcpcd_are_called_with_their_own_arguments) {
    // No nmcli: the kernel route; dhcpcd as the installed client.
    Provide("ip", TESSIVAR_IP_COMMAND);
    Provide("dhcpcd");
    Provide("resolvectl");
    const auto resolved = platform::AdapterToolSetup::Resolved::Use;

    EXPECT_TRUE(ApplyProfile(*Configurator(resolved), Adapter(), Automatic()).empty());
    // "--" ends the options before the adapter name; dhcpcd runs with -4 and -b, and resolvectl
    // reverts the link's servers before the lease.
    EXPECT_EQ((std::vector<std::string>{"resolvectl|revert|--|tvc0", "dhcpcd|-4|-b|--|tvc0",
                                        "resolvectl|flush-caches"}),
              Calls());

    ProfileSettings fixedDns = Automatic();
    fixedDns.dhcpDns = false;
    fixedDns.dns1 = "10.77.0.53";
    fixedDns.dns2 = "10.77.0.54";
    EXPECT_TRUE(ApplyProfile(*Configurator(resolved), Adapter(), fixedDns).empty());
    // Fixed servers go to resolvectl for the link; dhcpcd is told not to request the name-server
    // option and is given both servers, joined by a space, as a static value.
    EXPECT_EQ((std::vector<std::string>{
                  "resolvectl|dns|--|tvc0|10.77.0.53|10.77.0.54",
                  "dhcpcd|-4|-b|--nooption|domain_name_servers|--static|domain_name_servers=10.77.0.53 10.77.0.54|--|tvc0",
                  "resolvectl|flush-caches"}),
              Calls());

    EXPECT_TRUE(ReleaseLease(*Configurator(resolved), Adapter()).empty());
    // Release is dhcpcd's -k on the adapter; resolvectl is not called.
    EXPECT_EQ(std::vector<std::string>{"dhcpcd|-4|-k|--|tvc0"}, Calls());
    EXPECT_EQ(ResolverMarker(), Resolver()) << "with systemd-resolved the file is not written";
}

TEST_F(ConfigNamespace, an_adapter_name_that_begins_with_a_dash_is_never_taken_for_an_option) {
    // A legal interface name; "-d" would keep dhclient in the foreground on
    // every adapter.
    const std::string dash = "-tvd";
    ASSERT_TRUE(Ip({"link", "add", "name", dash, "type", "veth", "peer", "name", "tvdp"}));
    ASSERT_TRUE(Ip({"link", "set", "dev", dash, "up"}));
    ASSERT_TRUE(Ip({"link", "set", "dev", "tvdp", "up"}));
    AdapterInfo adapter;
    adapter.name = adapter.description = dash;
    auto reasons = [](const std::vector<FailedStep>& failed) {
        std::vector<std::string> told;
        for (const FailedStep& step : failed) told.push_back(step.reason.utf8_string());
        return told;
    };
    auto refused = [&](const char* tool) {
        return std::vector<std::string>{std::string(tool) + " would take the adapter name \"" + dash +
                                        "\" for an option, as it begins with \"-\""};
    };
    using Resolved = platform::AdapterToolSetup::Resolved;
    // In each case the tools are called with "--" or refused before any call. In the nmcli case
    // dhclient is there too, but it is never reached.
    const struct {
        const char* kind;
        std::vector<const char*> standIns;
        Resolved resolved;
        std::vector<std::string> applyCalls, applyFailures, releaseCalls, releaseFailures;
    } cases[] = {
        {"dhcpcd and resolvectl are told where their options end", {"dhcpcd", "resolvectl"}, Resolved::Use,
         {"resolvectl|revert|--|-tvd", "dhcpcd|-4|-b|--|-tvd", "resolvectl|flush-caches"}, {},
         {"dhcpcd|-4|-k|--|-tvd"}, {}},
        {"dhclient knows no end of options", {"dhclient"}, Resolved::Ignore,
         {}, refused("dhclient"), {}, refused("dhclient")},
        {"nmcli knows no end of options", {"nmcli", "dhclient"}, Resolved::Ignore,
         {}, refused("nmcli"), {}, refused("nmcli")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // bin/ is made afresh so that no tool from the previous case is found.
        ASSERT_TRUE(wxFileName::Rmdir(File("bin"), wxPATH_RMDIR_RECURSIVE) && wxMkdir(File("bin")));
        Provide("ip", TESSIVAR_IP_COMMAND);
        for (const char* tool : c.standIns) Provide(tool);
        EXPECT_EQ(c.applyFailures, reasons(ApplyProfile(*Configurator(c.resolved), adapter, Automatic())));
        EXPECT_EQ(c.applyCalls, Calls());
        EXPECT_EQ(c.releaseFailures, reasons(ReleaseLease(*Configurator(c.resolved), adapter)));
        EXPECT_EQ(c.releaseCalls, Calls());
    }

    // ip takes the device after its "dev" keyword, whatever it begins with.
    ASSERT_TRUE(wxFileName::Rmdir(File("bin"), wxPATH_RMDIR_RECURSIVE) && wxMkdir(File("bin")));
    Provide("ip", TESSIVAR_IP_COMMAND);
    ProfileSettings fixed = Fixed();
    // No servers, so the fixed profile only touches the address and the route.
    fixed.dns1 = fixed.dns2 = "";
    const std::vector<FailedStep> failed = ApplyProfile(*Configurator(), adapter, fixed);
    EXPECT_TRUE(failed.empty()) << FailureMessage(failed);
    EXPECT_EQ(std::vector<std::string>{"10.77.0.20/24"}, nettest::Addresses(dash.c_str()));
    EXPECT_EQ("default via 10.77.0.1 dev " + dash, DefaultRoute());
    // TearDown deletes only tvc0, so this adapter is deleted here.
    EXPECT_TRUE(Ip({"link", "delete", "dev", dash}));
}
