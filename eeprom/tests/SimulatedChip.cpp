// SPDX-License-Identifier: MIT
// The library as the programs load it, opened for each test.
#include "SimulatedChip.h"

namespace parvex::eeprom::testing {

void SimulatedChip::SetUp() {
    SimulatedAdapterTest::SetUp();
    if (HasFatalFailure())
        return;
    adapter_ = std::make_unique<ApiAdapter>(loadCorvaneLibraryByName);
    ASSERT_EQ(adapter_->loadError(), "");
    ASSERT_NE(adapter_->Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
}

void SimulatedChip::TearDown() {
    if (adapter_)
        adapter_->Corvane_CloseDevice(0);
    SimulatedAdapterTest::TearDown();
}

} // namespace parvex::eeprom::testing
