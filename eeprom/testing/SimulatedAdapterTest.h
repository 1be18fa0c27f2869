// SPDX-License-Identifier: MIT
// What the tests over the simulated adapter share, from the engine's up to the programs':
// a state folder of the test's own, set up through the simulator's control API, and
// chip contents made from a seed.
#pragma once

#include "SimControl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace parvex::eeprom::testing {

// Different bytes for every seed.
std::vector<uint8_t> randomBytes(size_t size, unsigned seed);

// A fresh simulated adapter (plugged in, an erased 24C02, no faults) in `stateDir_`, a
// new temporary folder named to the library and to child programs through
// CORVANEX_SIM_STATE_DIR. It lies in `dir_`, where the test's own files go too; both are
// removed at the end.
class SimulatedAdapterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    corvanex::sim::SimControl sim() const { return corvanex::sim::SimControl(stateDir_); }
    // Fits an erased chip of the library's type number; with a seed other than 0, fills it
    // with bytes of the seed. Returns the chip's contents.
    std::vector<uint8_t> fitChip(int libraryType, unsigned seed = 0);

    std::filesystem::path dir_, stateDir_;
};

} // namespace parvex::eeprom::testing
