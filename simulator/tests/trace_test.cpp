// SPDX-License-Identifier: MIT
// The wire trace: what the recorder keeps of each bus condition, the ring's bounds, its
// file form, the listing, and a VCD that an I2C decoder reads back into the same bytes.
#include "ChipTypes.h"
#include "CorvaneX.h"
#include "EepromChip.h"
#include "I2cBus.h"
#include "I2cMaster.h"
#include "WireTrace.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace corvanex::sim::testing {
namespace {

using namespace std::chrono_literals;

// A 24C02 chip on an I2C bus with a recorder attached. A clockHz of 0 gives transactions whose
// clockHz is 0, as the random read test checks.
struct Traced {
    explicit Traced(uint32_t clockHz = 0)
        : bus(clockHz), recorder(1'700'000'000'000'000'000, clockHz) {
        bus.attach(chip);
        bus.setRecorder(&recorder);
    }
    // What was recorded so far, as the library keeps it.
    WireTrace ring() {
        // The recorder's finished transactions are put through WireTrace::append, so the ring's
        // bounds apply to them.
        WireTrace trace;
        for (auto& tr : recorder.take())
            trace.append(std::move(tr));
        return trace;
    }
    EepromChip chip{CORVANE_24C02};
    I2cBus bus;
    WireRecorder recorder;
};

// The last field is the time, left at 0. Start and stop are marked as coming from the master.
WireEvent start(WireEventKind kind = WireEventKind::Start) {
    return {kind, 0, true, false, 1, 0};
}
WireEvent byte(uint8_t value, bool fromMaster, bool ack, uint32_t repeat = 1) {
    return {WireEventKind::Byte, value, fromMaster, ack, repeat, 0};
}
WireEvent stop() {
    return {WireEventKind::Stop, 0, true, false, 1, 0};
}

// Times are checked apart; here only what went over the wire.
std::vector<WireEvent> untimed(std::vector<WireEvent> events) {
    for (auto& e : events)
        e.timeNs = 0;
    return events;
}

// The counter is set to 0 so that the byte read can only come from address 0x10, set by the dummy
// write. A0 and A1 are 0x50 shifted left with the write or read bit. The read byte is ACKed by the
// chip but NAKed by the master.
TEST(Recorder, ARandomReadAsADecoderShowsIt) {
    Traced t;
    t.chip.setAddressCounter(0);
    uint8_t value = 0;
    ASSERT_TRUE(i2c::readByte(t.bus, 0x50, 0x10, value));
    const auto done = t.recorder.take();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].clockHz, 0u);
    EXPECT_EQ(done[0].events,
              (std::vector<WireEvent>{start(), byte(0xA0, true, true), byte(0x10, true, true),
                                      start(WireEventKind::RepeatedStart), byte(0xA1, true, true),
                                      byte(0xFF, false, false), stop()}))
        << "the master refuses the last byte it reads";
}

// At 100 kHz a bit lasts 10 µs. The start takes one bit, and each byte takes nine bits (8 data and
// the acknowledge), 90 µs: 0, 10000, 100000, 190000, then the stop at 280000. The poll's wall time
// is 290000 later, after the stop's own bit.
TEST(Recorder, TimesAtTheBusClock) {
    Traced t(100000);
    ASSERT_TRUE(i2c::writeByte(t.bus, 0x50, 0, 1));
    const auto done = t.recorder.take();
    ASSERT_EQ(done.size(), 2u) << "the write, then the poll";
    std::vector<int64_t> times;
    for (const auto& e : done[0].events)
        times.push_back(e.timeNs);
    EXPECT_EQ(times, (std::vector<int64_t>{0, 10'000, 100'000, 190'000, 280'000}));
    EXPECT_EQ(done[1].wallNs - done[0].wallNs, 290'000);
}

// A poll is a start and an address byte, 10 + 90 = 100 µs at 100 kHz, so a 5 ms write cycle gives
// 5,000,000 / 100,000 = 50 NAKed polls. They are recorded as one byte event with repeat 50,
// followed by the ACKed one.
TEST(Recorder, PollingABusyChipIsOneEventWithItsCount) {
    Traced t(100000);
    t.chip.setWriteCycleTime(5ms);
    ASSERT_TRUE(i2c::writeByte(t.bus, 0x50, 0, 1));
    const auto done = t.recorder.take();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(untimed(done[1].events), (std::vector<WireEvent>{start(), byte(0xA0, true, false, 50),
                                                               start(WireEventKind::RepeatedStart),
                                                               byte(0xA0, true, true), stop()}));
}

// The recorder is made with 5 as its first argument and a clock of 0. A three-byte EPP data write
// becomes a single transaction holding all three bytes.
TEST(Recorder, ParallelCyclesAreOneEntryWithTheirBytes) {
    WireRecorder recorder(5, 0);
    const uint8_t bytes[3] = {1, 2, 3};
    recorder.parallel(WireBus::EppData, true, bytes, 3);
    const auto done = recorder.take();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].bus, WireBus::EppData);
    EXPECT_TRUE(done[0].write);
    EXPECT_EQ(done[0].bytes, (std::vector<uint8_t>{1, 2, 3}));
}

