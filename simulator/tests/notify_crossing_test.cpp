// SPDX-License-Identifier: MIT
// Two adapters' routines, both running at once, each unregistering or replacing the other's
// routine: neither call may wait for the other routine, and afterwards only the routines
// registered last are called. Each case runs in a child process, so that a hang fails the
// test (the child is killed at a generous deadline) instead of stopping the whole run.
#include "TestSupport.h"

#include "CorvaneX.h"
#include "SimControl.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace corvanex::sim::testing {
namespace {

using namespace std::chrono_literals;

enum class Crossing { Unregister, Replace };

// Exit codes of the child, so that the parent can say what went wrong.
enum ChildExit : int {
    Passed = 0,
    RegistrationRefused = 2,
    NeverBothInside = 3,
    CallRefused = 4,
    RoutinesStuck = 5,
    CalledAfterUnregistering = 6,
    ReplacementNotCalled = 7,
    Hung = -1,
};

Crossing crossing;
std::atomic<int> inside{0};
std::atomic<int> calls[2];
std::atomic<int> replacementCalls[2];
std::atomic<bool> crossed[2];

// Polls `done` until it holds or a long guard runs out; only a guard against a hang.
template <typename Done> bool waitUntil(Done done) {
    for (int i = 0; i < 30000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

void replacement0(uint32_t) {
    ++replacementCalls[0];
}
void replacement1(uint32_t) {
    ++replacementCalls[1];
}
constexpr CorvaneNotifyRoutine replacements[2] = {replacement0, replacement1};

// The first call of each routine waits until the other routine is running too, then
// unregisters or replaces the other adapter's routine.
void crossingRoutine(uint32_t self) {
    ++calls[self];
    if (crossed[self])
        return;
    ++inside;
    if (!waitUntil([] { return inside >= 2; }))
        std::_Exit(NeverBothInside);
    const uint32_t other = 1 - self;
    const CorvaneNotifyRoutine next = crossing == Crossing::Replace ? replacements[other] : nullptr;
    if (!Corvane_SetDeviceNotify(other, nullptr, next))
        std::_Exit(CallRefused);
    crossed[self] = true;
}
void routine0(uint32_t) {
    crossingRoutine(0);
}
void routine1(uint32_t) {
    crossingRoutine(1);
}

[[noreturn]] void runChild(const std::filesystem::path& dir) {
    SimControl adapter0(dir, 0);
    adapter0.setDeviceCount(2);
    SimControl adapter1(dir, 1);
    if (!Corvane_SetDeviceNotify(0, nullptr, routine0) ||
        !Corvane_SetDeviceNotify(1, nullptr, routine1))
        std::_Exit(RegistrationRefused);
    adapter0.unplug();
    adapter1.unplug();
    if (!waitUntil([] { return crossed[0] && crossed[1]; }))
        std::_Exit(RoutinesStuck);

    // From here on the first routines are never called again.
    const int before = calls[0] + calls[1];
    adapter0.plug();
    adapter1.plug();
    if (crossing == Crossing::Replace &&
        !waitUntil([] { return replacementCalls[0] >= 1 && replacementCalls[1] >= 1; }))
        std::_Exit(ReplacementNotCalled);
    // Unregistering from this thread waits for any call in progress, so after these two
    // calls the counts are final.
    Corvane_SetDeviceNotify(0, nullptr, nullptr);
    Corvane_SetDeviceNotify(1, nullptr, nullptr);
    if (calls[0] + calls[1] != before)
        std::_Exit(CalledAfterUnregistering);
    std::exit(Passed); // normal exit, with the library's exit handling
}

int exitOfChild(const std::filesystem::path& dir) {
    const pid_t child = ::fork();
    if (child == 0)
        runChild(dir);
    int status = 0;
    // The deadline only tells a hang from a slow machine; it is not a speed check.
    for (int i = 0; i < 1200; ++i) {
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(50ms);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return Hung;
}

const char* meaning(int result) {
    switch (result) {
    case Passed:
        return "passed";
    case RegistrationRefused:
        return "a first registration was refused";
    case NeverBothInside:
        return "the two routines never ran at the same time";
    case CallRefused:
        return "a routine's registration change was refused";
    case RoutinesStuck:
        return "the routines never returned: they waited for each other";
    case CalledAfterUnregistering:
        return "a routine was called after its unregistering";
    case ReplacementNotCalled:
        return "a replacement routine was never called";
    case Hung:
        return "the child process hung";
    default:
        return "the child process crashed or exited otherwise";
    }
}

class NotifyCrossing : public StateDirTest, public ::testing::WithParamInterface<Crossing> {};

TEST_P(NotifyCrossing, RoutinesChangingEachOthersRegistrationDoNotWaitForEachOther) {
    crossing = GetParam();
    const int result = exitOfChild(dir_);
    EXPECT_EQ(result, Passed) << meaning(result);
}

INSTANTIATE_TEST_SUITE_P(Both, NotifyCrossing,
                         ::testing::Values(Crossing::Unregister, Crossing::Replace),
                         [](const auto& info) {
                             return info.param == Crossing::Unregister ? "Unregister" : "Replace";
                         });

} // namespace
} // namespace corvanex::sim::testing
