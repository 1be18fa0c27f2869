// SPDX-License-Identifier: MIT
// The simulated 24-series EEPROMs on the I2C bus, driven by any sequence of start, write,
// read and stop: one or two chips of any types, erased or holding data, each followed by
// a plain model of the chip's side of the protocol. Every acknowledge, every byte read,
// every address counter and every write cycle must agree with the model, the memory
// keeps its size, erased memory reads as FFH, and only a stop ending a page write
// changes the memory, within that page, unless the first chip's write-protect pin is
// high. A wire recorder on the bus keeps every condition (a run of refused polls as one
// byte with its count), and its ring survives its file form.
#include "ChipTypes.h"
#include "EepromChip.h"
#include "FuzzSupport.h"
#include "I2cBus.h"
#include "WireTrace.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

using namespace corvanex::sim;

namespace {

// The chip as its datasheet describes it, written out plainly.
class ChipModel {
public:
    ChipModel(int type, std::vector<uint8_t> memory)
        : chip(chipType(type)), memory(std::move(memory)), page(chip.pageSize) {}

    void start() {
        phase = Phase::DeviceAddress;
        addressBytesTaken = 0;
        clearPage();
    }

    bool write(uint8_t byte) {
        switch (phase) {
        case Phase::DeviceAddress: {
            const unsigned address7 = byte >> 1;
            const unsigned pins = address7 & 7;
            if ((address7 & 0x78) != 0x50 || (pins >> chip.blockBits) != 0) {
                phase = Phase::Idle;
                return false;
            }
            if (byte & 1) {
                phase = Phase::Reading;
                return true;
            }
            block = pins;
            addressSoFar = 0;
            addressBytesTaken = 0;
            phase = Phase::Address;
            return true;
        }
        case Phase::Address:
            addressSoFar = addressSoFar << 8 | byte;
            if (++addressBytesTaken < chip.addressBytes)
                return true;
            addressBytesTaken = 0;
            counter = (block << (8 * chip.addressBytes) | addressSoFar) % chip.capacity;
            pageBase = counter - counter % chip.pageSize;
            clearPage();
            phase = Phase::Data;
            return true;
        case Phase::Data:
            page[counter - pageBase] = byte;
            counter = pageBase + (counter - pageBase + 1) % chip.pageSize;
            return true;
        default:
            return false;
        }
    }

    uint8_t read() {
        if (phase != Phase::Reading)
            return 0xFF;
        const uint8_t byte = memory[counter];
        counter = (counter + 1) % chip.capacity;
        return byte;
    }

    // True when a write cycle begins: some data byte of a page write was sent.
    bool stop() {
        const bool anyLoaded =
            std::any_of(page.begin(), page.end(), [](const auto& b) { return b.has_value(); });
        const bool commit = phase == Phase::Data && anyLoaded && !writeProtect;
        if (commit) {
            for (uint32_t i = 0; i < chip.pageSize; ++i)
                if (page[i])
                    memory[pageBase + i] = *page[i];
            written = true;
            lastPage = pageBase;
        }
        clearPage();
        phase = Phase::Idle;
        addressBytesTaken = 0;
        return commit;
    }

    const ChipType chip;
    std::vector<uint8_t> memory;
    bool writeProtect = false;
    uint32_t counter = 0;
    bool written = false;
    uint32_t lastPage = 0;

private:
    enum class Phase { Idle, DeviceAddress, Address, Data, Reading };

    void clearPage() { std::fill(page.begin(), page.end(), std::nullopt); }

    Phase phase = Phase::Idle;
    uint32_t block = 0;
    uint32_t addressSoFar = 0;
    int addressBytesTaken = 0;
    uint32_t pageBase = 0;
    std::vector<std::optional<uint8_t>> page;
};

std::vector<uint8_t> initialMemory(int type, bool erased, uint8_t seed) {
    std::vector<uint8_t> memory(chipType(type).capacity, 0xFF);
    if (!erased)
        for (size_t i = 0; i < memory.size(); ++i)
            memory[i] = static_cast<uint8_t>(i * 37 + seed * 101 + (i >> 8));
    return memory;
}

struct Device {
    Device(int type, bool erased, uint8_t seed)
        : type(type), erased(erased),
          chip(erased ? EepromChip(type) : EepromChip(type, initialMemory(type, false, seed))),
          model(type, initialMemory(type, erased, seed)) {}

    int type;
    bool erased;
    EepromChip chip;
    ChipModel model;
};

class Run {
public:
    explicit Run(FuzzInput& in) : in_(in) {
        const int firstType = in.byte() % chipTypeCount;
        const uint8_t flags = in.byte();
        const int secondType = in.byte() % chipTypeCount;
        devices_.push_back(std::make_unique<Device>(firstType, !(flags & 1), flags >> 3));
        if (flags & 2)
            devices_.push_back(std::make_unique<Device>(secondType, !(flags & 4), ~flags));
        if (flags & 0x80) {
            devices_[0]->chip.setWriteProtect(true);
            devices_[0]->model.writeProtect = true;
        }
        for (auto& device : devices_)
            bus_.attach(device->chip);
        bus_.setRecorder(&recorder_);
    }

