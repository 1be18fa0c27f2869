// SPDX-License-Identifier: MIT
// The library's notify thread: it watches the state folder and calls the program's
// routine with each plug event (3 attached, 0 removed) in the order they happened.
#pragma once

#include "CorvaneX.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

namespace corvanex::sim {

class Notifier {
public:
    static Notifier& instance();

    // Calls `routine` for every plug event after `lastEvent` (not for the present state),
    // replacing any routine registered before.
    void start(const std::filesystem::path& dir, uint64_t lastEvent, bool pluggedNow,
               CorvaneNotifyRoutine routine);
    // Once it returns, the routine is not called again; called from the routine itself,
    // once the routine has returned.
    void stop();
    // At process exit: stops the thread, joining it unless this is the thread itself.
    void shutDown();

    struct Watch;

private:
    Notifier() = default;
    void retire(std::unique_ptr<Watch> watch);

    std::mutex mutex_;
    std::unique_ptr<Watch> current_;
    std::unique_ptr<Watch> retired_; // stopped from its own thread, joined later
};

} // namespace corvanex::sim
