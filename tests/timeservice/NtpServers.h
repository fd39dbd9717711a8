// Time servers on 127.0.0.1 for the tests: a real one (chronyd, which
// serves its own clock and never touches the machine's) and a scripted
// responder for malformed or hostile replies.
#pragma once

#include "timeservice/SntpPacket.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace timetest {

/// UTC milliseconds since 1970 now.
int64_t NowMillis();

/// chronyd serving on 127.0.0.1 on a port of its own, with the clock
/// control switched off (-x).
class Chronyd {
public:
    Chronyd();
    ~Chronyd();
    Chronyd(const Chronyd&) = delete;
    Chronyd& operator=(const Chronyd&) = delete;

    /// Whether it answers SNTP requests (waited for, bounded, at start).
    bool IsServing() const { return serving_; }
    uint16_t Port() const { return port_; }
    /// What chronyd wrote, for failure messages.
    std::string Log() const;

private:
    std::string folder_;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    bool serving_ = false;
};

/// Answers every request on 127.0.0.1 as its script says.
class ScriptedNtpServer {
public:
    /// Where a reply is sent from.
    enum class From { ServerPort, OtherPort, OtherAddress };
    struct Reply {
        std::vector<uint8_t> bytes;
        From from = From::ServerPort;
    };
    /// Given the request and when it arrived (UTC ms); no value: no reply.
    using Script = std::function<std::optional<Reply>(const sntp::Packet&, int64_t)>;

    explicit ScriptedNtpServer(Script script);
    ~ScriptedNtpServer();
    ScriptedNtpServer(const ScriptedNtpServer&) = delete;
    ScriptedNtpServer& operator=(const ScriptedNtpServer&) = delete;

    bool IsRunning() const { return port_ != 0; }
    uint16_t Port() const { return port_; }
    /// Requests received so far.
    int Requests() const { return requests_; }

    /// A well-formed server reply to `request` whose receive and transmit
    /// timestamps read `serverMillis`; byte 0 and the stratum as given.
    static std::vector<uint8_t> Answer(const sntp::Packet& request, int64_t serverMillis,
                                       int leap = 0, int version = 3, int stratum = 2);
    /// Answers every request with a kiss-o'-death: leap 3, version 4,
    /// stratum 0 and the four letters of `code` as the reference identifier.
    static Script KissOfDeath(const char* code);

private:
    void Serve();

    Script script_;
    int socket_ = -1;
    int otherPort_ = -1;
    int otherAddress_ = -1;
    int wake_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::atomic<int> requests_{0};
    std::thread thread_;
};

}  // namespace timetest
