// SPDX-License-Identifier: MIT
// The engine's tests against the simulated adapter: the library loaded by name from beside
// the test, a state folder of the test's own set up through the simulator's control API.
#pragma once

#include "ApiAdapter.h"
#include "ChipTypes.h"
#include "SimControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace parvex::eeprom::testing {

class SimulatedChip : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    corvanex::sim::SimControl sim() const { return corvanex::sim::SimControl(stateDir_); }
    // Fits an erased chip of the type; with a seed, fills it with bytes of the seed.
    std::vector<uint8_t> fit(const ChipType& type, unsigned seed = 0);

    std::filesystem::path dir_, stateDir_;
    std::unique_ptr<ApiAdapter> adapter_;
};

std::vector<uint8_t> randomBytes(size_t size, unsigned seed);

} // namespace parvex::eeprom::testing
