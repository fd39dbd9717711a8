// Setting the clock and powering off through D-Bus, against stand-ins for
// timedated and login1 on a private bus: the calls and their arguments, the
// refusals, and a bus nobody answers on.
#include "platform/SystemControl.h"

#include "SystemStandIn.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::vector<std::string>>;

TEST(SystemControlOnABus, SetTimeIsAbsoluteInteractiveAndMayAskThroughPolkit) {
    testsupport::TempDir dir;
    timetest::SystemStandIn services(dir.File("services.log").ToStdString());
    ASSERT_TRUE(services.WaitReady());

    const SystemControl::Outcome set = services.Control().SetClock(1714552202000000);
    EXPECT_TRUE(set.done);
    EXPECT_EQ(set.reason, "");
    const SystemControl::Outcome off = services.Control().PowerOff();
    EXPECT_TRUE(off.done);
    EXPECT_EQ(services.Calls(), (Calls{{"SetTime", "1714552202000000", "false", "true", "true"},
                                       {"PowerOff", "true", "true"}}));
}

TEST(SystemControlOnABus, RefusalsCarryTheServicesReason) {
    testsupport::TempDir dir;
    timetest::SystemStandIn services(dir.File("services.log").ToStdString(), true);
    ASSERT_TRUE(services.WaitReady());

    const SystemControl::Outcome set = services.Control().SetClock(1);
    EXPECT_FALSE(set.done);
    EXPECT_EQ(set.reason, "Automatic time synchronization is enabled");
    const SystemControl::Outcome off = services.Control().PowerOff();
    EXPECT_FALSE(off.done);
    EXPECT_EQ(off.reason, "Access denied");
    EXPECT_EQ(services.Calls().size(), 2u);
}

TEST(SystemControlOnABus, ServicesNobodyOffersCannotBeReached) {
    const struct {
        const char* name;
        bool bus;
    } cases[] = {{"no bus at all", false}, {"a bus without the services", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        traytest::PrivateSessionBus bus;
        ASSERT_TRUE(bus.IsRunning());
        const auto control = SystemControlOnBus(
            c.bus ? bus.Address() : "unix:path=" + dir.File("no-bus").ToStdString());
        const SystemControl::Outcome set = control->SetClock(1714552202000000);
        EXPECT_FALSE(set.done);
        EXPECT_EQ(set.reason, "The system's time service cannot be reached.");
        const SystemControl::Outcome off = control->PowerOff();
        EXPECT_FALSE(off.done);
        EXPECT_EQ(off.reason, "The system's login service cannot be reached.");
    }
}

}  // namespace
