// SPDX-License-Identifier: MIT
// Where the state folder's files are and what a call reads of them: a relative folder
// taken from the working folder once, a folder standing where a file should be (reported,
// and removed by reset when empty), and a repeated read that reads only the state and the
// chip's volatile record.
#include "TestSupport.h"

#include "CorvaneX.h"
#include "SimControl.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace corvanex::sim::testing {
namespace {

namespace fs = std::filesystem;

// ---- a relative folder ----

// The working folder for the test's span, then back.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const fs::path& dir) : old_(fs::current_path()) {
        fs::current_path(dir);
    }
    ~ScopedWorkingFolder() { fs::current_path(old_); }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    fs::path old_;
};

TEST_F(StateDirTest, ARelativeFolderIsTakenFromTheWorkingFolderOnce) {
    const fs::path first = dir_ / "first", second = dir_ / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    ScopedEnv env("CORVANEX_SIM_STATE_DIR", "relative-sim");
    uint8_t byte = 0;
    {
        ScopedWorkingFolder in(first);
        ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
        ASSERT_NE(Corvane_WriteI2C(0, 0x50, 3, 0x5A), 0);
    }
    ScopedWorkingFolder in(second);
    ASSERT_NE(Corvane_ReadI2C(0, 0x50, 3, &byte), 0);
    EXPECT_EQ(byte, 0x5A) << "another adapter after the working folder changed";
    EXPECT_FALSE(fs::exists(second / "relative-sim"));
    Corvane_CloseDevice(0);
}

// ---- a folder where a file should be ----

struct FolderInPlace {
    const char* name;
    bool breaksWrites; // a chip write fails (else a read already does)
};

class FolderInPlaceOfFile : public StateDirTest,
                            public ::testing::WithParamInterface<FolderInPlace> {};

TEST_P(FolderInPlaceOfFile, IsReportedAndResetRemovesItWhenEmpty) {
    const FolderInPlace c = GetParam();
    control().writeChip(pattern(256, 3)); // so that the next command changes the chip
    std::error_code ec;
    fs::remove(dir_ / c.name, ec);
    fs::create_directory(dir_ / c.name);
    const CommandResult shown =
        runControlCommand(c.breaksWrites ? std::vector<std::string>{"chip", "24C02"}
                                         : std::vector<std::string>{"status"});
    EXPECT_EQ(shown.exitCode, 1) << shown.out;
    EXPECT_NE(shown.err.find("a folder stands where"), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find("corvanex-sim reset"), std::string::npos) << shown.err;

    // With something in it, reset says it cannot remove it, and what to do.
    std::ofstream(dir_ / c.name / "keep") << "x";
    const CommandResult refused = runControlCommand({"reset"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("move it away"), std::string::npos) << refused.err;
    EXPECT_TRUE(fs::exists(dir_ / c.name / "keep"));

    fs::remove(dir_ / c.name / "keep");
    const CommandResult reset = runControlCommand({"reset"});
    EXPECT_EQ(reset.exitCode, 0) << reset.err;
    const auto image = pattern(256, 4);
    control().writeChip(image);
    control().writeChip(pattern(256, 5)); // in place, through the journal
    EXPECT_EQ(control().readChip(), pattern(256, 5));
    EXPECT_TRUE(fs::is_regular_file(dir_ / "chip.journal"));
    EXPECT_EQ(runControlCommand({"status"}).exitCode, 0);
}

const FolderInPlace folderCases[] = {
    {"state", false},
    {"chip.bin", false},
    {"chip.journal", true},
};

INSTANTIATE_TEST_SUITE_P(Files, FolderInPlaceOfFile, ::testing::ValuesIn(folderCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// ---- what a repeated read reads ----

// Read calls this process has made so far.
uint64_t readCalls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "syscr:")
            return value;
    return 0;
}

// The same byte read again and again from a chip that does not change: each call reads
// the state and the chip's volatile record, not the chip file nor its journal.
TEST_F(StateDirTest, ARepeatedReadReadsOnlyTheStateAndTheVolatileRecord) {
    if (!std::ifstream("/proc/self/io"))
        GTEST_SKIP() << "this kernel does not count a process's read calls";
    control().writeChip(pattern(256, 6));
    control().writeChip(pattern(256, 7)); // the journal exists
    ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    uint8_t byte = 0;
    ASSERT_NE(Corvane_ReadI2C(0, 0x50, 0x10, &byte), 0);
    // The file's times must be older than the file system clock's grain (50 ms) before
    // they alone can show it unchanged.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    ASSERT_NE(Corvane_ReadI2C(0, 0x50, 0x10, &byte), 0);
    const int calls = 20;
    const uint64_t before = readCalls();
    for (int i = 0; i < calls; ++i)
        ASSERT_NE(Corvane_ReadI2C(0, 0x50, 0x10, &byte), 0);
    const uint64_t reads = readCalls() - before;
    ASSERT_GT(reads, 0u) << "no count of read calls here";
    EXPECT_LE(reads, 2u * calls + 2) << "(the count's own reads of /proc are 1 or 2)";
    EXPECT_EQ(byte, pattern(256, 7)[0x10]);
    Corvane_CloseDevice(0);
}

} // namespace
} // namespace corvanex::sim::testing
