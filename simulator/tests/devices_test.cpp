// SPDX-License-Identifier: MIT
// Several simulated adapters in one state folder: each with its own folder, chip, plug
// and board; adapter 0's files as with one adapter; an index past the count refused by
// the library and the control command alike; plug events for the adapter they belong to.
#include "TestSupport.h"

#include "CorvaneX.h"
#include "SimControl.h"
#include "StateStore.h"

#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace corvanex::sim::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Tests a state folder that holds several simulated adapters, driving them through SimControl
// objects bound to an index, through the C library calls and through the control command run as a
// separate process. Devices extends StateDirTest, whose dir_ and control() stand for adapter 0.
// The fork-based tests kill a child at a random or chosen moment and then check that every folder
// still reads. KilledPartWay holds one adapter's lock in the parent so that a child's count change
// or reset stops at a known step. Plug events reach two Events objects through global pointers,
// because a notify routine is given only an event code.
class Devices : public StateDirTest {
protected:
    // Each call makes a new SimControl on adapter k of the same folder, so every check reads the
    // files as they are at that moment.
    SimControl device(uint32_t k) const { return SimControl(dir_, k); }
};

TEST_F(Devices, EachAdapterHasItsOwnFolderAndChip) {
    // 256 bytes is the size of adapter 0's chip before any chip type is set; adapter 2's untouched
    // chip below also reads back as 256 bytes of 0xFF.
    const auto chip0 = pattern(256, 1);
    control().writeChip(chip0);
    control().setDeviceCount(3);
    EXPECT_EQ(control().deviceCount(), 3u);
    EXPECT_EQ(device(2).deviceCount(), 3u);
    // Adapter k's folder is device<k> inside adapter 0's folder, with its own chip.bin and mode
    // 0700 (owner_all) and nothing for group or others.
    EXPECT_EQ(device(1).stateDir(), dir_ / "device1");
    EXPECT_TRUE(fs::is_regular_file(dir_ / "device1" / "chip.bin"));
    EXPECT_EQ(fs::status(dir_ / "device2").permissions(), fs::perms::owner_all);

    // Settings changed on adapters 1 and 2 must not reach adapter 0, whose chip still reads back
    // as chip0 and whose switches and plug stay at their defaults.
    device(1).setChipType(4);
    device(1).writeChip(pattern(2048, 2));
    device(2).setSwitches(0x5A);
    device(2).unplug();
    EXPECT_EQ(control().readChip(), chip0);
    EXPECT_EQ(device(1).readChip(), pattern(2048, 2));
    EXPECT_EQ(device(2).readChip(), std::vector<uint8_t>(256, 0xFF));

    // Each status reports that adapter's own chip type, switches, plug and index, together with
    // the shared count.
    const SimStatus s0 = control().status(), s1 = device(1).status(), s2 = device(2).status();
    EXPECT_EQ(s0.chipType, 1);
    EXPECT_EQ(s1.chipType, 4);
    EXPECT_EQ(s0.switches, 0xFF);
    EXPECT_EQ(s2.switches, 0x5A);
    EXPECT_TRUE(s0.plugged);
    EXPECT_TRUE(s1.plugged);
    EXPECT_FALSE(s2.plugged);
    EXPECT_EQ(s1.device, 1u);
    EXPECT_EQ(s2.deviceCount, 3u);
}

// With one adapter, adapter 0's files are byte for byte those of a folder that never
// heard of several: going to two and back leaves only the plug events counted.
TEST_F(Devices, AdapterZerosFilesAreUnchangedByTheCountOnceItIsBackToOne) {
    // The bytes of adapter 0's files are taken before the count changes; at two adapters the state
    // file differs, so the test can show that its return to one is exact.
    const auto stateBefore = readFileBytes(dir_ / "state");
    const auto chipBefore = readFileBytes(dir_ / "chip.bin");
    control().setDeviceCount(2);
    EXPECT_NE(readFileBytes(dir_ / "state"), stateBefore);
    control().setDeviceCount(1);
    // Back at one adapter, the state file matches the saved bytes exactly, even though adapter 1
    // was made and taken away in between.
    EXPECT_EQ(readFileBytes(dir_ / "state"), stateBefore);
    EXPECT_EQ(readFileBytes(dir_ / "chip.bin"), chipBefore);
}

