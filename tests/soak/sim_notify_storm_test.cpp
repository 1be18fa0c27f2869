// SPDX-License-Identifier: MIT
// A storm of 2,000 plug events from SimControl in this process, as fast as it can make
// them: the library's notify routine hears every one, once, in order.
#include "CorvaneX.h"
#include "SimControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::mutex eventsMutex;
std::condition_variable eventsChanged;
std::vector<uint32_t> events;

void record(uint32_t code) {
    std::lock_guard lock(eventsMutex);
    events.push_back(code);
    eventsChanged.notify_all();
}

TEST(SimNotifyStorm, EveryEventArrivesOnceAndInOrder) {
    std::string dir = (fs::temp_directory_path() / "corvanex-storm-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    ::setenv("CORVANEX_SIM_STATE_DIR", dir.c_str(), 1);
    corvanex::sim::SimControl control(dir);
    control.reset();
    ASSERT_NE(Corvane_SetDeviceNotify(0, nullptr, record), 0);

    const int toggles = 1000;
    for (int i = 0; i < toggles; ++i) {
        control.unplug();
        control.plug();
    }
    {
        // The wait is only a guard against a hang.
        std::unique_lock lock(eventsMutex);
        eventsChanged.wait_for(lock, std::chrono::seconds(60),
                               [] { return events.size() >= 2u * toggles; });
    }
    ASSERT_NE(Corvane_SetDeviceNotify(0, nullptr, nullptr), 0);
    std::lock_guard lock(eventsMutex);
    ASSERT_EQ(events.size(), 2u * toggles);
    for (size_t i = 0; i < events.size(); ++i)
        ASSERT_EQ(events[i], i % 2 ? CORVANE_EVENT_ATTACHED : CORVANE_EVENT_REMOVED) << i;
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
