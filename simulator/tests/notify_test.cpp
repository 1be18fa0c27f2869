// SPDX-License-Identifier: MIT
// Plug events reaching a registered routine on the library's own thread: from the control
// command in another process, in order, also in bursts; none after unregistering.
#include "TestSupport.h"

#include "CorvaneX.h"
#include "SimControl.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace corvanex::sim::testing {
namespace {

using namespace std::chrono_literals;

// The events one routine received; waiting here is only a guard against a hang.
class Recorder {
public:
    // Appends the code and the calling thread's id under the mutex, so the two vectors stay
    // index-aligned, then wakes every waitFor caller.
    void add(uint32_t code) {
        std::lock_guard lock(mutex_);
        events_.push_back(code);
        threads_.push_back(std::this_thread::get_id());
        changed_.notify_all();
    }
    // The predicate is checked under the mutex before any sleep, so events added before this call
    // are counted; returns false only when the guard runs out with fewer than count events.
    bool waitFor(size_t count, std::chrono::seconds guard = 60s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, guard, [&] { return events_.size() >= count; });
    }
    // Returns a copy taken under the mutex, so the caller can compare it while the library's
    // thread keeps adding.
    std::vector<uint32_t> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<uint32_t> events_;
    std::vector<std::thread::id> threads_;
};

// Plain routines receive only the event code, so they reach the current test's recorders through
// these pointers, which the fixture sets in SetUp and clears in TearDown.
Recorder* first;
Recorder* second;
void firstRoutine(uint32_t code) {
    first->add(code);
}
void secondRoutine(uint32_t code) {
    second->add(code);
}
// Unregisters device 0 from inside its own call, on the library's thread;
// RoutineMayUnregisterItself expects this first call to be the only one.
void unregisteringRoutine(uint32_t code) {
    first->add(code);
    Corvane_SetDeviceNotify(0, nullptr, nullptr);
}

// Waits long enough for a notify thread to have seen every change; used only where a
// test shows that no further call comes.
void settle() {
    std::this_thread::sleep_for(600ms);
}

// Binds the global recorder pointers to its own members for each test; TearDown runs the base
// first, so no routine can still write to first_ or second_ when they are destroyed.
class Notify : public StateDirTest {
protected:
    void SetUp() override {
        StateDirTest::SetUp();
        first = &first_;
        second = &second_;
    }
    void TearDown() override {
        StateDirTest::TearDown(); // unregisters before the recorders go
        first = second = nullptr;
    }
    Recorder first_, second_;
};

// Four commands make only three events: the second plug finds the adapter already in, so the
// expected list is removed, attached, removed.
TEST_F(Notify, ControlCommandPlugsReachTheRoutineInOrderOnTheLibrarysThread) {
    ASSERT_NE(Corvane_SetDeviceNotify(0, nullptr, firstRoutine), 0);
    for (const char* command : {"unplug", "plug", "plug", "unplug"})
        ASSERT_EQ(runControlCommand({command}).exitCode, 0) << command;
    ASSERT_TRUE(first_.waitFor(3));
    EXPECT_EQ(first_.events(), (std::vector<uint32_t>{CORVANE_EVENT_REMOVED, CORVANE_EVENT_ATTACHED,
                                                      CORVANE_EVENT_REMOVED}))
        << "a plug of an adapter already in makes no event";
    // Every recorded call must come from a thread other than the test's own.
    for (auto id : first_.threads())
        EXPECT_NE(id, std::this_thread::get_id());

    // Unregistering with an empty name and a null routine must also succeed; the later plug would
    // otherwise make a fourth event.
    ASSERT_NE(Corvane_SetDeviceNotify(0, "", nullptr), 0);
    ASSERT_EQ(runControlCommand({"plug"}).exitCode, 0);
    settle();
    EXPECT_EQ(first_.events().size(), 3u) << "nothing after unregistering";
}

// Registering while the adapter is in produces no immediate attach, so the first recorded event is
// the unplug made after it.
TEST_F(Notify, RegistrationReportsChangesNotThePresentState) {
    ASSERT_NE(Corvane_SetDeviceNotify(0, nullptr, firstRoutine), 0);
    control().unplug();
    ASSERT_TRUE(first_.waitFor(1));
    EXPECT_EQ(first_.events().front(), CORVANE_EVENT_REMOVED)
        << "the adapter was in at registration; the first call is its removal";
}

// A short burst; the storm of 2,000 events is a soak test (tests/soak).
TEST_F(Notify, BurstArrivesWholeAndInOrder) {
    ASSERT_NE(Corvane_SetDeviceNotify(0, nullptr, firstRoutine), 0);
    // 20 toggles make 40 events that alternate from removed: index 0 is removed, index 1 attached,
    // index 39 attached.
    const int toggles = 20;
    SimControl control = this->control();
    for (int i = 0; i < toggles; ++i) {
        control.unplug();
        control.plug();
    }
    ASSERT_TRUE(first_.waitFor(2 * toggles));
    const auto events = first_.events();
    ASSERT_EQ(events.size(), 2u * toggles);
    for (size_t i = 0; i < events.size(); ++i)
        ASSERT_EQ(events[i], i % 2 ? CORVANE_EVENT_ATTACHED : CORVANE_EVENT_REMOVED) << i;
}

