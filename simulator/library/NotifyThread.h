// SPDX-License-Identifier: MIT
// The library's notify threads, one for each adapter with a routine registered: each
// watches its adapter's state folder and calls the routine with each plug event of that
// adapter (3 attached, 0 removed) in the order they happened.
#pragma once

#include "CorvaneX.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace corvanex::sim {

class Notifier {
public:
    static Notifier& instance();

    // Calls `routine` for every plug event of adapter `device` after `lastEvent` (not for
    // the present state), replacing any routine registered for that adapter before.
    void start(uint32_t device, const std::filesystem::path& dir, uint64_t lastEvent,
               bool pluggedNow, CorvaneNotifyRoutine routine);
    // Once it returns, the adapter's routine is not called again; called from the routine
    // itself, once the routine has returned.
    void stop(uint32_t device);
    // At process exit: stops every thread, joining each unless it is this thread.
    void shutDown();

    struct Watch;

private:
    Notifier() = default;
    void retire(std::unique_ptr<Watch> watch);

    std::mutex mutex_;
    std::map<uint32_t, std::unique_ptr<Watch>> current_;
    std::unique_ptr<Watch> retired_; // stopped from its own thread, joined later
};

} // namespace corvanex::sim
