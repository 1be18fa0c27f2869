// SPDX-License-Identifier: MIT
// The library's notify threads, one for each adapter with a routine registered: each
// watches its adapter's state folder and calls the routine with each plug event of that
// adapter (3 attached, 0 removed) in the order they happened.
//
// What a change of registration (a new routine or none) promises, by the thread it is made on:
// - On any other thread: once the call has returned, the adapter's old routine is not
//   running and will not run again (the call waits for a call of it in progress).
// - On a notify thread (from inside a routine): no call of the old routine starts after the
//   call has returned, but the call does not wait. A call in progress on another notify
//   thread may still be running, so two routines that each change the other's adapter never
//   wait for each other; a routine changing its own adapter returns normally too.
#pragma once

#include "CorvaneX.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace corvanex::sim {

class Notifier {
public:
    static Notifier& instance();

    // Calls `routine` for every plug event of adapter `device` after `lastEvent` (not for
    // the present state), replacing any routine registered for that adapter before.
    void start(uint32_t device, const std::filesystem::path& dir, uint64_t lastEvent,
               bool pluggedNow, CorvaneNotifyRoutine routine);
    // Unregisters the adapter's routine, with the promise above.
    void stop(uint32_t device);
    // At process exit: stops every thread, joining each unless it is this thread.
    void shutDown();

    struct Watch;

private:
    Notifier() = default;
    void stop(uint32_t device, bool mayWait);
    void retire(std::unique_ptr<Watch> watch, bool mayWait);
    void joinFinished();

    std::mutex mutex_;
    std::map<uint32_t, std::unique_ptr<Watch>> current_;
    // Stopped without waiting (from a notify thread): joined once their thread has ended.
    std::vector<std::unique_ptr<Watch>> retired_;
};

} // namespace corvanex::sim
