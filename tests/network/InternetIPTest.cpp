// The Internet-IP client against the reference service and a scripted
// responder, both on 127.0.0.1.
#include <gtest/gtest.h>

#include "NetworkTestSupport.h"
#include "SocketEnvironment.h"
#include "TestSupport.h"
#include "network/CIpInfo.h"
#include "network/HttpGet.h"

#include <wx/utils.h>

#include <gio/gio.h>

#include <atomic>
#include <fstream>
#include <future>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using nettest::ScriptedServer;
using Clock = std::chrono::steady_clock;

// Exercises CIpInfo and HttpGet against local peers: ScriptedServer replies with a fixed script,
// nettest::IpService acts as the reference service, and the helpers add a closed port, a listener
// whose queue is full, and a GIO resolver that never answers. The reply cases first fetch a good
// page, so every failing case must also clear the address kept from before. The deadline and
// abandon tests run the request on another thread. They poll Stage::reached until the request is
// known to wait at the intended point, then judge how and when it ends. SocketEnvironment is
// registered as a global environment before any test runs.
testing::Environment* const sockets =
    testing::AddGlobalTestEnvironment(new nettest::SocketEnvironment);

const char kGoodPage[] = "<br>Your IP: 198.51.100.1<br>";

constexpr size_t kMiB = 1024 * 1024;

// A body of `size` bytes that ends with `tail`.
std::string Body(size_t size, const std::string& tail) {
    // size must be at least tail.size(), since the filler is size - tail.size() copies of 'x'. For
    // example, Body(10, "ab") gives eight x's followed by "ab". The reply cases use it to end a
    // body of an exact byte count with the marker.
    return std::string(size - tail.size(), 'x') + tail;
}

// A port on 127.0.0.1 where nothing listens.
unsigned short ClosedPort() {
    // Binding to port 0 lets the kernel choose a free loopback port, and getsockname reads which
    // one it chose. The socket is closed without ever listening, so a later connect to that port
    // is refused at once.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// A listener that never accepts and whose queue is full: the kernel drops
// every further connection attempt, and a connect waits for minutes.
class FullListener {
public:
    // Binds listen_ to a kernel-chosen loopback port with a backlog of 0, then has filler_ connect
    // to it. Nothing ever accepts, so filler_'s connection stays queued and a later client's
    // handshake goes unanswered.
    FullListener() {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listen_, reinterpret_cast<sockaddr*>(&address), length);
        listen(listen_, 0);
        getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The one place in the queue is taken.
        filler_ = socket(AF_INET, SOCK_STREAM, 0);
        connect(filler_, reinterpret_cast<sockaddr*>(&address), length);
    }
    ~FullListener() {
        close(filler_);
        close(listen_);
    }
    wxString Endpoint() const { return wxString::Format("http://127.0.0.1:%u", port_); }
    /// Whether a connection attempt to it is waiting for an answer.
    bool Attempted() const {
        // Scans the kernel's TCP socket table for a line whose remote column is the loopback
        // address and this port, in the table's hexadecimal form, followed by state 02, the state
        // of a connection that has sent its opening SYN and still waits. Port 40000, for example,
        // is searched for as " 0100007F:9C40 02 ".
        std::ifstream tcp("/proc/net/tcp");
        const std::string remote = wxString::Format(" 0100007F:%04X ", port_).ToStdString();
        std::string line;
        while (std::getline(tcp, line))
            if (line.find(remote) != std::string::npos && line.find(remote + "02 ") != std::string::npos)
                return true;
        return false;
    }

private:
    int listen_ = -1;
    int filler_ = -1;
    unsigned short port_ = 0;
};

// The desktop's name lookup replaced by one that takes every question and
// never answers, until the question is given up.
struct StuckResolver {
    // A GObject instance struct must begin with its parent instance so the type system can cast
    // between the two.
    GResolver parent;
};
struct StuckResolverClass {
    GResolverClass parent;
};
// Counts lookups started on the stuck resolver. The name-lookup stages read it to learn that a
// request has reached name resolution, and StuckNameLookup resets it to 0.
std::atomic<int> stuckLookups{0};

