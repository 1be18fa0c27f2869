// SPDX-License-Identifier: MIT
// The simulated library with several processes changing its state folder at once: each
// plugs and pulls the adapter, writes whole chip images through the library and through
// SimControl and reads them back, and some are killed with SIGKILL midway. Afterwards the
// chip holds one whole image of those written, the state reads fine, and the notify
// routines of this process (one replaced halfway) saw the plug events once each, in
// order, the second up to the last event.
#include "CorvaneX.h"
#include "Seed.h"
#include "SimControl.h"
#include "TaggedImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using corvanex::sim::SimControl;
using Clock = std::chrono::steady_clock;

constexpr size_t ChipSize = 8192; // a 24C64
constexpr int Workers = 4;
constexpr int Kills = 4;
constexpr auto RunTime = std::chrono::seconds(12);

// The events seen by the routine registered first, and by the one registered halfway.
std::mutex eventsMutex;
std::vector<uint32_t> firstEvents;
std::vector<uint32_t> secondEvents;

void recordFirst(uint32_t code) {
    std::lock_guard lock(eventsMutex);
    firstEvents.push_back(code);
}

void recordSecond(uint32_t code) {
    std::lock_guard lock(eventsMutex);
    secondEvents.push_back(code);
}

std::vector<uint32_t> eventsOf(const std::vector<uint32_t>& events) {
    std::lock_guard lock(eventsMutex);
    return events;
}

