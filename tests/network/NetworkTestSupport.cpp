/*
 * Helpers for the network tests: they run commands and capture their output, find and end this
 * process's children, start a command in a fresh network namespace, read and drop network
 * capabilities, run a local request-logging service and serve scripted HTTP replies on loopback.
 * IpService launches a script under TESSIVAR_PYTHON, waits for the port file it writes, and later
 * parses the request log one JSON line per request. ScriptedServer accepts connections on its own
 * thread and hands each one, after its request head arrives, to a Script. Release and the
 * destructor set flags under mutex_ and notify changed_, which lets waiting scripts finish.
 */
#include "NetworkTestSupport.h"

#include "TestSupport.h"

#include <wx/filename.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nettest {

namespace {

// Returns the child's pid, or -1 when fork fails; the program is found through PATH, and a failed
// exec shows up as exit code 127.
pid_t Spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// Decodes the JSON string that starts right after `key` + `": "` in `line`
// (the service writes UTF-8 with escapes only for quotes, backslashes and
// control characters).
bool JsonStringValue(const std::string& line, const std::string& key, std::string& value) {
    // For key "path" the lead is `"path": "`, so exactly one space must follow the colon.
    const std::string lead = "\"" + key + "\": \"";
    size_t at = line.find(lead);
    if (at == std::string::npos) return false;
    at += lead.size();
    value.clear();
    // Stops at the first unescaped quote; a line that ends before a closing quote still returns
    // true with what was read.
    while (at < line.size() && line[at] != '"') {
        char c = line[at++];
        if (c != '\\') {
            value += c;
            continue;
        }
        if (at >= line.size()) return false;
        c = line[at++];
        switch (c) {
            case 'n': value += '\n'; break;
            case 't': value += '\t'; break;
            case 'r': value += '\r'; break;
            case 'b': value += '\b'; break;
            case 'f': value += '\f'; break;
            case 'u': {
                const unsigned code = std::stoul(line.substr(at, 4), nullptr, 16);
                at += 4;
                value += static_cast<char>(code);  // only control characters come escaped
                break;
            }
            default: value += c; break;
        }
    }
    return true;
}

}  // namespace