// Registers StuckResolver as a subclass of GResolver and generates stuck_resolver_get_type, which
// runs the init functions below.
G_DEFINE_TYPE(StuckResolver, stuck_resolver, G_TYPE_RESOLVER)

void AnswerCancelled(GCancellable*, gpointer task) {
    // Runs when the lookup's cancellable is cancelled. It completes the pending task with a
    // cancellation error, which is the only way a stuck lookup ever finishes.
    g_task_return_new_error(G_TASK(task), G_IO_ERROR, G_IO_ERROR_CANCELLED, "given up");
}

// Never resolves anything: it only creates a task that holds the caller's callback. The task's
// reference becomes the cancel handler's data, with g_object_unref as its destroy notifier, so
// that reference is dropped once the handler is disconnected. Without a cancellable the lookup
// stays pending.
void StuckLookupAsync(GResolver* resolver, const gchar*, GResolverNameLookupFlags,
                      GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
    ++stuckLookups;
    GTask* task = g_task_new(resolver, cancellable, callback, data);
    if (cancellable)
        g_cancellable_connect(cancellable, G_CALLBACK(AnswerCancelled), task, g_object_unref);
}

// Gives the caller the task's result. For a cancelled lookup that is NULL, with the cancellation
// error stored in *error.
GList* StuckLookupFinish(GResolver*, GAsyncResult* result, GError** error) {
    return static_cast<GList*>(g_task_propagate_pointer(G_TASK(result), error));
}

void stuck_resolver_init(StuckResolver*) {}

// Only the asynchronous lookup by name with flags is replaced. Every other resolver method is left
// as GResolverClass has it.
void stuck_resolver_class_init(StuckResolverClass* klass) {
    klass->parent.lookup_by_name_with_flags_async = StuckLookupAsync;
    klass->parent.lookup_by_name_with_flags_finish = StuckLookupFinish;
}

// Puts the stuck name lookup in place for its lifetime.
class StuckNameLookup {
public:
    // g_resolver_get_default returns a new reference, which previous_ holds until the destructor
    // puts it back. g_resolver_set_default takes its own reference to stuck, so the local one is
    // dropped right away.
    StuckNameLookup() : previous_(g_resolver_get_default()) {
        stuckLookups = 0;
        GResolver* stuck = G_RESOLVER(g_object_new(stuck_resolver_get_type(), nullptr));
        g_resolver_set_default(stuck);
        g_object_unref(stuck);
    }
    ~StuckNameLookup() {
        // Restores the earlier default before dropping the reference taken in the constructor, so
        // later tests look names up as usual.
        g_resolver_set_default(previous_);
        g_object_unref(previous_);
    }

private:
    GResolver* previous_;
};

