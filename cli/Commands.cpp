// SPDX-License-Identifier: MIT
// The order every command runs in, the failure report and the progress bar.
#include "Commands.h"

#include "BusCommands.h"
#include "BusesCommand.h"
#include "Eeprom.h"
#include "EepromCommands.h"
#include "Listing.h"
#include "ProduceCommand.h"

#include <cerrno>
#include <cstring>
#include <ostream>

namespace parvex::cli {

namespace {

// The whole-chip commands and detect: only these have their input prepared before the library
// loads, and they run through runEepromCommand.
bool isEepromCommand(Command command) {
    return command == Command::Read || command == Command::Write || command == Command::Verify ||
           command == Command::Erase || command == Command::Blank || command == Command::Detect;
}

// Data already on its way to stdout must have arrived: a full disk or a closed pipe is a
// failure, not a success.
void checkStdout(Console& c) {
    // errno is cleared first so a stale value is not reported; when the flush fails without
    // setting it, the message gives no reason.
    errno = 0;
    c.out.flush();
    if (!c.out) {
        const int error = errno;
        throw Failure{exitFailed, std::string("cannot write to stdout") +
                                      (error ? std::string(": ") + std::strerror(error) : "")};
    }
}

} // namespace

const char* commandName(const Request& r) {
    switch (r.command) {
    case Command::Scan:
        return "scan";
    case Command::Read:
        return "read";
    case Command::Write:
        return "write";
    case Command::Verify:
        return "verify";
    case Command::Erase:
        return "erase";
    case Command::Blank:
        return "blank";
    case Command::Detect:
        return "detect";
    case Command::Get:
        return "get";
    case Command::Set:
        return "set";
    case Command::Transfer:
        return "transfer";
    case Command::Parallel:
        // Parallel covers two commands, so the cycle decides the name.
        return r.cycle == ParallelCycle::EppData || r.cycle == ParallelCycle::EppAddr ? "epp"
                                                                                      : "mem";
    case Command::Leds:
        return "leds";
    case Command::Switches:
        return "switches";
    case Command::Buses:
        return "buses";
    case Command::Produce:
        return "produce";
    }
    // Reached only by a value outside the enum.
    return "";
}

int failureStatus(const Request& r) {
    // Verify and blank answer 2 on a failure, as 1 already means a difference.
    return r.command == Command::Verify || r.command == Command::Blank ? exitTrouble : exitFailed;
}

Failure failureOf(const eeprom::EepromError& e, const Console& c, nlohmann::json details) {
    std::string message = e.what();
    // A stop replaces the engine's message, e.g. "stopped by SIGTERM after writing 512 of 2048
    // bytes".
    if (e.cause() == eeprom::Cause::Cancelled) {
        // Any phase but Write and Verify, BlankCheck included, is called reading here.
        const char* doing = e.phase() == eeprom::Phase::Write    ? "writing"
                            : e.phase() == eeprom::Phase::Verify ? "verifying"
                                                                 : "reading";
        const std::string signal = c.stoppedBy ? c.stoppedBy() : "Ctrl+C";
        message = "stopped by " + signal;
        details["stoppedBy"] = signal;
        // With no total known the message stops at the signal.
        if (e.total())
            message += std::string(" after ") + doing + " " + std::to_string(e.done()) + " of " +
                       std::to_string(e.total()) + " bytes";
    }
    details["cause"] = eeprom::causeName(e.cause());
    details["phase"] = eeprom::phaseName(e.phase());
    // The address is left out for a stop and for a failure while opening.
    if (e.cause() != eeprom::Cause::Cancelled && e.phase() != eeprom::Phase::Open)
        details["address"] = e.address();
    if (e.total()) {
        details["done"] = e.done();
        details["total"] = e.total();
    }
    // Always status 1; runRequest raises it to 2 for verify and blank.
    return Failure{exitFailed, message, details};
}

ProgressBar::ProgressBar(Console& console, bool shown)
    : console_(console), shown_(shown), started_(console.seconds ? console.seconds() : 0) {}

ProgressBar::~ProgressBar() {
    // Clearing here too means the bar's line never outlives the bar, even when work throws past
    // underBar.
    clear();
}

void ProgressBar::hold(bool on) {
    // Without deferStops this does nothing.
    if (console_.deferStops)
        console_.deferStops(on);
}

void ProgressBar::clear() {
    // Only a drawn bar is wiped: \r returns to the line's start and ESC[K erases to its end.
    if (drawn_)
        console_.err << "\r\033[K" << std::flush;
    drawn_ = false;
}

eeprom::Progress ProgressBar::progress() {
    eeprom::Progress p;
    // The lambdas capture this, so the returned Progress must not outlive the bar.
    p.phase = [this](eeprom::Phase phase) {
        switch (phase) {
        case eeprom::Phase::Write:
            label_ = "writing";
            break;
        case eeprom::Phase::Verify:
            label_ = "verifying";
            break;
        case eeprom::Phase::BlankCheck:
            label_ = "checking";
            break;
        default:
            label_ = "reading";
        }
        // The rate's clock restarts with each phase, so verifying is not timed from the start of
        // writing.
        started_ = console_.seconds ? console_.seconds() : 0;
    };
    p.report = [this](uint64_t done, uint64_t total) { update(done, total); };
    // The engine polls the console's stop check, so Ctrl+C reaches it between chunks.
    p.cancelled = console_.stopRequested;
    return p;
}

void ProgressBar::update(uint64_t done, uint64_t total) {
    // A hidden bar never draws, so clear also writes nothing for it.
    if (!shown_)
        return;
    const double elapsed = console_.seconds ? console_.seconds() - started_ : 0;
    console_.err << '\r' << label_ << ' ' << formatProgress(done, total, elapsed) << "\033[K"
                 << std::flush;
    drawn_ = true;
}

int runRequest(const Request& r, Adapter& adapter, const std::function<std::string()>& loadLibrary,
               Console& c) {
    // The inner try turns the engine's error into a Failure; the outer one reports every Failure
    // the same way.
    try {
        try {
            // Buses and produce open the adapter themselves, so they skip the preparing, library
            // loading and connection below.
            if (r.command == Command::Buses || r.command == Command::Produce) {
                const nlohmann::json result = r.command == Command::Buses
                                                  ? runBuses(r, adapter, loadLibrary, c)
                                                  : runProduce(r, adapter, loadLibrary, c);
                if (r.json)
                    c.out << result.dump() << '\n';
                checkStdout(c);
                return exitDone;
            }
            Prepared prepared;
            // The input is prepared before the library loads, so a bad image or file fails before
            // anything touches the adapter.
            if (isEepromCommand(r.command))
                prepared = prepareEepromCommand(r, c);
            if (const std::string error = loadLibrary(); !error.empty())
                throw Failure{exitFailed, "cannot load " CORVANEX_LIBRARY_NAME ": " + error};
            nlohmann::json result;
            {
                eeprom::Connection open(adapter, r.adapterIndex);
                result = isEepromCommand(r.command) ? runEepromCommand(r, adapter, c, prepared)
                                                    : runBusCommand(r, adapter, c);
            }
            if (r.json)
                c.out << result.dump() << '\n';
            checkStdout(c);
            return exitDone;
        } catch (const eeprom::EepromError& e) {
            throw failureOf(e, c);
        }
    } catch (Failure f) {
        // A difference keeps its own status; other failures of verify and blank go from 1 to 2,
        // while a status other than 1 is kept.
        if (!f.difference && f.status == exitFailed)
            f.status = failureStatus(r);
        // Data written before the failure is flushed first, so it precedes the message.
        c.out.flush();
        // A period is added unless the message already ends in "?" or "."; an empty message gets
        // just ".".
        const bool ended =
            !f.message.empty() && (f.message.back() == '?' || f.message.back() == '.');
        c.err << "parvex-cli: " << commandName(r) << ": " << f.message << (ended ? "\n" : ".\n");
        // The JSON report is written only while stdout still works; command, error and status
        // overwrite any details keys of the same name.
        if (r.json && c.out) {
            nlohmann::json report = f.details;
            report["command"] = commandName(r);
            report["error"] = f.message;
            report["status"] = f.status;
            c.out << report.dump() << '\n';
            c.out.flush();
        }
        return f.status;
    }
}

} // namespace parvex::cli
