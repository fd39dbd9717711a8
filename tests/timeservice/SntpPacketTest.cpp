// The SNTP packet without a network: timestamp conversions across 1970, the
// NTP era change of 2036, the end of 32-bit Unix time in 2038 and the end of
// NTP era 1 in 2106, the request's bytes, the decoding of short replies, the
// order of the acceptance tests, kiss codes and the offset.
#include "timeservice/SntpPacket.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using sntp::Timestamp;

// One row of the conversion table: a readable moment that names the row in failure traces, its
// Unix second, and the 32-bit NTP seconds field it maps to.
struct ConversionCase {
    const char* when;
    int64_t unixSeconds;
    uint32_t ntpSeconds;
};

// NTP seconds are Unix seconds plus 2208988800, kept to 32 bits. So 2085978496 + 2208988800 =
// 4294967296 wraps to 0, and 2147483647 becomes 4356472447 − 4294967296 = 61505151. Reading back,
// the rows put NTP seconds from 2208988800 up in era 0 and every lower value in era 1, so
// 2208988799 reads as 4294967295.
const ConversionCase kConversions[] = {
    {"1970-01-01 00:00:00", 0, 2208988800u},
    {"1970-01-01 00:00:01", 1, 2208988801u},
    {"2024-05-01 08:30:05", 1714552205, 3923541005u},
    {"2036-02-07 06:28:15, last second of NTP era 0", 2085978495, 4294967295u},
    {"2036-02-07 06:28:16, first second of NTP era 1", 2085978496, 0u},
    {"2036-02-07 06:28:17", 2085978497, 1u},
    {"2038-01-19 03:14:07, last second of 32-bit Unix time", 2147483647, 61505151u},
    {"2038-01-19 03:14:08, past 32-bit Unix time", 2147483648, 61505152u},
    {"2040-01-01 00:00:00", 2208988800, 123010304u},
    {"2100-01-01 00:00:00", 4102444800, 2016466304u},
    {"2106-02-07 06:28:15, last second of NTP era 1", 4294967295, 2208988799u},
};

TEST(SntpTimestamp, UnixAndNtpSecondsConvertBothWaysAcrossTheEraChange) {
    for (const ConversionCase& c : kConversions) {
        SCOPED_TRACE(c.when);
        // Each row is checked in both directions, so a conversion that only works one way fails
        // here.
        EXPECT_EQ(sntp::NtpSeconds(c.unixSeconds), c.ntpSeconds);
        EXPECT_EQ(sntp::UnixSeconds(c.ntpSeconds), c.unixSeconds);
    }
}

