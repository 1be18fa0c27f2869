// SPDX-License-Identifier: MIT
// Recording the wire trace, its ring and its file form.
#include "WireTrace.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <zlib.h>

namespace corvanex::sim {

namespace {

// Every trace file begins with these eight bytes; parse refuses anything else.
constexpr char traceMagic[8] = {'C', 'V', 'X', 'T', 'R', 'A', 'C', '1'};
// One I2C event on file: kind, value, flags, repeat (4) and timeNs (8), in the order
// putTransaction writes them.
constexpr size_t eventSize = 1 + 1 + 1 + 4 + 8;
// bus, write, wallNs (8), clockHz (4), dropped (8) and the event or byte count (4): 26 bytes that
// getTransaction checks for up front.
constexpr size_t transactionHeaderSize = 1 + 1 + 8 + 4 + 8 + 4;

// zlib's CRC-32, begun from 0.
uint32_t checksum(const uint8_t* data, size_t size) {
    return static_cast<uint32_t>(::crc32_z(0, data, size));
}

// What a transaction counts against maxEvents: its events for I2C, its kept bytes for the parallel
// port.
size_t weight(const WireTransaction& t) {
    return t.bus == WireBus::I2c ? t.events.size() : t.bytes.size();
}

class Writer {
public:
    // Little-endian, low byte first; going through uint64_t keeps the bit pattern of negative
    // int64_t values.
    template <class T> void put(T value) {
        for (size_t i = 0; i < sizeof(T); ++i)
            out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
    }
    std::vector<uint8_t> out;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Fails without advancing when fewer than sizeof(T) bytes remain, and reassembles the value
    // low byte first.
    template <class T> bool get(T& value) {
        if (size_ - pos_ < sizeof(T))
            return false;
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v |= uint64_t(data_[pos_ + i]) << (8 * i);
        pos_ += sizeof(T);
        value = static_cast<T>(v);
        return true;
    }
    size_t left() const { return size_ - pos_; }
    const uint8_t* here() const { return data_ + pos_; }
    void skip(size_t n) { pos_ += n; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace

// Oldest transactions are dropped until both the count and the total weight fit, but the newest is
// always kept, even when it alone exceeds maxEvents.
void WireTrace::append(WireTransaction transaction) {
    transactions.push_back(std::move(transaction));
    size_t total = 0;
    for (const auto& t : transactions)
        total += weight(t);
    while (transactions.size() > 1 &&
           (transactions.size() > maxTransactions || total > maxEvents)) {
        total -= weight(transactions.front());
        transactions.pop_front();
    }
}

namespace {

// Field order and widths must match getTransaction and the two size constants above.
void putTransaction(Writer& w, const WireTransaction& t) {
    w.put<uint8_t>(static_cast<uint8_t>(t.bus));
    w.put<uint8_t>(t.write);
    w.put<int64_t>(t.wallNs);
    w.put<uint32_t>(t.clockHz);
    w.put<uint64_t>(t.dropped);
    if (t.bus == WireBus::I2c) {
        w.put<uint32_t>(static_cast<uint32_t>(t.events.size()));
        for (const auto& e : t.events) {
            w.put<uint8_t>(static_cast<uint8_t>(e.kind));
            w.put<uint8_t>(e.value);
            w.put<uint8_t>((e.fromMaster ? 1 : 0) | (e.ack ? 2 : 0));
            w.put<uint32_t>(e.repeat);
            w.put<int64_t>(e.timeNs);
        }
    } else {
        w.put<uint32_t>(static_cast<uint32_t>(t.bytes.size()));
        w.out.insert(w.out.end(), t.bytes.begin(), t.bytes.end());
    }
}

// Because the full header size is checked first, none of the six gets below can run short.
std::optional<WireTransaction> getTransaction(Reader& r) {
    WireTransaction t;
    uint8_t bus = 0, write = 0;
    uint32_t n = 0;
    if (r.left() < transactionHeaderSize)
        return std::nullopt;
    r.get(bus);
    r.get(write);
    r.get(t.wallNs);
    r.get(t.clockHz);
    r.get(t.dropped);
    r.get(n);
    // The count is bounded before anything is resized, so a corrupt count cannot trigger a huge
    // allocation.
    if (bus > static_cast<uint8_t>(WireBus::MemAddress1) || write > 1 ||
        n > WireTrace::maxEventsPerTransaction)
        return std::nullopt;
    t.bus = static_cast<WireBus>(bus);
    t.write = write == 1;
    if (t.bus == WireBus::I2c) {
        if (r.left() < n * eventSize)
            return std::nullopt;
        t.events.resize(n);
        for (auto& e : t.events) {
            uint8_t kind = 0, flags = 0;
            r.get(kind);
            r.get(e.value);
            r.get(flags);
            r.get(e.repeat);
            r.get(e.timeNs);
            // A repeat of 0 is refused: the recorder begins every event at 1.
            if (kind > static_cast<uint8_t>(WireEventKind::Stop) || flags > 3 || e.repeat == 0)
                return std::nullopt;
            e.kind = static_cast<WireEventKind>(kind);
            e.fromMaster = flags & 1;
            e.ack = flags & 2;
        }
    } else {
        if (r.left() < n)
            return std::nullopt;
        t.bytes.assign(r.here(), r.here() + n);
        r.skip(n);
    }
    return t;
}

} // namespace

// A single transaction with neither magic nor checksum; parseTransaction requires that it use up
// every byte.
std::vector<uint8_t> serialiseTransaction(const WireTransaction& transaction) {
    Writer w;
    putTransaction(w, transaction);
    return std::move(w.out);
}

std::optional<WireTransaction> parseTransaction(const uint8_t* data, size_t size) {
    Reader r(data, size);
    auto t = getTransaction(r);
    if (!t || r.left() != 0)
        return std::nullopt;
    return t;
}

// Layout: magic, transaction count, the transactions, then a CRC-32 over everything before it,
// magic included.
std::vector<uint8_t> WireTrace::serialise() const {
    Writer w;
    w.out.assign(traceMagic, traceMagic + sizeof traceMagic);
    w.put<uint32_t>(static_cast<uint32_t>(transactions.size()));
    for (const auto& t : transactions)
        putTransaction(w, t);
    w.put<uint32_t>(checksum(w.out.data(), w.out.size()));
    return std::move(w.out);
}

std::optional<WireTrace> WireTrace::parse(const std::vector<uint8_t>& bytes) {
    // The smallest file is the magic, a 4-byte count and a 4-byte CRC. The CRC is checked before
    // any parsing, and trailing bytes are refused.
    if (bytes.size() < sizeof traceMagic + 8 || bytes.size() > maxFileSize ||
        std::memcmp(bytes.data(), traceMagic, sizeof traceMagic) != 0)
        return std::nullopt;
    const size_t body = bytes.size() - 4;
    Reader crc(bytes.data() + body, 4);
    uint32_t stored = 0;
    if (!crc.get(stored) || stored != checksum(bytes.data(), body))
        return std::nullopt;
    Reader r(bytes.data() + sizeof traceMagic, body - sizeof traceMagic);
    uint32_t count = 0;
    if (!r.get(count) || count > maxTransactions)
        return std::nullopt;
    WireTrace trace;
    for (uint32_t i = 0; i < count; ++i) {
        auto t = getTransaction(r);
        if (!t)
            return std::nullopt;
        trace.transactions.push_back(std::move(*t));
    }
    if (r.left() != 0)
        return std::nullopt;
    return trace;
}

// The last slot is kept for the stop, so a capped transaction still ends with one; every other
// event past the cap only increases dropped.
void WireRecorder::add(const WireEvent& event) {
    if (open_->events.size() < WireTrace::maxEventsPerTransaction - 1 ||
        event.kind == WireEventKind::Stop)
        open_->events.push_back(event);
    else
        ++open_->dropped;
}

// A start with nothing open begins a new transaction, whose event times are relative to this
// start. A start while one is open is recorded as a repeated start.
void WireRecorder::start(int64_t busNs) {
    if (!open_) {
        open_ = WireTransaction{};
        open_->wallNs = wallNs_ + busNs;
        open_->clockHz = clockHz_;
        openedAtNs_ = busNs;
        add({WireEventKind::Start, 0, true, false, 1, 0});
        return;
    }
    add({WireEventKind::RepeatedStart, 0, true, false, 1, busNs - openedAtNs_});
}

void WireRecorder::byte(uint8_t value, bool fromMaster, bool ack, int64_t busNs) {
    if (!open_)
        return; // no start: nobody on the bus listens, and a decoder would show nothing
    auto& events = open_->events;
    // A refused address right after a repeated start, the same as the one before it: the
    // master is polling. Count it on the first instead of keeping every try.
    const size_t n = events.size();
    // Polling S A0 NAK, Sr A0 NAK, Sr A0 NAK ends up as S and A0 NAK x3: each matching try removes
    // the trailing Sr and increments the first try's repeat.
    if (fromMaster && !ack && n >= 3 && events[n - 1].kind == WireEventKind::RepeatedStart &&
        events[n - 2].kind == WireEventKind::Byte && events[n - 2].value == value &&
        !events[n - 2].ack && events[n - 2].fromMaster &&
        (events[n - 3].kind == WireEventKind::Start ||
         events[n - 3].kind == WireEventKind::RepeatedStart)) {
        events.pop_back();
        ++events[n - 2].repeat;
        return;
    }
    add({WireEventKind::Byte, value, fromMaster, ack, 1, busNs - openedAtNs_});
}

void WireRecorder::stop(int64_t busNs) {
    if (!open_)
        return;
    add({WireEventKind::Stop, 0, true, false, 1, busNs - openedAtNs_});
    done_.push_back(std::move(*open_));
    open_.reset();
}

// Parallel cycles need no start and carry no bus time. Bytes beyond maxEventsPerTransaction are
// counted in dropped but not kept.
void WireRecorder::parallel(WireBus bus, bool write, const uint8_t* bytes, uint32_t count) {
    WireTransaction t;
    t.bus = bus;
    t.write = write;
    t.wallNs = wallNs_;
    const uint32_t kept = std::min<uint32_t>(count, WireTrace::maxEventsPerTransaction);
    t.bytes.assign(bytes, bytes + kept);
    t.dropped = count - kept;
    done_.push_back(std::move(t));
}

// An open transaction is handed over without its stop, and the next start opens a fresh one; done_
// is left empty.
std::vector<WireTransaction> WireRecorder::take() {
    if (open_) {
        done_.push_back(std::move(*open_));
        open_.reset();
    }
    return std::exchange(done_, {});
}

} // namespace corvanex::sim
