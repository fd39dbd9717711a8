// The background tick and its worker, with an IP source that counts what it
// is asked instead of a network.
#include "app/BackgroundUpdate.h"

#include "FakeClock.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/thread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testsupport::FakeClock;

// Shorthand for testsupport::At with only a date. The worker tests compare its result with
// IsSameDate and check the hour separately.
wxDateTime Day(int year, int month, int day) { return testsupport::At(year, month, day); }

// Answers as configured and records every question in order. The answers
// and the optional gate are set before a run; the record is read after it.
class CountingIpSource : public TickIpSource {
public:
    // Each answer records its name before counting. This lets RunChecksTheAddressBeforeTheDay
    // compare the order of the questions with the day callback, which writes into the same list.
    bool AddressesUsable() override {
        Record("AddressesUsable");
        ++usableCalls;
        return usable;
    }
    bool InternetIPKnown() override {
        Record("InternetIPKnown");
        ++knownCalls;
        return known;
    }
    // Keeps the email, endpoint and calling thread, so tests can check that the fetch used the
    // tick's own copy and ran off the main thread. When gated, it sets fetchEntered under the lock
    // and notifies, so the test knows the worker sits inside the fetch. fetchReturned is set only
    // after the wait, so a run that was cut off leaves it false.
    bool FetchInternetIP(const wxString& email, int endpoint) override {
        Record("FetchInternetIP");
        fetchEmail = email;
        fetchEndpoint = endpoint;
        fetchThread = wxThread::GetCurrentId();
        ++fetchCalls;
        if (gated) {
            std::unique_lock<std::mutex> lock(gateMutex_);
            fetchEntered = true;
            gateChanged_.notify_all();
            // The real client gives up after its time-out; so does the fake.
            gateChanged_.wait_for(lock, 10s, [this] { return gateOpen_; });
        }
        fetchReturned = true;
        return true;
    }

    /// Lets a gated fetch return.
    void OpenGate() {
        // The flag is set under the same mutex the waiter's predicate reads, so the notify cannot
        // fall between the predicate check and the wait.
        std::lock_guard<std::mutex> lock(gateMutex_);
        gateOpen_ = true;
        gateChanged_.notify_all();
    }

    // Locked because the worker thread appends here while the test thread may also record. The
    // list is only read after the run has ended.
    void Record(const std::string& call) {
        std::lock_guard<std::mutex> lock(gateMutex_);
        calls.push_back(call);
    }

    // Set before Start and not changed afterwards, so the worker reads them without a lock.
    bool usable = true;
    bool known = false;
    bool gated = false;

    // Atomic because the worker increments them while the test thread may read them mid-run:
    // AStartDuringARunIsSkippedWithoutWaiting reads fetchCalls while the fetch is still blocked.
    std::atomic<int> usableCalls{0};
    std::atomic<int> knownCalls{0};
    std::atomic<int> fetchCalls{0};
    std::atomic<bool> fetchEntered{false};
    std::atomic<bool> fetchReturned{false};
    // Plain members, read only after Finish or after the worker is gone.
    wxString fetchEmail;
    int fetchEndpoint = 0;
    wxThreadIdType fetchThread = 0;
    std::vector<std::string> calls;

private:
    std::mutex gateMutex_;
    std::condition_variable gateChanged_;
    bool gateOpen_ = false;
};

// ---- The tick's steps -----------------------------------------------------

struct AddressCase {
    // The first five fields are the case name, the settings and the source's answers. The last
    // three are the expected number of calls to each method.
    const char* name;
    bool showLocalIp;
    bool showInternetIp;
    bool usable;
    bool known;
    int usableCalls;
    int knownCalls;
    int fetchCalls;
};