    void operator()() {
        while (!in_.empty()) {
            const uint8_t op = in_.byte();
            const unsigned arg = op >> 3;
            switch (op & 7) {
            case 0:
                start();
                break;
            case 1:
                stop();
                break;
            case 2:
                write(in_.byte());
                break;
            case 3: // a device address of the EEPROMs' range
                write(static_cast<uint8_t>(0xA0 | (arg & 7) << 1 | (arg >> 3 & 1)));
                break;
            case 4:
                for (unsigned i = 0; i <= arg; ++i)
                    read();
                break;
            case 5:
                for (unsigned i = 0; i <= arg && !in_.empty(); ++i)
                    write(in_.byte());
                break;
            case 6: // a random write's prefix: start, device address, cell address
                start();
                write(static_cast<uint8_t>(0xA0 | (arg & 7) << 1));
                write(in_.byte());
                write(in_.byte());
                break;
            case 7: // a random read: start, device address for reading, bytes
                start();
                write(static_cast<uint8_t>(0xA1 | (arg & 7) << 1));
                for (unsigned i = 0; i <= (arg >> 3); ++i)
                    read();
                break;
            }
        }
        stop();
        for (auto& device : devices_)
            FUZZ_CHECK(device->chip.memory() == device->model.memory,
                       "the memory of a " + name(*device) + " differs from the model's");
        checkTrace();
    }

private:
    static std::string name(const Device& device) {
        return std::string(chipType(device.type).name);
    }

    void start() {
        bus_.start();
        ++clocks_;
        ++conditions_;
        open_ = true;
        for (auto& device : devices_)
            device->model.start();
        checkState("start");
    }

    void write(uint8_t byte) {
        const bool ack = bus_.write(byte);
        clocks_ += 9;
        conditions_ += open_;
        bool expected = false;
        for (auto& device : devices_)
            expected = device->model.write(byte) || expected;
        FUZZ_CHECK(ack == expected, "write " + hexDump(std::span(&byte, 1)) +
                                        (ack ? "acknowledged" : "not acknowledged"));
        checkState("write");
    }

    void read() {
        const uint8_t byte = bus_.read();
        clocks_ += 9;
        conditions_ += open_;
        uint8_t expected = 0xFF;
        bool anyWritten = false, allErased = true;
        for (auto& device : devices_) {
            expected &= device->model.read();
            anyWritten = anyWritten || device->model.written;
            allErased = allErased && device->erased;
        }
        FUZZ_CHECK(byte == expected,
                   "read " + std::to_string(byte) + ", not " + std::to_string(expected));
        // Erased memory that nothing was written into reads as FFH however it is addressed.
        if (allErased && !anyWritten)
            FUZZ_CHECK(byte == 0xFF, "erased memory read as " + std::to_string(byte));
        checkState("read");
    }

    void stop() {
        bus_.stop();
        ++clocks_;
        conditions_ += open_;
        open_ = false;
        for (auto& device : devices_) {
            if (device->model.stop()) {
                // The page just written, and nothing else, may have changed.
                const uint32_t base = device->model.lastPage;
                const uint32_t size = device->model.chip.pageSize;
                const auto& memory = device->chip.memory();
                FUZZ_CHECK(std::equal(memory.begin() + base, memory.begin() + base + size,
                                      device->model.memory.begin() + base),
                           "page " + std::to_string(base) + " of a " + name(*device) + " holds " +
                               hexDump(std::span(memory).subspan(base, size)) + "not " +
                               hexDump(std::span(device->model.memory).subspan(base, size)));
            }
        }
        checkState("stop");
    }

    void checkState(const char* after) {
        for (auto& device : devices_) {
            const EepromChip& chip = device->chip;
            const ChipModel& model = device->model;
            FUZZ_CHECK(chip.type() == device->type, std::string("type changed after ") + after);
            FUZZ_CHECK(chip.memory().size() == model.chip.capacity,
                       "a " + name(*device) + " holds " + std::to_string(chip.memory().size()) +
                           " bytes after " + after);
            FUZZ_CHECK(chip.addressCounter() == model.counter,
                       "a " + name(*device) + "'s address counter is " +
                           std::to_string(chip.addressCounter()) + ", not " +
                           std::to_string(model.counter) + ", after " + after);
            FUZZ_CHECK(chip.modified() == model.written,
                       std::string("modified() wrong after ") + after);
        }
        // One clock for each start and stop, nine a byte; the chips' write cycles take no
        // time here, so they never make a chip busy.
        using std::chrono::nanoseconds;
        FUZZ_CHECK(bus_.elapsed() == nanoseconds(clocks_),
                   std::string("wire time after ") + after + ": " +
                       std::to_string(bus_.elapsed().count()) + " ns, not " +
                       std::to_string(clocks_));
    }

    FuzzInput& in_;
    std::vector<std::unique_ptr<Device>> devices_;
    // Every condition while a transaction is open is recorded, or counted as dropped; a
    // byte event with a count stands for that many tries, each after a repeated start.
    void checkTrace() {
        WireTrace ring;
        uint64_t kept = 0;
        for (auto& t : recorder_.take()) {
            kept += t.dropped;
            for (const WireEvent& e : t.events) {
                FUZZ_CHECK(e.repeat >= 1, "a byte event without a count");
                kept += e.kind == WireEventKind::Byte ? 2 * uint64_t(e.repeat) - 1 : 1;
            }
            FUZZ_CHECK(t.events.size() <= WireTrace::maxEventsPerTransaction,
                       "a transaction over its bound");
            ring.append(std::move(t));
        }
        FUZZ_CHECK(kept == conditions_, "the trace holds " + std::to_string(kept) +
                                            " conditions, not " + std::to_string(conditions_));
        const auto back = WireTrace::parse(ring.serialise());
        FUZZ_CHECK(back && back->transactions == ring.transactions,
                   "the ring changed through its file form");
    }

    I2cBus bus_{1'000'000'000}; // one clock a nanosecond
    WireRecorder recorder_{0, 1'000'000'000};
    bool open_ = false;       // a start came, its stop not yet
    uint64_t conditions_ = 0; // starts, bytes and stops the recorder should see
    uint64_t clocks_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    Run run(in);
    run();
    return 0;
}
