// SPDX-License-Identifier: MIT
// What the simulated library's state folder costs a call: a 16-byte EEPROM write and
// read through the library on the largest chip, and their parts alone (the folder opened,
// checked and locked; the chip image read again after a change; the image written whole).
#include "BenchSupport.h"
#include "Rigs.h"

#include "ChipTypes.h"
#include "DeviceAdapter.h"
#include "StateStore.h"

#include <array>
#include <chrono>
#include <thread>

namespace {

constexpr int k24C4096 = CORVANE_24C4096;

// A 16-byte write through the library the property-sheet demo links, each at the next
// 16 bytes, so that every call changes the chip: the whole 512 KiB image is written.
void Sim_Library_Write16(benchmark::State& state) {
    bench::fitChip(k24C4096);
    bench::makeSheetPages();
    const std::vector<uint8_t> data = bench::pattern(16);
    uint32_t address = 0;
    for (auto _ : state) {
        if (!DemoAdapter().Corvane_WriteEEPROM(0, k24C4096, address, 16, data.data()))
            bench::fail(state, "the library write failed");
        address = (address + 16) % (512 * 1024);
    }
}

// A 16-byte read of a chip that did not change since the last call.
void Sim_Library_Read16(benchmark::State& state) {
    bench::fitChip(k24C4096);
    bench::makeSheetPages();
    std::array<uint8_t, 16> buffer{};
    // The image is kept between calls once its file is older than the clock's grain.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    DemoAdapter().Corvane_ReadEEPROM(0, k24C4096, 0, 16, buffer.data());
    for (auto _ : state) {
        if (!DemoAdapter().Corvane_ReadEEPROM(0, k24C4096, 0, 16, buffer.data()))
            bench::fail(state, "the library read failed");
    }
}

// The state folder opened, checked and locked, and let go.
void Sim_Folder_Lock(benchmark::State& state) {
    bench::fitChip(k24C4096);
    const auto dir = bench::sim().stateDir();
    for (auto _ : state) {
        corvanex::sim::StateFolder folder(dir);
        benchmark::DoNotOptimize(folder);
    }
}

// The chip image read and checked whole, as after another process changed it.
void Sim_Folder_ReadChangedChip(benchmark::State& state) {
    bench::fitChip(k24C4096);
    const auto dir = bench::sim().stateDir();
    corvanex::sim::ChipImage chip;
    for (auto _ : state) {
        corvanex::sim::StateFolder folder(dir);
        chip.source.reset();
        folder.readChip(chip);
        benchmark::DoNotOptimize(chip);
    }
}

// The chip image written whole: through a temporary, flushed, renamed.
void Sim_Folder_WriteChip(benchmark::State& state) {
    bench::fitChip(k24C4096);
    const auto dir = bench::sim().stateDir();
    corvanex::sim::ChipImage chip = corvanex::sim::StateFolder(dir).readChip();
    for (auto _ : state) {
        corvanex::sim::StateFolder folder(dir);
        folder.writeChip(chip);
    }
}

} // namespace

BENCHMARK(Sim_Library_Write16)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sim_Library_Read16)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sim_Folder_Lock)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sim_Folder_ReadChangedChip)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sim_Folder_WriteChip)->Unit(benchmark::kMicrosecond);
