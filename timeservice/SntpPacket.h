// The SNTP packet: NTP timestamps and their conversions, the client's
// request, the fields of a reply, the tests a reply must pass and the clock
// offset it gives. No sockets here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace sntp {

constexpr size_t kPacketSize = 48;
/// Seconds from the NTP era base (1900-01-01 UTC) to the Unix epoch.
constexpr uint32_t kNtpToUnix = 2208988800u;

/// An NTP timestamp as it travels: seconds since 1900 (modulo 2^32) and a
/// fraction in units of 2^-32 s.
struct Timestamp {
    uint32_t seconds = 0;
    uint32_t fraction = 0;
    bool operator==(const Timestamp& other) const {
        return seconds == other.seconds && fraction == other.fraction;
    }
};

/// The first Unix second that NTP seconds cannot tell from 1970 again: the
/// end of NTP era 1, 2106-02-07 06:28:16 UTC.
constexpr int64_t kUnixSecondsEnd = int64_t(1) << 32;

/// NTP seconds of a Unix time: (unix + 2208988800) modulo 2^32.
uint32_t NtpSeconds(int64_t unixSeconds);
/// Unix seconds of NTP seconds by the era rule: values from 1970 on are of
/// era 0, those below it of era 1 (from 2036-02-07 06:28:16), so that every
/// time from 1970 to February 2106 reads right.
int64_t UnixSeconds(uint32_t ntpSeconds);
/// The timestamp of the client clock given as UTC milliseconds since 1970.
/// A clock before 1970 or from 2106-02-07 06:28:16 on, which NTP seconds
/// cannot carry, goes out with the seconds of -1.
Timestamp FromUnixMillis(int64_t unixMillis);
/// A timestamp's Unix time in seconds with its fraction.
double ToSeconds(const Timestamp& timestamp);

using Packet = std::array<uint8_t, kPacketSize>;

/// The client's request: leap 0, version 3, mode 3 (byte 0 = 0x1B), every
/// other field zero but the transmit timestamp.
Packet BuildRequest(const Timestamp& transmit);

/// The mode of a server's answer to a client.
constexpr int kServerMode = 4;
/// The highest stratum of a synchronised server; 0 marks a kiss-o'-death.
constexpr int kMaxStratum = 15;

/// What a client reads from a reply.
struct Reply {
    size_t length = 0;  // of the datagram
    int leap = 0;
    int version = 0;
    int mode = 0;
    int stratum = 0;
    uint32_t referenceId = 0;  // a kiss-o'-death's code, in ASCII
    Timestamp originate;  // T1: must echo the request's transmit timestamp
    Timestamp receive;    // T2
    Timestamp transmit;   // T3
};

/// The fields of a received datagram; bytes past `length` read as zero.
Reply DecodeReply(const uint8_t* bytes, size_t length);

/// Why a reply is refused, in the order the tests run.
enum class Verdict {
    Accepted,
    OtherAddress,    ///< sent from another IPv4 address than the one asked
    OtherPort,       ///< sent from another port
    Short,           ///< shorter than a whole packet
    OldVersion,      ///< version below 3
    NotServer,       ///< mode is not 4, a server's answer
    NotEchoed,       ///< originate timestamp is not our transmit timestamp bit for bit
    KissOfDeath,     ///< stratum 0: the server refuses, its kiss code says why
    Unsynchronised,  ///< leap indicator 3: the server's clock is not set
    BadStratum,      ///< stratum above 15: not synchronised either
    NoTransmitTime,  ///< a transmit timestamp of zero: the server did not say its time
};

/// Runs the acceptance tests on a reply received from `senderAddress`
/// (IPv4, host order) and `senderPort` for a request sent to
/// `serverAddress`:`serverPort` with the transmit timestamp `sent`.
Verdict Check(const Reply& reply, uint32_t senderAddress, uint16_t senderPort,
              uint32_t serverAddress, uint16_t serverPort, const Timestamp& sent);

/// The four characters of a kiss-o'-death's code ("RATE", "DENY"), without
/// trailing blanks or NULs; a character that is not printable ASCII reads as "?".
std::string KissCode(uint32_t referenceId);

/// ((T2 - T1) + (T3 - T4)) / 2: how far the server's clock is ahead of
/// ours, in seconds (the path delay is not taken into account).
double ClockOffset(const Reply& reply, const Timestamp& arrival);

}  // namespace sntp
