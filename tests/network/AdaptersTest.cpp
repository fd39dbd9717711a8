// Adapters, address texts and the change signal on real virtual devices.
// Runs inside a network namespace made by NetnsMain.cpp: every device here is
// the test's own.
#include <gtest/gtest.h>

#include "NetworkTestSupport.h"
#include "TestSupport.h"
#include "network/CAdapterList.h"
#include "network/CIpInfo.h"
#include "platform/Adapters.h"

#include <wx/dir.h>
#include <wx/utils.h>

#include <thread>

namespace {

// The ip command's path goes first. The call succeeds only on exit status 0.
bool Ip(std::vector<std::string> args) {
    args.insert(args.begin(), TESSIVAR_IP_COMMAND);
    return nettest::Run(args) == 0;
}

// Three veth pairs (peers get index + 1 and MAC 02-00-00-00-00-<index + 1>),
// a bridge, a tun device (not Ethernet) and loopback. The first adapter in
// index order has no address.
struct TestPair {
    const char* name;
    const char* peer;
    int index;
    const char* mac;
    // nullptr leaves the device without an alias.
    const char* alias;
    // Given with a prefix length; nullptr leaves the device without an address.
    const char* address;
};
// tv1 has the lowest index, 10, and no address, so the list starts with an adapter that has none.
const TestPair kPairs[] = {
    {"tv1", "tv1p", 10, "00:1a:2b:3c:4d:60", nullptr, nullptr},
    {"tv0", "tv0p", 12, "00:1a:2b:3c:4d:5e", "Fast Ethernet Adapter - Packet Scheduler Miniport",
     "192.168.1.5/24"},
    {"tv2", "tv2p", 14, "00:1a:2b:3c:4d:5f", "Gigabit Controller - Miniport - Second",
     "10.0.0.7/8"},
};

struct ExpectedAdapter {
    unsigned index;
    const char* name;
    const char* description;
    const char* address;
    const char* physical;
};
// The veth peers and the bridge are listed too, in index order 10 to 16. Loopback and tvtun are
// missing.
const ExpectedAdapter kExpected[] = {
    {10, "tv1", "tv1", "0.0.0.0", "00-1A-2B-3C-4D-60"},
    {11, "tv1p", "tv1p", "0.0.0.0", "02-00-00-00-00-0B"},
    {12, "tv0", "Fast Ethernet Adapter", "192.168.1.5", "00-1A-2B-3C-4D-5E"},
    {13, "tv0p", "tv0p", "0.0.0.0", "02-00-00-00-00-0D"},
    {14, "tv2", "Gigabit Controller", "10.0.0.7", "00-1A-2B-3C-4D-5F"},
    {15, "tv2p", "tv2p", "0.0.0.0", "02-00-00-00-00-0F"},
    {16, "tvbr0", "tvbr0", "0.0.0.0", "02-00-00-00-00-10"},
};

// " | " joins an address to its MAC and " || " joins adapters. Adapters without an address are
// left out.
const char kAllWithPhysical[] = "192.168.1.5 | 00-1A-2B-3C-4D-5E || 10.0.0.7 | 00-1A-2B-3C-4D-5F";

class AdapterNamespace : public testing::Test {
protected:
    // Leftovers are removed first, so the tests that call SetUp again for each case start from the
    // same devices.
    void SetUp() override {
        RemoveTestDevices();
        ASSERT_TRUE(Ip({"link", "set", "lo", "up"}));
        for (const TestPair& pair : kPairs) {
            // Peer index 13 gives "02:00:00:00:00:0d", listed as "02-00-00-00-00-0D".
            const std::string peerMac = wxString::Format("02:00:00:00:00:%02x", pair.index + 1).ToStdString();
            ASSERT_TRUE(Ip({"link", "add", pair.name, "index", std::to_string(pair.index), "address",
                            pair.mac, "type", "veth", "peer", "name", pair.peer, "index",
                            std::to_string(pair.index + 1), "address", peerMac}));
            if (pair.alias) {
                ASSERT_TRUE(Ip({"link", "set", "dev", pair.name, "alias", pair.alias}));
            }
            if (pair.address) {
                ASSERT_TRUE(Ip({"address", "add", pair.address, "dev", pair.name}));
            }
        }
        // Index 16 puts the bridge after the last veth peer, 15.
        ASSERT_TRUE(Ip({"link", "add", "tvbr0", "index", "16", "address", "02:00:00:00:00:10",
                        "type", "bridge"}));
        ASSERT_TRUE(Ip({"tuntap", "add", "dev", "tvtun", "mode", "tun"}));
        ASSERT_TRUE(Ip({"address", "add", "172.30.0.1/24", "dev", "tvtun"}));
    }

    void TearDown() override { RemoveTestDevices(); }