// gtest uses this to print a failing parameter by its name instead of its bytes.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class CheckInternetAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(CheckInternetAddressTest, AsksOnlyWhatTheSettingsAndAnswersCallFor) {
    const AddressCase& c = GetParam();
    CountingIpSource ip;
    ip.usable = c.usable;
    ip.known = c.known;
    TickSnapshot snapshot;
    snapshot.showLocalIp = c.showLocalIp;
    snapshot.showInternetIp = c.showInternetIp;
    snapshot.email = "someone@example.org";

    // No day callback: only the address step runs here.
    BackgroundTick tick(snapshot, ip, nullptr);
    tick.CheckInternetAddress();

    EXPECT_EQ(ip.usableCalls, c.usableCalls);
    EXPECT_EQ(ip.knownCalls, c.knownCalls);
    EXPECT_EQ(ip.fetchCalls, c.fetchCalls);
    if (c.fetchCalls > 0) {
        EXPECT_EQ(ip.fetchEmail, "someone@example.org");
        EXPECT_EQ(ip.fetchEndpoint, 1);
    }
}

// Tracing "AddressMissing": both settings are on, so the usable check runs once and answers true,
// the known check runs once and answers false, and exactly one fetch follows. The name generator
// makes each name part of the test name, so names must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Branches, CheckInternetAddressTest,
    testing::Values(
        // name, local, internet, usable, known -> usable?, known?, fetches
        AddressCase{"BothSettingsOff", false, false, true, false, 0, 0, 0},
        AddressCase{"InternetIpOff", true, false, true, false, 1, 0, 0},
        AddressCase{"NoUsableLocalAddress", true, true, false, false, 1, 0, 0},
        AddressCase{"AddressAlreadyKnown", true, true, true, true, 1, 1, 0},
        AddressCase{"AddressMissing", true, true, true, false, 1, 1, 1},
        // With SHOW_LOCALIP off the usable check is skipped; the known test
        // (which finds no usable address and forgets) still decides.
        AddressCase{"LocalIpOffAddressMissing", false, true, false, false, 0, 1, 1},
        AddressCase{"LocalIpOffAddressKnown", false, true, true, true, 0, 1, 0}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

TEST(BackgroundTickTest, WorksOnItsOwnCopyOfTheEmailAddress) {
    CountingIpSource ip;
    TickSnapshot snapshot;
    snapshot.email = "first@example.org";
    BackgroundTick tick(snapshot, ip, nullptr);
    snapshot.email = "changed@example.org";  // the settings change after the run began
    tick.CheckInternetAddress();
    EXPECT_EQ(ip.fetchEmail, "first@example.org");
}

// Reference 31 Dec, clock 1 Jan 00:00:01: one report, and the reference moves to 1 Jan. A second
// call on the same date adds nothing. At 2 Jan 09:30 the reported value is 2 Jan at 00:00, a date
// rather than the clock's time.
TEST(BackgroundTickTest, ReportsANewDayOnceAndTakesItAsReference) {
    CountingIpSource ip;
    TickSnapshot snapshot;
    snapshot.referenceDay = Day(2024, 12, 31);
    std::vector<wxDateTime> reported;
    FakeClock clock(testsupport::At(2025, 1, 1, 0, 0, 1));
    BackgroundTick tick(
        snapshot, ip, [&](const wxDateTime& day) { reported.push_back(day); }, clock);

    tick.CheckDayChange();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported[0].IsSameDate(Day(2025, 1, 1)));
    EXPECT_TRUE(tick.ReferenceDay().IsSameDate(Day(2025, 1, 1)));

    tick.CheckDayChange();  // still the same day
    EXPECT_EQ(reported.size(), 1u);

    clock.Set(testsupport::At(2025, 1, 2, 9, 30));
    tick.CheckDayChange();
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_TRUE(reported[1].IsSameDate(Day(2025, 1, 2)));
    EXPECT_EQ(reported[1].GetHour(), 0);
    EXPECT_EQ(reported[1].GetMinute(), 0);
}