TEST_F(Devices, TakenAwayMeansPulledOutAndAddedBackKeepsTheChip) {
    control().setDeviceCount(2);
    device(1).writeChip(pattern(256, 3));
    // Read while adapter 1 is still counted, because status() on it throws once the count drops to
    // one.
    const uint64_t events = device(1).status().plugEvents;
    control().setDeviceCount(1);
    EXPECT_THROW(device(1).status(), NoSuchDevice);
    control().setDeviceCount(2);
    const SimStatus back = device(1).status();
    EXPECT_TRUE(back.plugged);
    EXPECT_EQ(back.plugEvents, events + 2) << "a removal, then an attach";
    EXPECT_EQ(device(1).readChip(), pattern(256, 3));
}

// reset() on adapter 1 erases its chip and keeps the count; reset() on adapter 0 also sets the
// count back to one, after which index 1 is refused.
TEST_F(Devices, ResetOfAdapterZeroTakesTheOthersAway) {
    control().setDeviceCount(2);
    device(1).writeChip(pattern(256, 3));
    device(1).reset();
    EXPECT_EQ(device(1).readChip(), std::vector<uint8_t>(256, 0xFF));
    EXPECT_EQ(control().deviceCount(), 2u) << "another adapter's reset keeps the count";
    control().reset();
    EXPECT_EQ(control().deviceCount(), 1u);
    EXPECT_THROW(device(1).readChip(), NoSuchDevice);
}

TEST_F(Devices, AnIndexPastTheCountIsRefusedAndMakesNoFolder) {
    // 1 is just past the current count, 15 is the highest index the command accepts (0FH), 16 is
    // one past that, and 0xFFFFFFFF is the largest uint32_t; every call is refused for each of
    // them and no device1 folder appears.
    for (uint32_t k : {1u, 15u, 16u, 0xFFFFFFFFu}) {
        EXPECT_THROW(device(k).status(), NoSuchDevice) << k;
        EXPECT_THROW(device(k).plug(), NoSuchDevice) << k;
        EXPECT_THROW(device(k).reset(), NoSuchDevice) << k;
    }
    EXPECT_FALSE(fs::exists(dir_ / "device1"));
    // A count of zero, or one above maxDevices, throws SimError and leaves the count at one.
    EXPECT_THROW(control().setDeviceCount(0), SimError);
    EXPECT_THROW(control().setDeviceCount(maxDevices + 1), SimError);
    EXPECT_EQ(control().deviceCount(), 1u);
}

// A process killed while it changes the count, at whatever point: every folder still
// reads, the lock is free, and the next change of the count goes through.
TEST_F(Devices, AKilledCountChangeLeavesEveryFolderSound) {
    // The fixed seed 16 makes the kill delays, from 0 to 19999 microseconds, the same on every
    // run.
    std::mt19937 random(16);
    for (int round = 0; round < 12; ++round) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                // The child sets counts forever, cycling through 1 to 4 because (n*3+round)%4
                // steps by 3: in round 0 it sets 1, 4, 3, 2, 1 and so on. It stops only when
                // killed or when it throws, and _exit(1) keeps it from running the test
                // framework's copy in the child.
                for (uint32_t n = 0;; ++n)
                    SimControl(dir_).setDeviceCount(1 + (n * 3 + round) % 4);
            } catch (...) {
            }
            ::_exit(1);
        }
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the child failed before it was killed";

        // Wherever the kill cut in, the count now read must lie in the range 1 to 4 that the child
        // used.
        const uint32_t count = control().deviceCount();
        ASSERT_GE(count, 1u);
        ASSERT_LE(count, 4u);
        // Only device0 to device3 can exist: those under the count must answer status(), and those
        // above it may still be on disk.
        for (uint32_t k = 0; k < 4; ++k) {
            if (k < count) {
                EXPECT_NO_THROW(device(k).status()) << "round " << round << ", device " << k;
            } else if (fs::exists(dir_ / ("device" + std::to_string(k)))) {
                // Past the count: refused by the control, yet its files are whole.
                EXPECT_THROW(device(k).status(), NoSuchDevice);
                EXPECT_NO_THROW(StateFolder(deviceFolder(dir_, k)).readState());
            }
        }
    }
    // After twelve kills a fresh change of the count must still take the locks and complete;
    // adapters 2 and 3, if their folders remain, must read as unplugged.
    control().setDeviceCount(2);
    EXPECT_EQ(control().deviceCount(), 2u);
    EXPECT_EQ(device(1).status().deviceCount, 2u);
    for (uint32_t k = 2; k < 4; ++k) {
        if (!fs::exists(dir_ / ("device" + std::to_string(k))))
            continue;
        EXPECT_FALSE(StateFolder(deviceFolder(dir_, k)).readState().plugged)
            << "device " << k << " was taken away";
    }
}

