// SPDX-License-Identifier: MIT
// The work on the state folder that spans several files and folders: a change of the
// count of adapters and a reset. Each is written into the state as pending before any
// of it is done and marked done last; readState() finishes work left pending by a
// process killed on the way, so that every process sees the old state or the new.
#include "StateStore.h"

#include <algorithm>
#include <string>

namespace corvanex::sim {

namespace {

// Pulls out every adapter from `first` on that has a folder: also one that a process
// killed while it added adapters plugged in without counting it yet. `skipDamaged`: a
// folder that cannot be read is left (it fails every call anyway) and the others go on.
void pullOutFrom(const std::filesystem::path& root, uint32_t first, bool skipDamaged) {
    for (uint32_t k = std::max(first, 1u); k < maxDevices; ++k) {
        const auto dir = deviceFolder(root, k);
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(dir, ec)))
            continue;
        try {
            StateFolder folder(dir);
            setPlugged(folder, false);
        } catch (const SimError&) {
            if (!skipDamaged)
                throw;
        }
    }
}

} // namespace

bool setPlugged(StateFolder& folder, bool plugged) {
    AdapterState state = folder.readState();
    folder.readChip();
    if (state.plugged == plugged)
        return false;
    state.plugged = plugged;
    ++state.plugEvents;
    folder.writeState(state);
    return true;
}

AdapterState StateFolder::finishPending(AdapterState state) {
    return state.pendingReset ? finishReset(state) : finishDeviceCount(std::move(state));
}

// Each step may have been done already by the killed process: each is done again or
// found done.
AdapterState StateFolder::finishReset(const AdapterState& intent) {
    pullOutFrom(dir_, 1, true);
    chip_.write(erasedChip(1)); // replaced whole, under a new image id
    volatile_.forget();
    trace_.remove();
    AdapterState fresh;
    fresh.plugEvents = intent.plugEvents;
    state_.write(fresh);
    return fresh;
}

// Each adapter is plugged in or out under its own lock, taken inside adapter 0's.
AdapterState StateFolder::finishDeviceCount(AdapterState state) {
    const uint32_t count = *state.pendingDeviceCount;
    pullOutFrom(dir_, count, false);
    for (uint32_t k = state.deviceCount; k < count; ++k) {
        StateFolder folder(deviceFolder(dir_, k));
        setPlugged(folder, true);
    }
    state.deviceCount = count;
    state.pendingDeviceCount.reset();
    state_.write(state);
    return state;
}

void StateFolder::setDeviceCount(uint32_t count) {
    if (count < 1 || count > maxDevices)
        throw SimError("The count of adapters must be from 1 to " + std::to_string(maxDevices) +
                       ".");
    AdapterState state = readState();
    readChip(); // refuses a damaged folder rather than changing it
    if (state.deviceCount == count) {
        pullOutFrom(dir_, count, false);
        return;
    }
    state.pendingDeviceCount = count;
    state_.write(state);
    finishDeviceCount(std::move(state));
}

} // namespace corvanex::sim