TEST(InternetIPReply, TheAddressIsTakenFromTheReplyOrNothingIsKept) {
    const struct {
        const char* name;
        ScriptedServer::Script script;
        bool ok;
        wxString address;
    } cases[] = {
        {"closed by <br>", ScriptedServer::Page("<html><br>Your IP: 203.0.113.9<br></html>"), true,
         "203.0.113.9"},
        {"ends with the address", ScriptedServer::Page("<br>Your IP: 203.0.113.9", false), true,
         "203.0.113.9"},
        {"first marker counts",
         ScriptedServer::Page("<br>Your IP: 203.0.113.9<br><br>Your IP: 192.0.2.1<br>"), true,
         "203.0.113.9"},
        {"blanks and line ends around it", ScriptedServer::Page("<br>Your IP:  203.0.113.9 \r\n<br>"),
         true, "203.0.113.9"},
        {"IPv6 in its usual form", ScriptedServer::Page("<br>Your IP: 2001:DB8:0:0::1<br>"), true,
         "2001:db8::1"},
        {"body ends at Content-Length",
         ScriptedServer::Reply("HTTP/1.0 200 OK\r\nContent-Length: 24\r\n\r\n"
                               "<br>Your IP: 203.0.113.9<br>more"),
         true, "203.0.113.9"},
        {"bare line feeds", ScriptedServer::Reply("HTTP/1.1 200 OK\nServer: x\n\n" + std::string(kGoodPage)),
         true, "198.51.100.1"},
        {"exactly 1 MiB", ScriptedServer::Page(Body(kMiB, "<br>Your IP: 203.0.113.9"), false), true,
         "203.0.113.9"},
        {"no marker", ScriptedServer::Page("<br>Your address: 203.0.113.9<br>"), false, ""},
        // Whatever else the service (or someone in its place) says is no address.
        {"markup", ScriptedServer::Page("<br>Your IP: <b>203.0.113.9</b><br>"), false, ""},
        {"a script after it", ScriptedServer::Page("<br>Your IP: 203.0.113.9<script>x()</script>"),
         false, ""},
        {"control characters", ScriptedServer::Page("<br>Your IP: 203.0.113.9\x1b[2J\x07<br>"), false,
         ""},
        {"direction override", ScriptedServer::Page("<br>Your IP: \xE2\x80\xAE" "9.311.0.302<br>"), false,
         ""},
        {"bytes above 127", ScriptedServer::Page("<br>Your IP: \xC0\xA8\xFF<br>"), false, ""},
        {"a 1 MiB address", ScriptedServer::Page(Body(kMiB, "<br>Your IP: " + std::string(kMiB - 20, '7')),
                                                  false),
         false, ""},
        {"number out of range", ScriptedServer::Page("<br>Your IP: 203.0.113.256<br>"), false, ""},
        {"too few parts", ScriptedServer::Page("<br>Your IP: 203.0.113<br>"), false, ""},
        {"a host name", ScriptedServer::Page("<br>Your IP: example.org<br>"), false, ""},
        {"an address with a zone", ScriptedServer::Page("<br>Your IP: fe80::1%eth0<br>"), false, ""},
        {"nothing", ScriptedServer::Page("<br>Your IP: <br>"), false, ""},
        {"error status", ScriptedServer::Page("<br>Your IP: 203.0.113.9<br>", true, 500), false, ""},
        {"not HTTP", ScriptedServer::Reply("<br>Your IP: 203.0.113.9<br>\r\n\r\n"), false, ""},
        {"1 MiB and a byte", ScriptedServer::Page(Body(kMiB + 1, "<br>Your IP: 203.0.113.9"), false),
         false, ""},
        {"5 MiB announced", ScriptedServer::Page(Body(5 * kMiB, "<br>Your IP: 203.0.113.9"), true), false,
         ""},
        {"5 MiB until close", ScriptedServer::Page(Body(5 * kMiB, "<br>Your IP: 203.0.113.9"), false),
         false, ""},
        {"connection closed at once", ScriptedServer::Reply(""), false, ""},
    };
    ScriptedServer good(ScriptedServer::Page(kGoodPage));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIpInfo info;
        info.SetEndpoint(1, good.Endpoint());
        ASSERT_TRUE(info.FetchInternetIP("", 1));
        ASSERT_EQ("198.51.100.1", info.GetInternetIP());

        ScriptedServer server(c.script);
        info.SetEndpoint(1, server.Endpoint());
        EXPECT_EQ(c.ok, info.FetchInternetIP("", 1));
        EXPECT_EQ(c.address, info.GetInternetIP());
    }
}

