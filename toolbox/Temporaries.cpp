// SPDX-License-Identifier: MIT
// Live temporaries and their removal on a signal. Fixed slots of atomics and plain arrays,
// because a signal handler may neither allocate nor take a lock.
#include "Temporaries.h"

#include "Files.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace parvex::toolbox {

namespace {

constexpr int slotCount = 64;
constexpr size_t nameSize = 4096;

enum SlotState : int { Free, Filling, Live };

struct Slot {
    std::atomic<int> state{Free};
    char name[nameSize];
};

// constinit: zero in .bss from the start. Initialised at run time, the 64 slots cost every
// run of a program 64 page faults before main (a few per cent of a short command's
// processor time under perf).
constinit Slot slots[slotCount];

extern "C" void removeAndRaise(int signal) {
    removeLiveTemporaries();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

namespace detail {

int registerTemporary(const std::string& path) noexcept {
    if (path.size() >= nameSize)
        return -1;
    for (int i = 0; i < slotCount; ++i) {
        int expected = Free;
        if (!slots[i].state.compare_exchange_strong(expected, Filling))
            continue;
        std::memcpy(slots[i].name, path.c_str(), path.size() + 1);
        slots[i].state.store(Live);
        return i;
    }
    return -1;
}

void unregisterTemporary(int slot) noexcept {
    if (slot >= 0 && slot < slotCount)
        slots[slot].state.store(Free);
}

} // namespace detail

void removeLiveTemporaries() noexcept {
    for (Slot& slot : slots)
        if (slot.state.load() == Live)
            ::unlink(slot.name);
}

void removeTemporariesOnSignals(std::initializer_list<int> signalNumbers) {
    for (int signal : signalNumbers) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue; // nohup's SIGHUP stays ignored
        struct sigaction action {};
        action.sa_handler = removeAndRaise;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace parvex::toolbox