// A 24C02 read is start, A0, one word address byte, repeated start, A1, then the data bytes and
// the stop, so there are N + 6 events. The events kept stop at the bound and end with the Stop,
// and the rest are counted in dropped.
TEST(Recorder, AnEndlessTransactionKeepsItsHeadAndCountsTheRest) {
    Traced t;
    std::vector<uint8_t> out(WireTrace::maxEventsPerTransaction + 100);
    ASSERT_TRUE(i2c::readEeprom(t.bus, chipType(CORVANE_24C02), 0,
                                static_cast<uint32_t>(out.size()), out.data()));
    const auto done = t.recorder.take();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].events.size(), WireTrace::maxEventsPerTransaction);
    EXPECT_EQ(done[0].events.back().kind, WireEventKind::Stop);
    EXPECT_EQ(done[0].events.size() + done[0].dropped, out.size() + 6);
}

// ---- the ring and its file ----

WireTransaction parallelEntry(size_t bytes, uint8_t mark) {
    WireTransaction t;
    t.bus = WireBus::MemAddress0;
    t.write = true;
    t.bytes.assign(bytes, mark);
    return t;
}

// After maxTransactions + 10 one-byte entries the oldest 10 are gone, so the front holds mark 10.
// The back's expected mark is cast to uint8_t so it matches the mark that wrapped.
TEST(Ring, KeepsTheLastTransactionsWithinItsBounds) {
    WireTrace trace;
    for (size_t i = 0; i < WireTrace::maxTransactions + 10; ++i)
        trace.append(parallelEntry(1, static_cast<uint8_t>(i)));
    ASSERT_EQ(trace.transactions.size(), WireTrace::maxTransactions);
    EXPECT_EQ(trace.transactions.front().bytes[0], 10);
    EXPECT_EQ(trace.transactions.back().bytes[0],
              static_cast<uint8_t>(WireTrace::maxTransactions + 9));

    // Ten entries are then added, each as large as a transaction may be. Their bytes, summed over
    // the kept entries, must stay within maxEvents, the newest (mark 9) must still be last, and
    // the serialised form must fit maxFileSize.
    for (int i = 0; i < 10; ++i)
        trace.append(parallelEntry(WireTrace::maxEventsPerTransaction, static_cast<uint8_t>(i)));
    size_t total = 0;
    for (const auto& t : trace.transactions)
        total += t.bytes.size();
    EXPECT_LE(total, WireTrace::maxEvents);
    EXPECT_EQ(trace.transactions.back().bytes[0], 9);
    EXPECT_LE(trace.serialise().size(), WireTrace::maxFileSize);
}

TEST(Ring, FileFormRoundTripsAndRefusesDamage) {
    Traced t(400000);
    uint8_t value;
    ASSERT_TRUE(i2c::readByte(t.bus, 0x50, 3, value));
    WireTrace trace = t.ring();
    trace.append(parallelEntry(4, 0xAB));
    const auto bytes = trace.serialise();
    const auto back = WireTrace::parse(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->transactions, trace.transactions);

    // Flipping bit 0x20 at the first byte, at offset 9, in the middle or at the last byte must
    // each make parse fail. So must a file cut 5 bytes short and an empty one.
    for (size_t at : {size_t(0), size_t(9), bytes.size() / 2, bytes.size() - 1}) {
        auto damaged = bytes;
        damaged[at] ^= 0x20;
        EXPECT_FALSE(WireTrace::parse(damaged)) << "byte " << at;
    }
    EXPECT_FALSE(WireTrace::parse(std::vector<uint8_t>(bytes.begin(), bytes.end() - 5)));
    EXPECT_FALSE(WireTrace::parse({}));
}

// ---- the listing ----

TEST(Listing, ShowsEachConditionAndByteWithItsAcknowledge) {
    // With a 5 ms write cycle at 100 kHz, the poll transaction lists its NAKed attempts as one
    // line, "x50".
    Traced t(100000);
    t.chip.setWriteCycleTime(5ms);
    ASSERT_TRUE(i2c::writeByte(t.bus, 0x50, 0x10, 0x5A));
    WireTrace trace = t.ring();
    trace.append(parallelEntry(2, 0x7E));
    std::ostringstream all, last;
    // A count of 0 lists every transaction. A count of 1 lists only the newest, #3, as the checks
    // on `last` show.
    listTrace(trace, 0, all);
    listTrace(trace, 1, last);
    for (const char* part :
         {"#1  I2C", "at 100 kHz", "0.000 us  S   start", "10.000 us  A0  address 50H, write  ACK",
          "10  data written     ACK", "5A  data written     ACK", "P   stop", "#2  I2C",
          "A0  address 50H, write  NAK  x50", "Sr  repeated start", "#3  MEM address 0",
          "written, 2 bytes: 7E 7E"})
        EXPECT_NE(all.str().find(part), std::string::npos) << part << '\n' << all.str();
    EXPECT_EQ(last.str().find("#1"), std::string::npos) << last.str();
    EXPECT_NE(last.str().find("#3  MEM address 0"), std::string::npos) << last.str();
}

