// SPDX-License-Identifier: MIT
// The wire trace: what the adapter put on its I2C bus and its parallel port, kept as a
// ring of the last transactions in the state folder while tracing is on. Each I2C
// transaction runs from a start to its stop with every repeated start and every byte and
// its acknowledge; each EPP/MEM transfer is one entry with its bytes. This file holds the
// records and their file form; TraceText.cpp lists them for people and as a VCD.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <vector>

namespace corvanex::sim {

enum class WireEventKind : uint8_t { Start, RepeatedStart, Byte, Stop };

struct WireEvent {
    WireEventKind kind = WireEventKind::Start;
    uint8_t value = 0;      // Byte: the eight bits on SDA
    bool fromMaster = true; // Byte: the adapter drove SDA (else a device did)
    bool ack = false;       // Byte: the ninth bit was pulled low
    // Byte after a start: the start and this byte came this many times in a row, each
    // refused alike (a master polling a busy chip for its acknowledge).
    uint32_t repeat = 1;
    int64_t timeNs = 0; // from the transaction's start, at the bus clock; 0 without one

    bool operator==(const WireEvent&) const = default;
};

enum class WireBus : uint8_t { I2c, EppData, EppAddress, MemAddress0, MemAddress1 };

struct WireTransaction {
    WireBus bus = WireBus::I2c;
    bool write = false;            // parallel: the adapter sent the bytes
    int64_t wallNs = 0;            // when the transfer began (UNIX time)
    uint32_t clockHz = 0;          // the I2C clock with wire timing on, else 0 (no times)
    std::vector<WireEvent> events; // I2C
    std::vector<uint8_t> bytes;    // parallel
    uint64_t dropped = 0;          // events or bytes beyond what one entry keeps

    bool operator==(const WireTransaction&) const = default;
};

// The ring. Appending drops the oldest entries beyond its bounds, so the file it is
// kept in stays small however long tracing runs.
struct WireTrace {
    static constexpr size_t maxTransactions = 256;
    static constexpr size_t maxEvents = 65536; // I2C events and parallel bytes, all told
    static constexpr size_t maxEventsPerTransaction = 8192; // a 4 KiB read, whole
    static constexpr size_t maxFileSize = 64 + maxTransactions * 40 + maxEvents * 16;

    std::deque<WireTransaction> transactions;

    void append(WireTransaction transaction);

    std::vector<uint8_t> serialise() const;
    // Nothing when the bytes are not a trace this version wrote whole.
    static std::optional<WireTrace> parse(const std::vector<uint8_t>& bytes);
};

// One transaction in its file form, as each slot of the state folder's trace file holds
// it: at most maxTransactionSize bytes.
inline constexpr size_t maxTransactionSize =
    1 + 1 + 8 + 4 + 8 + 4 + WireTrace::maxEventsPerTransaction * 15;
std::vector<uint8_t> serialiseTransaction(const WireTransaction& transaction);
// Nothing unless the bytes are exactly one transaction this version wrote.
std::optional<WireTransaction> parseTransaction(const uint8_t* data, size_t size);

// Collects the I2C bus's conditions while a transfer runs. Polling a busy chip comes out
// as one byte event with its count, not thousands of lines.
class WireRecorder {
public:
    WireRecorder(int64_t wallNs, uint32_t clockHz) : wallNs_(wallNs), clockHz_(clockHz) {}

    void start(int64_t busNs);
    void byte(uint8_t value, bool fromMaster, bool ack, int64_t busNs);
    void stop(int64_t busNs);
    // Parallel cycles: one entry, the bytes as they went over.
    void parallel(WireBus bus, bool write, const uint8_t* bytes, uint32_t count);

    // The transactions so far; one cut short by the end of the transfer is closed as it is.
    std::vector<WireTransaction> take();

private:
    void add(const WireEvent& event);

    int64_t wallNs_;
    uint32_t clockHz_;
    int64_t openedAtNs_ = 0; // bus time at the open transaction's start
    std::optional<WireTransaction> open_;
    std::vector<WireTransaction> done_;
};

// The readable listing of the last `count` transactions (all when 0), as a protocol
// decoder would show them: start, each byte with its direction and acknowledge, repeated
// starts, stop, with times when they were taken at a clock.
void listTrace(const WireTrace& trace, size_t count, std::ostream& out);

// The I2C transactions as a Value Change Dump of SCL and SDA, one bit every clock
// period (100 kHz where the trace has no clock), for a logic analyser's I2C decoder.
void writeVcd(const WireTrace& trace, std::ostream& out);

} // namespace corvanex::sim
