// SPDX-License-Identifier: MIT
// The state folder against what other users and bad luck can do to it: planted links and
// FIFOs, folders of other users or open to them, a lock held too long or its file
// removed, the umask, a full disk, kills while a folder is first made, and the place the
// folder falls back to.
#include "TestSupport.h"

#include "CorvaneX.h"
#include "SimControl.h"
#include "StateStore.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace corvanex::sim::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Tests the state folder's code against files and folders put in its way: links and special files
// in place of its entries, folders owned by or open to another user, a held lock, umasks, writes
// stopped by a file size limit, kills during first creation, and the choice of default folder.
// FolderSafety adds a second temporary folder holding a file of known bytes, and each case checks
// that the file and the folder are left unchanged. Most cases are table-driven, using a case
// struct, a PrintTo that gives its name, and INSTANTIATE_TEST_SUITE_P naming each test after it.
constexpr char secretText[] = "the victim's private file";

// lstat makes a link report its own mode rather than its target's, and 07777 keeps the setuid,
// setgid and sticky bits; the result is 0 when the path cannot be read.
mode_t modeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Temporaries (and staging folders) left anywhere in the folder.
std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> found;
    // Only the top level of the folder is listed.
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp") != std::string::npos || name.find(".new-") != std::string::npos)
            found.push_back(name);
    }
    return found;
}

class FolderSafety : public StateDirTest {
protected:
    void SetUp() override {
        StateDirTest::SetUp();
        // mkdtemp fills in the XXXXXX in place, hence templ.data(); the secret file holds
        // secretText including its closing NUL, since std::end covers the whole array.
        std::string templ = (fs::temp_directory_path() / "corvanex-victim-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        victimDir_ = templ;
        secret_ = victimDir_ / "secret";
        writeFileBytes(secret_, {std::begin(secretText), std::end(secretText)});
    }
    void TearDown() override {
        // The error_code keeps remove_all from throwing during teardown.
        std::error_code ec;
        fs::remove_all(victimDir_, ec);
        StateDirTest::TearDown();
    }
    std::vector<uint8_t> secretBytes() const {
        return {std::begin(secretText), std::end(secretText)};
    }

    fs::path victimDir_;
    fs::path secret_;
};

// ---- links planted in the caller's own folder ----

enum class Action { Command, LibraryWrite };

struct LinkCase {
    const char* name;
    const char* link;    // the folder's entry replaced by a link
    bool toExistingFile; // to the victim's file, or to a file not there yet
    Action action;
    std::vector<std::string> words; // the command run
    // The expected exit code; the message and the path are checked only when it is nonzero.
    int exitCode;
    const char* message; // what the error says, when it fails
};

void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

class PlantedLink : public FolderSafety, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(PlantedLink, IsNeverFollowed) {
    const LinkCase& c = GetParam();
    // One of the folder's entries is replaced by a link to the other folder's file; whatever the
    // command does, those bytes must stay the same and nothing may appear at the dangling target.
    const fs::path link = dir_ / c.link;
    const fs::path target = c.toExistingFile ? secret_ : victimDir_ / "created";
    std::error_code ec;
    fs::remove(link, ec);
    fs::create_symlink(target, link);

