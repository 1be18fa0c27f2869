// SPDX-License-Identifier: MIT
// The shared parts of the benchmarks.
#include "BenchSupport.h"

#include "EepromChip.h"
#include "I2cBus.h"
#include "I2cMaster.h"
#include "MessageBoxGate.h"

#include <stdexcept>

namespace bench {

namespace {
// Process-wide; fail sets it and nothing resets it, so any spoiled figure makes main fail. boxes
// gathers the texts the hook catches.
bool failed = false;
std::vector<QString> boxes;
} // namespace

// A new SimControl on each call; nothing is kept here between calls.
corvanex::sim::SimControl sim() {
    return corvanex::sim::SimControl();
}

std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return bytes;
}

std::string hexText() {
    static const char upper[] = "0123456789ABCDEF";
    static const char lower[] = "0123456789abcdef";
    std::string text;
    text.reserve(kLargestText);
    for (uint8_t b : pattern(kLargestLength)) {
        // Odd bytes take lower-case digits and even ones upper-case, so 0x0B gives "0b" and 0x30
        // gives "30".
        const char* digits = (b & 1) ? lower : upper;
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

void fitChip(int chipType) {
    auto control = sim();
    control.setChipType(chipType);
    // Fills the chip's whole capacity for that type with pattern().
    control.writeChip(pattern(corvanex::sim::chipType(chipType).capacity));
}

std::chrono::nanoseconds eepromReadWireTime(int chipType, uint32_t start, uint32_t length,
                                            uint32_t clockHz) {
    using namespace corvanex::sim;
    // A private chip and bus, apart from the simulated device, so measuring the wire time does not
    // touch the state folder; a refused transfer throws, since a figure would then have no wire
    // time to compare with.
    EepromChip chip(chipType);
    I2cBus bus(clockHz);
    bus.attach(chip);
    std::vector<uint8_t> out(length);
    if (!i2c::readEeprom(bus, corvanex::sim::chipType(chipType), start, length, out.data()))
        throw std::runtime_error("the bus model refused the EEPROM read");
    return bus.elapsed();
}

std::chrono::nanoseconds streamWireTime(int chipType, const std::vector<uint8_t>& write,
                                        uint32_t readLength, uint32_t clockHz) {
    using namespace corvanex::sim;
    EepromChip chip(chipType);
    I2cBus bus(clockHz);
    bus.attach(chip);
    std::vector<uint8_t> out(readLength);
    if (!i2c::stream(bus, static_cast<uint32_t>(write.size()), write.data(), readLength,
                     out.data()))
        throw std::runtime_error("the bus model refused the stream transfer");
    return bus.elapsed();
}

void installBoxCounter() {
    setMessageBoxHook([](const MessageBoxRecord& box) {
        boxes.push_back(box.text);
        // Returning Ok lets the code under test go on as though the user had closed the box.
        return QMessageBox::Ok;
    });
}

std::vector<QString> takeBoxes() {
    // Hands back the gathered texts and leaves the list empty.
    return std::exchange(boxes, {});
}

void fail(benchmark::State& state, const std::string& why) {
    failed = true;
    state.SkipWithError(why.c_str());
}

bool anyFailed() {
    return failed;
}

void perUnit(benchmark::State& state, const char* name, double units) {
    // The rate flag multiplies units by iterations and divides by time, and kInvert turns that
    // into time per unit: 4095 units at 2 ms per iteration give about 488 ns.
    state.counters[name] = benchmark::Counter(units, benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

} // namespace bench
