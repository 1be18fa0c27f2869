// SPDX-License-Identifier: MIT
// SimControl: each change locks the state folder, reads it, changes it and writes back
// only the file it changed.
#include "SimControl.h"

#include "ChipTypes.h"
#include "StateStore.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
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

// A relative folder is taken from the working folder once, at the first call that names
// it: a program that changes its working folder later keeps its adapter.
std::filesystem::path resolvedOnce(const char* dir) {
    if (dir[0] == '/')
        return folderName(dir);
    static std::mutex mutex;
    static std::string named;
    static std::filesystem::path resolved;
    std::lock_guard lock(mutex);
    if (named != dir) {
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(dir, ec);
        if (ec)
            return folderName(dir);
        named = dir;
        resolved = folderName(absolute.lexically_normal());
    }
    return resolved;
}

} // namespace

std::filesystem::path SimControl::defaultStateDir() {
    if (const char* dir = std::getenv("CORVANEX_SIM_STATE_DIR"); dir && *dir)
        return resolvedOnce(dir);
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
template <class Change> void changeState(StateFolder&& folder, Change&& change) {
    AdapterState state = folder.readState();
    folder.readChip();
    change(state);
    folder.writeState(state);
}

} // namespace

uint32_t SimControl::deviceCount() const {
    StateFolder root(root_);
    return root.readState().deviceCount;
}

void SimControl::setDeviceCount(uint32_t count) {
    StateFolder(root_).setDeviceCount(count);
}

void SimControl::reset() {
    if (device_ != 0)
        requireDevice();
    StateFolder(dir_).reset();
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
    StateFolder folder = open();
    setPlugged(folder, true);
}

void SimControl::unplug() {
    StateFolder folder = open();
    setPlugged(folder, false);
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
