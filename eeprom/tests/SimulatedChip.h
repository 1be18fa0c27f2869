// SPDX-License-Identifier: MIT
// The engine's tests against the simulated adapter: the library loaded by name from beside
// the test, in a state folder of the test's own.
#pragma once

#include "ApiAdapter.h"
#include "ChipTypes.h"
#include "SimulatedAdapterTest.h"

#include <memory>
#include <vector>

namespace parvex::eeprom::testing {

class SimulatedChip : public SimulatedAdapterTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Fits an erased chip of the type; with a seed, fills it with bytes of the seed.
    std::vector<uint8_t> fit(const ChipType& type, unsigned seed = 0) {
        return fitChip(static_cast<int>(type.libraryType), seed);
    }

    std::unique_ptr<ApiAdapter> adapter_;
};

} // namespace parvex::eeprom::testing