// The first second, noon and the last second of a leap day all match the reference, so Run reports
// nothing and keeps it.
TEST(BackgroundTickTest, AnyTimeOfTheSameDayReportsNothing) {
    for (const wxDateTime& now : {testsupport::At(2024, 2, 29, 0, 0, 0), testsupport::At(2024, 2, 29, 12),
                                  testsupport::At(2024, 2, 29, 23, 59, 59)}) {
        SCOPED_TRACE(now.FormatISOCombined().ToStdString());
        CountingIpSource ip;
        TickSnapshot snapshot;
        snapshot.referenceDay = Day(2024, 2, 29);
        FakeClock clock(now);
        int reports = 0;
        BackgroundTick tick(snapshot, ip, [&](const wxDateTime&) { ++reports; }, clock);
        tick.Run();
        EXPECT_EQ(reports, 0);
        EXPECT_TRUE(tick.ReferenceDay().IsSameDate(Day(2024, 2, 29)));
    }
}

// Reference 20 Jun and clock 21 Jun force a day change. The default answers (usable, not known)
// force a fetch, so all four entries must appear in this order.
TEST(BackgroundTickTest, RunChecksTheAddressBeforeTheDay) {
    CountingIpSource ip;
    TickSnapshot snapshot;
    snapshot.referenceDay = Day(2024, 6, 20);
    const FakeClock clock(Day(2024, 6, 21));
    BackgroundTick tick(
        snapshot, ip, [&](const wxDateTime&) { ip.Record("DayChanged"); }, clock);
    tick.Run();
    EXPECT_EQ(ip.calls, (std::vector<std::string>{"AddressesUsable", "InternetIPKnown",
                                                  "FetchInternetIP", "DayChanged"}));
}

// ---- The worker ------------------------------------------------------------

// Collects the day-changed events delivered to it.
class DayChangedSink : public wxEvtHandler {
public:
    // Listens only for ID_DAYCHANGED. It keeps the event object to check that the worker names the
    // sink as the origin.
    DayChangedSink() {
        Bind(
            dayChangedEvent,
            [this](wxCommandEvent& event) {
                days.push_back(BackgroundUpdate::ChangedDay(event));
                objects.push_back(event.GetEventObject());
            },
            BackgroundUpdate::ID_DAYCHANGED);
    }
    std::vector<wxDateTime> days;
    std::vector<wxObject*> objects;
};

// What the GUI thread's event loop would do with queued events.
void DeliverQueuedEvents() {
    // An ASSERT in a void helper returns from it at once. The pending events then run here, on the
    // test's main thread.
    ASSERT_NE(wxTheApp, nullptr);
    wxTheApp->ProcessPendingEvents();
}

TickSnapshot SnapshotFor(const wxDateTime& referenceDay, const wxString& email = wxString()) {
    TickSnapshot snapshot;
    snapshot.referenceDay = referenceDay;
    snapshot.email = email;
    return snapshot;
}

// The third case moves the clock back a day, and it is still reported. Any change of date counts,
// not only a later one.
TEST(BackgroundUpdateTest, RunsTheTickOnAWorkerAndQueuesOneDayChangedEvent) {
    struct Case {
        wxDateTime reference, today;
    };
    const Case cases[] = {
        {Day(2024, 12, 31), Day(2025, 1, 1)},
        {Day(2024, 2, 28), Day(2024, 2, 29)},
        {Day(2024, 6, 21), Day(2024, 6, 20)},  // the clock was set back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.FormatISODate().ToStdString());
        CountingIpSource ip;
        DayChangedSink sink;
        // Seven hours past midnight, so the check that the event's hour is 0 shows the tick
        // reports the day, not the clock's time.
        const FakeClock clock(c.today + wxTimeSpan::Hours(7));
        BackgroundUpdate update(&sink, ip, clock);

        ASSERT_TRUE(update.Start(SnapshotFor(c.reference)));
        // Finish returns only when the run has ended, as the IsRunning and fetchCalls checks after
        // it show.
        update.Finish();
        EXPECT_FALSE(update.IsRunning());
        EXPECT_EQ(ip.fetchCalls, 1);
        EXPECT_NE(ip.fetchThread, wxThread::GetMainId());

        // Queued, not handled on the worker: nothing arrives before the
        // owner processes its pending events.
        EXPECT_TRUE(sink.days.empty());
        DeliverQueuedEvents();
        ASSERT_EQ(sink.days.size(), 1u);
        EXPECT_TRUE(sink.days[0].IsSameDate(c.today));
        EXPECT_EQ(sink.days[0].GetHour(), 0);
        EXPECT_EQ(sink.objects[0], &sink);
    }
}