// Returns the exit code, or -1 when fork or wait fails or the child was ended by a signal.
int Run(const std::vector<std::string>& argv) {
    const pid_t pid = Spawn(argv);
    if (pid < 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Output(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::string();
    const pid_t pid = fork();
    if (pid == 0) {
        // The copy made by dup2 does not carry O_CLOEXEC, so stdout survives the exec while both
        // original pipe ends close.
        dup2(out[1], STDOUT_FILENO);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The write end must be closed here, or read would never see end of file.
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return text;
}

std::string NamespaceResolverMarker(const std::string& namespaceName) {
    return "# the resolver file of test namespace " + namespaceName;
}

// Reaps finished children first so their zombies do not count, then scans /proc for every process
// whose parent is this one.
std::vector<int> ChildProcesses() {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    std::vector<int> children;
    DIR* proc = opendir("/proc");
    if (!proc) return children;
    while (dirent* entry = readdir(proc)) {
        // Non-numeric entries such as "self" give 0 and are skipped.
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const std::string stat = testsupport::ReadFileBytes(wxString::Format("/proc/%d/stat", pid));
        // For "42 (a) b) S 7 ..." the last ')' leaves " S 7 ...", read as state S and parent 7.
        const size_t nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos) continue;
        std::istringstream fields(stat.substr(nameEnd + 1));
        std::string state;
        int parent = 0;
        fields >> state >> parent;
        if (parent == getpid()) children.push_back(pid);
    }
    closedir(proc);
    return children;
}

std::string Describe(const std::vector<int>& pids) {
    std::string text;
    for (int pid : pids) {
        // Arguments in cmdline are separated by NUL bytes, turned into blanks below.
        std::string line = testsupport::ReadFileBytes(wxString::Format("/proc/%d/cmdline", pid));
        std::replace(line.begin(), line.end(), '\0', ' ');
        text += "[" + std::to_string(pid) + "] " + line + "\n";
    }
    return text;
}

// Sends SIGTERM and polls for up to ten seconds; waitpid returning anything but 0, including an
// error, counts as ended, otherwise SIGKILL and a blocking wait follow.
void EndProcess(int pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    const bool ended = testsupport::WaitFor([pid] { return waitpid(pid, nullptr, WNOHANG) != 0; },
                                            std::chrono::seconds(10));
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// A two-pipe handshake: the child unshares its network namespace and reports 'y' or 'n' on made,
// then waits on go while prepare runs with its pid; it execs only after 'y', otherwise it exits
// with 126.
PeerNamespace::PeerNamespace(const std::function<bool(int pid)>& prepare,
                             const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    int made[2];
    int go[2];
    if (pipe2(made, O_CLOEXEC) != 0) return;
    if (pipe2(go, O_CLOEXEC) != 0) {
        close(made[0]);
        close(made[1]);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        const char result = unshare(CLONE_NEWNET) == 0 ? 'y' : 'n';
        (void)!write(made[1], &result, 1);
        char answer = 0;
        if (result != 'y' || read(go[0], &answer, 1) != 1 || answer != 'y') _exit(126);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(made[1]);
    close(go[0]);
    char result = 0;
    // A child that died before writing makes read return 0, so inside is false.
    const bool inside = pid_ > 0 && read(made[0], &result, 1) == 1 && result == 'y';
    const char answer = inside && prepare(pid_) ? 'y' : 'n';
    (void)!write(go[1], &answer, 1);
    close(made[0]);
    close(go[1]);
    // running_ is true only when both the namespace and prepare succeeded.
    running_ = answer == 'y';
}

PeerNamespace::~PeerNamespace() {
    // EndProcess does nothing for a pid of 0 or below.
    EndProcess(pid_);
}

bool HasNetworkAdmin() {
    std::istringstream status(testsupport::ReadFileBytes("/proc/self/status"));
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("CapEff:", 0) != 0) continue;
        // The line looks like "CapEff:\t" plus hex digits; stoull skips the tab after the first
        // seven characters.
        const unsigned long long effective = std::stoull(line.substr(7), nullptr, 16);
        return (effective >> CAP_NET_ADMIN) & 1;
    }
    return false;
}

bool DropNetworkAdmin() {
    // Dropping from the bounding set first keeps a later exec from getting these capabilities
    // back.
    for (int capability : {CAP_NET_ADMIN, CAP_NET_RAW})
        if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return false;
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    // Both capability numbers are below 32, so only data[0], which holds bits 0 to 31, needs
    // changing.
    const unsigned mask = ~((1u << CAP_NET_ADMIN) | (1u << CAP_NET_RAW));
    data[0].effective &= mask;
    data[0].permitted &= mask;
    data[0].inheritable &= mask;
    if (syscall(SYS_capset, &header, data) != 0) return false;
    // Success is confirmed by reading the effective set back from /proc.
    return !HasNetworkAdmin();
}

IpService::IpService() {
    char folder[] = "/tmp/tessivar-ipservice-XXXXXX";
    if (!mkdtemp(folder)) return;
    folder_ = folder;
    const std::string portFile = std::string(folder) + "/port";
    // Port 0 lets the system choose a free port, which the service writes to portFile.
    pid_ = Spawn({TESSIVAR_PYTHON, TESSIVAR_IPSERVICE, "--port", "0", "--port-file", portFile,
                  "--log", std::string(folder) + "/requests.log", "--quiet"});
    if (pid_ < 0) return;
    // Waits up to twenty seconds for the port file.
    testsupport::WaitFor([&] { return wxFileName::FileExists(portFile); },
                         std::chrono::seconds(20));
    port_ = static_cast<unsigned short>(std::atoi(testsupport::ReadFileBytes(portFile).c_str()));
}

IpService::~IpService() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // Removes the folder recursively, the request log with it.
    if (!folder_.empty()) wxFileName::Rmdir(folder_, wxPATH_RMDIR_RECURSIVE);
}

wxString IpService::Endpoint() const {
    return wxString::Format("http://127.0.0.1:%u", port_);
}

std::vector<IpService::Request> IpService::Requests() const {
    std::vector<Request> requests;
    std::istringstream log(testsupport::ReadFileBytes(folder_ + "/requests.log"));
    std::string line;
    while (std::getline(log, line)) {
        Request request;
        std::string value;
        // A line without "path" leaves path at its default.
        JsonStringValue(line, "path", request.path);
        // hasEmail tells an absent email apart from an empty one.
        if (JsonStringValue(line, "email", value)) {
            request.hasEmail = true;
            request.email = wxString::FromUTF8(value);
        }
        if (JsonStringValue(line, "other", value)) request.other = wxString::FromUTF8(value);
        requests.push_back(request);
    }
    return requests;
}

bool ScriptedServer::Connection::Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into a failed send instead of SIGPIPE.
        const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// True once Release was called or the server is stopping, false when the limit passes first;
// released_ is never reset, so after one Release every later wait returns at once.
bool ScriptedServer::Connection::WaitForRelease(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(server_.mutex_);
    return server_.changed_.wait_for(lock, limit,
                                     [&] { return server_.released_ || server_.stopping_; });
}

ScriptedServer::ScriptedServer(Script script) : script_(std::move(script)) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding port 0 on loopback lets the system choose; getsockname then reads the chosen port
    // back into address.
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listenFd_, 8) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(wakePipe_, O_CLOEXEC) != 0)
        return;
    port_ = ntohs(address.sin_port);
    // The thread starts last so Serve sees every descriptor already made.
    thread_ = std::thread(&ScriptedServer::Serve, this);
}

