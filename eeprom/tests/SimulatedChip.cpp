// SPDX-License-Identifier: MIT
// A state folder per test, and the library as the programs load it.
#include "SimulatedChip.h"

#include <cstdlib>
#include <random>

namespace parvex::eeprom::testing {

namespace fs = std::filesystem;

std::vector<uint8_t> randomBytes(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(generator());
    return bytes;
}

void SimulatedChip::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "parvex-eeprom-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    stateDir_ = dir_ / "state";
    ::setenv("CORVANEX_SIM_STATE_DIR", stateDir_.c_str(), 1);
    sim().reset();
    adapter_ = std::make_unique<ApiAdapter>(loadCorvaneLibraryByName);
    ASSERT_EQ(adapter_->loadError(), "");
    ASSERT_NE(adapter_->Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
}

void SimulatedChip::TearDown() {
    if (adapter_)
        adapter_->Corvane_CloseDevice(0);
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::vector<uint8_t> SimulatedChip::fit(const ChipType& type, unsigned seed) {
    sim().setChipType(static_cast<int>(type.libraryType));
    if (!seed)
        return std::vector<uint8_t>(type.capacity, 0xFF);
    auto bytes = randomBytes(type.capacity, seed);
    sim().writeChip(bytes);
    return bytes;
}

} // namespace parvex::eeprom::testing
