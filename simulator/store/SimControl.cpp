// SPDX-License-Identifier: MIT
// SimControl: each change locks the state folder, reads it, changes it and writes back
// only the file it changed.
#include "SimControl.h"

#include "ChipTypes.h"
#include "StateStore.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace corvanex::sim {

namespace {

// A place named by the environment counts only as an absolute path: a relative one would
// make a different adapter in each working folder.
const char* absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : nullptr;
}

} // namespace

std::filesystem::path SimControl::defaultStateDir() {
    if (const char* dir = std::getenv("CORVANEX_SIM_STATE_DIR"); dir && *dir)
        return folderName(dir);
    if (const char* dir = absoluteFromEnvironment("XDG_RUNTIME_DIR"))
        return std::filesystem::path(dir) / "corvanex-sim";
    if (const char* dir = absoluteFromEnvironment("XDG_STATE_HOME"))
        return std::filesystem::path(dir) / "corvanex-sim";
    if (const char* home = absoluteFromEnvironment("HOME"))
        return std::filesystem::path(home) / ".local/state/corvanex-sim";
    // One fixed place per user; the folder's owner and mode are checked like any other.
    return "/tmp/corvanex-sim-" + std::to_string(::geteuid());
}

SimControl::SimControl(std::filesystem::path stateDir, uint32_t device)
    : root_(folderName(stateDir)), dir_(deviceFolder(root_, device)), device_(device) {}

uint32_t SimControl::requireDevice() const {
    if (device_ >= maxDevices)
        throw NoSuchDevice("There is no device " + std::to_string(device_) +
                           ": the simulated adapters are numbered 0 to " +
                           std::to_string(maxDevices - 1) + ".");
    const uint32_t count = deviceCount();
    if (device_ >= count)
        throw NoSuchDevice("There is no device " + std::to_string(device_) + ": " +
                           (count == 1 ? std::string("only device 0 is")
                                       : "devices 0 to " + std::to_string(count - 1) + " are") +
                           " plugged into the PC (see \"corvanex-sim devices\").");
    return count;
}

// Adapter 0's folder is the state folder itself, so its count needs no second look.
StateFolder SimControl::open() const {
    if (device_ != 0)
        requireDevice();
    return StateFolder(dir_);
}

namespace {

// Every change needs a sound folder, chip image included: a damaged folder is only ever
// started over by reset().
template <class Change> void changeState(const StateFolder& folder, Change&& change) {
    AdapterState state = folder.readState();
    folder.readChip();
    change(state);
    folder.writeState(state);
}

// False when the adapter was plugged in (or out) already: that makes no event.
bool setPlugged(const StateFolder& folder, bool plugged) {
    AdapterState state = folder.readState();
    folder.readChip();
    if (state.plugged == plugged)
        return false;
    state.plugged = plugged;
    ++state.plugEvents;
    folder.writeState(state);
    return true;
}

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
            setPlugged(StateFolder(dir), false);
        } catch (const SimError&) {
            if (!skipDamaged)
                throw;
        }
    }
}

} // namespace

uint32_t SimControl::deviceCount() const {
    StateFolder root(root_);
    return root.readState().deviceCount;
}

// Each adapter is plugged in or out under its own lock, taken inside adapter 0's, before
// the count changes: a process killed on the way leaves adapters pulled out that are
// still counted, or plugged in that are not yet (the next change pulls those out), never
// a counted adapter that is gone.
void SimControl::setDeviceCount(uint32_t count) {
    if (count < 1 || count > maxDevices)
        throw SimError("The count of adapters must be from 1 to " + std::to_string(maxDevices) +
                       ".");
    StateFolder root(root_);
    AdapterState state = root.readState();
    root.readChip();
    pullOutFrom(root_, count, false);
    for (uint32_t k = state.deviceCount; k < count; ++k)
        setPlugged(StateFolder(deviceFolder(root_, k)), true);
    if (state.deviceCount == count)
        return;
    state.deviceCount = count;
    root.writeState(state);
}

void SimControl::reset() {
    if (device_ != 0) {
        requireDevice();
        StateFolder(dir_).reset();
        return;
    }
    StateFolder folder(dir_);
    // The others are pulled out, as setDeviceCount(1) would.
    pullOutFrom(dir_, 1, true);
    folder.reset();
}

