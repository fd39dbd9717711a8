// The SNTP client against chronyd and a scripted responder on 127.0.0.1:
// the result events, every way a reply is refused, no reply at all (also
// with the wall clock stepped meanwhile), releasing a client whose worker
// still waits, and server names looked up on the worker through a resolver
// of the test's own.
#include "timeservice/CSNTPClient.h"

#include "NtpServers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/regex.h>

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

using timetest::NowMillis;
using timetest::ScriptedNtpServer;
using From = ScriptedNtpServer::From;

namespace {

using SteadyClock = std::chrono::steady_clock;

// Collects the result events queued to it.
class ResultSink : public wxEvtHandler {
public:
    struct Result {
        int ok;
        wxString offset;
        int id;
        long kissCode;
    };
    ResultSink() { Bind(EVT_SNTP_RESULT, &ResultSink::OnResult, this); }

    std::vector<Result> results;
    SteadyClock::time_point lastArrival;

    /// Whether an event waits in the queue, not yet handled.
    bool HasQueuedEvents() const { return m_pendingEvents && !m_pendingEvents->IsEmpty(); }

    /// Waits (bounded) for the next result.
    bool WaitForResults(size_t count, std::chrono::seconds timeout = std::chrono::seconds(30)) {
        return testsupport::WaitFor([&] { return results.size() >= count; }, timeout);
    }

private:
    void OnResult(wxCommandEvent& event) {
        results.push_back({event.GetInt(), event.GetString(), event.GetId(), event.GetExtraLong()});
        lastArrival = SteadyClock::now();
    }
};

wxIPV4address Loopback(uint16_t port, const char* host = "127.0.0.1") {
    wxIPV4address address;
    address.Hostname(host);
    address.Service(port);
    return address;
}

double Seconds(const wxString& text) {
    double value = 0;
    EXPECT_TRUE(text.ToCDouble(&value)) << text;
    return value;
}

// The result string is "%f": six decimals.
bool SixDecimals(const wxString& text) {
    return wxRegEx("^-?[0-9]+\\.[0-9]{6}$").Matches(text);
}

TEST(SntpClientChronyd, AgainstARealServerTheOffsetIsNearZero) {
    timetest::Chronyd chronyd;
    ASSERT_TRUE(chronyd.IsServing()) << chronyd.Log();

    ResultSink sink;
    CSNTPClient client(Loopback(chronyd.Port()));
    client.StartQuery(&sink);
    ASSERT_TRUE(sink.WaitForResults(1));
    ASSERT_EQ(sink.results.size(), 1u);
    EXPECT_EQ(sink.results[0].ok, 1);
    EXPECT_EQ(sink.results[0].id, 0);
    EXPECT_TRUE(SixDecimals(sink.results[0].offset)) << sink.results[0].offset;
    // chronyd serves this machine's own clock.
    EXPECT_NEAR(Seconds(sink.results[0].offset), 0.0, 0.5);
}

// The wall clock of this process, stepped by the test: the program runs
// under libfaketime (see CMakeLists.txt), which reads its offset from a file.
class WallClock {
public:
    WallClock() { Step(0); }
    ~WallClock() { Step(0); }
    /// Puts the wall clock `seconds` away from the true time.
    static void Step(int seconds) {
        const char* file = std::getenv("FAKETIME_TIMESTAMP_FILE");
        ASSERT_NE(file, nullptr) << "the test runs without a wall clock it can step";
        // libfaketime reads a signed number as an offset in seconds.
        ASSERT_TRUE(testsupport::WriteFileBytes(
            file, (seconds < 0 ? "" : "+") + std::to_string(seconds) + "\n"));
    }
};

TEST(SntpClientWallClock, IsTheTestsToStep) {
    WallClock clock;
    const int64_t before = NowMillis();
    WallClock::Step(-3600);
    EXPECT_NEAR(NowMillis() - before, -3600000, 60000);
}

// A reply of the scripted server whose clock is `aheadMillis` from ours,
// changed by `change` before it goes out.
ScriptedNtpServer::Script Reply(int64_t aheadMillis,
                                std::function<void(std::vector<uint8_t>&)> change = {},
                                From from = From::ServerPort) {
    return [=](const sntp::Packet& request, int64_t arrived) {
        auto bytes = ScriptedNtpServer::Answer(request, arrived + aheadMillis);
        if (change)
            change(bytes);
        return std::optional<ScriptedNtpServer::Reply>({bytes, from});
    };
}

// No reply; with `stepSeconds`, the wall clock is stepped that far while
// the client waits, once when the request arrives and once more after.
ScriptedNtpServer::Script NoReply(int stepSeconds = 0) {
    return [=](const sntp::Packet&, int64_t) {
        if (stepSeconds)
            WallClock::Step(stepSeconds);
        return std::optional<ScriptedNtpServer::Reply>();
    };
}

// Replies that a client must discard (RFC 4330) fail the query like any other
// refused reply; a kiss-o'-death hands its code on. Without a reply, the
// failure comes after five seconds on the monotonic clock, whatever the wall
// clock does meanwhile.
TEST(SntpClientReplies, AcceptedAndRefusedRepliesAsOneTable) {
    WallClock wallClock;
    using Bytes = std::vector<uint8_t>;
    auto header = [](int leap, int version, int mode) {
        return [=](Bytes& b) { b[0] = static_cast<uint8_t>((leap << 6) | (version << 3) | mode); };
    };
    auto byteAt = [](size_t index, uint8_t value) { return [=](Bytes& b) { b[index] = value; }; };
    auto cutTo = [](size_t length) { return [=](Bytes& b) { b.resize(length); }; };
    // Milliseconds from now to 2040-01-01 and to 2100-01-01, UTC.
    const int64_t to2040 = 2208988800000LL - NowMillis();
    const int64_t to2100 = 4102444800000LL - NowMillis();

    enum Wait { Answered, TheFullWait };
    const struct {
        const char* name;
        ScriptedNtpServer::Script script;
        bool ok;
        double offset;  // seconds, when ok
        Wait wait = Answered;
        int secondStep = 0;  // the wall clock's second step, while the client waits
        const char* kissCode = "";
    } cases[] = {
        {"version 3", Reply(0), true, 0.0},
        {"version 4", Reply(0, header(0, 4, 4)), true, 0.0},
        {"stratum 15", Reply(0, byteAt(1, 15)), true, 0.0},
        {"server 10 s ahead", Reply(10000), true, 10.0},
        {"server 3.5 s behind", Reply(-3500), true, -3.5},
        {"server in 2040, NTP era 1", Reply(to2040), true, to2040 / 1000.0},
        {"server in 2100", Reply(to2100), true, to2100 / 1000.0},
        {"from another source port", Reply(0, {}, From::OtherPort), false, 0},
        {"from another address", Reply(0, {}, From::OtherAddress), false, 0},
        {"version 2", Reply(0, header(0, 2, 4)), false, 0},
        {"mode 3, not a server", Reply(0, header(0, 3, 3)), false, 0},
        {"mode 5, a broadcast", Reply(0, header(0, 3, 5)), false, 0},
        {"leap 3, not synchronised", Reply(0, header(3, 3, 4)), false, 0},
        {"stratum 0, kiss-o'-death RATE", ScriptedNtpServer::KissOfDeath("RATE"), false, 0,
         Answered, 0, "RATE"},
        {"stratum 0, kiss-o'-death DENY", ScriptedNtpServer::KissOfDeath("DENY"), false, 0,
         Answered, 0, "DENY"},
        {"stratum 16", Reply(0, byteAt(1, 16)), false, 0},
        {"a zero transmit timestamp",
         Reply(0, [](Bytes& b) { std::fill(b.begin() + 40, b.end(), 0); }), false, 0},
        {"originate not echoed bit for bit", Reply(0, [](Bytes& b) { b[31] ^= 1; }), false, 0},
        {"28 bytes, the originate timestamp cut in half", Reply(0, cutTo(28)), false, 0},
        {"32 bytes", Reply(0, cutTo(32)), false, 0},
        {"40 bytes, no transmit timestamp", Reply(0, cutTo(40)), false, 0},
        {"47 bytes", Reply(0, cutTo(47)), false, 0},
        {"no reply", NoReply(), false, 0, TheFullWait},
        {"no reply, the wall clock stepped an hour back meanwhile", NoReply(-3600), false, 0,
         TheFullWait, -7200},
        {"no reply, the wall clock stepped an hour ahead meanwhile", NoReply(3600), false, 0,
         TheFullWait, 7200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WallClock::Step(0);
        ScriptedNtpServer server(c.script);
        ASSERT_TRUE(server.IsRunning());
        ResultSink sink;
        CSNTPClient client(Loopback(server.Port()));
        const auto started = SteadyClock::now();
        client.StartQuery(&sink);
        if (c.secondStep) {
            ASSERT_TRUE(testsupport::WaitFor([&] { return server.Requests() == 1; }));
            WallClock::Step(c.secondStep);
        }
        ASSERT_TRUE(sink.WaitForResults(1));
        const ResultSink::Result& result = sink.results[0];
        EXPECT_EQ(server.Requests(), 1) << "exactly one attempt";
        EXPECT_EQ(result.ok, c.ok ? 1 : 0);
        EXPECT_TRUE(SixDecimals(result.offset)) << result.offset;
        if (c.ok)
            EXPECT_NEAR(Seconds(result.offset), c.offset, 0.25) << result.offset;
        else
            EXPECT_EQ(result.offset, "0.000000");
        EXPECT_EQ(sntp::KissCode(static_cast<uint32_t>(result.kissCode)), c.kissCode);
        if (c.wait == TheFullWait) {
            // Five seconds: the failure is neither early nor much later
            // (a wait twice as long would show here).
            const auto waited = sink.lastArrival - started;
            EXPECT_GE(waited, std::chrono::seconds(5));
            EXPECT_LT(waited, std::chrono::seconds(9));
        }
    }
}

TEST(SntpClientReplies, AnAddressThatDidNotResolveFailsWithoutSending) {
    ResultSink sink;
    CSNTPClient client((wxIPV4address()));
    double offset = 1;
    EXPECT_FALSE(client.QueryOffset(offset));
    EXPECT_EQ(offset, 0);
    client.StartQuery(&sink);
    ASSERT_TRUE(sink.WaitForResults(1));
    EXPECT_EQ(sink.results[0].ok, 0);
}

class SntpClientRelease : public testing::Test {
protected:
    // A server that never answers, and a client that would wait for it for
    // ten minutes.
    ScriptedNtpServer silent_{[](const sntp::Packet&, int64_t) {
        return std::optional<ScriptedNtpServer::Reply>();
    }};
    static constexpr int kLongWaitMs = 600000;
};

TEST_F(SntpClientRelease, ReleasingAWaitingClientStopsItAtOnceAndNothingArrives) {
    ASSERT_TRUE(silent_.IsRunning());
    ResultSink sink;
    auto client = std::make_unique<CSNTPClient>(Loopback(silent_.Port()), kLongWaitMs);
    client->StartQuery(&sink);
    ASSERT_TRUE(testsupport::WaitFor([&] { return silent_.Requests() == 1; }))
        << "the worker never sent its request";

    const auto released = SteadyClock::now();
    client.reset();
    EXPECT_LT(SteadyClock::now() - released, std::chrono::milliseconds(kLongWaitMs))
        << "the release waited for the reply";
    // The worker has ended with the client: nothing can be queued any more.
    EXPECT_FALSE(sink.HasQueuedEvents());
    testsupport::PumpEvents();
    EXPECT_TRUE(sink.results.empty());
}

TEST_F(SntpClientRelease, ANewQueryStopsTheEarlierOneOfTheSameClient) {
    ASSERT_TRUE(silent_.IsRunning());
    ResultSink sink;
    CSNTPClient client(Loopback(silent_.Port()), kLongWaitMs);
    client.StartQuery(&sink);
    ASSERT_TRUE(testsupport::WaitFor([&] { return silent_.Requests() == 1; }));
    client.StartQuery(&sink);
    ASSERT_TRUE(testsupport::WaitFor([&] { return silent_.Requests() == 2; }))
        << "the second query did not start";
    EXPECT_FALSE(sink.HasQueuedEvents()) << "the stopped query delivered a result";
    EXPECT_TRUE(sink.results.empty());
}

TEST(SntpClientStart, ANewQueryAfterAResultRunsAgain) {
    ScriptedNtpServer server([](const sntp::Packet& request, int64_t arrived) {
        return std::optional<ScriptedNtpServer::Reply>(
            {ScriptedNtpServer::Answer(request, arrived + 2000), From::ServerPort});
    });
    ResultSink sink;
    CSNTPClient client(Loopback(server.Port()));
    client.StartQuery(&sink);
    ASSERT_TRUE(sink.WaitForResults(1));
    client.StartQuery(&sink);
    ASSERT_TRUE(sink.WaitForResults(2));
    EXPECT_EQ(server.Requests(), 2);
    for (const auto& result : sink.results) {
        EXPECT_EQ(result.ok, 1);
        EXPECT_NEAR(Seconds(result.offset), 2.0, 0.25);
    }
}

// A resolver of the test's own, made the default while a test runs, so no
// lookup leaves the machine: "answer.test" is 127.0.0.1, "hang.test" is
// looked up until the lookup is called off, any other name is unknown.
struct StandInResolver {
    GResolver parent;
};
struct StandInResolverClass {
    GResolverClass parent;
};
G_DEFINE_TYPE(StandInResolver, stand_in_resolver, G_TYPE_RESOLVER)

std::atomic<int> hangingLookups{0};

GList* StandInLookUp(GResolver*, const gchar* name, GCancellable* cancel, GError** error) {
    if (g_str_equal(name, "answer.test"))
        return g_list_append(nullptr, g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    if (g_str_equal(name, "hang.test")) {
        ++hangingLookups;
        while (!g_cancellable_is_cancelled(cancel))
            g_usleep(1000);
        g_cancellable_set_error_if_cancelled(cancel, error);
        return nullptr;
    }
    g_set_error(error, G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, "unknown: %s", name);
    return nullptr;
}

void stand_in_resolver_class_init(StandInResolverClass* klass) {
    G_RESOLVER_CLASS(klass)->lookup_by_name = StandInLookUp;
}
void stand_in_resolver_init(StandInResolver*) {}

class SntpClientNames : public testing::Test {
protected:
    void SetUp() override {
        hangingLookups = 0;
        previous_ = g_resolver_get_default();
        auto* standIn = static_cast<GResolver*>(g_object_new(stand_in_resolver_get_type(), nullptr));
        g_resolver_set_default(standIn);
        g_object_unref(standIn);
    }
    void TearDown() override {
        g_resolver_set_default(previous_);
        g_object_unref(previous_);
    }

    // Answers every request with a clock 2 s ahead.
    ScriptedNtpServer ahead_{[](const sntp::Packet& request, int64_t arrived) {
        return std::optional<ScriptedNtpServer::Reply>(
            {ScriptedNtpServer::Answer(request, arrived + 2000), From::ServerPort});
    }};

private:
    GResolver* previous_ = nullptr;
};

TEST_F(SntpClientNames, TheNameIsLookedUpByTheQuery) {
    const struct {
        const char* host;
        bool ok;
    } cases[] = {
        {"answer.test", true},
        {"localhost", true},  // answered by GLib itself
        {"127.0.0.1", true},
        {"missing.test", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        const int requestsBefore = ahead_.Requests();
        ResultSink sink;
        CSNTPClient client(c.host, ahead_.Port());
        client.StartQuery(&sink);
        ASSERT_TRUE(sink.WaitForResults(1));
        EXPECT_EQ(sink.results[0].ok, c.ok ? 1 : 0);
        if (c.ok)
            EXPECT_NEAR(Seconds(sink.results[0].offset), 2.0, 0.25);
        else
            EXPECT_EQ(ahead_.Requests(), requestsBefore) << "a request went out without an address";
    }
}

TEST_F(SntpClientNames, AHangingLookupIsCalledOffByANewQueryAndByTheRelease) {
    ResultSink sink;
    auto client = std::make_unique<CSNTPClient>("hang.test", ahead_.Port());
    client->StartQuery(&sink);
    ASSERT_TRUE(testsupport::WaitFor([] { return hangingLookups == 1; }));
    client->StartQuery(&sink);  // returns once the first lookup is called off
    ASSERT_TRUE(testsupport::WaitFor([] { return hangingLookups == 2; }))
        << "the second query's lookup was called off before it began";
    client.reset();
    EXPECT_FALSE(sink.HasQueuedEvents()) << "a query called off delivered a result";
    testsupport::PumpEvents();
    EXPECT_TRUE(sink.results.empty());
    EXPECT_EQ(ahead_.Requests(), 0);
}

}  // namespace
