// SPDX-License-Identifier: MIT
// The state folder at its edges: folders open to others or of another user whose lock is
// held, a hard link planted as the volatile file, a counter that cannot be saved, a
// folder named with a trailing slash, a folder named by mistake, the modes of the files
// "save" and "trace vcd" write, and the write cycle timed from the commit.
#include "TestSupport.h"

#include "CorvaneLastError.h"
#include "CorvaneX.h"
#include "SimControl.h"
#include "StateStore.h"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanex::sim::testing {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// ---- folders open to other users ----

class OpenFolder : public StateDirTest, public ::testing::WithParamInterface<mode_t> {};

TEST_P(OpenFolder, IsRefusedWithTheFix) {
    ASSERT_EQ(::chmod(dir_.c_str(), GetParam()), 0);
    const CommandResult result = runControlCommand({"status"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("chmod 700"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(dir_.string()), std::string::npos) << result.err;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("chmod 700"), std::string::npos) << err;
    const std::string reason = CorvaneSim_LastError();
    EXPECT_NE(reason.find("chmod 700 " + dir_.string()), std::string::npos) << reason;
}

// Read and search only, for group or others: enough to take the folder's lock.
INSTANTIATE_TEST_SUITE_P(Modes, OpenFolder, ::testing::Values(0755, 0750, 0705, 0710, 0701));

// Another user's folder whose lock its owner holds is refused at once: a caller waiting
// for the lock would wait in vain (here for an hour) only to be refused then.
TEST_F(StateDirTest, AnotherUsersFolderIsRefusedBeforeItsLockIsWaitedFor) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to make a folder of another user";
    ASSERT_EQ(::chown(dir_.c_str(), otherUid, otherUid), 0);
    const int held = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const ChildResult result = inChild([&] {
        ::alarm(60); // ends the child that waits, so that the test fails instead of hanging
        StateFolder folder(dir_, std::chrono::hours(1));
        return 0;
    });
    ::close(held);
    EXPECT_EQ(result.exitCode, 3) << "refused with an exception, not killed by the alarm";
    EXPECT_NE(result.err.find("belongs to another user"), std::string::npos) << result.err;
}

// ---- the volatile file ----

TEST_F(StateDirTest, AHardLinkPlantedAsTheVolatileFileIsNotWrittenThrough) {
    const fs::path other = dir_.parent_path() / (dir_.filename().string() + "-linked");
    const std::vector<uint8_t> otherBytes = pattern(64, 7);
    writeFileBytes(other, otherBytes);
    std::error_code ec;
    fs::remove(dir_ / "chip.volatile", ec);
    ASSERT_EQ(::link(other.c_str(), (dir_ / "chip.volatile").c_str()), 0);

    ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    uint8_t value = 0;
    ASSERT_NE(Corvane_ReadI2C(0, 0x50, 0x10, &value), 0);
    const uint8_t write[3] = {0xA0, 0x20, 0x66};
    ASSERT_NE(Corvane_StreamI2C(0, 3, write, 0, nullptr), 0);

    EXPECT_EQ(readFileBytes(other), otherBytes) << "the linked file was written";
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "chip.volatile").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(modeOf(dir_ / "chip.volatile"), 0600u);
    fs::remove(other, ec);
}

// A file size limit makes the counter's record impossible to write, even for root (a
// read-only folder would not stop root). The read succeeds; the counter is lost.
TEST_F(StateDirTest, AReadSucceedsWhenTheCounterCannotBeSaved) {
    control().writeChip(pattern(256, 3));
    std::error_code ec;
    fs::remove(dir_ / "chip.volatile", ec);
    const ChildResult result = inChild([&] {
        const rlimit limit{8, 8};
        ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        if (Corvane_OpenDevice(0) == CORVANE_INVALID_HANDLE)
            return 2;
        uint8_t block[4] = {};
        if (Corvane_ReadEEPROM(0, CORVANE_24C02, 0x40, 4, block) == 0)
            return 1;
        return std::equal(block, block + 4, pattern(256, 3).begin() + 0x40) ? 0 : 4;
    });
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("Cannot write"), std::string::npos) << result.err;
}

// ---- the folder's name ----

TEST(FolderName, TrailingSlashesAreDropped) {
    ScopedEnv env("CORVANEX_SIM_STATE_DIR", "/x/sim//");
    EXPECT_EQ(SimControl::defaultStateDir(), fs::path("/x/sim"));
    EXPECT_EQ(SimControl("rel/sim/").stateDir(), fs::path("rel/sim"));
    EXPECT_EQ(folderName("/"), fs::path("/"));
}

// First use through a name ending in a slash makes the folder whole beside its siblings
// (the staging folder goes next to it, not into it).
TEST_F(StateDirTest, FirstUseThroughATrailingSlashMakesTheFolderWhole) {
    const fs::path folder = dir_ / "new";
    SimControl(folder.string() + "/").status();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
        names.push_back(entry.path().filename().string());
    EXPECT_NE(std::find(names.begin(), names.end(), "new"), names.end());
    for (const auto& name : names)
        EXPECT_EQ(name.find(".new-"), std::string::npos) << name << " left beside it";
    std::vector<std::string> inside;
    for (const auto& entry : fs::directory_iterator(folder))
        inside.push_back(entry.path().filename().string());
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(inside, (std::vector<std::string>{"chip.bin", "state"}));
    EXPECT_EQ(modeOf(folder), 0700u);
}

// ---- a folder named by mistake ----

