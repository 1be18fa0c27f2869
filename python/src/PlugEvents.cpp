// SPDX-License-Identifier: MIT
// The notify routines, the callbacks they call and their registration with the library.
#include "PlugEvents.h"

#include "Library.h"

#include <array>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace parvex::py {

namespace pb = pybind11;

namespace {

constexpr size_t indexCount = maxNotifyIndex + 1;

struct Callback {
    const void* owner;
    pb::handle function; // borrowed from the owner
};

std::atomic<bool> shuttingDown{false};
std::array<std::atomic<bool>, indexCount> removed{};
std::array<std::atomic<bool>, indexCount> watched{};   // what the library should have
std::array<std::atomic<bool>, indexCount> listening{}; // any Python callback at all
// Registration calls are made without the GIL (unregistering joins the notify thread,
// which may be waiting for the GIL) and one at a time, each applying the latest wish.
std::mutex registrationMutex;
thread_local bool onNotifyThread = false;

// Never destroyed: its Python objects are released at exit by shutDownPlugEvents(),
// while Python still runs; a static destructor would run after it is gone.
std::array<std::vector<Callback>, indexCount>& callbacks() {
    static auto* all = new std::array<std::vector<Callback>, indexCount>;
    return *all;
}

void deliver(uint32_t index, uint32_t code) {
    const bool plugged = code == CORVANE_EVENT_ATTACHED;
    if (!plugged)
        removed[index] = true;
    if (shuttingDown || !listening[index] || !Py_IsInitialized())
        return;
    onNotifyThread = true;
    {
        pb::gil_scoped_acquire gil;
        // Held for the round: a callback may add or remove callbacks, or let an Adapter go.
        std::vector<pb::object> current;
        for (const Callback& callback : callbacks()[index])
            current.push_back(pb::reinterpret_borrow<pb::object>(callback.function));
        for (const pb::object& function : current) {
            if (shuttingDown)
                break;
            try {
                function(plugged);
            } catch (pb::error_already_set& error) {
                // Nobody to raise it to on this thread: printed as Python prints errors
                // of threads and destructors.
                error.discard_as_unraisable("parvex plug callback");
            }
        }
    }
    onNotifyThread = false;
}

template <size_t Index> void routine(uint32_t code) {
    deliver(Index, code);
}

template <size_t... I> constexpr auto makeRoutines(std::index_sequence<I...>) {
    return std::array<CorvaneNotifyRoutine, sizeof...(I)>{&routine<I>...};
}
constexpr auto routines = makeRoutines(std::make_index_sequence<indexCount>{});

void applyRegistration(uint32_t index) {
    Adapter& adapter = library();
    pb::gil_scoped_release released;
    auto apply = [&] {
        adapter.Corvane_SetDeviceNotify(index, "", watched[index] ? routines[index] : nullptr);
    };
    // The library's own thread must not wait for a registration under way on another
    // thread: that one may be joining it.
    if (onNotifyThread) {
        apply();
        return;
    }
    std::lock_guard lock(registrationMutex);
    apply();
}

} // namespace

void watchPlugEvents(uint32_t index, bool on) {
    if (index > maxNotifyIndex || shuttingDown)
        return;
    watched[index] = on;
    applyRegistration(index);
}

bool takeRemoval(uint32_t index) {
    return index <= maxNotifyIndex && removed[index].exchange(false);
}

void noteRemoval(uint32_t index) {
    if (index <= maxNotifyIndex)
        removed[index] = true;
}

void addPlugCallback(uint32_t index, const void* owner, pb::handle callback) {
    callbacks()[index].push_back({owner, callback});
    listening[index] = true;
}

void removePlugCallbacks(uint32_t index, const void* owner) {
    if (index > maxNotifyIndex)
        return;
    auto& list = callbacks()[index];
    std::erase_if(list, [&](const Callback& c) { return c.owner == owner; });
    listening[index] = !list.empty();
}

void shutDownPlugEvents() {
    shuttingDown = true;
    for (uint32_t index = 0; index < indexCount; ++index) {
        if (!watched[index])
            continue;
        watched[index] = false;
        try {
            applyRegistration(index);
        } catch (pb::error_already_set&) {
            PyErr_Clear(); // no library: nothing registered
        }
    }
    for (auto& list : callbacks())
        list.clear();
}

} // namespace parvex::py