// ---- the VCD, read back by a small I2C decoder ----

struct Decoded {
    std::string text; // "S A0+ 10+ Sr A1+ 55- P", + for ACK, - for NAK
    int64_t lastTime = 0;
};

// Starting high, the levels of SCL ('!') and SDA ('"') are tracked from each value line after
// $enddefinitions. A falling SDA with SCL high is a start, or Sr inside a transaction, and a
// rising SDA is a stop. On each SCL rise SDA is sampled: eight bits, most significant first, then
// the acknowledge, which is '+' when low.
Decoded decodeVcd(const std::string& vcd) {
    std::istringstream in(vcd);
    std::string line;
    std::map<char, int> level{{'!', 1}, {'"', 1}};
    Decoded d;
    bool inTransaction = false;
    int bits = 0;
    unsigned value = 0;
    bool header = true;
    while (std::getline(in, line)) {
        if (header) {
            header = line.rfind("$enddefinitions", 0) != 0;
            continue;
        }
        // Blank lines and $ commands such as $dumpvars carry no level change.
        if (line.empty() || line[0] == '$')
            continue;
        if (line[0] == '#') {
            d.lastTime = std::stoll(line.substr(1));
            continue;
        }
        // A value line is a level digit followed by the one-character signal id.
        const int v = line[0] - '0';
        const char id = line[1];
        const int before = level[id];
        level[id] = v;
        if (id == '"' && level['!'] == 1 && before == 1 && v == 0) { // SDA falls, SCL high
            d.text += inTransaction ? "Sr " : "S ";
            inTransaction = true;
            bits = 0;
            value = 0;
        } else if (id == '"' && level['!'] == 1 && before == 0 && v == 1) { // SDA rises
            d.text += "P ";
            inTransaction = false;
        } else if (id == '!' && before == 0 && v == 1 && inTransaction) { // SCL rises: a bit
            if (bits < 8) {
                value = value << 1 | static_cast<unsigned>(level['"']);
                ++bits;
            } else {
                char text[8];
                std::snprintf(text, sizeof text, "%02X%c ", value, level['"'] ? '-' : '+');
                d.text += text;
                bits = 0;
                value = 0;
            }
        }
    }
    return d;
}

TEST(Vcd, AnI2cDecoderReadsBackTheBytesAndAcknowledges) {
    // A write cycle of 0 means the single poll is ACKed at once ("S A0+ P"). The master NAKs the
    // one byte it reads. The MEM entry draws nothing on SCL or SDA.
    Traced t; // no clock: drawn at 100 kHz
    t.chip.setWriteCycleTime(0ns);
    ASSERT_TRUE(i2c::writeByte(t.bus, 0x50, 0x10, 0x5A));
    uint8_t value;
    ASSERT_TRUE(i2c::readByte(t.bus, 0x50, 0x10, value));
    ASSERT_EQ(value, 0x5A);
    WireTrace trace = t.ring();
    trace.append(parallelEntry(2, 0x7E)); // not on the I2C lines
    std::ostringstream vcd;
    writeVcd(trace, vcd);
    EXPECT_NE(vcd.str().find("$var wire 1 ! SCL $end"), std::string::npos);
    EXPECT_NE(vcd.str().find("$timescale 1 ns $end"), std::string::npos);
    EXPECT_EQ(decodeVcd(vcd.str()).text, "S A0+ 10+ 5A+ P "
                                         "S A0+ P "
                                         "S A0+ 10+ Sr A1+ 5A- P ");
}

// At 400 kHz with a 1 ms cycle, the first poll opens with S and each further NAKed poll with Sr,
// as many as the recorded repeat. The ACKed address and the stop follow.
TEST(Vcd, PollsAreDrawnEveryOneAndTimesFollowTheClock) {
    Traced t(400000);
    t.chip.setWriteCycleTime(1ms);
    ASSERT_TRUE(i2c::writeByte(t.bus, 0x50, 0x10, 0x5A));
    WireTrace trace = t.ring();
    std::ostringstream vcd;
    writeVcd(trace, vcd);
    const Decoded d = decodeVcd(vcd.str());
    std::string expected = "S A0+ 10+ 5A+ P S A0- ";
    const uint32_t polls = trace.transactions[1].events[1].repeat;
    ASSERT_GT(polls, 1u);
    for (uint32_t i = 1; i < polls; ++i)
        expected += "Sr A0- ";
    expected += "Sr A0+ P ";
    EXPECT_EQ(d.text, expected);
    // The write, its cycle and the stop all lie within the dump: over 1 ms at 400 kHz.
    EXPECT_GT(d.lastTime, 1'000'000);
}

} // namespace
} // namespace corvanex::sim::testing