TEST_F(Notify, NoCallAfterTheUnregisteringCallHasReturned) {
    ASSERT_NE(Corvane_SetDeviceNotify(0, nullptr, firstRoutine), 0);
    // The storm thread has its own SimControl copy and makes up to 300 events while the test
    // unregisters, so a call may be in progress at that moment.
    std::thread storm([control = control()]() mutable {
        for (int i = 0; i < 150; ++i) {
            control.unplug();
            control.plug();
        }
    });
    // Waiting for 10 events first makes sure the notify thread is delivering calls before the
    // unregistering starts.
    ASSERT_TRUE(first_.waitFor(10));
    ASSERT_NE(Corvane_SetDeviceNotify(0, nullptr, nullptr), 0);
    // The count is taken as soon as the unregistering call returns; any growth after this, once
    // the storm ends and settles, is a call that came too late.
    const size_t atReturn = first_.events().size();
    storm.join();
    settle();
    EXPECT_EQ(first_.events().size(), atReturn);
}

// The second registration on the same device replaces the first, so only second_ sees the removal
// and first_ stays empty.
TEST_F(Notify, ASecondRegistrationReplacesTheFirst) {
    ASSERT_NE(Corvane_SetDeviceNotify(0, nullptr, firstRoutine), 0);
    ASSERT_NE(Corvane_SetDeviceNotify(0, nullptr, secondRoutine), 0);
    control().unplug();
    ASSERT_TRUE(second_.waitFor(1));
    EXPECT_EQ(second_.events(), std::vector<uint32_t>{CORVANE_EVENT_REMOVED});
    EXPECT_TRUE(first_.events().empty());
}

// Three changes are made, but the routine unregisters during the first, so only that removal is
// recorded.
TEST_F(Notify, RoutineMayUnregisterItself) {
    ASSERT_NE(Corvane_SetDeviceNotify(0, nullptr, unregisteringRoutine), 0);
    control().unplug();
    control().plug();
    control().unplug();
    ASSERT_TRUE(first_.waitFor(1));
    settle();
    EXPECT_EQ(first_.events(), std::vector<uint32_t>{CORVANE_EVENT_REMOVED});

    // The stopped thread is joined by the next registration, which works as usual.
    ASSERT_NE(Corvane_SetDeviceNotify(0, nullptr, secondRoutine), 0);
    // The adapter was last unplugged, so this plug reaches the new routine as an attach.
    control().plug();
    ASSERT_TRUE(second_.waitFor(1));
    EXPECT_EQ(second_.events(), std::vector<uint32_t>{CORVANE_EVENT_ATTACHED});
}

// A reset of an unplugged adapter appears to the routine as an attach following the earlier
// removal.
TEST_F(Notify, ResetOfAPulledOutAdapterIsAnAttach) {
    ASSERT_NE(Corvane_SetDeviceNotify(0, nullptr, firstRoutine), 0);
    control().unplug();
    ASSERT_TRUE(first_.waitFor(1));
    ASSERT_EQ(runControlCommand({"reset"}).exitCode, 0);
    ASSERT_TRUE(first_.waitFor(2));
    EXPECT_EQ(first_.events(),
              (std::vector<uint32_t>{CORVANE_EVENT_REMOVED, CORVANE_EVENT_ATTACHED}));
}

// Registering for device 1 returns 0, and since nothing is registered for device 0, the unplug
// reaches no routine.
TEST_F(Notify, OnlyDeviceZeroTakesARoutine) {
    EXPECT_EQ(Corvane_SetDeviceNotify(1, nullptr, firstRoutine), 0);
    control().unplug();
    settle();
    EXPECT_TRUE(first_.events().empty());
}

// A child process that exits with its routine still registered, from the main thread or
// from the routine itself, ends normally.
void exitingRoutine(uint32_t) {
    std::exit(7);
}
std::atomic<int> childEvents{0};
void countingRoutine(uint32_t) {
    ++childEvents;
}

enum class Exit { FromMainThread, FromRoutine };

// Forks a child that registers routine and unplugs to trigger it; FromMainThread waits for
// countingRoutine's first call and then exits 7 with the routine still registered, FromRoutine
// sleeps and lets exitingRoutine exit 7. Code 2 means the registration was refused, 3 means the
// routine never ended the process, and a signal gives 128 plus its number (SIGSEGV 11 gives 139).
// The parent waits for the child without a deadline.
int exitStatusOfChild(CorvaneNotifyRoutine routine, Exit from, SimControl control) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (!Corvane_SetDeviceNotify(0, nullptr, routine))
            std::_Exit(2);
        control.unplug();
        if (from == Exit::FromMainThread) {
            // childEvents is atomic because countingRoutine increments it on the library's thread
            // in the child.
            while (childEvents == 0)
                std::this_thread::sleep_for(1ms);
            std::exit(7);
        }
        std::this_thread::sleep_for(60s); // the routine ends the process meanwhile
        std::_Exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(Notify, ProcessExitsNormallyWithItsRoutineStillRegistered) {
    EXPECT_EQ(exitStatusOfChild(countingRoutine, Exit::FromMainThread, control()), 7);
}

TEST_F(Notify, ProcessExitsNormallyWhenTheRoutineEndsIt) {
    EXPECT_EQ(exitStatusOfChild(exitingRoutine, Exit::FromRoutine, control()), 7);
}

} // namespace
} // namespace corvanex::sim::testing