SimStatus SimControl::status() const {
    const uint32_t count = device_ == 0 ? 0 : requireDevice();
    StateFolder folder(dir_);
    const AdapterState state = folder.readState();
    const ChipImage chip = folder.readChip();
    SimStatus status;
    status.plugged = state.plugged;
    status.chipType = chip.type;
    status.chipCapacity = static_cast<uint32_t>(chip.bytes.size());
    status.leds = state.board.leds;
    status.switches = state.board.switches;
    status.i2cClockHz = state.i2cClockHz;
    status.failTransfers = state.failTransfers;
    status.failNextOpen = state.failNextOpen;
    status.shortCount = state.shortCount;
    status.eppAddress = state.board.eppAddress;
    status.plugEvents = state.plugEvents;
    status.writeProtect = state.writeProtect;
    status.writeCycleUs = state.writeCycleUs;
    status.nakAddress = state.nakAddress;
    status.nakByte = state.nakByte;
    status.trace = state.trace;
    status.device = device_;
    status.deviceCount = device_ == 0 ? state.deviceCount : count;
    try {
        status.traced = static_cast<uint32_t>(folder.readTrace().transactions.size());
    } catch (const SimError&) {
        status.traced = 0; // a damaged trace counts as none; "trace show" says why
    }
    return status;
}

void SimControl::plug() {
    setPlugged(open(), true);
}
void SimControl::unplug() {
    setPlugged(open(), false);
}

void SimControl::setChipType(int type) {
    if (!isChipType(type))
        throw SimError("The chip type must be a number from 0 to 12 (24C01 to 24C4096).");
    StateFolder folder = open();
    folder.readState(); // refuses a damaged folder rather than fitting a chip into it
    folder.readChip();
    folder.writeChip(erasedChip(type));
    folder.forgetVolatile(); // a new chip starts with its counter at 0, not busy
}

void SimControl::setSwitches(uint8_t switches) {
    changeState(open(), [&](AdapterState& s) { s.board.switches = switches; });
}

void SimControl::setTiming(uint32_t i2cClockHz) {
    if (i2cClockHz != 0 && (i2cClockHz < 1000 || i2cClockHz > 5000000))
        throw SimError("The I2C clock must be 0 (timing off) or from 1 kHz to 5 MHz.");
    changeState(open(), [&](AdapterState& s) { s.i2cClockHz = i2cClockHz; });
}

void SimControl::setWriteCycleTime(uint32_t microseconds) {
    if (microseconds > maxWriteCycleUs)
        throw SimError("The write cycle time must be from 0 to 100 ms.");
    changeState(open(), [&](AdapterState& s) { s.writeCycleUs = microseconds; });
}

void SimControl::setWriteProtect(bool on) {
    changeState(open(), [&](AdapterState& s) { s.writeProtect = on; });
}

void SimControl::setNakAddress(std::optional<uint8_t> address7) {
    if (address7 && *address7 > 0x7F)
        throw SimError("The device address must be a 7-bit address, 00 to 7F.");
    changeState(open(), [&](AdapterState& s) { s.nakAddress = address7; });
}

void SimControl::setNakByte(uint32_t n) {
    changeState(open(), [&](AdapterState& s) { s.nakByte = n; });
}

void SimControl::setTrace(bool on) {
    StateFolder folder = open();
    AdapterState state = folder.readState();
    folder.readChip();
    if (on)
        folder.startTrace();
    state.trace = on;
    folder.writeState(state);
}

WireTrace SimControl::readTrace() const {
    StateFolder folder = open();
    folder.readState();
    return folder.readTrace();
}

void SimControl::failNextTransfers(uint32_t count) {
    changeState(open(), [&](AdapterState& s) { s.failTransfers = count; });
}

void SimControl::failNextOpen() {
    changeState(open(), [&](AdapterState& s) { s.failNextOpen = true; });
}

void SimControl::shortenNextCount(uint32_t count) {
    changeState(open(), [&](AdapterState& s) { s.shortCount = count; });
}

void SimControl::clearFaults() {
    changeState(open(), [&](AdapterState& s) {
        s.failTransfers = 0;
        s.failNextOpen = false;
        s.shortCount.reset();
        s.nakAddress.reset();
        s.nakByte = 0;
    });
}

std::vector<uint8_t> SimControl::readChip() const {
    StateFolder folder = open();
    folder.readState();
    return folder.readChip().bytes;
}

void SimControl::writeChip(const std::vector<uint8_t>& image) {
    StateFolder folder = open();
    folder.readState();
    ChipImage chip = folder.readChip();
    if (image.size() != chip.bytes.size())
        throw SimError("The image has " + std::to_string(image.size()) + " bytes, but the fitted " +
                       std::string(chipType(chip.type).name) + " holds " +
                       std::to_string(chip.bytes.size()) + " bytes.");
    chip.bytes = image;
    folder.writeChip(chip);
}

std::vector<uint8_t> SimControl::readEppRam() const {
    StateFolder folder = open();
    folder.readChip();
    const auto ram = folder.readState().board.eppRam;
    return {ram.begin(), ram.end()};
}

} // namespace corvanex::sim
