// SPDX-License-Identifier: MIT
// SimControl: each change locks the state folder, reads it, changes it and writes back
// only the file it changed.
#include "SimControl.h"

#include "ChipTypes.h"
#include "StateStore.h"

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

SimControl::SimControl(std::filesystem::path stateDir) : dir_(folderName(stateDir)) {}

namespace {

// Every change needs a sound folder, chip image included: a damaged folder is only ever
// started over by reset().
template <class Change> void changeState(const std::filesystem::path& dir, Change&& change) {
    StateFolder folder(dir);
    AdapterState state = folder.readState();
    folder.readChip();
    change(state);
    folder.writeState(state);
}

void setPlugged(const std::filesystem::path& dir, bool plugged) {
    StateFolder folder(dir);
    AdapterState state = folder.readState();
    folder.readChip();
    if (state.plugged == plugged)
        return; // an adapter already in (or out) makes no event
    state.plugged = plugged;
    ++state.plugEvents;
    folder.writeState(state);
}

} // namespace

void SimControl::reset() {
    StateFolder folder(dir_);
    folder.reset();
}

SimStatus SimControl::status() const {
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
    try {
        status.traced = static_cast<uint32_t>(folder.readTrace().transactions.size());
    } catch (const SimError&) {
        status.traced = 0; // a damaged trace counts as none; "trace show" says why
    }
    return status;
}

void SimControl::plug() {
    setPlugged(dir_, true);
}
void SimControl::unplug() {
    setPlugged(dir_, false);
}

void SimControl::setChipType(int type) {
    if (!isChipType(type))
        throw SimError("The chip type must be a number from 0 to 12 (24C01 to 24C4096).");
    StateFolder folder(dir_);
    folder.readState(); // refuses a damaged folder rather than fitting a chip into it
    folder.readChip();
    folder.writeChip(erasedChip(type));
    folder.forgetVolatile(); // a new chip starts with its counter at 0, not busy
}

void SimControl::setSwitches(uint8_t switches) {
    changeState(dir_, [&](AdapterState& s) { s.board.switches = switches; });
}

void SimControl::setTiming(uint32_t i2cClockHz) {
    if (i2cClockHz != 0 && (i2cClockHz < 1000 || i2cClockHz > 5000000))
        throw SimError("The I2C clock must be 0 (timing off) or from 1 kHz to 5 MHz.");
    changeState(dir_, [&](AdapterState& s) { s.i2cClockHz = i2cClockHz; });
}

void SimControl::setWriteCycleTime(uint32_t microseconds) {
    if (microseconds > maxWriteCycleUs)
        throw SimError("The write cycle time must be from 0 to 100 ms.");
    changeState(dir_, [&](AdapterState& s) { s.writeCycleUs = microseconds; });
}

void SimControl::setWriteProtect(bool on) {
    changeState(dir_, [&](AdapterState& s) { s.writeProtect = on; });
}

void SimControl::setNakAddress(std::optional<uint8_t> address7) {
    if (address7 && *address7 > 0x7F)
        throw SimError("The device address must be a 7-bit address, 00 to 7F.");
    changeState(dir_, [&](AdapterState& s) { s.nakAddress = address7; });
}

void SimControl::setNakByte(uint32_t n) {
    changeState(dir_, [&](AdapterState& s) { s.nakByte = n; });
}

void SimControl::setTrace(bool on) {
    StateFolder folder(dir_);
    AdapterState state = folder.readState();
    folder.readChip();
    if (on)
        folder.startTrace();
    state.trace = on;
    folder.writeState(state);
}

WireTrace SimControl::readTrace() const {
    StateFolder folder(dir_);
    folder.readState();
    return folder.readTrace();
}

void SimControl::failNextTransfers(uint32_t count) {
    changeState(dir_, [&](AdapterState& s) { s.failTransfers = count; });
}

void SimControl::failNextOpen() {
    changeState(dir_, [&](AdapterState& s) { s.failNextOpen = true; });
}

void SimControl::shortenNextCount(uint32_t count) {
    changeState(dir_, [&](AdapterState& s) { s.shortCount = count; });
}

void SimControl::clearFaults() {
    changeState(dir_, [&](AdapterState& s) {
        s.failTransfers = 0;
        s.failNextOpen = false;
        s.shortCount.reset();
        s.nakAddress.reset();
        s.nakByte = 0;
    });
}

std::vector<uint8_t> SimControl::readChip() const {
    StateFolder folder(dir_);
    folder.readState();
    return folder.readChip().bytes;
}

void SimControl::writeChip(const std::vector<uint8_t>& image) {
    StateFolder folder(dir_);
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
    StateFolder folder(dir_);
    folder.readChip();
    const auto ram = folder.readState().board.eppRam;
    return {ram.begin(), ram.end()};
}

} // namespace corvanex::sim
