// SPDX-License-Identifier: MIT
// The stations' lines: words for every state, so that a result never rests on colour.
#include "ProduceDisplay.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ostream>

namespace parvex::cli {

namespace {

using production::StationState;
using production::StationStatus;

// The percentage uses integer arithmetic: 37 of 128 done gives 3700 / 128 = 28%. With a total of 0
// only the phase name is shown, which avoids a division by zero.
std::string stateWords(const StationStatus& s) {
    switch (s.state) {
    case StationState::NoAdapter:
        return "no adapter: plug it in";
    case StationState::Waiting:
        return "waiting for a chip";
    case StationState::Programming: {
        std::string text = std::string(eeprom::phaseName(s.phase));
        if (s.total)
            text += " " + std::to_string(s.done * 100 / s.total) + "%";
        return "programming, " + text;
    }
    case StationState::Pass:
        return "PASS: take it away";
    case StationState::Fail:
        return "FAIL (void): take it away";
    case StationState::Refused:
        return "REFUSED: " + s.cause;
    case StationState::Finished:
        return "finished: no serial left";
    case StationState::Stopped:
        return "stopped";
    case StationState::Halted:
        return "HALTED: " + s.cause;
    }
    // Reached only for a value outside the enumerators listed.
    return "";
}

// The states that end a unit or a station's run; only these get a printed line when the display is
// not live.
bool isResult(StationState state) {
    return state == StationState::Pass || state == StationState::Fail ||
           state == StationState::Refused || state == StationState::Halted;
}

} // namespace

ProduceDisplay::ProduceDisplay(Console& console, bool json, bool quiet,
                               std::vector<std::string> stations)
    : console_(console), json_(json), quiet_(quiet), order_(std::move(stations)) {}

// --json is not consulted here, so a --json run on a terminal writes events to stdout and also
// draws live lines on stderr.
bool ProduceDisplay::live() const {
    return console_.errIsTerminal && !quiet_;
}

// For example "adapter 1A  serial 42  PASS: take it away  (pass 3, void 0, refused 1)"; the serial
// part is left out when the status has none.
std::string ProduceDisplay::lineOf(const StationStatus& s) const {
    std::string line = s.name + "  ";
    if (s.serial)
        line += "serial " + std::to_string(*s.serial) + "  ";
    line += stateWords(s);
    line += "  (pass " + std::to_string(s.passed) + ", void " + std::to_string(s.failed) +
            ", refused " + std::to_string(s.refused) + ")";
    return line;
}

// Called with mutex_ held. The replace error handler keeps an invalid UTF-8 sequence in a name or
// cause from throwing on dump. A failed stream is recorded for the watcher instead of being
// thrown.
void ProduceDisplay::event(const StationStatus& s) {
    nlohmann::json line{{"event", "station"},
                        {"station", s.name},
                        {"state", production::stationStateName(s.state)},
                        {"serial", s.serial ? nlohmann::json(*s.serial) : nlohmann::json()},
                        {"passed", s.passed},
                        {"void", s.failed},
                        {"refused", s.refused},
                        {"cause", s.cause}};
    console_.out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n'
                 << std::flush;
    if (!console_.out)
        outputFailed_ = true;
}

// A status counts as a change when it is the first one for that name, or when its state or serial
// differ. latest_ is updated in every case, so the live line still shows new progress.
void ProduceDisplay::update(const StationStatus& s) {
    std::lock_guard lock(mutex_);
    const auto before = latest_.find(s.name);
    const bool changed = before == latest_.end() || before->second.state != s.state ||
                         before->second.serial != s.serial;
    latest_[s.name] = s;
    if (!changed)
        return; // progress within a unit: the live line shows it at the next redraw
    // With --json every change becomes an event. Otherwise, when the display is not live and not
    // quiet, only result states print a line on stderr; live mode leaves the drawing to redraw.
    if (json_)
        event(s);
    else if (!live() && !quiet_ && isResult(s.state))
        console_.err << lineOf(s) << '\n' << std::flush;
}

// Moves the cursor up over the lines drawn last time (ESC[nA), then rewrites each line after a
// carriage return and a clear-to-end (ESC[K). A station with no status yet shows only its name.
// Stations are drawn in constructor order.
void ProduceDisplay::redraw() {
    std::lock_guard lock(mutex_);
    if (!live())
        return;
    if (drawnLines_)
        console_.err << "\033[" << drawnLines_ << "A";
    for (const std::string& name : order_) {
        const auto found = latest_.find(name);
        console_.err << "\r\033[K" << (found == latest_.end() ? name : lineOf(found->second))
                     << '\n';
    }
    console_.err << std::flush;
    drawnLines_ = static_cast<int>(order_.size());
}

void ProduceDisplay::note(const std::string& text) {
    std::lock_guard lock(mutex_);
    // With --json a note goes to stdout as an event and, unless quiet, to stderr as well.
    if (json_) {
        console_.out << nlohmann::json{{"event", "note"}, {"note", text}}.dump() << '\n'
                     << std::flush;
        if (!console_.out)
            outputFailed_ = true;
    }
    if (!quiet_) {
        console_.err << "parvex-cli: produce: " << text << ".\n" << std::flush;
        drawnLines_ = 0; // the note sits below the live lines; draw them afresh after it
    }
}

// Locked because event sets the flag from the stations' threads.
bool ProduceDisplay::outputFailed() {
    std::lock_guard lock(mutex_);
    return outputFailed_;
}

// Follows constructor order and skips stations that never reported; the count check comes first so
// that operator[] never inserts an entry.
std::vector<StationStatus> ProduceDisplay::statuses() {
    std::lock_guard lock(mutex_);
    std::vector<StationStatus> all;
    for (const std::string& name : order_)
        if (latest_.count(name))
            all.push_back(latest_[name]);
    return all;
}

} // namespace parvex::cli
