#include "NtpServers.h"

#include "TestSupport.h"

#include <wx/filename.h>
#include <wx/time.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace timetest {

namespace {

sockaddr_in Loopback(const char* address, uint16_t port) {
    sockaddr_in out = {};
    out.sin_family = AF_INET;
    inet_pton(AF_INET, address, &out.sin_addr);
    out.sin_port = htons(port);
    return out;
}

// A UDP socket bound to `address`:`port` (0: any free port); -1 on failure.
int BoundSocket(const char* address, uint16_t port) {
    // SOCK_CLOEXEC keeps these sockets out of the forked chronyd once it execs.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in where = Loopback(address, port);
    if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

uint16_t PortOf(int fd) {
    sockaddr_in where = {};
    socklen_t length = sizeof where;
    getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length);
    return ntohs(where.sin_port);
}

// A UDP port on 127.0.0.1 that was free a moment ago.
uint16_t FreePort() {
    // The port is released before anyone uses it, so another process may take it. Chronyd retries
    // for that reason. The result is 0 if no socket could be bound.
    const int fd = BoundSocket("127.0.0.1", 0);
    const uint16_t port = fd >= 0 ? PortOf(fd) : 0;
    if (fd >= 0)
        close(fd);
    return port;
}

// One plain SNTP request to 127.0.0.1:`port`: whether a reply came within a second.
bool Answers(uint16_t port) {
    const int fd = BoundSocket("127.0.0.1", 0);
    if (fd < 0)
        return false;
    const sntp::Packet request = sntp::BuildRequest(sntp::FromUnixMillis(NowMillis()));
    const sockaddr_in server = Loopback("127.0.0.1", port);
    bool answered = false;
    if (sendto(fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&server),
               sizeof server) == static_cast<ssize_t>(request.size())) {
        pollfd wait = {fd, POLLIN, 0};
        uint8_t reply[1024];
        // A reply must arrive within 1000 ms and hold at least 48 bytes. A reply still saying leap
        // 3 (not synchronised) does not count as serving.
        answered = poll(&wait, 1, 1000) == 1 && recv(fd, reply, sizeof reply, 0) >= 48 &&
                   sntp::DecodeReply(reply, 48).leap != 3;
    }
    close(fd);
    return answered;
}

// The name of the user the tests run as.
const char* UserName() {
    const passwd* user = getpwuid(geteuid());
    return user ? user->pw_name : "root";
}

void Stop(pid_t pid) {
    // pid 0 would make kill signal the whole process group, and −1 marks no child. waitpid reaps
    // the child so no zombie stays.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

}  // namespace

int64_t NowMillis() {
    return wxGetUTCTimeMillis().GetValue();
}

