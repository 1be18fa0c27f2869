// SPDX-License-Identifier: MIT
// What the simulator's tests share: a fresh state folder of their own for each test, and
// running the built control command as a process.
#pragma once

#include "SimControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace corvanex::sim::testing {

// Points CORVANEX_SIM_STATE_DIR at a new temporary folder and starts it over; at the
// end unregisters any notify routine, closes the adapter and removes the folder.
class StateDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    SimControl control() const { return SimControl(dir_); }

    std::filesystem::path dir_;
};

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs corvanex-sim (next to the test binary) with the arguments, in the test's state
// folder through the environment. A command still running after `cap` is killed and
// reported with exit code -1, so a command that hangs fails its test instead of the run.
CommandResult runControlCommand(const std::vector<std::string>& args,
                                std::chrono::seconds cap = std::chrono::seconds(60));

std::vector<uint8_t> readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// A pattern that differs from byte to byte and from seed to seed.
std::vector<uint8_t> pattern(size_t size, unsigned seed);

} // namespace corvanex::sim::testing