// The fraction is the millisecond's share of 2^32, truncated: 1 ms is 4294967.296, which goes out
// as 4294967. Milliseconds before 1970, or from 2^32 seconds on, go out as Unix second −1 with a
// zero fraction. That lands on NTP 2208988799, the same seconds as the last second of era 1.
TEST(SntpTimestamp, TheClientClockOutsideItsRangeGoesOutAsMinusOne) {
    const struct {
        const char* name;
        int64_t millis;
        uint32_t seconds;
        uint32_t fraction;
    } cases[] = {
        {"epoch", 0, 2208988800u, 0},
        {"half a second", 500, 2208988800u, 0x80000000u},
        {"one millisecond, truncated", 1, 2208988800u, 4294967u},
        {"999 ms", 999, 2208988800u, 4290672328u},
        {"2036 era change", 2085978496250LL, 0u, 0x40000000u},
        {"2038 goes out in era 1", (0x7FFFFFFFLL * 1000) + 500, 61505151u, 0x80000000u},
        {"last second of era 1", (0xFFFFFFFFLL * 1000) + 999, 2208988799u, 4290672328u},
        {"from 2106-02-07 06:28:16 on", 0x100000000LL * 1000, 2208988799u, 0},
        {"before 1970", -1500, 2208988799u, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // FromUnixMillis splits the milliseconds into whole seconds, converted as in the table
        // above, and a remainder that becomes the fraction.
        const Timestamp t = sntp::FromUnixMillis(c.millis);
        EXPECT_EQ(t.seconds, c.seconds);
        EXPECT_EQ(t.fraction, c.fraction);
    }
}

TEST(SntpTimestamp, SecondsCarryTheFraction) {
    // 2208988810 is in era 0, 10 s after the Unix epoch, and 0x40000000 is a quarter of 2^32, so
    // the result is 10.25.
    EXPECT_DOUBLE_EQ(sntp::ToSeconds({2208988810u, 0x40000000u}), 10.25);
    // Era 1 still reads as after 2036, also past 2038.
    EXPECT_DOUBLE_EQ(sntp::ToSeconds({5u, 0x80000000u}), 2085978501.5);
    // The highest value below the era-0 start reads as the last second of era 1.
    EXPECT_DOUBLE_EQ(sntp::ToSeconds({2208988799u, 0}), 4294967295.0);
}

TEST(SntpRequest, IsVersion3ClientModeWithOnlyTheTransmitTimestamp) {
    // Byte 0 packs leap, version and mode into 2, 3 and 3 bits, so 0x1B is leap 0, version 3, mode
    // 3. Every other byte stays zero except the transmit timestamp.
    const sntp::Packet request = sntp::BuildRequest({0x01020304u, 0xA0B0C0D0u});
    sntp::Packet expected{};
    expected[0] = 0x1B;
    const uint8_t transmit[] = {0x01, 0x02, 0x03, 0x04, 0xA0, 0xB0, 0xC0, 0xD0};
    // The transmit timestamp sits at offsets 40 to 47, seconds first, most significant byte first.
    std::copy(std::begin(transmit), std::end(transmit), expected.begin() + 40);
    EXPECT_EQ(request, expected);
}

TEST(SntpReply, FieldsAreDecodedAndBytesPastAShortDatagramReadAsZero) {
    sntp::Packet bytes{};
    bytes[0] = 0xE4;  // leap 3, version 4, mode 4
    bytes[1] = 2;
    // Each of bytes 24 to 47 holds its own index, so each timestamp's expected value can be read
    // off its offsets: originate at 24, receive at 32 and transmit at 40, all big-endian.
    for (int i = 24; i < 48; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    // The reference ID at 12 to 15 is written after the loop, which starts at 24, so neither
    // overwrites the other.
    bytes[12] = 'R';
    bytes[13] = 'A';
    bytes[14] = 'T';
    bytes[15] = 'E';
    const sntp::Reply full = sntp::DecodeReply(bytes.data(), bytes.size());
    EXPECT_EQ(full.length, 48u);
    EXPECT_EQ(full.referenceId, 0x52415445u);
    EXPECT_EQ(full.leap, 3);
    EXPECT_EQ(full.version, 4);
    EXPECT_EQ(full.mode, 4);
    EXPECT_EQ(full.stratum, 2);
    EXPECT_EQ(full.originate, (Timestamp{0x18191A1Bu, 0x1C1D1E1Fu}));
    EXPECT_EQ(full.receive, (Timestamp{0x20212223u, 0x24252627u}));
    EXPECT_EQ(full.transmit, (Timestamp{0x28292A2Bu, 0x2C2D2E2Fu}));

    // With only 30 bytes given, originate keeps bytes 24 to 29 and reads its last two bytes as
    // zero, giving 0x1C1D0000. Receive and transmit lie wholly past the end and decode as zero.
    const sntp::Reply shortReply = sntp::DecodeReply(bytes.data(), 30);
    EXPECT_EQ(shortReply.length, 30u);
    EXPECT_EQ(shortReply.originate, (Timestamp{0x18191A1Bu, 0x1C1D0000u}));
    EXPECT_EQ(shortReply.receive, Timestamp{});
    EXPECT_EQ(shortReply.transmit, Timestamp{});
}

TEST(SntpReply, TheTestsRunInOrderAndRefuseWhatAClientMustDiscard) {
    // Check compares the sender against this address and port 123.
    const uint32_t server = 0x7F000001;  // 127.0.0.1
    const Timestamp sent{3923541005u, 123456789u};
    // good passes every test: full length, version 3, server mode 4, stratum 2, a nonzero transmit
    // time, and originate equal to sent bit for bit.
    sntp::Reply good;
    good.length = sntp::kPacketSize;
    good.version = 3;
    good.mode = 4;
    good.stratum = 2;
    good.originate = sent;
    good.receive = {3923541006u, 0};
    good.transmit = {3923541006u, 1};

    // with copies good and applies one change, so each case differs from an accepted reply only by
    // what its name says.
    auto with = [&](auto change) {
        sntp::Reply r = good;
        change(r);
        return r;
    };
    const struct {
        const char* name;
        sntp::Reply reply;
        uint32_t fromAddress;
        uint16_t fromPort;
        sntp::Verdict verdict;
    } cases[] = {
        {"a plain reply", good, server, 123, sntp::Verdict::Accepted},
        {"version 4", with([](sntp::Reply& r) { r.version = 4; }), server, 123,
         sntp::Verdict::Accepted},
        {"stratum 15, poll and reference fields not examined",
         with([](sntp::Reply& r) {
             r.stratum = 15;
             r.referenceId = 0x52415445;
         }),
         server, 123, sntp::Verdict::Accepted},
        {"a datagram past 48 bytes", with([](sntp::Reply& r) { r.length = 68; }), server, 123,
         sntp::Verdict::Accepted},
        {"another address", good, 0x7F000002, 123, sntp::Verdict::OtherAddress},
        {"another port", good, server, 124, sntp::Verdict::OtherPort},
        {"40 bytes", with([](sntp::Reply& r) { r.length = 40; }), server, 123,
         sntp::Verdict::Short},
        {"version 2", with([](sntp::Reply& r) { r.version = 2; }), server, 123,
         sntp::Verdict::OldVersion},
        {"mode 3, a client's request", with([](sntp::Reply& r) { r.mode = 3; }), server, 123,
         sntp::Verdict::NotServer},
        {"mode 5, a broadcast", with([](sntp::Reply& r) { r.mode = 5; }), server, 123,
         sntp::Verdict::NotServer},
        {"fraction not echoed bit for bit",
         with([](sntp::Reply& r) { r.originate.fraction ^= 1; }), server, 123,
         sntp::Verdict::NotEchoed},
        {"seconds not echoed", with([](sntp::Reply& r) { r.originate.seconds += 1; }), server, 123,
         sntp::Verdict::NotEchoed},
        {"stratum 0, a kiss-o'-death with leap 3",
         with([](sntp::Reply& r) {
             // Stratum 0 with a correct echo decides KissOfDeath even though leap 3 alone would
             // give Unsynchronised, so the kiss test runs before the leap test.
             r.stratum = 0;
             r.leap = 3;
         }),
         server, 123, sntp::Verdict::KissOfDeath},
        {"leap 3", with([](sntp::Reply& r) { r.leap = 3; }), server, 123,
         sntp::Verdict::Unsynchronised},
        {"leap 1 is a warning, not a fault", with([](sntp::Reply& r) { r.leap = 1; }), server,
         123, sntp::Verdict::Accepted},
        {"stratum 16", with([](sntp::Reply& r) { r.stratum = 16; }), server, 123,
         sntp::Verdict::BadStratum},
        {"a zero transmit timestamp", with([](sntp::Reply& r) { r.transmit = {}; }), server, 123,
         sntp::Verdict::NoTransmitTime},
        {"a transmit timestamp of only a fraction",
         with([](sntp::Reply& r) { r.transmit = {0, 1}; }), server, 123,
         sntp::Verdict::Accepted},
        // Several faults: the earliest test decides.
        {"version 2 and leap 3",
         with([](sntp::Reply& r) {
             // Version 2 together with leap 3 gives OldVersion, so the version test runs before
             // the leap test.
             r.version = 2;
             r.leap = 3;
         }),
         server, 123, sntp::Verdict::OldVersion},
        {"wrong port and not echoed", with([](sntp::Reply& r) { r.originate = {}; }), server, 9,
         sntp::Verdict::OtherPort},
        {"a kiss-o'-death that does not echo is no kiss-o'-death",
         with([](sntp::Reply& r) {
             // With the echo broken, stratum 0 is not reported as a kiss, so the echo test runs
             // before the kiss test.
             r.stratum = 0;
             r.originate = {};
         }),
         server, 123, sntp::Verdict::NotEchoed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Check takes the reply, the sender's address and port, the expected server address and
        // port, and the timestamp the request went out with.
        EXPECT_EQ(sntp::Check(c.reply, c.fromAddress, c.fromPort, server, 123, sent), c.verdict);
    }
}

// KissCode reads the reference ID as four big-endian characters. It drops trailing NULs and
// replaces bytes that would not print, here 0x0A and 0xFF, with '?'.
TEST(SntpReply, AKissCodeIsItsFourLettersAsTheyStand) {
    const struct {
        uint32_t referenceId;
        const char* code;
    } cases[] = {
        {0x52415445, "RATE"},
        {0x44454E59, "DENY"},
        {0x52535452, "RSTR"},
        {0x41435354, "ACST"},
        {0x58000000, "X"},          // shorter codes end in NULs
        {0x0A41FF42, "?A?B"},       // nothing that would not print
        {0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(sntp::KissCode(c.referenceId), c.code);
    }
}

TEST(SntpReply, TheOffsetIsTheMeanOfBothLegs) {
    // Sent at 100.0, the server received at 110.5 and answered at 110.5, back at 101.0:
    // symmetric 0.5 s legs, server 10 s ahead.
    auto at = [](double unixSeconds) {
        // at builds a timestamp from Unix seconds: the whole part goes through NtpSeconds and the
        // fractional part is scaled by 2^32, so .5 becomes 0x80000000.
        const double whole = std::floor(unixSeconds);
        return Timestamp{sntp::NtpSeconds(static_cast<int64_t>(whole)),
                         static_cast<uint32_t>((unixSeconds - whole) * 4294967296.0)};
    };
    sntp::Reply reply;
    reply.originate = at(1714552200.0);
    reply.receive = at(1714552210.5);
    reply.transmit = at(1714552210.5);
    // The offset is ((110.5 − 100) + (110.5 − 101)) / 2 = (10.5 + 9.5) / 2 = 10.
    EXPECT_NEAR(sntp::ClockOffset(reply, at(1714552201.0)), 10.0, 1e-6);

    // The local clock ahead: negative.
    reply.receive = at(1714552197.25);
    reply.transmit = at(1714552197.5);
    // The offset is ((197.25 − 200) + (197.5 − 201)) / 2 = (−2.75 − 3.5) / 2 = −3.125.
    EXPECT_NEAR(sntp::ClockOffset(reply, at(1714552201.0)), -3.125, 1e-6);

    // Across the era change the difference stays small.
    reply.originate = at(2085978495.5);
    reply.receive = at(2085978496.5);
    reply.transmit = at(2085978496.5);
    EXPECT_NEAR(sntp::ClockOffset(reply, at(2085978496.0)), 0.75, 1e-6);
}

}  // namespace