// A process killed part way through a change of the count, or a reset, while it waits for
// an adapter's lock: the next process to read the count finishes the change, so that no
// one sees the old count with some adapters already pulled out.
class KilledPartWay : public Devices {
protected:
    // Runs `change` in a child while adapter `held`'s lock is taken here, waits until
    // adapter `held - 1` is pulled out (the child then waits for the lock) and kills it.
    void killWhileWaitingFor(uint32_t held, const std::function<void()>& change) {
        // Constructing a StateFolder on adapter held's folder takes its lock; the optional lets
        // the lock be released by reset() only after the child is dead.
        std::optional<StateFolder> lock;
        lock.emplace(deviceFolder(dir_, held));
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                change();
            } catch (...) {
            }
            ::_exit(1);
        }
        ASSERT_GT(pid, 0);
        // The child pulls adapters out in rising order, so once held - 1 reads as unplugged it is
        // waiting on held's lock; for a change from 4 to 2 with held 3, adapter 2 goes out first.
        // After 20 seconds the child is killed anyway.
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (StateFolder(deviceFolder(dir_, held - 1)).readState().plugged &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the change ended before it was killed";
        // The lock is released only after the child has died, leaving the change half done for the
        // next reader to finish.
        lock.reset();
    }
    // Reads the state file directly through StateFolder, bypassing SimControl, so an adapter past
    // the count can still be asked.
    bool pluggedIn(uint32_t k) const {
        return StateFolder(deviceFolder(dir_, k)).readState().plugged;
    }
};

// The count goes from 4 to 2 while adapter 3 is locked: the child pulls out adapter 2 and dies
// waiting for adapter 3, so the parent's next deviceCount() must both report 2 and have pulled out
// adapter 3.
TEST_F(KilledPartWay, ACountChangeIsFinishedByTheNextProcess) {
    control().setDeviceCount(4);
    killWhileWaitingFor(3, [&] { SimControl(dir_).setDeviceCount(2); });
    EXPECT_EQ(control().deviceCount(), 2u);
    EXPECT_FALSE(pluggedIn(2));
    EXPECT_FALSE(pluggedIn(3));
    // Growing back to 4 must plug adapters 1 to 3 in again, showing that the half-done change left
    // none of them stuck.
    control().setDeviceCount(4);
    for (uint32_t k = 1; k < 4; ++k)
        EXPECT_TRUE(device(k).status().plugged) << "device " << k;
}

TEST_F(KilledPartWay, AResetIsFinishedByTheNextProcess) {
    control().writeChip(pattern(256, 9));
    control().setSwitches(0x3C);
    control().setDeviceCount(3);
    // The count is 3 and adapter 2 is locked, so the child's reset pulls out adapter 1 and then
    // stalls; the parent's next read must complete the reset, restoring the count, switches and
    // chip to their defaults.
    killWhileWaitingFor(2, [&] { SimControl(dir_).reset(); });
    const SimStatus status = control().status();
    EXPECT_EQ(status.deviceCount, 1u);
    EXPECT_EQ(status.switches, 0xFF);
    EXPECT_EQ(control().readChip(), std::vector<uint8_t>(256, 0xFF));
    EXPECT_FALSE(pluggedIn(1));
    EXPECT_FALSE(pluggedIn(2));
}

// ---- the library ----

TEST_F(Devices, TheLibraryOpensAnAdapterOnlyWhileItIsCounted) {
    // An index not yet counted fails in every call: open returns CORVANE_INVALID_HANDLE and the
    // other calls return 0.
    EXPECT_EQ(Corvane_OpenDevice(1), CORVANE_INVALID_HANDLE);
    uint8_t byte = 0;
    EXPECT_EQ(Corvane_ReadI2C(1, 0x50, 0, &byte), 0);
    EXPECT_FALSE(fs::exists(dir_ / "device1")) << "a failed call makes nothing";
    control().setDeviceCount(2);
    const CorvaneHandle h0 = Corvane_OpenDevice(0), h1 = Corvane_OpenDevice(1);
    ASSERT_NE(h1, CORVANE_INVALID_HANDLE);
    ASSERT_NE(h0, CORVANE_INVALID_HANDLE);
    EXPECT_NE(h0, h1);
    // SetDeviceNotify follows the same rule, returning nonzero only for a counted index, even with
    // a null routine.
    EXPECT_EQ(Corvane_OpenDevice(2), CORVANE_INVALID_HANDLE);
    EXPECT_EQ(Corvane_SetDeviceNotify(2, nullptr, nullptr), 0);
    EXPECT_NE(Corvane_SetDeviceNotify(1, nullptr, nullptr), 0);
}