Chronyd::Chronyd() {
    char folder[] = "/tmp/tessivar-chronyd-XXXXXX";
    // On failure folder_ stays empty: serving_ remains false and the destructor removes nothing.
    if (!mkdtemp(folder))
        return;
    folder_ = folder;
    // A port is only free until chronyd takes it: try again with another
    // should something else have taken it first.
    for (int attempt = 0; attempt < 5 && !serving_; ++attempt) {
        // Ends the previous attempt's chronyd if it neither served nor exited within its wait.
        Stop(pid_);
        pid_ = -1;
        port_ = FreePort();
        const std::string config = folder_ + "/chrony.conf";
        {
            // The scope closes the file, flushing it, before the fork, so chronyd reads the whole
            // config.
            std::ofstream out(config);
            out << "port " << port_ << "\n"
                << "bindaddress 127.0.0.1\n"
                << "allow 127.0.0.1\n"
                << "local stratum 8\n"
                << "cmdport 0\n"
                << "pidfile " << folder_ << "/chronyd.pid\n";
        }
        const std::string log = folder_ + "/chronyd.log";
        const std::string user = UserName();
        const pid_t pid = fork();
        if (pid == 0) {
            // Ends with the test, however the test ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // Serves the true time, whatever the test does to its own clock.
            unsetenv("LD_PRELOAD");
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(out, 1);
            dup2(out, 2);
            // -d: in the foreground; -x: never adjust the system clock; -u:
            // keep the user (a change of user would forget the death signal).
            execl(TESSIVAR_CHRONYD, TESSIVAR_CHRONYD, "-d", "-x", "-u", user.c_str(), "-f",
                  config.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl failed. _exit skips the parent's atexit handlers and buffered
            // output, and the WNOHANG check below sees the exit.
            _exit(127);
        }
        if (pid < 0)
            continue;
        pid_ = pid;
        bool exited = false;
        // Polls for up to 10 s, and each probe itself blocks up to a second. It stops when chronyd
        // answers or when it has exited, for instance because its port was taken.
        testsupport::WaitFor(
            [&] {
                if (Answers(port_))
                    return serving_ = true;
                if (waitpid(pid_, nullptr, WNOHANG) == pid_)
                    exited = true;
                return exited;
            },
            std::chrono::seconds(10));
        // The exited child is already reaped, so its pid is dropped rather than signalled again.
        if (exited)
            pid_ = -1;
    }
}

Chronyd::~Chronyd() {
    Stop(pid_);
    if (!folder_.empty())
        wxFileName::Rmdir(folder_, wxPATH_RMDIR_RECURSIVE);
}

std::string Chronyd::Log() const {
    return testsupport::ReadFileBytes(folder_ + "/chronyd.log");
}

// If any step fails, port_ stays 0 and IsRunning is false. Descriptors already opened are closed
// by the destructor.
ScriptedNtpServer::ScriptedNtpServer(Script script) : script_(std::move(script)) {
    socket_ = BoundSocket("127.0.0.1", 0);
    if (socket_ < 0)
        return;
    const uint16_t port = PortOf(socket_);
    otherPort_ = BoundSocket("127.0.0.1", 0);
    // The same port on another address of the loopback network.
    otherAddress_ = BoundSocket("127.0.0.2", port);
    if (otherPort_ < 0 || otherAddress_ < 0 || pipe2(wake_, O_CLOEXEC) != 0)
        return;
    // Set only once every descriptor exists, and the thread starts last, so Serve sees all of
    // them.
    port_ = port;
    thread_ = std::thread([this] { Serve(); });
}

ScriptedNtpServer::~ScriptedNtpServer() {
    if (thread_.joinable()) {
        const char wake = 1;
        // The byte wakes Serve's poll, which then returns. If the write fails, joining could block
        // forever, so the thread is detached instead.
        if (write(wake_[1], &wake, 1) == 1)
            thread_.join();
        else
            thread_.detach();
    }
    for (int fd : {socket_, otherPort_, otherAddress_, wake_[0], wake_[1]})
        if (fd >= 0)
            close(fd);
}

void ScriptedNtpServer::Serve() {
    pollfd waits[2] = {{socket_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // Ends on a poll error or once the wake pipe is readable. The pipe is checked first, so a
    // pending request is not served after shutdown begins.
    while (poll(waits, 2, -1) >= 0 && !(waits[1].revents & POLLIN)) {
        if (!(waits[0].revents & POLLIN))
            continue;
        // A datagram longer than one packet is cut to the packet size.
        sntp::Packet request{};
        sockaddr_in client = {};
        socklen_t length = sizeof client;
        if (recvfrom(socket_, request.data(), request.size(), 0,
                     reinterpret_cast<sockaddr*>(&client), &length) < 0)
            continue;
        const int64_t arrived = NowMillis();
        const std::optional<Reply> reply = script_(request, arrived);
        // Counted whether or not the script replies, so tests see attempts, not answers.
        ++requests_;
        if (!reply)
            continue;
        const int from = reply->from == From::OtherPort      ? otherPort_
                         : reply->from == From::OtherAddress ? otherAddress_
                                                             : socket_;
        // Goes back to the client's address from whichever socket the script chose; send errors
        // are ignored.
        sendto(from, reply->bytes.data(), reply->bytes.size(), 0,
               reinterpret_cast<const sockaddr*>(&client), length);
    }
}

std::vector<uint8_t> ScriptedNtpServer::Answer(const sntp::Packet& request, int64_t serverMillis,
                                                int leap, int version, int stratum) {
    std::vector<uint8_t> reply(sntp::kPacketSize, 0);
    // With leap 0 and version 3: (0 << 6) | (3 << 3) | 4 = 28, where mode 4 marks a server.
    reply[0] = static_cast<uint8_t>((leap << 6) | (version << 3) | 4);
    reply[1] = static_cast<uint8_t>(stratum);
    // Originate: the request's transmit timestamp, byte for byte.
    std::copy(request.begin() + 40, request.begin() + 48, reply.begin() + 24);
    // Seconds since 1900 modulo 2^32 (so from 2036 on in NTP era 1), and the fraction.
    const uint32_t seconds = static_cast<uint32_t>(serverMillis / 1000 + sntp::kNtpToUnix);
    // Scales the millisecond remainder to 2^32 parts: 500 ms gives (500 << 32) / 1000 = 2^31.
    const uint32_t fraction = static_cast<uint32_t>(((serverMillis % 1000) << 32) / 1000);
    for (size_t at : {32, 40}) {  // receive, transmit
        for (int i = 0; i < 4; ++i) {
            // Most significant byte first, the network order of NTP timestamps.
            reply[at + i] = static_cast<uint8_t>(seconds >> (24 - 8 * i));
            reply[at + 4 + i] = static_cast<uint8_t>(fraction >> (24 - 8 * i));
        }
    }
    return reply;
}

ScriptedNtpServer::Script ScriptedNtpServer::KissOfDeath(const char* code) {
    // Reads exactly four characters of code, so it must have at least four.
    const std::string letters(code, 4);
    return [letters](const sntp::Packet& request, int64_t arrived) {
        std::vector<uint8_t> bytes = Answer(request, arrived, 3, 4, 0);
        // The four letters fill the reference identifier, bytes 12–15.
        std::copy(letters.begin(), letters.end(), bytes.begin() + 12);
        return std::optional<Reply>({bytes, From::ServerPort});
    };
}

}  // namespace timetest