TEST(BackgroundUpdateTest, SameDayQueuesNothing) {
    CountingIpSource ip;
    DayChangedSink sink;
    const FakeClock clock(Day(2024, 6, 21));
    BackgroundUpdate update(&sink, ip, clock);
    ASSERT_TRUE(update.Start(SnapshotFor(Day(2024, 6, 21))));
    update.Finish();
    DeliverQueuedEvents();
    EXPECT_TRUE(sink.days.empty());
}

// The second snapshot's reference equals the clock, so only the first run queues an event.
TEST(BackgroundUpdateTest, EachRunWorksFromTheSnapshotItWasStartedWith) {
    CountingIpSource ip;
    DayChangedSink sink;
    const FakeClock clock(Day(2024, 6, 21));
    BackgroundUpdate update(&sink, ip, clock);

    ASSERT_TRUE(update.Start(SnapshotFor(Day(2024, 6, 20), "first@example.org")));
    update.Finish();
    EXPECT_EQ(ip.fetchEmail, "first@example.org");

    // The controller hands in the day it took from the first event.
    ASSERT_TRUE(update.Start(SnapshotFor(Day(2024, 6, 21), "second@example.org")));
    update.Finish();
    EXPECT_EQ(ip.fetchEmail, "second@example.org");

    DeliverQueuedEvents();
    EXPECT_EQ(sink.days.size(), 1u);
}

TEST(BackgroundUpdateTest, AStartDuringARunIsSkippedWithoutWaiting) {
    CountingIpSource ip;
    ip.gated = true;
    DayChangedSink sink;
    const FakeClock clock(Day(2024, 6, 21));
    BackgroundUpdate update(&sink, ip, clock);

    ASSERT_TRUE(update.Start(SnapshotFor(Day(2024, 6, 21))));
    ASSERT_TRUE(testsupport::WaitFor([&] { return ip.fetchEntered.load(); }));
    EXPECT_TRUE(update.IsRunning());
    // The worker is held inside the fetch until the gate opens. This Start must return false at
    // once rather than wait for the run.
    EXPECT_FALSE(update.Start(SnapshotFor(Day(2024, 6, 21))));
    EXPECT_EQ(ip.fetchCalls, 1);

    ip.OpenGate();
    update.Finish();
    EXPECT_FALSE(update.IsRunning());
    EXPECT_TRUE(ip.fetchReturned);

    // Once the first run is over, a new Start is accepted again and fetches a second time.
    ASSERT_TRUE(update.Start(SnapshotFor(Day(2024, 6, 21))));
    update.Finish();
    EXPECT_EQ(ip.fetchCalls, 2);
}

TEST(BackgroundUpdateTest, DeletingTheWorkerEndsARunInProgressFirst) {
    CountingIpSource ip;
    ip.gated = true;
    DayChangedSink sink;
    const FakeClock clock(Day(2024, 6, 21));
    auto update = std::make_unique<BackgroundUpdate>(&sink, ip, clock);

    ASSERT_TRUE(update->Start(SnapshotFor(Day(2024, 6, 20))));
    ASSERT_TRUE(testsupport::WaitFor([&] { return ip.fetchEntered.load(); }));

    std::atomic<bool> deleting{false};
    // The releaser opens the gate only after the main thread has set deleting, so the destructor
    // meets a run still blocked in its fetch.
    std::thread releaser([&] {
        while (!deleting) std::this_thread::yield();
        ip.OpenGate();
    });
    deleting = true;
    update.reset();
    releaser.join();

    // The run was not cut off: the fetch returned and the tick went on to
    // the day check, whose event is still delivered.
    EXPECT_TRUE(ip.fetchReturned);
    // The sink outlives the worker, so the event the run queued before the worker was deleted
    // still arrives: reference 20 Jun against clock 21 Jun gives one.
    DeliverQueuedEvents();
    EXPECT_EQ(sink.days.size(), 1u);
}

}  // namespace