TEST_F(Devices, TransfersReachOnlyTheirOwnAdapter) {
    control().setDeviceCount(2);
    device(1).setChipType(8); // 24C256
    ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    ASSERT_NE(Corvane_OpenDevice(1), CORVANE_INVALID_HANDLE);
    // Address 0x1000 (4096) lies past the 256 bytes of adapter 0's chip, so only adapter 1's
    // larger chip can hold it; adapter 0's chip must stay erased.
    const uint8_t data[4] = {0xA1, 0xB2, 0xC3, 0xD4};
    ASSERT_NE(Corvane_WriteEEPROM(1, 8, 0x1000, 4, data), 0);
    uint8_t back[4] = {};
    ASSERT_NE(Corvane_ReadEEPROM(1, 8, 0x1000, 4, back), 0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(data, data + 4));
    EXPECT_EQ(control().readChip(), std::vector<uint8_t>(256, 0xFF)) << "adapter 0 untouched";

    const uint8_t leds = 0x3C;
    uint32_t length = 1;
    // length is passed by pointer and set to one byte; adapter 0's LEDs staying at 0x00 shows the
    // write reached adapter 1 only.
    ASSERT_NE(Corvane_MemWriteAddr0(1, &leds, &length), 0);
    EXPECT_EQ(device(1).status().leds, 0x3C);
    EXPECT_EQ(control().status().leds, 0x00);

    // Unplugging adapter 1 makes its transfers fail while the handle already open on adapter 0
    // keeps working.
    device(1).unplug();
    EXPECT_EQ(Corvane_ReadEEPROM(1, 8, 0, 4, back), 0) << "adapter 1 pulled out";
    EXPECT_NE(Corvane_ReadEEPROM(0, 1, 0, 4, back), 0) << "adapter 0 still open";
    device(1).plug();
    // After plugging back in, adapter 1 is opened again; shrinking the count to one must then both
    // fail its transfers and refuse a new open, while adapter 0 carries on.
    ASSERT_NE(Corvane_OpenDevice(1), CORVANE_INVALID_HANDLE);
    control().setDeviceCount(1);
    EXPECT_EQ(Corvane_ReadEEPROM(1, 8, 0, 4, back), 0) << "taken away";
    EXPECT_EQ(Corvane_OpenDevice(1), CORVANE_INVALID_HANDLE);
    EXPECT_NE(Corvane_ReadEEPROM(0, 1, 0, 4, back), 0);
}

// ---- plug events ----