    if (c.action == Action::Command) {
        const CommandResult result = runControlCommand(c.words);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        if (c.exitCode != 0) {
            EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
            // A failure must name the linked path itself.
            EXPECT_NE(result.err.find(link.string()), std::string::npos) << result.err;
        }
    } else {
        // On the library path, a 4-byte EEPROM write goes through while the temporary is a link,
        // and the chip image, not the link's target, holds the bytes.
        ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
        const uint8_t data[4] = {1, 2, 3, 4};
        EXPECT_NE(Corvane_WriteEEPROM(0, CORVANE_24C02, 0, 4, data), 0);
        const auto chip = control().readChip();
        EXPECT_EQ(std::vector<uint8_t>(chip.begin(), chip.begin() + 4),
                  std::vector<uint8_t>(data, data + 4));
    }
    EXPECT_EQ(readFileBytes(secret_), secretBytes()) << "the victim's file was changed";
    EXPECT_FALSE(fs::exists(victimDir_ / "created")) << "a file was made through the link";
}

// Links standing in for temporaries or the lock leave the commands succeeding; a link in place of
// state or chip.bin itself makes the command exit with 1.
const LinkCase linkCases[] = {
    {"StateTemporary", "state.tmp", true, Action::Command, {"switches", "7E"}, 0, ""},
    {"ChipTemporary", "chip.bin.tmp", true, Action::Command, {"chip", "24C04"}, 0, ""},
    {"ChipTemporaryByTheLibrary", "chip.bin.tmp", true, Action::LibraryWrite, {}, 0, ""},
    {"StateTemporaryDangling", "state.tmp", false, Action::Command, {"unplug"}, 0, ""},
    {"LockDangling", "lock", false, Action::Command, {"plug"}, 0, ""},
    {"State", "state", true, Action::Command, {"status"}, 1, "symbolic link"},
    {"Chip", "chip.bin", true, Action::Command, {"dump"}, 1, "symbolic link"},
};

INSTANTIATE_TEST_SUITE_P(Links, PlantedLink, ::testing::ValuesIn(linkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a folder another user owns or may write to ----

enum class Plant { WritableByAll, OwnedByOther, LinkToVictimFolder };

struct OtherUserCase {
    const char* name;
    Plant plant;
    const char* message;
};

void PrintTo(const OtherUserCase& c, std::ostream* out) {
    *out << c.name;
}

class OtherUser : public FolderSafety, public ::testing::WithParamInterface<OtherUserCase> {
protected:
    void SetUp() override {
        FolderSafety::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root, to act as a second user";
        // A sticky folder everyone may write to, as /tmp is.
        std::string templ = (fs::temp_directory_path() / "corvanex-shared-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        base_ = templ;
        // At 0711 the other user may pass through base_ to reach shared_ but may not list base_.
        ASSERT_EQ(::chmod(base_.c_str(), 0711), 0);
        shared_ = base_ / "shared";
        // mkdir's mode is cut by the umask, so chmod then sets the exact bits, as it does for the
        // folder below.
        ASSERT_EQ(::mkdir(shared_.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(shared_.c_str(), 01777), 0);
    }
    void TearDown() override {
        std::error_code ec;
        if (!base_.empty())
            fs::remove_all(base_, ec);
        FolderSafety::TearDown();
    }
    fs::path base_, shared_;
};

TEST_P(OtherUser, FolderIsRefusedWithItsNameAndTheFix) {
    const fs::path folder = shared_ / "sim";
    const fs::path secret = secret_;
    const fs::path victimDir = victimDir_;
    switch (GetParam().plant) {
    case Plant::WritableByAll:
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        // The other user links state.tmp and chip.bin.tmp to the secret inside a folder this user
        // made and then opened to all.
        ASSERT_EQ(asOtherUser([&] {
                      return ::symlink(secret.c_str(), (folder / "state.tmp").c_str()) == 0 &&
                             ::symlink(secret.c_str(), (folder / "chip.bin.tmp").c_str()) == 0;
                  }),
                  0);
        break;
    case Plant::OwnedByOther:
        // The other user owns the folder and fills it with the same links.
        ASSERT_EQ(asOtherUser([&] {
                      return ::mkdir(folder.c_str(), 0755) == 0 &&
                             ::symlink(secret.c_str(), (folder / "state.tmp").c_str()) == 0 &&
                             ::symlink(secret.c_str(), (folder / "chip.bin.tmp").c_str()) == 0;
                  }),
                  0);
        break;
    case Plant::LinkToVictimFolder:
        // The folder is itself a link, made by the other user, to the victim's folder.
        ASSERT_EQ(asOtherUser([&] { return ::symlink(victimDir.c_str(), folder.c_str()) == 0; }),
                  0);
        break;
    }

    // The command must exit with 1 and print a single line that names the folder and carries the
    // case's message.
    const CommandResult result = runControlCommand({"--state-dir", folder.string(), "plug"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(folder.string()), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;

    // The library takes its folder from CORVANEX_SIM_STATE_DIR and reports to stderr, which is
    // captured here.
    ScopedEnv env("CORVANEX_SIM_STATE_DIR", folder.c_str());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;

    EXPECT_EQ(readFileBytes(secret_), secretBytes()) << "the victim's file was changed";
    EXPECT_EQ(std::distance(fs::directory_iterator(victimDir_), fs::directory_iterator()), 1)
        << "files were made in the victim's folder";
}

// WritableByAll's message names the command that mends the mode; the other two name the cause.
const OtherUserCase otherUserCases[] = {
    {"WritableByAll", Plant::WritableByAll, "chmod 700"},
    {"OwnedByOther", Plant::OwnedByOther, "belongs to another user"},
    {"LinkToVictimFolder", Plant::LinkToVictimFolder, "symbolic link"},
};

INSTANTIATE_TEST_SUITE_P(Plants, OtherUser, ::testing::ValuesIn(otherUserCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- files that are not regular ----

enum class Odd { Fifo, LinkToDevZero, Endless };

struct OddFileCase {
    const char* name;
    const char* file;
    Odd odd;
    int exitCode;
    const char* message;
};

void PrintTo(const OddFileCase& c, std::ostream* out) {
    *out << c.name;
}

class OddFile : public FolderSafety, public ::testing::WithParamInterface<OddFileCase> {};

TEST_P(OddFile, FailsAtOnceAndTheFolderCanBeMended) {
    const OddFileCase& c = GetParam();
    const fs::path path = dir_ / c.file;
    std::error_code ec;
    fs::remove(path, ec);
    switch (c.odd) {
    case Odd::Fifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
    case Odd::LinkToDevZero:
        fs::create_symlink("/dev/zero", path);
        break;
    case Odd::Endless: {
        // ftruncate makes the file 1 GiB long without writing any data, so a reader that took it
        // whole would have to go through all of it.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(1) << 30), 0); // 1 GiB of holes
        ::close(fd);
        break;
    }
    }
    // With a 20-second limit, a hang shows up as a failed expectation rather than a stuck run.
    const CommandResult status = runControlCommand({"status"}, 20s);
    EXPECT_EQ(status.exitCode, c.exitCode) << "-1: it hung\n" << status.err;
    EXPECT_NE(status.err.find(c.message), std::string::npos) << status.err;

    // fs::remove without an error_code throws if the file is already gone; once the file is
    // removed, reset must rebuild the folder so that status works again.
    fs::remove(path);
    ASSERT_EQ(runControlCommand({"reset"}, 20s).exitCode, 0);
    EXPECT_EQ(runControlCommand({"status"}, 20s).exitCode, 0);
}

// A FIFO as the lock is accepted, while one as state or chip.bin is refused; a 1 GiB state file is
// too large and a 1 GiB chip image matches no chip size.
const OddFileCase oddFileCases[] = {
    {"StateFifo", "state", Odd::Fifo, 1, "not a regular file"},
    {"ChipFifo", "chip.bin", Odd::Fifo, 1, "not a regular file"},
    {"LockFifo", "lock", Odd::Fifo, 0, ""},
    {"StateDevZero", "state", Odd::LinkToDevZero, 1, "symbolic link"},
    {"ChipDevZero", "chip.bin", Odd::LinkToDevZero, 1, "symbolic link"},
    {"StateEndless", "state", Odd::Endless, 1, "too large"},
    {"ChipEndless", "chip.bin", Odd::Endless, 1, "does not match any chip"},
};

INSTANTIATE_TEST_SUITE_P(Files, OddFile, ::testing::ValuesIn(oddFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the lock ----

struct LockCase {
    const char* name;
    bool removeLockFile; // as a user might, to "unstick" the folder
};

void PrintTo(const LockCase& c, std::ostream* out) {
    *out << c.name;
}

class HeldLock : public StateDirTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(HeldLock, WaitEndsNamingTheHolder) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // The child takes the folder's lock by constructing a StateFolder, writes one byte down
        // the pipe so the parent knows it holds the lock, and then waits in pause() until it is
        // killed.
        StateFolder folder(dir_);
        if (::write(ready[1], "x", 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    // Even with the lock file removed, the second StateFolder must still be kept out and name the
    // holder.
    if (GetParam().removeLockFile) {
        std::error_code ec;
        fs::remove(dir_ / "lock", ec);
    }

    std::string message;
    try {
        // A 300 ms wait; the SimError it throws must name the holder's pid and the folder.
        StateFolder second(dir_, 300ms);
    } catch (const SimError& e) {
        message = e.what();
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_NE(message.find("process " + std::to_string(holder)), std::string::npos) << message;
    EXPECT_NE(message.find(dir_.string()), std::string::npos) << message;
    EXPECT_NO_THROW(StateFolder(dir_, 300ms)) << "the lock of a killed holder is free";
}

const LockCase lockCases[] = {{"Held", false}, {"HeldAndLockFileRemoved", true}};

INSTANTIATE_TEST_SUITE_P(Locks, HeldLock, ::testing::ValuesIn(lockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- modes ----

class Umask : public StateDirTest, public ::testing::WithParamInterface<mode_t> {};

TEST_P(Umask, NewFolderIs0700AndItsFiles0600) {
    const fs::path runtime = dir_ / "run" / "user";
    // umask affects the whole process, so it is restored as soon as the control and the library
    // are done.
    const mode_t old = ::umask(GetParam());
    {
        // With CORVANEX_SIM_STATE_DIR unset, the folder is taken from XDG_RUNTIME_DIR, whose
        // parents run and run/user are missing and must also be made at 0700.
        ScopedEnv stateDir("CORVANEX_SIM_STATE_DIR", nullptr);
        ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.c_str());
        SimControl control;
        EXPECT_NO_THROW(control.status());
        EXPECT_NO_THROW(control.setSwitches(0x7E)); // files rewritten later too
        EXPECT_NO_THROW(control.setChipType(CORVANE_24C04));
        // The library's own files too: a transfer writes the chip's volatile state.
        EXPECT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
        uint8_t byte = 0;
        EXPECT_NE(Corvane_ReadI2C(0, 0x50, 0, &byte), 0);
        Corvane_CloseDevice(0);
    }
    ::umask(old);
    // runtime/corvanex-sim is where the default rule places the folder under XDG_RUNTIME_DIR, as
    // DefaultPlace's Runtime case shows.
    const fs::path folder = runtime / "corvanex-sim";
    EXPECT_EQ(modeOf(dir_ / "run"), 0700u);
    EXPECT_EQ(modeOf(runtime), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder / "state"), 0600u);
    EXPECT_EQ(modeOf(folder / "chip.bin"), 0600u);
    EXPECT_EQ(modeOf(folder / "chip.volatile"), 0600u);
}

// Test names print the mask in decimal, so 0022 becomes Umask18, 0077 Umask63 and 0777 Umask511.
INSTANTIATE_TEST_SUITE_P(Masks, Umask, ::testing::Values(0000, 0022, 0077, 0777),
                         [](const auto& info) { return "Umask" + std::to_string(info.param); });

// ---- a write that fails ----

enum class Writer { Control, Library, CommandLoad, CommandSave };

struct FailedWriteCase {
    const char* name;
    Writer writer;
    const char* file; // named in the message
};

void PrintTo(const FailedWriteCase& c, std::ostream* out) {
    *out << c.name;
}

class FailedWrite : public StateDirTest, public ::testing::WithParamInterface<FailedWriteCase> {};

// A file size limit stands in for a full disk: the write stops with EFBIG.
TEST_P(FailedWrite, SaysWhyAndLeavesNoTemporary) {
    // A 65536-byte 24C512 image fills the chip, so a full rewrite is larger than the 16384-byte
    // limit set below.
    control().setChipType(CORVANE_24C512);
    const auto before = pattern(65536, 61);
    control().writeChip(before);
    const fs::path image = dir_ / "image.bin";
    writeFileBytes(image, pattern(65536, 62));
    const fs::path backup = dir_ / "backup.bin"; // a good backup a failed save must keep
    const auto backupBefore = pattern(300, 64);
    writeFileBytes(backup, backupBefore);

    const ChildResult result = inChild([&] {
        // The limit is set only in the child, so the parent can check the files afterwards;
        // ignoring SIGXFSZ makes the oversized write fail with EFBIG instead of killing the
        // process.
        const rlimit limit{16384, 16384};
        ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        switch (GetParam().writer) {
        case Writer::Control:
            control().writeChip(pattern(65536, 62));
            return 0;
        case Writer::Library: {
            if (Corvane_OpenDevice(0) == CORVANE_INVALID_HANDLE)
                return 2;
            const auto data = pattern(16, 63);
            // A write reported as done returns 0, which the test counts as a failure, because the
            // write was meant to stop.
            return Corvane_WriteEEPROM(0, CORVANE_24C512, 0, 16, data.data()) != 0 ? 0 : 1;
        }
        case Writer::CommandLoad:
        case Writer::CommandSave: {
            // execl replaces the child with the command, so 4 is returned only if the exec itself
            // fails.
            const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path() / "corvanex-sim";
            const bool load = GetParam().writer == Writer::CommandLoad;
            ::execl(exe.c_str(), exe.c_str(), load ? "load" : "save",
                    (load ? image : backup).c_str(), nullptr);
            return 4;
        }
        }
        return 5;
    });
    // The error must carry EFBIG's text and the file's name, no temporary may remain, and both the
    // chip and the backup must keep their earlier bytes.
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find(std::strerror(EFBIG)), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(GetParam().file), std::string::npos) << result.err;
    EXPECT_EQ(leftovers(dir_), std::vector<std::string>{});
    EXPECT_EQ(control().readChip(), before);
    EXPECT_EQ(readFileBytes(backup), backupBefore);
}

// file is the name each writer's error must contain; a save names its target, backup.bin.
const FailedWriteCase failedWriteCases[] = {
    {"Control", Writer::Control, "chip.bin"},
    // A few bytes written go through the chip image's journal, made at the first write.
    {"Library", Writer::Library, "chip.journal"},
    {"CommandLoad", Writer::CommandLoad, "chip.bin"},
    {"CommandSave", Writer::CommandSave, "backup.bin"},
};

INSTANTIATE_TEST_SUITE_P(Writers, FailedWrite, ::testing::ValuesIn(failedWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a kill while a folder is first made ----

TEST_F(FolderSafety, KillDuringFirstUseLeavesNoHalfFolder) {
    const fs::path base = dir_ / "many";
    ASSERT_TRUE(fs::create_directory(base));
    int killedMidway = 0;
    for (int round = 0; round < 12; ++round) {
        const fs::path roundDir = base / std::to_string(round);
        // Each round has its own folder, in which the child makes numbered folders 0, 1, 2 and so
        // on, one for each status() call.
        fs::create_directory(roundDir);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves its loop, so only SIGKILL ends it.
        if (child == 0) {
            for (int i = 0;; ++i)
                SimControl(roundDir / std::to_string(i)).status();
        }
        // The kill lands a little after the child's first folder, wherever it is then;
        // on a busy machine the child may take a while to get going.
        const auto cap = std::chrono::steady_clock::now() + 20s;
        while (!fs::exists(roundDir / "0" / "state") && std::chrono::steady_clock::now() < cap)
            std::this_thread::sleep_for(1ms);
        // Once folder 0 exists, a further wait of 1 ms in round 0 up to 23 ms in round 11 spreads
        // the kill over different steps.
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + 2 * round));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        for (const auto& entry : fs::directory_iterator(roundDir)) {
            const std::string name = entry.path().filename().string();
            if (name[0] == '.')
                continue; // a staging folder the kill cut short: never the folder itself
            // Each visible folder is counted, and it must hold both state and chip.bin, never only
            // one of them.
            ++killedMidway;
            EXPECT_TRUE(fs::exists(entry.path() / "state") && fs::exists(entry.path() / "chip.bin"))
                << entry.path() << " is half made";
        }
    }
    EXPECT_GT(killedMidway, 0) << "no folder was made before a kill";
}

// ---- where the folder is ----

struct PlaceCase {
    const char* name;
    const char* xdgRuntime;
    const char* xdgState;
    const char* home;
    std::string expected;
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

class DefaultPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(DefaultPlace, IsAlwaysAbsolute) {
    const PlaceCase& c = GetParam();
    // Each variable is set per case with ScopedEnv, where nullptr unsets it; the path returned
    // must equal the expected absolute one.
    ScopedEnv stateDir("CORVANEX_SIM_STATE_DIR", nullptr);
    ScopedEnv runtime("XDG_RUNTIME_DIR", c.xdgRuntime);
    ScopedEnv state("XDG_STATE_HOME", c.xdgState);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(SimControl::defaultStateDir(), fs::path(c.expected));
}

// The last resort is per user: /tmp/corvanex-sim- followed by the effective uid.
const std::string perUser = "/tmp/corvanex-sim-" + std::to_string(::geteuid());

// The places are tried in the order XDG_RUNTIME_DIR, XDG_STATE_HOME, HOME/.local/state, then the
// /tmp folder; a value that is empty or relative is passed over, as RelativeRuntime falling
// through to HOME shows.
const PlaceCase placeCases[] = {
    {"Runtime", "/run/user/7", "/s", "/h", "/run/user/7/corvanex-sim"},
    {"StateHome", nullptr, "/s", "/h", "/s/corvanex-sim"},
    {"Home", nullptr, nullptr, "/h", "/h/.local/state/corvanex-sim"},
    {"NothingSet", nullptr, nullptr, nullptr, perUser},
    {"EmptyHome", nullptr, nullptr, "", perUser},
    {"RelativeHome", nullptr, nullptr, "here", perUser},
    {"RelativeRuntime", "run", nullptr, "/h", "/h/.local/state/corvanex-sim"},
    {"RelativeStateHome", nullptr, "state", nullptr, perUser},
};

INSTANTIATE_TEST_SUITE_P(Places, DefaultPlace, ::testing::ValuesIn(placeCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvanex::sim::testing
