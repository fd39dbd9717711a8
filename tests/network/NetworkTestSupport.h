// Peers for the network tests, all on 127.0.0.1: the reference Internet-IP
// service as a real process, and a scripted HTTP responder for replies the
// real service never gives.
#pragma once

#include <wx/string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

/// Runs a program with an argument vector (no shell) and waits; returns its
/// exit status, or -1 when it could not be run or was killed.
int Run(const std::vector<std::string>& argv);
/// Like Run, and returns what the program wrote on its standard output.
std::string Output(const std::vector<std::string>& argv);

/// The environment variable that names the test's network namespace, and
/// the one line that namespace's own resolver file holds at the start.
constexpr char kNamespaceNameVariable[] = "TESSIVAR_NETNS_NAME";
std::string NamespaceResolverMarker(const std::string& namespaceName);

/// The processes whose parent is this one, after reaping those that ended.
/// Inside the namespace tests this process adopts the orphans of the
/// processes it started, so this is every process a test left behind.
std::vector<int> ChildProcesses();
/// The command lines of `pids`, for messages.
std::string Describe(const std::vector<int>& pids);
/// Sends SIGTERM to `pid` and waits for it (SIGKILL after 10 s).
void EndProcess(int pid);

/// A program run in a network namespace of its own without a name (it goes
/// with the program): the namespace is made, `prepare` is called with the
/// holder's process id (to move devices in), then `argv` runs inside.
class PeerNamespace {
public:
    PeerNamespace(const std::function<bool(int pid)>& prepare, const std::vector<std::string>& argv);
    ~PeerNamespace();
    PeerNamespace(const PeerNamespace&) = delete;
    PeerNamespace& operator=(const PeerNamespace&) = delete;

    /// Whether the namespace was made and prepared and the program started.
    bool IsRunning() const { return running_; }

private:
    int pid_ = -1;
    bool running_ = false;
};

/// Whether this process holds CAP_NET_ADMIN in its effective set.
bool HasNetworkAdmin();
/// Takes CAP_NET_ADMIN and CAP_NET_RAW from this process and from every
/// program it starts, for good: a root process without the right to
/// configure network devices. False when that did not work.
bool DropNetworkAdmin();

/// tools/ipservice.py on 127.0.0.1 with a free port and a request log.
class IpService {
public:
    /// One request as the service logged it.
    struct Request {
        std::string path;   ///< request target as received
        wxString email;     ///< decoded "email" value; empty when absent
        wxString other;     ///< decoded "other" value; empty when absent
        bool hasEmail = false;
    };

    IpService();
    ~IpService();
    IpService(const IpService&) = delete;
    IpService& operator=(const IpService&) = delete;

    /// Whether the service is listening.
    bool IsRunning() const { return port_ != 0; }
    /// "http://127.0.0.1:PORT".
    wxString Endpoint() const;
    /// The requests logged so far, oldest first.
    std::vector<Request> Requests() const;

private:
    wxString folder_;
    int pid_ = -1;
    unsigned short port_ = 0;
};

/// A one-connection-at-a-time HTTP responder whose answer is a script.
class ScriptedServer {
public:
    /// The accepted connection, handed to the script after the request head arrived.
    class Connection {
    public:
        Connection(int fd, ScriptedServer& server) : fd_(fd), server_(server) {}
        /// Sends all of `bytes`; false once the peer has gone.
        bool Send(const std::string& bytes);
        /// Waits until Release() or the server stops, at most `limit`;
        /// true when one of them happened.
        bool WaitForRelease(std::chrono::milliseconds limit = std::chrono::minutes(1));

    private:
        int fd_;
        ScriptedServer& server_;
    };
    using Script = std::function<void(Connection&)>;

    explicit ScriptedServer(Script script);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    /// "http://127.0.0.1:PORT".
    wxString Endpoint() const;
    /// Number of requests received so far.
    int RequestCount() const { return requests_; }
    /// Lets a script waiting in WaitForRelease go on.
    void Release();

    /// Script: sends `bytes` and closes.
    static Script Reply(std::string bytes);
    /// Script: an HTTP/1.0 reply with status 200 and `body`, with or without Content-Length.
    static Script Page(std::string body, bool withLength = true, int status = 200);
    /// Script: never answers until released.
    static Script Silent();
    /// Script: sends a status line, then one header byte every 50 ms, for ever.
    static Script Trickle();

private:
    void Serve();
    bool ReadHead(int fd);

    Script script_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    unsigned short port_ = 0;
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace nettest
