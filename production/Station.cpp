// SPDX-License-Identifier: MIT
// The station's loop: connect, wait for a chip, make the unit, wait for it to go.
#include "Station.h"

#include "Eeprom.h"
#include "Failures.h"
#include "TypePolicy.h"
#include "Unit.h"

#include <thread>

namespace parvex::production {

namespace {

using Clock = std::chrono::steady_clock;

// Runs one station on its own thread. The Batch, the stop flag, the listener and the timing are
// shared by reference with the other stations, while each loop keeps its own connection and
// status. Every change is passed to the listener through set() and report().
class StationLoop {
public:
    StationLoop(const StationConfig& config, Batch& batch, const std::atomic<bool>& stop,
                const StatusListener& listener, const StationTiming& timing)
        : config_(config), batch_(batch), stop_(stop), listener_(listener), timing_(timing),
          type_(*batch.job().chip) {
        status_.name = config.name;
    }

    // Only a ProductionError, such as a failure of the counter or the log, ends the station, and
    // it leaves the station Halted with its cause.
    void run() {
        try {
            loop();
        } catch (const ProductionError& e) {
            status_.cause = e.what();
            set(StationState::Halted);
        }
    }

private:
    // Each pass checks, in order: the stop flag, whether the batch has a serial left, the
    // connection, and whether a chip is present. Then it makes the unit and waits for the chip to
    // be removed.
    void loop() {
        int misses = 0;
        while (true) {
            if (stop_) {
                set(StationState::Stopped);
                return;
            }
            // Checked on every pass, so a station finishes once other stations have used up the
            // batch.
            if (!batch_.nextSerial()) {
                set(StationState::Finished);
                return;
            }
            // A failed connect has already slept, and the loop goes back to re-check the stop
            // flag.
            if (!connection_ && !connect())
                continue;
            set(StationState::Waiting);
            if (!present()) {
                // A pulled and replugged adapter needs a new open: look again now and then.
                if (++misses % 50 == 0)
                    connection_.reset();
                continue;
            }
            // The count restarts with each chip, so a reopen happens only after 50 misses in a
            // row.
            misses = 0;
            makeUnit();
            waitUntilGone();
        }
    }

    bool connect() {
        try {
            // Opening can fail while the adapter is unplugged; that case waits ten poll intervals
            // before the next try.
            connection_.emplace(*config_.adapter, config_.device);
            return true;
        } catch (const eeprom::EepromError&) {
            set(StationState::NoAdapter);
            std::this_thread::sleep_for(timing_.poll * 10);
            return false;
        }
    }

    bool answers() {
        try {
            // Any EepromError during the probe counts as the chip not answering.
            return eeprom::detail::answers(*config_.adapter, config_.device,
                                           eeprom::detail::deviceAddressOf(type_, 0), 1);
        } catch (const eeprom::EepromError&) {
            return false;
        }
    }

    // The chip answers `appearAfter` times in a row.
    bool present() {
        // Requires appearAfter answers in a row. There is no sleep between successful probes; a
        // single silence sleeps one poll and reports the chip as absent.
        for (int i = 0; i < timing_.appearAfter; ++i) {
            if (!answers()) {
                std::this_thread::sleep_for(timing_.poll);
                return false;
            }
        }
        return true;
    }

    // Until the chip goes, or there is no next unit to wait for.
    void waitUntilGone() {
        // Stops after goneAfter silences in a row, and any answer resets the count. It also stops
        // on the stop flag or once the batch has no serial left.
        for (int silences = 0; silences < timing_.goneAfter && !stop_ && batch_.nextSerial();) {
            silences = answers() ? 0 : silences + 1;
            std::this_thread::sleep_for(timing_.poll);
        }
        connection_.reset(); // a fresh open for the next unit, whatever happened
    }

