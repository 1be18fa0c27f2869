// SPDX-License-Identifier: MIT
// What the simulator's tests share: a fresh state folder of their own for each test, and
// running the built control command as a process.
#pragma once

#include "SimControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace corvanex::sim::testing {

// Points CORVANEX_SIM_STATE_DIR at a new temporary folder and starts it over; at the
// end unregisters any notify routine, closes every adapter and removes the folder.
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

// The environment variable set for the test's span, then put back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

struct ChildResult {
    int exitCode = -1;
    std::string err; // what the child wrote to stderr
};

// Runs `body` in a forked child with its stderr into a pipe; the child's exit code is
// what body returns.
ChildResult inChild(const std::function<int()>& body);

inline constexpr uid_t otherUid = 65534; // nobody

// Runs `body` as the other user (needs root); its exit code, or -1.
int asOtherUser(const std::function<bool()>& body);

} // namespace corvanex::sim::testing
