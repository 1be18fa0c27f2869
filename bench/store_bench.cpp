// SPDX-License-Identifier: MIT
// The state store's cost beside its floor: a persisted 16-byte write through the library
// on chips from the smallest to the largest, against one page written with pwrite and
// made durable with fdatasync in the same folder (what any crash-safe store must at least
// pay); a 16-byte read with the wire trace off and on; and a 1-byte I2C read.
#include "BenchSupport.h"
#include "Rigs.h"

#include "DeviceAdapter.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void Store_Write16(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    bench::fitChip(type);
    bench::makeSheetPages();
    std::vector<uint8_t> data = bench::pattern(16);
    uint32_t address = 0;
    uint8_t count = 0;
    for (auto _ : state) {
        // New bytes each time: bytes the chip already holds are not written again.
        data[0] = ++count;
        if (!DemoAdapter().Corvane_WriteEEPROM(0, type, address, 16, data.data()))
            bench::fail(state, "the library write failed");
        address = (address + 16) % 256;
    }
}

// The floor: one 4 KiB page rewritten in place in a file of the state folder's file
// system, and made durable.
class FloorFile {
public:
    explicit FloorFile(benchmark::State& state)
        : state_(state), path_(bench::sim().stateDir() / "floor.bench"),
          fd_(::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {
        if (fd_ < 0 || ::pwrite(fd_, page_.data(), page_.size(), 0) != ssize_t(page_.size()) ||
            ::fsync(fd_) != 0)
            bench::fail(state_, "the floor's file could not be made");
    }
    ~FloorFile() {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    FloorFile(const FloorFile&) = delete;
    FloorFile& operator=(const FloorFile&) = delete;
    void writePage() {
        ++page_[0];
        if (::pwrite(fd_, page_.data(), page_.size(), 0) != ssize_t(page_.size()) ||
            ::fdatasync(fd_) != 0)
            bench::fail(state_, "the floor's page could not be written");
    }

private:
    benchmark::State& state_;
    std::filesystem::path path_;
    int fd_;
    std::array<uint8_t, 4096> page_{};
};

void Store_Floor_PwriteFdatasync(benchmark::State& state) {
    bench::fitChip(CORVANE_24C02);
    FloorFile floor(state);
    for (auto _ : state)
        floor.writePage();
}

double medianMs(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2] * 1e3;
}

// The floor and the library's 16-byte write in turns, each timed alone, so that both
// medians come from the same minutes of a disk whose speed moves with the machine's
// load: counters floor_ms, write_ms and their ratio.
void Store_Write16_BesideFloor(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    bench::fitChip(type);
    bench::makeSheetPages();
    FloorFile floor(state);
    std::vector<uint8_t> data = bench::pattern(16);
    uint32_t address = 0;
    uint8_t count = 0;
    std::vector<double> floors, writes;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        data[0] = ++count;
        const auto start = Clock::now();
        floor.writePage();
        const auto between = Clock::now();
        if (!DemoAdapter().Corvane_WriteEEPROM(0, type, address, 16, data.data()))
            bench::fail(state, "the library write failed");
        const auto end = Clock::now();
        floors.push_back(std::chrono::duration<double>(between - start).count());
        writes.push_back(std::chrono::duration<double>(end - between).count());
        address = (address + 16) % 256;
    }
    const double floorMs = medianMs(floors);
    const double writeMs = medianMs(writes);
    state.counters["floor_ms"] = floorMs;
    state.counters["write_ms"] = writeMs;
    state.counters["ratio"] = floorMs > 0 ? writeMs / floorMs : 0;
}

void Store_Read16(benchmark::State& state) {
    const bool traced = state.range(0) != 0;
    bench::fitChip(CORVANE_24C02);
    bench::sim().setTrace(traced);
    bench::makeSheetPages();
    std::array<uint8_t, 16> buffer{};
    for (auto _ : state) {
        if (!DemoAdapter().Corvane_ReadEEPROM(0, CORVANE_24C02, 0, 16, buffer.data()))
            bench::fail(state, "the library read failed");
    }
    bench::sim().setTrace(false);
}

// A 1-byte random read (Corvane_ReadI2C) of the same cell again and again, the call the
// property-sheet demo's first page makes: the library's fixed cost of a call that changes
// nothing. Its yardstick is Sim_Folder_Lock (state_bench.cpp), the folder opened, checked
// and locked, which every call pays before it reads anything.
void Store_ReadI2C1(benchmark::State& state) {
    bench::fitChip(CORVANE_24C02);
    bench::makeSheetPages();
    // The image is kept between calls once its file is older than the clock's grain.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    uint8_t byte = 0;
    DemoAdapter().Corvane_ReadI2C(0, 0x50, 0x10, &byte);
    for (auto _ : state) {
        if (!DemoAdapter().Corvane_ReadI2C(0, 0x50, 0x10, &byte))
            bench::fail(state, "the library read failed");
    }
}

} // namespace

BENCHMARK(Store_Write16)
    ->Arg(CORVANE_24C02)
    ->Arg(CORVANE_24C64)
    ->Arg(CORVANE_24C512)
    ->Arg(CORVANE_24C4096)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Store_Floor_PwriteFdatasync)->Unit(benchmark::kMicrosecond);
BENCHMARK(Store_Write16_BesideFloor)
    ->Arg(CORVANE_24C02)
    ->Arg(CORVANE_24C64)
    ->Arg(CORVANE_24C512)
    ->Arg(CORVANE_24C4096)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Store_Read16)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Store_ReadI2C1)->Unit(benchmark::kMicrosecond);