ScriptedServer::~ScriptedServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Setting stopping_ under the lock and then notifying wakes scripts blocked in
        // WaitForRelease.
        stopping_ = true;
    }
    changed_.notify_all();
    // The byte wakes the poll in Serve or ReadHead; it is never read, so the pipe stays readable
    // and every later poll returns at once.
    if (wakePipe_[1] >= 0) (void)!write(wakePipe_[1], "x", 1);
    // Joining before closing means the thread never uses a closed descriptor.
    if (thread_.joinable()) thread_.join();
    for (int fd : {listenFd_, wakePipe_[0], wakePipe_[1]})
        if (fd >= 0) close(fd);
}

wxString ScriptedServer::Endpoint() const {
    return wxString::Format("http://127.0.0.1:%u", port_);
}

void ScriptedServer::Release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

void ScriptedServer::Serve() {
    for (;;) {
        pollfd watch[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // Connections are served one at a time, with the script running on this thread.
        if (poll(watch, 2, -1) < 0 || (watch[1].revents & POLLIN)) return;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        if (ReadHead(fd)) {
            // Counts only connections whose request head fully arrived.
            ++requests_;
            Connection connection(fd, *this);
            script_(connection);
        }
        close(fd);
    }
}

// Reads until the blank line that ends the request head, or gives up when
// the server stops or the client goes quiet.
bool ScriptedServer::ReadHead(int fd) {
    std::string head;
    char buffer[4096];
    // A head that reaches 64 KiB without a blank line still counts as read.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd watch[2] = {{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // Ten seconds without data from the client ends the read.
        if (poll(watch, 2, 10000) <= 0 || (watch[1].revents & POLLIN)) return false;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        head.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

ScriptedServer::Script ScriptedServer::Reply(std::string bytes) {
    // The server closes the connection after the script returns, which ends the reply.
    return [bytes](Connection& connection) { connection.Send(bytes); };
}

ScriptedServer::Script ScriptedServer::Page(std::string body, bool withLength, int status) {
    // Page("hi", true, 200) gives "HTTP/1.0 200 Scripted", the content type, "Content-Length: 2",
    // a blank line and "hi"; without a length, the close marks the body's end.
    std::string reply = "HTTP/1.0 " + std::to_string(status) + " Scripted\r\n"
                        "Content-Type: text/html\r\n";
    if (withLength) reply += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    reply += "\r\n" + body;
    return Reply(std::move(reply));
}

ScriptedServer::Script ScriptedServer::Silent() {
    // Holds the connection open without replying until Release or shutdown, or until the default
    // limit passes.
    return [](Connection& connection) { connection.WaitForRelease(); };
}

ScriptedServer::Script ScriptedServer::Trickle() {
    // Sends the status line and an unfinished header, then one 'z' every 50 ms, so the head never
    // ends until release, shutdown or a failed send.
    return [](Connection& connection) {
        if (!connection.Send("HTTP/1.0 200 OK\r\nX-Slow: ")) return;
        while (!connection.WaitForRelease(std::chrono::milliseconds(50)))
            if (!connection.Send("z")) return;
    };
}

}  // namespace nettest
