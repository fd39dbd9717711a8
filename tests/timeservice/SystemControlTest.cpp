// Setting the clock and powering off through D-Bus, against stand-ins for
// timedated and login1 on a private bus: the calls and their arguments, the
// refusals, a bus nobody answers on, and requests that return at once and
// are answered later or abandoned.
#include "platform/SystemControl.h"

#include "SystemStandIn.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using Calls = std::vector<std::vector<std::string>>;
using Answers = timetest::SystemStandIn::Answers;

// Runs this thread's main context, where the answers arrive, until `done`.
bool RunUntil(const std::function<bool()>& done) {
    return testsupport::WaitFor(
        [&] {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            return done();
        },
        std::chrono::seconds(30));
}

// A request's outcome once it has arrived.
struct Awaited {
    std::optional<SystemControl::Outcome> outcome;
    SystemControl::Reply Reply() {
        return [this](const SystemControl::Outcome& o) { outcome = o; };
    }
};

// Makes a request through `start` and waits for its outcome.
SystemControl::Outcome Await(
    const std::function<std::unique_ptr<SystemControl::Request>(SystemControl::Reply)>& start) {
    Awaited awaited;
    const auto request = start(awaited.Reply());
    EXPECT_FALSE(awaited.outcome) << "answered from inside the request";
    EXPECT_TRUE(RunUntil([&] { return awaited.outcome.has_value(); }));
    return awaited.outcome.value_or(SystemControl::Outcome{false, "no answer"});
}

SystemControl::Outcome SetClock(SystemControl& control, int64_t micros) {
    return Await([&](SystemControl::Reply reply) { return control.SetClock(micros, std::move(reply)); });
}

SystemControl::Outcome PowerOff(SystemControl& control) {
    return Await([&](SystemControl::Reply reply) { return control.PowerOff(std::move(reply)); });
}

TEST(SystemControlOnABus, SetTimeIsAbsoluteInteractiveAndMayAskThroughPolkit) {
    testsupport::TempDir dir;
    timetest::SystemStandIn services(dir.File("services.log").ToStdString());
    ASSERT_TRUE(services.WaitReady());

    const SystemControl::Outcome set = SetClock(services.Control(), 1714552202000000);
    EXPECT_TRUE(set.done);
    EXPECT_EQ(set.reason, "");
    const SystemControl::Outcome off = PowerOff(services.Control());
    EXPECT_TRUE(off.done);
    EXPECT_EQ(services.Calls(), (Calls{{"SetTime", "1714552202000000", "false", "true", "true"},
                                       {"PowerOff", "true", "true"}}));
}

TEST(SystemControlOnABus, RefusalsCarryTheServicesReason) {
    testsupport::TempDir dir;
    timetest::SystemStandIn services(dir.File("services.log").ToStdString(), Answers::Refused);
    ASSERT_TRUE(services.WaitReady());

    const SystemControl::Outcome set = SetClock(services.Control(), 1);
    EXPECT_FALSE(set.done);
    EXPECT_EQ(set.reason, "Automatic time synchronization is enabled");
    const SystemControl::Outcome off = PowerOff(services.Control());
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
        const SystemControl::Outcome set = SetClock(*control, 1714552202000000);
        EXPECT_FALSE(set.done);
        EXPECT_EQ(set.reason, "The system's time service cannot be reached.");
        const SystemControl::Outcome off = PowerOff(*control);
        EXPECT_FALSE(off.done);
        EXPECT_EQ(off.reason, "The system's login service cannot be reached.");
    }
}

// While the service has not answered (polkit asking for a password, or a
// service that hangs) the request returns and nothing waits; the answer
// comes when the service gives it. A request let go of is never answered.
TEST(SystemControlOnABus, ARequestWaitsForTheAnswerWithoutHoldingAnythingAndCanBeAbandoned) {
    testsupport::TempDir dir;
    timetest::SystemStandIn services(dir.File("services.log").ToStdString(), Answers::Held);
    ASSERT_TRUE(services.WaitReady());

    Awaited abandoned;
    Awaited kept;
    auto abandonedRequest = services.Control().PowerOff(abandoned.Reply());
    ASSERT_TRUE(RunUntil([&] { return services.Calls().size() == 1; }))
        << "the call did not reach the services";
    const auto keptRequest = services.Control().SetClock(1714552202000000, kept.Reply());
    ASSERT_TRUE(RunUntil([&] { return services.Calls().size() == 2; }))
        << "the call did not reach the services";
    EXPECT_FALSE(kept.outcome);
    abandonedRequest.reset();

    ASSERT_TRUE(services.AnswerHeld());
    ASSERT_TRUE(RunUntil([&] { return kept.outcome.has_value(); }));
    EXPECT_TRUE(kept.outcome->done);
    // The abandoned call was answered first: by now its answer is dropped.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_FALSE(abandoned.outcome);
}

}  // namespace
