// SPDX-License-Identifier: MIT
// The state store's cost beside its floor: a persisted 16-byte write through the library
// on the smallest and the largest chip, against one page written with pwrite and made
// durable with fdatasync in the same folder (what any crash-safe store must at least
// pay); and a 16-byte read with the wire trace off and on.
#include "BenchSupport.h"
#include "Rigs.h"

#include "DeviceAdapter.h"

#include <array>
#include <fcntl.h>
#include <unistd.h>

namespace {

void Store_Write16(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    bench::fitChip(type);
    bench::makeSheetPages();
    const std::vector<uint8_t> data = bench::pattern(16);
    uint32_t address = 0;
    for (auto _ : state) {
        if (!DemoAdapter().Corvane_WriteEEPROM(0, type, address, 16, data.data()))
            bench::fail(state, "the library write failed");
        address = (address + 16) % 256;
    }
}

// The floor: one 4 KiB page rewritten in place in a file of the state folder's file
// system, and made durable.
void Store_Floor_PwriteFdatasync(benchmark::State& state) {
    bench::fitChip(CORVANE_24C02);
    const auto path = bench::sim().stateDir() / "floor.bench";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::array<uint8_t, 4096> page{};
    if (fd < 0 || ::pwrite(fd, page.data(), page.size(), 0) != ssize_t(page.size()) ||
        ::fsync(fd) != 0)
        bench::fail(state, "the floor's file could not be made");
    for (auto _ : state) {
        ++page[0];
        if (::pwrite(fd, page.data(), page.size(), 0) != ssize_t(page.size()) ||
            ::fdatasync(fd) != 0)
            bench::fail(state, "the floor's page could not be written");
    }
    ::close(fd);
    ::unlink(path.c_str());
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

} // namespace

BENCHMARK(Store_Write16)->Arg(CORVANE_24C02)->Arg(CORVANE_24C4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(Store_Floor_PwriteFdatasync)->Unit(benchmark::kMicrosecond);
BENCHMARK(Store_Read16)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