TEST(InternetIPEndpoint, OnlyASetEndpointOneOrTwoIsAsked) {
    ScriptedServer server(ScriptedServer::Page(kGoodPage));
    CIpInfo info;
    EXPECT_EQ("", info.GetEndpoint(1));
    EXPECT_EQ("", info.GetEndpoint(2));
    info.SetEndpoint(2, server.Endpoint());
    info.SetEndpoint(3, server.Endpoint());
    EXPECT_EQ("", info.GetEndpoint(3));
    ASSERT_TRUE(info.FetchInternetIP("", 2));

    // Endpoint 1 was never set, and 0, 3 and -1 are outside the accepted pair. Each refused fetch
    // must clear the kept address. Endpoint 2 is then fetched again, so the next pass starts with
    // an address to clear.
    for (int endpoint : {1, 0, 3, -1}) {
        SCOPED_TRACE(endpoint);
        EXPECT_FALSE(info.FetchInternetIP("me@example.org", endpoint));
        EXPECT_EQ("", info.GetInternetIP());
        info.SetEndpoint(2, server.Endpoint());
        ASSERT_TRUE(info.FetchInternetIP("", 2));
    }
    // Five requests: the one before the loop, plus one per pass from the endpoint-2 fetch. The
    // four refused fetches add none.
    EXPECT_EQ(5, server.RequestCount()) << "an unset or unknown endpoint sends nothing";

    info.SetEndpoint(1, server.Endpoint() + "/");
    EXPECT_TRUE(info.FetchInternetIP("", 1)) << "a trailing slash in the setting is harmless";
}

TEST(InternetIPQuery, WithoutEmailTheServiceOnlyReports) {
    nettest::IpService service;
    ASSERT_TRUE(service.IsRunning());
    CIpInfo info;
    info.SetEndpoint(1, service.Endpoint());
    ASSERT_TRUE(info.FetchInternetIP("", 1));
    EXPECT_EQ("127.0.0.1", info.GetInternetIP());
    const auto requests = service.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("/Brannoc/getip.php", requests[0].path);
    EXPECT_FALSE(requests[0].hasEmail);
}

TEST(InternetIPQuery, EveryEmailArrivesIntact) {
    // Addresses containing characters that carry meaning in a query string (&, =, #, +, %, ;, |),
    // plus a non-ASCII one. The service must read each back unchanged.
    const wxString emails[] = {
        "me@example.org",
        "a&other=forged#fragment@example.org",
        "first+last@example.org",
        "50%25 off=yes; x|y@example.org",
        wxString::FromUTF8("\xE7\x94\xA8\xE6\x88\xB7@\xE4\xBE\x8B\xE5\xAD\x90.cn"),
    };
    nettest::IpService service;
    ASSERT_TRUE(service.IsRunning());
    CIpInfo info;
    info.SetEndpoint(1, service.Endpoint());
    for (const wxString& email : emails) {
        SCOPED_TRACE(email.utf8_str().data());
        ASSERT_TRUE(info.FetchInternetIP(email, 1));
        EXPECT_EQ("127.0.0.1", info.GetInternetIP());
        const auto requests = service.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_TRUE(requests.back().hasEmail);
        EXPECT_EQ(email, requests.back().email);
        // The mail address cannot stand in for the machine's own field.
        EXPECT_TRUE(requests.back().other.StartsWith(wxGetHostName() + " ( ")) << requests.back().other;
    }
}

// Each URL fails before any server is involved: it has no scheme or an unsupported one, a port
// beyond 65535, or no host. Unlike a failure on a usable URL (next test), these also empty the
// output.
TEST(HttpGet, UnusableUrlsFailAndClearTheText) {
    for (const char* url : {"", "no url at all", "ftp://127.0.0.1/x", "https://127.0.0.1/x",
                            "http://127.0.0.1:99999/x", "http:///path"}) {
        SCOPED_TRACE(url);
        wxString out = "before";
        EXPECT_FALSE(HttpGet(url, out));
        EXPECT_EQ("", out);
    }
}

TEST(HttpGet, TheBodyIsAppendedAndAFailureKeepsTheText) {
    ScriptedServer server(ScriptedServer::Page("body"));
    wxString out = "before ";
    // HttpGet appends the body to what out already holds instead of replacing it.
    EXPECT_TRUE(HttpGet(server.Endpoint() + "/any", out));
    EXPECT_EQ("before body", out);

    out = "kept";
    // A refused connection makes HttpGet fail but leaves out as it was.
    EXPECT_FALSE(HttpGet(wxString::Format("http://127.0.0.1:%u/", ClosedPort()), out));
    EXPECT_EQ("kept", out);
}