    // Each device is deleted only if it exists under /sys/class/net, so a clean namespace is left
    // alone.
    static void RemoveTestDevices() {
        // Deleting one end of a veth pair deletes both.
        for (const char* device : {"tv0", "tv1", "tv2", "tvbr0", "tvtun"})
            if (wxDirExists(wxString("/sys/class/net/") + device)) Ip({"link", "delete", device});
    }

    static void RemoveAddresses() {
        // Only the three named ends are flushed. The peers never had addresses, and tvtun keeps
        // its own.
        for (const TestPair& pair : kPairs) ASSERT_TRUE(Ip({"address", "flush", "dev", pair.name}));
    }
};

TEST_F(AdapterNamespace, ListsTheEthernetAdaptersInIndexOrder) {
    CAdapterList list;
    ASSERT_EQ(std::size(kExpected), list.Load());
    const AdapterInfo* adapter = list.First();
    for (const ExpectedAdapter& expected : kExpected) {
        SCOPED_TRACE(expected.name);
        ASSERT_NE(nullptr, adapter);
        EXPECT_EQ(expected.index, adapter->index);
        EXPECT_EQ(expected.name, adapter->name);
        EXPECT_EQ(expected.description, adapter->description);
        EXPECT_EQ(expected.address, adapter->address);
        EXPECT_EQ(expected.physical, adapter->physicalAddress);
        adapter = list.Next();
    }
    // After the seventh adapter, Next gives null.
    EXPECT_EQ(nullptr, adapter) << "loopback and the tun device are not Ethernet";
}

TEST_F(AdapterNamespace, LocalIPTextSkipsAdaptersWithoutAddress) {
    const struct {
        bool all;
        bool physical;
        const char* text;
    } cases[] = {
        {true, false, "192.168.1.5 || 10.0.0.7"},
        {true, true, kAllWithPhysical},
        {false, false, "192.168.1.5"},
        {false, true, "192.168.1.5 | 00-1A-2B-3C-4D-5E"},
    };
    CIpInfo info;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "all " << c.all << ", physical " << c.physical);
        EXPECT_EQ(c.text, info.GetLocalIPText(c.all, c.physical));
    }
}