    // The type check comes before takeSerial, so a refused chip uses no serial. If another station
    // took the last serial in the meantime, the unit ends here with no record.
    void makeUnit() {
        const auto started = Clock::now();
        status_.serial.reset();
        status_.phase = eeprom::Phase::Detect;
        status_.done = status_.total = 0;
        set(StationState::Programming);
        UnitRecord line;
        line.station = config_.name;
        if (!typeFits(line)) {
            finish(line, started, StationState::Refused);
            return;
        }
        const auto serial = batch_.takeSerial();
        if (!serial)
            return;
        status_.serial = serial;
        line.serial = serial;
        // The current time is passed so that Date fields show when this unit is programmed.
        const UnitImage unit = renderUnit(batch_.job(), *serial, std::time(nullptr));
        line.fields = unit.fields;
        line.checksum = unit.checksum;
        try {
            eeprom::Eeprom chip(*config_.adapter, config_.device, type_);
            chip.write(unit.image, {}, progress());
            line.result = "pass";
            finish(line, started, StationState::Pass);
        } catch (const eeprom::EepromError& e) {
            // The serial is already taken, so a failed write is still logged, as "void", with its
            // cause.
            line.result = "void";
            line.cause = std::string(eeprom::causeName(e.cause())) + ": " + e.what();
            finish(line, started, StationState::Fail);
        }
    }

    // The engine's type policy: an unproven type (a blank chip) is taken, a contradicted
    // one refused before a serial is spent on it.
    bool typeFits(UnitRecord& line) {
        try {
            // Only a contradicted type is refused; a failure while checking the type refuses the
            // chip as well.
            const auto verdict = eeprom::checkType(*config_.adapter, config_.device, type_);
            if (verdict.fit != eeprom::TypeFit::Contradicted)
                return true;
            line.cause = "wrong type: " + verdict.reason;
        } catch (const eeprom::EepromError& e) {
            line.cause = std::string(eeprom::causeName(e.cause())) + ": " + e.what();
        }
        line.result = "refused";
        return false;
    }

    void finish(UnitRecord& line, Clock::time_point started, StationState state) {
        // The elapsed time is measured on the steady clock from the start of makeUnit; the logged
        // time of day is separate.
        line.time = utcNow();
        line.durationMs = static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
        batch_.record(line); // on the disk before the next unit starts
        status_.cause = line.cause;
        if (state == StationState::Pass)
            ++status_.passed;
        else if (state == StationState::Fail)
            ++status_.failed;
        else
            ++status_.refused;
        set(state);
    }

    eeprom::Progress progress() {
        // A new phase clears the progress counts, so the previous phase's totals are not shown
        // against it.
        return {[this](eeprom::Phase phase) {
                    status_.phase = phase;
                    status_.done = status_.total = 0;
                    report();
                },
                [this](uint64_t done, uint64_t total) {
                    status_.done = done;
                    status_.total = total;
                    report();
                },
                {}};
    }

    void set(StationState state) {
        // A repeated state is not reported again, except Programming, so the start of each unit is
        // still announced. announced_ lets the very first state through even when it equals the
        // default.
        if (announced_ && state == status_.state && state != StationState::Programming)
            return;
        announced_ = true;
        status_.state = state;
        report();
    }

    void report() {
        if (listener_)
            listener_(status_);
    }

    const StationConfig& config_;
    Batch& batch_;
    const std::atomic<bool>& stop_;
    const StatusListener& listener_;
    const StationTiming& timing_;
    const eeprom::ChipType& type_;
    std::optional<eeprom::Connection> connection_;
    StationStatus status_;
    bool announced_ = false; // the first state is reported even if it is the default
};

} // namespace

const char* stationStateName(StationState state) {
    switch (state) {
    case StationState::NoAdapter:
        return "no-adapter";
    case StationState::Waiting:
        return "waiting";
    case StationState::Programming:
        return "programming";
    case StationState::Pass:
        return "pass";
    case StationState::Fail:
        return "fail";
    case StationState::Refused:
        return "refused";
    case StationState::Finished:
        return "finished";
    case StationState::Stopped:
        return "stopped";
    case StationState::Halted:
        return "halted";
    }
    return "?";
}

void runStation(const StationConfig& config, Batch& batch, const std::atomic<bool>& stop,
                const StatusListener& listener, const StationTiming& timing) {
    StationLoop(config, batch, stop, listener, timing).run();
}

void runStations(const std::vector<StationConfig>& stations, Batch& batch,
                 const std::atomic<bool>& stop, const StatusListener& listener,
                 const StationTiming& timing) {
    // One thread per station. The config is copied into each thread, everything else is shared by
    // reference, and the listener is called from each station's own thread.
    std::vector<std::thread> threads;
    for (const auto& config : stations)
        threads.emplace_back([&, config] { runStation(config, batch, stop, listener, timing); });
    // Returns only after every station has finished, stopped or halted.
    for (auto& thread : threads)
        thread.join();
}

} // namespace parvex::production
