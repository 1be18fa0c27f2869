// SPDX-License-Identifier: MIT
// What parvex-cli produce shows while the stations run: one live line per station on a
// terminal, a line per finished unit otherwise, and with --json one object per change of
// a station's state for scripts. Called from every station's thread.
#pragma once

#include "Commands.h"
#include "Station.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace parvex::cli {

class ProduceDisplay {
public:
    ProduceDisplay(Console& console, bool json, bool quiet, std::vector<std::string> stations);

    // A station's new status (from its thread).
    void update(const production::StationStatus& status);
    // Draws the live lines again (on a terminal); called now and then by one thread.
    void redraw();
    // One line for a script or a person, under the same lock as the stations' output.
    void note(const std::string& text);
    // stdout could not be written: the run should stop.
    bool outputFailed();
    // The last status of every station.
    std::vector<production::StationStatus> statuses();

private:
    bool live() const;
    void event(const production::StationStatus& status);
    std::string lineOf(const production::StationStatus& status) const;

    Console& console_;
    bool json_, quiet_;
    std::vector<std::string> order_;
    std::mutex mutex_;
    std::map<std::string, production::StationStatus> latest_;
    int drawnLines_ = 0;
    bool outputFailed_ = false;
};

} // namespace parvex::cli
