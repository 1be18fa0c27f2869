// SPDX-License-Identifier: MIT
// The per-test state folder and the seeded chip contents.
#include "SimulatedAdapterTest.h"

#include <cstdlib>
#include <random>
#include <string>

namespace parvex::eeprom::testing {

namespace fs = std::filesystem;

// Seeds `mt19937` and keeps the low byte of each output, so the same seed and size always give the
// same bytes.
std::vector<uint8_t> randomBytes(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(generator());
    return bytes;
}

void SimulatedAdapterTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "parvex-test-XXXXXX").string();
    // `mkdtemp` replaces the `XXXXXX` in the buffer, so `pattern` then holds the folder it
    // created.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    stateDir_ = dir_ / "state";
    ::setenv("CORVANEX_SIM_STATE_DIR", stateDir_.c_str(), 1);
    sim().reset();
}

void SimulatedAdapterTest::TearDown() {
    std::error_code ec;
    if (!dir_.empty())
        fs::remove_all(dir_, ec);
}

std::vector<uint8_t> SimulatedAdapterTest::fitChip(int libraryType, unsigned seed) {
    sim().setChipType(libraryType);
    // A seed of 0 writes nothing and returns what the chip holds.
    if (!seed)
        return sim().readChip();
    auto bytes = randomBytes(sim().status().chipCapacity, seed);
    sim().writeChip(bytes);
    return bytes;
}

} // namespace parvex::eeprom::testing
