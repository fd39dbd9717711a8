/*
 * Converts between Unix time and NTP timestamps, builds the 48-byte client request and reads a
 * reply's fields in network byte order. A reply goes through DecodeReply and then Check, and only
 * an accepted one should reach ClockOffset, together with the arrival timestamp the caller took.
 * Nothing here keeps state between calls.
 */
#include "timeservice/SntpPacket.h"

#include <cstring>

namespace sntp {

namespace {

constexpr double kFractionUnit = 1.0 / 4294967296.0;  // 2^-32

uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void WriteBigEndian32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

Timestamp ReadTimestamp(const uint8_t* p) {
    return {ReadBigEndian32(p), ReadBigEndian32(p + 4)};
}

}  // namespace

uint32_t NtpSeconds(int64_t unixSeconds) {
    // Negative input wraps through unsigned arithmetic: -1 gives kNtpToUnix - 1, which is
    // 2208988799.
    return static_cast<uint32_t>(static_cast<uint64_t>(unixSeconds) + kNtpToUnix);
}

int64_t UnixSeconds(uint32_t ntpSeconds) {
    // Values below kNtpToUnix belong to era 1 and gain 2^32: NTP seconds 0 give 4294967296 -
    // 2208988800 = 2085978496.
    const int64_t era = ntpSeconds >= kNtpToUnix ? 0 : 1;
    return (era << 32) + ntpSeconds - kNtpToUnix;
}

Timestamp FromUnixMillis(int64_t unixMillis) {
    // For example, 1500 ms gives seconds 1 and, below, a fraction of (500 << 32) / 1000 = 2^31,
    // half a second; -1500 ms gives seconds -1 and fraction 0.
    const int64_t seconds =
        unixMillis >= 0 && unixMillis / 1000 < kUnixSecondsEnd ? unixMillis / 1000 : -1;
    const int64_t millis = unixMillis % 1000;
    // The remainder of a negative clock is negative: it stays 0 like its seconds.
    const uint64_t fraction = millis > 0 ? (uint64_t(millis) << 32) / 1000 : 0;
    return {NtpSeconds(seconds), static_cast<uint32_t>(fraction)};
}

double ToSeconds(const Timestamp& timestamp) {
    // Goes through UnixSeconds, so the era rule applies here as well.
    return UnixSeconds(timestamp.seconds) + timestamp.fraction * kFractionUnit;
}

Packet BuildRequest(const Timestamp& transmit) {
    Packet packet{};
    packet[0] = 0x1B;
    WriteBigEndian32(&packet[40], transmit.seconds);
    WriteBigEndian32(&packet[44], transmit.fraction);
    return packet;
}

Reply DecodeReply(const uint8_t* bytes, size_t length) {
    Packet packet{};
    // Copies at most kPacketSize bytes into a zeroed packet; the true length is kept so that Check
    // can refuse a short datagram.
    std::memcpy(packet.data(), bytes, length < kPacketSize ? length : kPacketSize);
    Reply reply;
    reply.length = length;
    reply.leap = packet[0] >> 6;
    reply.version = (packet[0] >> 3) & 7;
    reply.mode = packet[0] & 7;
    reply.stratum = packet[1];
    reply.referenceId = ReadBigEndian32(&packet[12]);
    reply.originate = ReadTimestamp(&packet[24]);
    reply.receive = ReadTimestamp(&packet[32]);
    reply.transmit = ReadTimestamp(&packet[40]);
    return reply;
}

Verdict Check(const Reply& reply, uint32_t senderAddress, uint16_t senderPort,
              uint32_t serverAddress, uint16_t serverPort, const Timestamp& sent) {
    // Address and port are tested first, so a datagram from elsewhere is refused before any of its
    // fields are looked at.
    if (senderAddress != serverAddress)
        return Verdict::OtherAddress;
    if (senderPort != serverPort)
        return Verdict::OtherPort;
    if (reply.length < kPacketSize)
        return Verdict::Short;
    if (reply.version < 3)
        return Verdict::OldVersion;
    if (reply.mode != kServerMode)
        return Verdict::NotServer;
    if (!(reply.originate == sent))
        return Verdict::NotEchoed;
    // Before the leap indicator: a kiss-o'-death carries leap 3 as well.
    if (reply.stratum == 0)
        return Verdict::KissOfDeath;
    if (reply.leap == 3)
        return Verdict::Unsynchronised;
    if (reply.stratum > kMaxStratum)
        return Verdict::BadStratum;
    if (reply.transmit == Timestamp{})
        return Verdict::NoTransmitTime;
    return Verdict::Accepted;
}

std::string KissCode(uint32_t referenceId) {
    std::string code;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((referenceId >> shift) & 0xFF);
        code += c >= 0x20 && c < 0x7F ? c : c == 0 ? ' ' : '?';
    }
    // NULs became blanks above, so both are trimmed. An all-blank code leaves find_last_not_of at
    // npos, npos + 1 is 0, and the result is empty.
    return code.substr(0, code.find_last_not_of(' ') + 1);
}

double ClockOffset(const Reply& reply, const Timestamp& arrival) {
    const double t1 = ToSeconds(reply.originate);
    const double t2 = ToSeconds(reply.receive);
    const double t3 = ToSeconds(reply.transmit);
    const double t4 = ToSeconds(arrival);
    // For example, T1 100, T2 100.6, T3 100.7 and T4 100.3 give (0.6 + 0.4) / 2 = 0.5 s ahead.
    return ((t2 - t1) + (t3 - t4)) * 0.5;
}

}  // namespace sntp