TEST(HttpGet, ASilentOrTricklingServerIsLeftAtTheDeadline) {
    const struct {
        const char* name;
        ScriptedServer::Script script;
    } cases[] = {
        {"silent", ScriptedServer::Silent()},
        {"trickling", ScriptedServer::Trickle()},
    };
    HttpLimits limits;
    // A 1.5 s deadline keeps the test short. The checks below allow 50 ms early for millisecond
    // rounding and up to 3 s late.
    limits.timeout = std::chrono::milliseconds(1500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.script);
        wxString out;
        const Clock::time_point start = Clock::now();
        EXPECT_FALSE(HttpGet(server.Endpoint() + "/", out, limits));
        const auto waited = Clock::now() - start;
        // The toolkit's waits count whole milliseconds of the wall clock.
        EXPECT_GE(waited, limits.timeout - std::chrono::milliseconds(50))
            << "gave up for another reason";
        EXPECT_LT(waited, limits.timeout + std::chrono::seconds(3));
        // The server saw exactly one request, so reaching the deadline ends the attempt without a
        // second try.
        EXPECT_EQ(1, server.RequestCount());
    }
}

// Where a request can wait: for the name, for the connection, for the reply.
struct Stage {
    const char* name;
    std::function<wxString()> url;          // where to send it
    std::function<bool()> reached;          // the request waits there now
};

TEST(HttpGet, NameLookupAndConnectAreInsideTheDeadlineToo) {
    // Both stages use the same 1.5 s deadline. The stuck resolver and the full listener would
    // otherwise hold the request well past the 20 s bound below.
    StuckNameLookup stuck;
    FullListener full;
    const Stage stages[] = {
        {"name lookup", [] { return wxString("http://slow.example/"); }, [] { return stuckLookups > 0; }},
        {"connect", [&] { return full.Endpoint() + "/"; }, [&] { return full.Attempted(); }},
    };
    HttpLimits limits;
    limits.timeout = std::chrono::milliseconds(1500);
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        wxString out = "kept";
        // stage.url() is evaluated on the worker thread. A future from std::async with
        // launch::async blocks in its destructor, so out and limits, captured by reference,
        // outlive the worker.
        auto request = std::async(std::launch::async, [&] { return HttpGet(stage.url(), out, limits); });
        bool reached = false;
        // WaitFor calls this repeatedly. reached latches true the first time the stage is seen, so
        // it still counts after the deadline ends the wait, for example once the half-open
        // connection has left the kernel's table.
        const auto ready = [&] {
            reached = reached || stage.reached();
            return request.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        };
        // Left at the deadline, long before the system would give up.
        ASSERT_TRUE(testsupport::WaitFor(ready, std::chrono::seconds(20)));
        EXPECT_FALSE(request.get());
        EXPECT_TRUE(reached) << "it went that far";
        EXPECT_EQ("kept", out);
    }
}

TEST(HttpGet, AnAbandonedRequestEndsAtOnceWhereverItWaits) {
    StuckNameLookup stuck;
    FullListener full;
    ScriptedServer silent(ScriptedServer::Silent());
    // The silent server is shared by all three stages. The abandoned requests of the first two
    // stages are never sent to it, so its count is still 0 when the reply stage waits for it to
    // reach 1.
    const Stage stages[] = {
        {"name lookup", [] { return wxString("http://slow.example/"); }, [] { return stuckLookups > 0; }},
        {"connect", [&] { return full.Endpoint() + "/"; }, [&] { return full.Attempted(); }},
        {"reply", [&] { return silent.Endpoint() + "/"; }, [&] { return silent.RequestCount() == 1; }},
    };
    HttpLimits limits;
    limits.timeout = std::chrono::hours(1);  // only abandoning can end these
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        HttpCancel cancel;
        wxString out = "kept";
        auto request =
            std::async(std::launch::async, [&] { return HttpGet(stage.url(), out, limits, &cancel); });
        // Cancel is called only once the request is known to wait at this stage and is confirmed
        // still running. This way the wait after Cancel measures abandonment, not an early end.
        ASSERT_TRUE(testsupport::WaitFor(stage.reached, std::chrono::seconds(10)));
        EXPECT_EQ(std::future_status::timeout, request.wait_for(std::chrono::milliseconds(0)));
        cancel.Cancel();
        const bool ended = request.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!ended) silent.Release();  // so that a failing run still ends
        ASSERT_TRUE(ended);
        EXPECT_FALSE(request.get());
        EXPECT_EQ("kept", out);

        // Abandoned for good: a later request fails without being sent.
        const int sent = silent.RequestCount();
        EXPECT_FALSE(HttpGet(silent.Endpoint() + "/", out, limits, &cancel));
        EXPECT_EQ(sent, silent.RequestCount());
    }
}