struct MistakeCase {
    const char* name;
    bool withChip; // the user's own chip.bin beside the state file
};

void PrintTo(const MistakeCase& c, std::ostream* out) {
    *out << c.name;
}

class MistakenFolder : public StateDirTest, public ::testing::WithParamInterface<MistakeCase> {};

TEST_P(MistakenFolder, IsNotCalledCorruptNorStartedOver) {
    const fs::path folder = dir_ / "notes";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string text = "my own state of things\n";
    const std::vector<uint8_t> mine(text.begin(), text.end());
    writeFileBytes(folder / "state", mine);
    if (GetParam().withChip)
        writeFileBytes(folder / "chip.bin", mine);
    for (const char* command : {"status", "reset"}) {
        const CommandResult result = runControlCommand({"--state-dir", folder.string(), command});
        EXPECT_EQ(result.exitCode, 1) << command;
        EXPECT_NE(result.err.find("does not look like"), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("corrupt"), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("to start over"), std::string::npos) << result.err;
    }
    EXPECT_EQ(readFileBytes(folder / "state"), mine);
    if (GetParam().withChip) {
        EXPECT_EQ(readFileBytes(folder / "chip.bin"), mine);
    }
}

const MistakeCase mistakeCases[] = {{"StateAlone", false}, {"StateAndChip", true}};

INSTANTIATE_TEST_SUITE_P(Folders, MistakenFolder, ::testing::ValuesIn(mistakeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A damaged state in a folder that is ours still offers the reset, and reset mends it.
TEST_F(StateDirTest, OurDamagedStateStillOffersReset) {
    writeFileBytes(dir_ / "state", {'x', '\n'});
    const CommandResult result = runControlCommand({"status"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("corvanex-sim reset"), std::string::npos) << result.err;
    EXPECT_EQ(runControlCommand({"reset"}).exitCode, 0);
    EXPECT_EQ(runControlCommand({"status"}).exitCode, 0);
}

// ---- the modes of the user's files ----

struct SavedModeCase {
    const char* name;
    std::vector<std::string> command; // the file's name follows
    mode_t umask;
    mode_t existing; // 0: no file yet
    mode_t expected;
    int exitCode = 0; // 1: a file the user may not write is refused, as cp refuses it
};

void PrintTo(const SavedModeCase& c, std::ostream* out) {
    *out << c.name;
}

class SavedMode : public StateDirTest, public ::testing::WithParamInterface<SavedModeCase> {};

TEST_P(SavedMode, FollowsTheUmaskOrKeepsTheFilesMode) {
    const SavedModeCase& c = GetParam();
    ASSERT_EQ(runControlCommand({"trace", "on"}).exitCode, 0);
    const fs::path target = dir_.parent_path() / (dir_.filename().string() + "-saved");
    std::error_code ec;
    fs::remove(target, ec);
    if (c.existing) {
        writeFileBytes(target, {1, 2, 3});
        ASSERT_EQ(::chmod(target.c_str(), c.existing), 0);
    }
    std::vector<std::string> args = c.command;
    args.push_back(target.string());
    const mode_t old = ::umask(c.umask);
    const CommandResult result = runControlCommand(args);
    ::umask(old);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(modeOf(target), c.expected);
    if (c.exitCode != 0) {
        EXPECT_NE(result.err.find("read-only"), std::string::npos) << result.err;
        EXPECT_EQ(readFileBytes(target), (std::vector<uint8_t>{1, 2, 3})) << "left as it was";
    }
    fs::remove(target, ec);
}

const SavedModeCase savedModeCases[] = {
    {"SaveNew022", {"save"}, 022, 0, 0644},
    {"SaveNew077", {"save"}, 077, 0, 0600},
    {"SaveNew002", {"save"}, 002, 0, 0664},
    {"SaveExisting0640", {"save"}, 077, 0640, 0640},
    {"SaveExisting0444", {"save"}, 022, 0444, 0444, 1},
    {"VcdNew022", {"trace", "vcd"}, 022, 0, 0644},
    {"VcdExisting0604", {"trace", "vcd"}, 022, 0604, 0604},
};

INSTANTIATE_TEST_SUITE_P(Files, SavedMode, ::testing::ValuesIn(savedModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the write cycle runs from the commit ----

int64_t monotonicNow() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// However long the commit takes, the whole tWR lies after it: the busy deadline kept for
// other processes is the commit time plus the bus time up to the stop plus tWR.
TEST_F(StateDirTest, TheWriteCycleStartsWhenTheWriteIsCommitted) {
    control().setTiming(1000000); // one clock a microsecond
    control().setWriteCycleTime(100000);
    ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    const int64_t before = monotonicNow();
    const uint8_t write[3] = {0xA0, 0x20, 0x66};
    ASSERT_NE(Corvane_StreamI2C(0, 3, write, 0, nullptr), 0);
    const int64_t after = monotonicNow();
    std::optional<VolatileChipState> kept;
    {
        StateFolder folder(dir_);
        kept = folder.readVolatile();
    }
    ASSERT_TRUE(kept.has_value());
    EXPECT_GE(kept->committedNs, before);
    EXPECT_LE(kept->committedNs, after);
    // Start, three bytes of nine clocks and the stop: 29 us on the bus, then 100 ms.
    EXPECT_EQ(kept->busyUntilNs - kept->committedNs, 29'000 + 100'000'000);
}

} // namespace
} // namespace corvanex::sim::testing
