// An address change as the program meets it: the background tick and the
// tray balloon share one IP information object over a real virtual adapter,
// and the Internet-IP service is a responder on 127.0.0.1 that gives a new
// address at every request. Runs inside a network namespace of its own
// (tests/network/NetnsMain.cpp): every device here is the test's own.
#include <gtest/gtest.h>

#include "NetworkTestSupport.h"
#include "app/BackgroundTick.h"
#include "network/CIpInfo.h"
#include "tray/BalloonText.h"

#include <wx/dir.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using nettest::ScriptedServer;

bool Ip(std::vector<std::string> args) {
    args.insert(args.begin(), TESSIVAR_IP_COMMAND);
    return nettest::Run(args) == 0;
}

enum class SeenBy { Tick, Balloon };

struct ChangeCase {
    SeenBy seenBy;
    bool showLocalIp;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << (c.seenBy == SeenBy::Tick ? "seen by a tick" : "seen by a balloon hover")
         << (c.showLocalIp ? ", Show Local IP on" : ", Show Local IP off");
}

class AddressChange : public testing::TestWithParam<ChangeCase> {
protected:
    void SetUp() override {
        RemoveDevice();
        ASSERT_TRUE(Ip({"link", "set", "lo", "up"}));
        ASSERT_TRUE(Ip({"link", "add", "tv0", "type", "veth", "peer", "name", "tv0p"}));
        ASSERT_TRUE(Ip({"address", "add", "192.168.1.5/24", "dev", "tv0"}));
        // Answers 203.0.113.1 to the first request, 203.0.113.2 to the second ...
        service = std::make_unique<ScriptedServer>([this](ScriptedServer::Connection& connection) {
            const int n = ++served;
            ScriptedServer::Page("<br>Your IP: 203.0.113." + std::to_string(n) + "<br>")(connection);
        });
    }
    void TearDown() override {
        service.reset();
        RemoveDevice();
    }

    static void RemoveDevice() {
        if (wxDirExists("/sys/class/net/tv0")) Ip({"link", "delete", "tv0"});
    }

    // One background tick with the settings of the case, as the worker runs it.
    void Tick(CIpInfo& info) {
        TickSnapshot snapshot;
        snapshot.showLocalIp = GetParam().showLocalIp;
        snapshot.showInternetIp = true;
        snapshot.referenceDay = wxDateTime::Today();
        CIpInfoTickSource source(info);
        BackgroundTick(snapshot, source, nullptr).Run();
    }

    // The balloon's text as a hover composes it.
    wxString Hover(CIpInfo& info) {
        BalloonSettings settings;
        settings.showLocalIp = GetParam().showLocalIp;
        settings.showMac = false;
        settings.showInternetIp = true;
        CIpInfoBalloonSource source(info);
        return BalloonBody(wxDateTime::Now(), settings, &source);
    }

    std::atomic<int> served{0};
    std::unique_ptr<ScriptedServer> service;  // on the namespace's loopback, once it is up
};

}  // namespace

TEST_P(AddressChange, TheNextTickFetchesTheInternetAddressAgain) {
    CIpInfo info;
    info.SetEndpoint(1, service->Endpoint());
    Tick(info);
    ASSERT_EQ("203.0.113.1", info.GetInternetIP());
    Tick(info);
    ASSERT_EQ(1, service->RequestCount()) << "a known address is not fetched again";

    ASSERT_TRUE(Ip({"address", "add", "198.51.100.2/24", "dev", "tv0"}));
    if (GetParam().seenBy == SeenBy::Tick) {
        Tick(info);
    } else {
        EXPECT_FALSE(Hover(info).Contains("203.0.113.1")) << "the old network's address shown";
    }
    Tick(info);

    EXPECT_EQ(2, service->RequestCount()) << "fetched again once, no more";
    EXPECT_EQ("203.0.113.2", info.GetInternetIP());
    EXPECT_TRUE(Hover(info).Contains("203.0.113.2"));
}

INSTANTIATE_TEST_SUITE_P(Changes, AddressChange,
                         testing::Values(ChangeCase{SeenBy::Tick, true},
                                         ChangeCase{SeenBy::Tick, false},
                                         ChangeCase{SeenBy::Balloon, true},
                                         ChangeCase{SeenBy::Balloon, false}));