TEST(InternetIPFetch, AbandonedFetchesEndAtOnceAndKeepNothing) {
    ScriptedServer held([](ScriptedServer::Connection& connection) {
        connection.WaitForRelease();
        ScriptedServer::Page("<br>Your IP: 203.0.113.9<br>")(connection);
    });
    CIpInfo info;
    info.SetEndpoint(1, held.Endpoint());
    auto fetch = std::async(std::launch::async, [&] { return info.FetchInternetIP("", 1); });
    // The held server keeps its one connection open until Release. AbandonRequests is called only
    // after the server has seen the request, so the fetch is abandoned mid-wait.
    ASSERT_TRUE(testsupport::WaitFor([&] { return held.RequestCount() == 1; }));
    info.AbandonRequests();
    const bool ended = fetch.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Releasing the server lets a stuck fetch finish, so a failing run does not hang in the
    // future's destructor.
    if (!ended) held.Release();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(fetch.get());
    held.Release();
    // After abandoning, the same CIpInfo refuses to fetch at all. The count stays 1 even though
    // the server would now answer.
    EXPECT_FALSE(info.FetchInternetIP("", 1));
    EXPECT_EQ("", info.GetInternetIP());
    EXPECT_EQ(1, held.RequestCount());
}

TEST(InternetIPFetch, ASilentServerIsLeftWithinTenSeconds) {
    ScriptedServer server(ScriptedServer::Silent());
    CIpInfo info;
    info.SetEndpoint(1, server.Endpoint());
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(info.FetchInternetIP("", 1));
    // 13 s allows the ten seconds in the test's name plus slack for scheduling.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(13));
    EXPECT_EQ("", info.GetInternetIP());
}

TEST(InternetIPThreads, AFetchOnAWorkerHoldsNoOtherOperation) {
    ScriptedServer held([](ScriptedServer::Connection& connection) {
        connection.WaitForRelease();
        ScriptedServer::Page("<br>Your IP: 203.0.113.9<br>")(connection);
    });
    CIpInfo info;
    info.SetEndpoint(1, held.Endpoint());
    bool fetched = false;
    // fetched is a plain bool written on the worker and read only after join, which orders the
    // write before the read.
    std::thread worker([&] { fetched = info.FetchInternetIP("me@example.org", 1); });
    ASSERT_TRUE(testsupport::WaitFor([&] { return held.RequestCount() == 1; }));

    // These calls run while the fetch is blocked inside FetchInternetIP. Finishing within 5 s
    // shows that none of them waits for something the fetch holds.
    auto others = std::async(std::launch::async, [&] {
        info.GetLocalIPText(true, true);
        info.AddressesUsable();
        info.Refresh();
        return info.GetInternetIP();
    });
    EXPECT_EQ(std::future_status::ready, others.wait_for(std::chrono::seconds(5)));
    held.Release();
    worker.join();
    EXPECT_EQ("", others.get()) << "cleared when the fetch began";
    EXPECT_TRUE(fetched);
    EXPECT_EQ("203.0.113.9", info.GetInternetIP());
}

}  // namespace
