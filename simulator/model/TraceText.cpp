// SPDX-License-Identifier: MIT
// The wire trace for people (a protocol decoder's listing) and for a logic analyser
// (a Value Change Dump of SCL and SDA).
#include "WireTrace.h"

#include "Numbers.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

namespace corvanex::sim {

using parvex::toolbox::hexByte;

namespace {

// Splits the nanoseconds into whole seconds for the local calendar time and a remainder shown in
// microseconds, so 1'500'000'123 ns gives the second-1 time with ".500000" after it.
std::string wallTime(int64_t ns) {
    const time_t seconds = static_cast<time_t>(ns / 1'000'000'000);
    tm local{};
    ::localtime_r(&seconds, &local);
    char text[64];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    // strftime returns how many characters it wrote, so the fraction is appended right after them
    // within the same buffer.
    std::snprintf(text + n, sizeof text - n, ".%06lld",
                  static_cast<long long>(ns % 1'000'000'000 / 1000));
    return text;
}

// MemAddress1 leaves the switch by its break and takes the final return, as would a value outside
// the enumeration.
const char* busName(WireBus bus) {
    switch (bus) {
    case WireBus::I2c:
        return "I2C";
    case WireBus::EppData:
        return "EPP data";
    case WireBus::EppAddress:
        return "EPP address";
    case WireBus::MemAddress0:
        return "MEM address 0";
    case WireBus::MemAddress1:
        break;
    }
    return "MEM address 1";
}

// One line per event, prefixed with the bus time in microseconds only when the transaction was
// recorded with wire timing (clockHz nonzero).
void listI2c(const WireTransaction& t, std::ostream& out) {
    bool addressNext = false;
    bool reading = false;
    for (const WireEvent& e : t.events) {
        std::string line = "    ";
        if (t.clockHz) {
            char time[32];
            std::snprintf(time, sizeof time, "%12.3f us  ", static_cast<double>(e.timeNs) / 1000);
            line += time;
        }
        switch (e.kind) {
        case WireEventKind::Start:
        case WireEventKind::RepeatedStart:
            line += e.kind == WireEventKind::Start ? "S   start" : "Sr  repeated start";
            // The first byte the master sends after any start is decoded as the device address
            // rather than as data.
            addressNext = true;
            break;
        case WireEventKind::Stop:
            line += "P   stop";
            break;
        case WireEventKind::Byte:
            line += hexByte(e.value) + "  ";
            if (addressNext && e.fromMaster) {
                reading = e.value & 1;
                // The 7-bit address is the byte shifted right, with its low bit as R/W: A1H lists
                // as "address 50H, read".
                line += "address " + hexByte(static_cast<uint8_t>(e.value >> 1)) + "H, " +
                        (reading ? "read " : "write");
            } else {
                line += e.fromMaster ? "data written   " : "data read      ";
            }
            line += e.ack ? "  ACK" : "  NAK";
            if (e.repeat > 1)
                line += "  x" + std::to_string(e.repeat) + " (each after a repeated start)";
            addressNext = false;
            break;
        }
        out << line << '\n';
    }
}

// The count includes bytes that were not kept, so it is the number of cycles. Bytes follow at
// sixteen per line, and no colon appears when none were kept.
void listParallel(const WireTransaction& t, std::ostream& out) {
    out << "    " << (t.write ? "written" : "read") << ", " << t.bytes.size() + t.dropped
        << (t.bytes.size() + t.dropped == 1 ? " byte" : " bytes") << (t.bytes.empty() ? "" : ":");
    for (size_t i = 0; i < t.bytes.size(); ++i)
        out << (i % 16 == 0 && i ? "\n     " : "") << ' ' << hexByte(t.bytes[i]);
    out << '\n';
}

// Value changes of the two lines, written only when a line changes.
class VcdWriter {
public:
    // Starts with both lines high at time 0, the same state that writeVcd's $dumpvars declares, so
    // the first call writes only real changes.
    explicit VcdWriter(std::ostream& out) : out_(out) {}

    // A timestamp goes out only before the first change at a new time; "!" is SCL and '"' is SDA,
    // the identifiers declared in the header.
    void set(int64_t time, bool scl, bool sda) {
        if (scl == scl_ && sda == sda_)
            return;
        if (time != time_) {
            out_ << '#' << time << '\n';
            time_ = time;
        }
        if (scl != scl_)
            out_ << (scl ? '1' : '0') << "!\n";
        if (sda != sda_)
            out_ << (sda ? '1' : '0') << "\"\n";
        scl_ = scl;
        sda_ = sda;
    }
    bool scl() const { return scl_; }
    bool sda() const { return sda_; }

private:
    std::ostream& out_;
    int64_t time_ = 0;
    bool scl_ = true;
    bool sda_ = true;
};

// One transaction from `t` on, one clock period `T` per start, stop and bit; returns
// the time at its end.
int64_t drawI2c(VcdWriter& vcd, const WireTransaction& tr, int64_t t, int64_t T) {
    // Each period is split into quarters: SDA changes only while SCL is low, and SCL is high from
    // q to 3q. At 100 kHz, with T = 10000 ns, SCL rises 2500 ns into the bit and falls at 7500 ns.
    const int64_t q = T / 4;
    const auto bit = [&](bool level) {
        vcd.set(t, false, level);
        vcd.set(t + q, true, level);
        vcd.set(t + 3 * q, false, level);
        t += T;
    };
    const auto repeatedStart = [&] {
        vcd.set(t, false, true);
        vcd.set(t + q, true, true);
        vcd.set(t + 2 * q, true, false);
        vcd.set(t + 3 * q, false, false);
        t += T;
    };
    const auto byte = [&](const WireEvent& e) {
        for (int i = 7; i >= 0; --i)
            bit((e.value >> i) & 1);
        // The ninth bit is the acknowledge, which pulls SDA low, so an ACK draws 0 and a NAK draws
        // 1.
        bit(!e.ack);
    };
    bool stopped = false;
    for (const WireEvent& e : tr.events) {
        switch (e.kind) {
        case WireEventKind::Start:
            // A start is SDA falling while SCL is still high, followed by SCL going low at half
            // the period.
            vcd.set(t, true, false);
            vcd.set(t + 2 * q, false, false);
            t += T;
            break;
        case WireEventKind::RepeatedStart:
            repeatedStart();
            break;
        case WireEventKind::Byte:
            byte(e);
            // A folded poll with repeat n is drawn n times, with a repeated start before each
            // extra try, so the waveform shows every try that took place.
            for (uint32_t i = 1; i < e.repeat; ++i) {
                repeatedStart();
                byte(e);
            }
            break;
        case WireEventKind::Stop:
            vcd.set(t, false, false);
            vcd.set(t + q, true, false);
            vcd.set(t + 2 * q, true, true);
            t += T;
            stopped = true;
            break;
        }
    }
    // A transaction taken while still open ends with its lines wherever they were; a stop is drawn
    // so the next transaction begins from idle.
    if (!stopped && (!vcd.scl() || !vcd.sda())) { // a transaction cut short: back to idle
        vcd.set(t, false, false);
        vcd.set(t + q, true, false);
        vcd.set(t + 2 * q, true, true);
        t += T;
    }
    return t;
}

} // namespace

void listTrace(const WireTrace& trace, size_t count, std::ostream& out) {
    const size_t total = trace.transactions.size();
    if (total == 0) {
        out << "The trace is empty.\n";
        return;
    }
    // A count of 0, or one at least the total, lists everything; with 10 transactions and count 3
    // it lists #8 to #10.
    const size_t first = count == 0 || count >= total ? 0 : total - count;
    for (size_t i = first; i < total; ++i) {
        const WireTransaction& t = trace.transactions[i];
        out << '#' << i + 1 << "  " << busName(t.bus) << "  " << wallTime(t.wallNs);
        if (t.clockHz)
            out << "  at " << t.clockHz / 1000.0 << " kHz";
        out << '\n';
        if (t.bus == WireBus::I2c)
            listI2c(t, out);
        else
            listParallel(t, out);
        if (t.dropped)
            out << "    ... and " << t.dropped << " more not kept\n";
    }
}

// Only I2C transactions are drawn; parallel cycles have no lines in this dump.
void writeVcd(const WireTrace& trace, std::ostream& out) {
    out << "$date "
        << (trace.transactions.empty() ? std::string("(empty trace)")
                                       : wallTime(trace.transactions[0].wallNs))
        << " $end\n"
        << "$version corvanex-sim wire trace $end\n"
        << "$comment I2C of the simulated adapter; one clock period per bit $end\n"
        << "$timescale 1 ns $end\n"
        << "$scope module i2c $end\n"
        << "$var wire 1 ! SCL $end\n"
        << "$var wire 1 \" SDA $end\n"
        << "$upscope $end\n"
        << "$enddefinitions $end\n"
        << "#0\n$dumpvars\n1!\n1\"\n$end\n";
    VcdWriter vcd(out);
    constexpr int64_t nominalHz = 100000;
    int64_t t = 0;
    int64_t firstWall = 0, firstAt = 0;
    bool first = true;
    for (const WireTransaction& tr : trace.transactions) {
        if (tr.bus != WireBus::I2c)
            continue;
        // The period in ns: without wire timing a nominal 100 kHz is used, so T = 10000 ns.
        const int64_t T = 1'000'000'000 / (tr.clockHz ? tr.clockHz : nominalHz);
        // Idle lines between transactions: as long as they really were with wire timing
        // on, else ten clocks.
        int64_t begin = t + (first ? T : 10 * T);
        // With wire timing, a later transaction is placed at its wall-clock offset from the first
        // I2C one, but never less than two periods after the previous one ends, so drawings cannot
        // overlap.
        if (tr.clockHz && !first)
            begin = std::max(t + 2 * T, firstAt + (tr.wallNs - firstWall));
        if (first) {
            firstWall = tr.wallNs;
            firstAt = begin;
            first = false;
        }
        t = drawI2c(vcd, tr, begin, T);
    }
    // A final timestamp 1000 ns past the end gives the last level changes a visible duration.
    out << '#' << t + 1000 << '\n';
}

} // namespace corvanex::sim