// n counts every listed adapter, those without an address included. n=0 is tv1 and n=6 the bridge,
// both found with empty text; n=2 is tv0 and n=4 is tv2. n=7 is past the seven adapters, so the
// call returns false and leaves the text alone.
TEST_F(AdapterNamespace, GetLocalIPCountsAdaptersWithoutAddress) {
    CIpInfo info;
    const struct {
        size_t n;
        bool found;
        const char* text;
    } cases[] = {
        {0, true, ""}, {1, true, ""}, {2, true, "192.168.1.5"}, {4, true, "10.0.0.7"},
        {6, true, ""}, {7, false, "untouched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        wxString text = "untouched";
        EXPECT_EQ(c.found, info.GetLocalIP(c.n, text));
        EXPECT_EQ(c.text, text);
    }
    EXPECT_TRUE(info.AddressesUsable()) << "looks past the adapters without address";
}

TEST_F(AdapterNamespace, LoadTwiceListsEveryAdapterTwice) {
    CAdapterList list;
    ASSERT_EQ(std::size(kExpected), list.Load());
    // A second Load appends to the list rather than replacing it.
    ASSERT_EQ(std::size(kExpected), list.Load());
    ASSERT_EQ(2 * std::size(kExpected), list.GetCount());
    size_t position = 0;
    for (const AdapterInfo* adapter = list.First(); adapter; adapter = list.Next(), ++position)
        EXPECT_EQ(kExpected[position % std::size(kExpected)].name, adapter->name);
    EXPECT_EQ(2 * std::size(kExpected), position);
    list.Clear();
    EXPECT_EQ(nullptr, list.First());
}

TEST_F(AdapterNamespace, FindByDescriptionMatchesTheCutDescriptionExactly) {
    CAdapterList list;
    list.Load();
    const struct {
        const char* description;
        // The match is exact and case-sensitive. The uncut alias and the empty string find
        // nothing.
        const char* name;  // nullptr: none
    } cases[] = {
        {"Fast Ethernet Adapter", "tv0"},
        {"Gigabit Controller", "tv2"},
        {"tv1", "tv1"},
        {"Fast Ethernet Adapter - Packet Scheduler Miniport", nullptr},
        {"fast ethernet adapter", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const AdapterInfo* found = list.FindByDescription(c.description);
        if (c.name) {
            ASSERT_NE(nullptr, found);
            EXPECT_EQ(c.name, found->name);
        } else {
            EXPECT_EQ(nullptr, found);
        }
    }
}

TEST_F(AdapterNamespace, WithoutAnUsableAddressTheTextsAreEmpty) {
    const struct {
        const char* name;
        void (*prepare)();
    } cases[] = {
        {"adapters without address", [] { RemoveAddresses(); }},
        {"no Ethernet adapter", [] { RemoveTestDevices(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs again because the previous case removed the addresses or the devices.
        SetUp();
        c.prepare();
        CIpInfo info;
        for (bool all : {false, true})
            for (bool physical : {false, true}) EXPECT_EQ("", info.GetLocalIPText(all, physical));
        // Asked twice, the answer stays false, unlike a real change, which reads false once and
        // then true.
        EXPECT_FALSE(info.AddressesUsable());
        EXPECT_FALSE(info.AddressesUsable());
        EXPECT_FALSE(info.InternetIPKnown());
    }
}

// The Internet-address request tells the service this machine's name and
// the addresses of its Ethernet adapters.
TEST_F(AdapterNamespace, TheInternetAddressRequestNamesTheHostAndItsAddresses) {
    nettest::IpService service;
    ASSERT_TRUE(service.IsRunning());
    CIpInfo info;
    // Points the fetch at the local service, which records each request it receives.
    info.SetEndpoint(1, service.Endpoint());
    ASSERT_TRUE(info.FetchInternetIP("me@example.org", 1));
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Only addresses, without MACs, inside " ( … )" after the host name.
    EXPECT_EQ(requests[0].other, wxGetHostName() + " ( 192.168.1.5 || 10.0.0.7 )");
}

TEST_F(AdapterNamespace, AnAddressAddedWhileNoneIsUsableCountsAfterOneReload) {
    RemoveAddresses();
    CIpInfo info;
    EXPECT_FALSE(info.AddressesUsable());
    EXPECT_FALSE(info.AddressesUsable());

    ASSERT_TRUE(Ip({"address", "add", "192.0.2.44/24", "dev", "tv1"}));
    // An address added while none was usable does not show until AddressesUsable is asked.
    EXPECT_EQ("", info.GetLocalIPText(true, false)) << "nothing happens until asked";
    EXPECT_FALSE(info.AddressesUsable()) << "the change is reported once, and the list reloaded";
    // That false answer reloaded the list, so the new address now counts.
    EXPECT_EQ("192.0.2.44", info.GetLocalIPText(true, false));
    EXPECT_TRUE(info.AddressesUsable());
}

struct Change {
    const char* name;
    std::vector<std::string> command;
    const char* textAfter;
};

// Lets gtest print a parameter by its name.
void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class AddressChange : public AdapterNamespace, public testing::WithParamInterface<Change> {};

TEST_P(AddressChange, IsNoticedOnceThenTheNewAddressesCount) {
    CIpInfo info;
    ASSERT_TRUE(info.AddressesUsable());
    ASSERT_EQ(kAllWithPhysical, info.GetLocalIPText(true, true));

    ASSERT_TRUE(Ip(GetParam().command));
    // The first question after a change answers false and the next one true, after which the texts
    // show the new state.
    EXPECT_FALSE(info.AddressesUsable());
    EXPECT_TRUE(info.AddressesUsable());
    EXPECT_EQ(GetParam().textAfter, info.GetLocalIPText(true, true));
}

// Test names come from Change::name, so each must be unique and a valid identifier. Adding an
// address to tv1 puts it first, since tv1 has the lowest index.
INSTANTIATE_TEST_SUITE_P(
    Changes, AddressChange,
    testing::Values(
        Change{"added", {"address", "add", "198.51.100.2/24", "dev", "tv1"},
               "198.51.100.2 | 00-1A-2B-3C-4D-60 || 192.168.1.5 | 00-1A-2B-3C-4D-5E || "
               "10.0.0.7 | 00-1A-2B-3C-4D-5F"},
        Change{"removed", {"address", "delete", "192.168.1.5/24", "dev", "tv0"},
               "10.0.0.7 | 00-1A-2B-3C-4D-5F"},
        Change{"physical", {"link", "set", "dev", "tv2", "address", "00:1a:2b:3c:4d:77"},
               "192.168.1.5 | 00-1A-2B-3C-4D-5E || 10.0.0.7 | 00-1A-2B-3C-4D-77"}),
    [](const testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST_F(AdapterNamespace, TheKnownInternetAddressIsForgottenWhenAddressesChange) {
    nettest::IpService service;
    ASSERT_TRUE(service.IsRunning());
    CIpInfo info;
    info.SetEndpoint(1, service.Endpoint());
    ASSERT_TRUE(info.FetchInternetIP("", 1));
    EXPECT_TRUE(info.InternetIPKnown());
    // The test expects the local service to report 127.0.0.1.
    EXPECT_EQ("127.0.0.1", info.GetInternetIP());

    ASSERT_TRUE(Ip({"address", "add", "198.51.100.2/24", "dev", "tv1"}));
    EXPECT_FALSE(info.InternetIPKnown());
    EXPECT_EQ("", info.GetInternetIP());
    // The address change was already noticed, yet the old address is not restored; only a new
    // fetch gives one.
    EXPECT_FALSE(info.InternetIPKnown()) << "usable again, but nothing known until fetched";

    ASSERT_TRUE(info.FetchInternetIP("", 1));
    EXPECT_TRUE(info.InternetIPKnown());
}

TEST_F(AdapterNamespace, AFetchBegunBeforeAnAddressChangeStoresNothing) {
    const struct {
        const char* name;
        // Picks which call notices the address change. In both cases a fetch already under way
        // must not store its answer.
        bool (CIpInfo::*notice)();
    } cases[] = {
        {"change seen by InternetIPKnown", &CIpInfo::InternetIPKnown},
        {"change seen by AddressesUsable", &CIpInfo::AddressesUsable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The server holds the connection until Release, then answers with an address.
        nettest::ScriptedServer held([](nettest::ScriptedServer::Connection& connection) {
            connection.WaitForRelease();
            nettest::ScriptedServer::Page("<br>Your IP: 203.0.113.9<br>")(connection);
        });
        CIpInfo info;
        info.SetEndpoint(1, held.Endpoint());
        // Starting at true means a false afterwards proves that the fetch itself returned false.
        bool fetched = true;
        std::thread worker([&] { fetched = info.FetchInternetIP("", 1); });
        // Waiting for the request to arrive puts the address change in the middle of the fetch.
        ASSERT_TRUE(testsupport::WaitFor([&] { return held.RequestCount() == 1; }));

        ASSERT_TRUE(Ip({"address", "add", "198.51.100.2/24", "dev", "tv1"}));
        EXPECT_FALSE((info.*c.notice)());
        held.Release();
        // The worker is joined before fetched is read.
        worker.join();
        EXPECT_FALSE(fetched);
        EXPECT_EQ("", info.GetInternetIP());
        EXPECT_FALSE(info.InternetIPKnown());
    }
}

TEST_F(AdapterNamespace, TheMailQueryCarriesTheLocalAddresses) {
    const struct {
        const char* name;
        bool withAddresses;
        const char* list;
    } cases[] = {
        {"with addresses", true, " ( 192.168.1.5 || 10.0.0.7 )"},
        {"without addresses", false, " (  )"},
    };
    nettest::IpService service;
    ASSERT_TRUE(service.IsRunning());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one service, so requests.back() is the newest request.
        if (!c.withAddresses) RemoveAddresses();
        CIpInfo info;
        info.SetEndpoint(1, service.Endpoint());
        ASSERT_TRUE(info.FetchInternetIP("me@example.org", 1));
        const auto requests = service.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ("me@example.org", requests.back().email);
        EXPECT_EQ(wxGetHostName() + c.list, requests.back().other);
    }
}

// The wireless and type rules, on sysfs-shaped folders (no wireless card
// can be made in a namespace).
TEST(WiredEthernetDevice, TypeAndWirelessMarksDecide) {
    const struct {
        const char* name;
        // The contents of the sysfs type file; 1 is Ethernet.
        const char* type;     // nullptr: no type file
        const char* entry;    // a folder that marks the device, or nullptr
        const char* uevent;
        bool wired;
    } cases[] = {
        {"ethernet", "1\n", nullptr, "INTERFACE=eth0\nIFINDEX=2\n", true},
        {"bridge", "1\n", "bridge", "DEVTYPE=bridge\nINTERFACE=br0\n", true},
        {"loopback", "772\n", nullptr, "INTERFACE=lo\n", false},
        {"tunnel", "65534\n", nullptr, "", false},
        {"wireless phy", "1\n", "phy80211", "INTERFACE=wlp2s0\n", false},
        {"wireless extensions", "1\n", "wireless", "INTERFACE=wlan0\n", false},
        {"wlan device type", "1\n", nullptr, "DEVTYPE=wlan\nINTERFACE=wlan0\n", false},
        {"no type", nullptr, nullptr, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir device;
        if (c.type) {
            ASSERT_TRUE(testsupport::WriteFileBytes(device.File("type"), c.type));
        }
        ASSERT_TRUE(testsupport::WriteFileBytes(device.File("uevent"), c.uevent));
        if (c.entry) {
            ASSERT_TRUE(wxMkdir(device.File(c.entry)));
        }
        // A device counts as wired only with a type file reading 1 and no wireless mark: a
        // phy80211 or wireless folder, or DEVTYPE=wlan in uevent. A bridge folder with
        // DEVTYPE=bridge still counts as wired.
        EXPECT_EQ(c.wired, platform::IsWiredEthernetDevice(device.Path()));
    }
}

}  // namespace