pid_t spawnWorker(uint32_t writer, uint32_t seed, std::chrono::milliseconds time) {
    const std::string path = (fs::read_symlink("/proc/self/exe").parent_path() / "soak_sim_worker");
    const std::string args[] = {path, std::to_string(writer), std::to_string(seed),
                                std::to_string(time.count())};
    char* argv[] = {const_cast<char*>(args[0].c_str()), const_cast<char*>(args[1].c_str()),
                    const_cast<char*>(args[2].c_str()), const_cast<char*>(args[3].c_str()),
                    nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    return pid;
}

class SimProcessesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/soak-sim-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Before the library's first use, and inherited by the workers.
        ::setenv("CORVANEX_SIM_STATE_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        Corvane_SetDeviceNotify(0, nullptr, nullptr);
        Corvane_CloseDevice(0);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;
};

TEST_F(SimProcessesTest, plugsWritesAndKillsFromSeveralProcesses) {
    const uint32_t seed = Soak::seed();
    std::printf("seed %u (set SOAK_SEED to repeat)\n", seed);
    std::mt19937 rng(seed);

    SimControl sim(dir_);
    sim.reset();
    sim.setChipType(CORVANE_24C64);
    sim.writeChip(Soak::taggedImage(Soak::imageTag(0, 0), ChipSize));
    const auto before = sim.status();
    ASSERT_NE(Corvane_SetDeviceNotify(0, nullptr, recordFirst), 0);

    struct Worker {
        uint32_t writer;
        bool killed = false;
        bool done = false;
        int status = 0;
    };
    std::map<pid_t, Worker> workers;
    // A check that fails half-way leaves no worker behind.
    struct Reaper {
        std::map<pid_t, Worker>& workers;
        ~Reaper() {
            for (auto& [pid, w] : workers) {
                if (!w.done) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, nullptr, 0);
                }
            }
        }
    } reaper{workers};
    uint32_t nextWriter = 1;
    const auto start = Clock::now();
    const auto end = start + RunTime;
    const auto launch = [&](std::chrono::milliseconds time) {
        const uint32_t writer = nextWriter++;
        const pid_t pid = spawnWorker(writer, static_cast<uint32_t>(rng()), time);
        ASSERT_GT(pid, 0);
        workers[pid] = {writer};
    };
    for (int i = 0; i < Workers; ++i)
        launch(std::chrono::duration_cast<std::chrono::milliseconds>(RunTime));

    // Kills at random moments, each worker replaced for the time left; meanwhile this
    // process reads the chip and the state, which are whole at every moment.
    std::vector<Clock::time_point> killAt;
    for (int i = 0; i < Kills; ++i)
        killAt.push_back(start + std::chrono::milliseconds(1000 + rng() % 9000));
    std::sort(killAt.begin(), killAt.end());
    size_t reads = 0;
    // Halfway, the routine is replaced: the first sees no event after its unregistration,
    // the second those after its registration, made somewhere between these two counts.
    bool replaced = false;
    uint64_t firstStopped = 0;
    uint64_t secondFrom = 0;
    uint64_t secondFromAtMost = 0;
    for (;;) {
        if (!replaced && Clock::now() >= start + RunTime / 2) {
            replaced = true;
            ASSERT_NE(Corvane_SetDeviceNotify(0, nullptr, nullptr), 0);
            firstStopped = sim.status().plugEvents;
            secondFrom = firstStopped;
            ASSERT_NE(Corvane_SetDeviceNotify(0, nullptr, recordSecond), 0);
            secondFromAtMost = sim.status().plugEvents;
        }
        if (!killAt.empty() && Clock::now() >= killAt.front()) {
            killAt.erase(killAt.begin());
            std::vector<pid_t> running;
            for (auto& [pid, w] : workers)
                if (!w.done && !w.killed)
                    running.push_back(pid);
            if (!running.empty()) {
                const pid_t victim = running[rng() % running.size()];
                ::kill(victim, SIGKILL);
                workers[victim].killed = true;
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
                if (left > std::chrono::milliseconds(500))
                    launch(left);
            }
        }
        int status = 0;
        pid_t pid;
        while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
            workers[pid].done = true;
            workers[pid].status = status;
        }
        if (std::all_of(workers.begin(), workers.end(), [](auto& p) { return p.second.done; }))
            break;
        const auto image = sim.readChip();
        ASSERT_TRUE(Soak::tagOfImage(image)) << "a torn chip image read while the workers ran";
        sim.status();
        ++reads;
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 5));
    }

    int killed = 0;
    for (const auto& [pid, w] : workers) {
        if (w.killed) {
            ++killed;
            EXPECT_TRUE(WIFSIGNALED(w.status) && WTERMSIG(w.status) == SIGKILL)
                << "worker " << w.writer << " ended before its kill, status " << w.status;
        } else {
            EXPECT_TRUE(WIFEXITED(w.status) && WEXITSTATUS(w.status) == 0)
                << "worker " << w.writer << " failed, status " << w.status;
        }
    }
    EXPECT_EQ(killed, Kills);

    // The last event, made here: a definite end.
    const bool endPlugged = rng() % 2 == 0;
    if (sim.status().plugged == endPlugged)
        endPlugged ? sim.unplug() : sim.plug();
    endPlugged ? sim.plug() : sim.unplug();
    const auto after = sim.status();
    const size_t made = after.plugEvents - before.plugEvents;
    const size_t atLeast = after.plugEvents - secondFromAtMost;
    const auto waitUntil = Clock::now() + std::chrono::seconds(20);
    while (eventsOf(secondEvents).size() < atLeast && Clock::now() < waitUntil)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // nothing more may come
    std::printf("%zu plug events, %d workers (%d killed), %zu reads here\n", made,
                int(workers.size()), killed, reads);
    ASSERT_TRUE(replaced);
    ASSERT_GE(made, 20u); // a storm, even on a slow machine

    // Attaching and removing alternate. The first routine's run starts from the state at
    // its registration and stops at most at its unregistration.
    const auto first = eventsOf(firstEvents);
    EXPECT_LE(first.size(), firstStopped - before.plugEvents);
    for (size_t i = 0; i < first.size(); ++i) {
        const bool attach = before.plugged ? i % 2 == 1 : i % 2 == 0;
        ASSERT_EQ(first[i], attach ? CORVANE_EVENT_ATTACHED : CORVANE_EVENT_REMOVED)
            << "event " << i << " of the first routine";
    }
    // The second saw every event after its registration, up to the last one.
    const auto second = eventsOf(secondEvents);
    ASSERT_GE(second.size(), atLeast);
    ASSERT_LE(second.size(), after.plugEvents - secondFrom);
    for (size_t i = 1; i < second.size(); ++i)
        ASSERT_NE(second[i], second[i - 1]) << "event " << i << " of the second routine";
    for (uint32_t code : second)
        ASSERT_TRUE(code == CORVANE_EVENT_ATTACHED || code == CORVANE_EVENT_REMOVED);
    EXPECT_EQ(second.back(), endPlugged ? CORVANE_EVENT_ATTACHED : CORVANE_EVENT_REMOVED);
    EXPECT_EQ(after.plugged, endPlugged);

    // The chip: whole, one of the images written, of the type fitted.
    EXPECT_EQ(after.chipType, CORVANE_24C64);
    const auto image = sim.readChip();
    const auto tag = Soak::tagOfImage(image);
    ASSERT_TRUE(tag) << "the chip image is torn";
    EXPECT_LT(Soak::writerOf(*tag), nextWriter);
    if (endPlugged) {
        // The library sees the same image.
        ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
        std::vector<uint8_t> read(ChipSize);
        ASSERT_NE(Corvane_ReadEEPROM(0, CORVANE_24C64, 0, ChipSize, read.data()), 0);
        EXPECT_EQ(read, image);
    }
}

} // namespace
