// SPDX-License-Identifier: MIT
// Reading and changing the simulated adapter's state: the plug, the fitted chip and
// its contents, the evaluation board and the fault injections. The control command
// corvanex-sim and the tests use it; running programs see every change through the
// library, which shares the same state folder.
#pragma once

#include "SimError.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvanex::sim {

struct SimStatus {
    bool plugged = false;
    int chipType = 1;           // EEPROM type number 0..12 of the fitted chip
    uint32_t chipCapacity = 0;  // bytes
    uint8_t leds = 0;           // last byte latched by a MEM write
    uint8_t switches = 0xFF;    // the DIP switches, as a MEM read returns them
    uint32_t i2cClockHz = 0;    // 0: wire timing off
    uint32_t failTransfers = 0; // transfers still to fail
    bool failNextOpen = false;
    std::optional<uint32_t> shortCount; // count the next EPP/MEM transfer will report
    uint8_t eppAddress = 0;             // the EPP RAM's address register
    uint64_t plugEvents = 0;            // plug changes so far (attach and removal alternate)
    bool writeProtect = false;          // the chip's WP pin
    uint32_t writeCycleUs = 5000;       // tWR with wire timing on
    std::optional<uint8_t> nakAddress;  // 7-bit device address nobody answers at
    uint32_t nakByte = 0;               // the byte of the next write to refuse; 0: none
    bool trace = false;                 // the wire trace records
    uint32_t traced = 0;                // transactions in the trace's ring
    uint32_t device = 0;                // the adapter's index
    uint32_t deviceCount = 1;           // adapters 0 ... deviceCount - 1 exist
};

// A device index at or past the count of adapters: nothing was read or changed.
class NoSuchDevice : public SimError {
public:
    using SimError::SimError;
};

struct WireTrace;
class StateFolder;

// Every call locks the folder and reads it afresh; every call but reset() needs a sound
// folder (both files present and verifying) and throws SimError otherwise. A folder that
// does not exist yet is made with the default state on first use.
//
// One object stands for one adapter of the folder: adapter 0 by default, another only
// while the count of adapters includes it (NoSuchDevice otherwise).
class SimControl {
public:
    // The folder named by $CORVANEX_SIM_STATE_DIR, else corvanex-sim under
    // $XDG_RUNTIME_DIR, else under $XDG_STATE_HOME or ~/.local/state (each only when
    // absolute), else /tmp/corvanex-sim-<uid>.
    static std::filesystem::path defaultStateDir();

    explicit SimControl(std::filesystem::path stateDir = defaultStateDir(), uint32_t device = 0);

    // The adapter's own folder: the state folder for adapter 0, a folder in it for others.
    const std::filesystem::path& stateDir() const { return dir_; }
    uint32_t device() const { return device_; }

    // How many adapters are plugged into the PC, each with its own plug, chip, board and
    // faults; 1 to maxDevices. Adapters added come in plugged (an attach event; one that
    // was there before keeps its chip), adapters taken away are pulled out first (a
    // removal event), so running programs see them come and go. Whichever adapter this
    // object stands for, the count is the folder's.
    uint32_t deviceCount() const;
    void setDeviceCount(uint32_t count);

    // A fresh state: plugged in, a 24C02 erased to FFH, switches FFH, LEDs 00H,
    // EPP RAM zero, timing off, no faults. Creates the folder if needed. Also starts over
    // from a damaged folder. An adapter that was pulled out comes back as an attach event.
    // Adapter 0's also takes the other adapters away (the count back to 1).
    void reset();

    SimStatus status() const;

    // An event for the notify routines only when the plug changes; unplug() also ends
    // every open connection.
    void plug();
    void unplug();

    // Fits a chip of the given type (0..12); its contents start erased (FFH).
    void setChipType(int type);
    void setSwitches(uint8_t switches);
    // I2C clock for wire timing (100000 or 400000; 1 kHz to 5 MHz accepted), 0 to turn
    // timing off.
    void setTiming(uint32_t i2cClockHz);
    // The chip's write cycle time tWR under wire timing, 0 to 100 ms.
    void setWriteCycleTime(uint32_t microseconds);
    // The chip's WP pin: high, the chip takes data but writes nothing.
    void setWriteProtect(bool on);

    // The next `count` transfers fail (replaces any count pending; 0 cancels). A transfer
    // that fails anyway (adapter not open) does not use one up.
    void failNextTransfers(uint32_t count);
    // The next open of a plugged-in adapter fails.
    void failNextOpen();
    // The next EPP/MEM transfer moves and reports at most this many bytes.
    void shortenNextCount(uint32_t count);
    // Nobody acknowledges this 7-bit device address (as if its chip were missing) until
    // cancelled with nothing.
    void setNakAddress(std::optional<uint8_t> address7);
    // The Nth byte (1 = the device address) of the next write is refused; 0 cancels.
    void setNakByte(uint32_t n);
    void clearFaults();

    // Tracing on starts a new, empty trace; off keeps the one recorded for reading.
    void setTrace(bool on);
    WireTrace readTrace() const;

    std::vector<uint8_t> readChip() const;             // the whole image of the fitted chip
    void writeChip(const std::vector<uint8_t>& image); // size must equal the capacity
    std::vector<uint8_t> readEppRam() const;           // 256 bytes

private:
    StateFolder open() const;
    // Throws NoSuchDevice unless the count includes this adapter; the count.
    uint32_t requireDevice() const;

    std::filesystem::path root_;
    std::filesystem::path dir_;
    uint32_t device_ = 0;
};

} // namespace corvanex::sim