class Events {
public:
    // Appends the code under the mutex and wakes every waiter, so that waitFor sees each code as
    // it arrives.
    void add(uint32_t code) {
        std::lock_guard lock(mutex_);
        codes_.push_back(code);
        changed_.notify_all();
    }
    // Waiting is only a guard against a hang.
    bool waitFor(size_t count) {
        std::unique_lock lock(mutex_);
        // Returns false if fewer than count codes have come within 60 seconds; the predicate is
        // checked again after each wake-up.
        return changed_.wait_for(lock, 60s, [&] { return codes_.size() >= count; });
    }
    // Returns a copy taken under the lock, so the caller compares a fixed list while more codes
    // may still be added.
    std::vector<uint32_t> codes() {
        std::lock_guard lock(mutex_);
        return codes_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<uint32_t> codes_;
};

// These are globals because a notify routine receives only the event code; the test must point
// them at its local Events before registering a routine.
Events* events0;
Events* events1;
void routine0(uint32_t code) {
    events0->add(code);
}
void routine1(uint32_t code) {
    events1->add(code);
}

TEST_F(Devices, EachAdaptersRoutineHearsOnlyItsOwnPlugEvents) {
    Events zero, one;
    events0 = &zero;
    events1 = &one;
    EXPECT_EQ(Corvane_SetDeviceNotify(1, nullptr, routine1), 0) << "no adapter 1 yet";
    control().setDeviceCount(2);
    ASSERT_NE(Corvane_SetDeviceNotify(0, nullptr, routine0), 0);
    ASSERT_NE(Corvane_SetDeviceNotify(1, nullptr, routine1), 0);

    // In another process, as a user would, and interleaved: each routine gets its own.
    ASSERT_EQ(runControlCommand({"--device", "1", "unplug"}).exitCode, 0);
    ASSERT_EQ(runControlCommand({"unplug"}).exitCode, 0);
    ASSERT_EQ(runControlCommand({"-d", "1", "plug"}).exitCode, 0);
    ASSERT_EQ(runControlCommand({"devices", "1"}).exitCode, 0);
    // Adapter 1 has heard its unplug, its plug and the drop of the count to one, which makes three
    // codes; adapter 0 has heard only its own unplug so far.
    ASSERT_TRUE(one.waitFor(3));
    ASSERT_TRUE(zero.waitFor(1));
    // The last change, then enough time for any stray event to have come.
    ASSERT_EQ(runControlCommand({"plug"}).exitCode, 0);
    ASSERT_TRUE(zero.waitFor(2));
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(one.codes(), (std::vector<uint32_t>{CORVANE_EVENT_REMOVED, CORVANE_EVENT_ATTACHED,
                                                  CORVANE_EVENT_REMOVED}));
    EXPECT_EQ(zero.codes(), (std::vector<uint32_t>{CORVANE_EVENT_REMOVED, CORVANE_EVENT_ATTACHED}));
    // Both routines are unregistered before zero and one go out of scope, so no later event
    // reaches a destroyed Events through the globals.
    Corvane_SetDeviceNotify(0, nullptr, nullptr);
    Corvane_SetDeviceNotify(1, nullptr, nullptr);
}

// ---- the control command ----

TEST_F(Devices, TheCommandChoosesTheAdapter) {
    // With an argument, the devices command sets the count and prints the range of indexes;
    // without one it prints the same line.
    const CommandResult added = runControlCommand({"devices", "2"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(added.out, "2 simulated adapters are plugged in: devices 0 to 1.\n");
    // --device=1, --device 1 and -d 1 all select adapter 1; the chip name is kept per adapter, so
    // adapter 0 still reports 24C02.
    ASSERT_EQ(runControlCommand({"--device=1", "chip", "24C16"}).exitCode, 0);
    const auto json = nlohmann::json::parse(runControlCommand({"-d", "1", "status", "--json"}).out);
    EXPECT_EQ(json["device"], 1);
    EXPECT_EQ(json["devices"], 2);
    EXPECT_EQ(json["chip"]["name"], "24C16");
    EXPECT_EQ(nlohmann::json::parse(runControlCommand({"status", "--json"}).out)["chip"]["name"],
              "24C02");
    const CommandResult status = runControlCommand({"status"});
    EXPECT_NE(status.out.find("Devices:       2 (0 to 1), this is device 0\n"), std::string::npos)
        << status.out;
    EXPECT_EQ(runControlCommand({"devices"}).out,
              "2 simulated adapters are plugged in: devices 0 to 1.\n");
}

// name becomes the suffix of the test's name, args is the command line, and says is a piece of the
// expected stderr.
struct Refusal {
    const char* name;
    std::vector<std::string> args;
    const char* says;
};

// Indexes and counts are read as hex: "10" is 16, one past the last index 0FH, and "11" is 17, one
// past the largest count 10H, while "0" is below the smallest count.
const Refusal refusals[] = {
    {"PastTheCount", {"-d", "1", "status"}, "There is no device 1: only device 0 is"},
    {"PastTheLast", {"--device", "10", "plug"}, "from 0 to 0FH: K \"10\" is too large"},
    {"NotANumber", {"--device", "one", "plug"}, "K \"one\" is not a number (numbers are hex"},
    {"IndexMissing", {"status", "-d"}, "--device needs a device index"},
    {"CountZero", {"devices", "0"}, "from 1 to 10H, not \"0\""},
    {"CountTooLarge", {"devices", "11"}, "from 1 to 10H: N \"11\" is too large"},
};

class DevicesRefused : public Devices, public ::testing::WithParamInterface<Refusal> {};

// Every refusal exits with code 2, writes a prefixed error to stderr and nothing to stdout, and
// leaves the state bytes as they were without making a device1 folder.
TEST_P(DevicesRefused, WithExitCode2AndNothingChanged) {
    const auto stateBefore = readFileBytes(dir_ / "state");
    const CommandResult result = runControlCommand(GetParam().args);
    EXPECT_EQ(result.exitCode, 2);
    // rfind at position 0 checks that stderr starts with the prefix.
    EXPECT_EQ(result.err.rfind("corvanex-sim: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(GetParam().says), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(readFileBytes(dir_ / "state"), stateBefore);
    EXPECT_FALSE(fs::exists(dir_ / "device1"));
}

INSTANTIATE_TEST_SUITE_P(Table, DevicesRefused, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvanex::sim::testing
