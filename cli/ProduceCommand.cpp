// SPDX-License-Identifier: MIT
// The produce command: the job checked, the batch opened (and recovered), one station per
// adapter or bus on threads of their own, the live lines, and a stop that lets every unit
// under way finish.
#include "ProduceCommand.h"

#include "Batch.h"
#include "BusList.h"
#include "CommandSupport.h"
#include "LinuxI2cAdapter.h"
#include "ProduceDisplay.h"
#include "Station.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace parvex::cli {

namespace {

// configs hold raw pointers into buses, so this struct must outlive runStations. names follows
// configs in the same order.
struct Stations {
    std::vector<std::unique_ptr<i2cdev::LinuxI2cAdapter>> buses;
    std::vector<production::StationConfig> configs;
    std::vector<std::string> names;
};

// Library stations come first: each one shares the single library Adapter and is told apart by its
// device number, so device 0x1A is named "adapter 1A". Bus stations follow with device 0.
Stations stationsOf(const Request& r, Adapter& library) {
    Stations s;
    for (uint32_t device : r.produceDevices) {
        char name[32];
        std::snprintf(name, sizeof name, "adapter %X", device);
        s.configs.push_back({name, &library, device});
    }
    for (int bus : r.produceBuses) {
        // Each bus adapter lives on the heap, so the pointer taken from it stays valid when the
        // vector grows.
        s.buses.push_back(std::make_unique<i2cdev::LinuxI2cAdapter>(bus, r.force));
        s.configs.push_back({i2cdev::busPath(bus), s.buses.back().get(), 0});
    }
    for (const auto& config : s.configs)
        s.names.push_back(config.name);
    return s;
}

nlohmann::json summary(const Request& r, const production::Batch& batch,
                       const std::vector<production::StationStatus>& statuses) {
    // Totals over every station that reported; each station's failed count is reported under the
    // key "void".
    unsigned passed = 0, voided = 0, refused = 0;
    for (const auto& s : statuses) {
        passed += s.passed;
        voided += s.failed;
        refused += s.refused;
    }
    const auto next = batch.nextSerial();
    // "next" is JSON null when the batch has no serial left.
    return {{"command", "produce"},
            {"job", r.file},
            {"log", r.logFile},
            {"passed", passed},
            {"void", voided},
            {"refused", refused},
            {"next", next ? nlohmann::json(*next) : nlohmann::json()}};
}

} // namespace

nlohmann::json runProduce(const Request& r, Adapter& library,
                          const std::function<std::string()>& loadLibrary, Console& c) {
    production::Job job;
    try {
        job = production::loadJob(r.file);
    } catch (const production::JobError& e) {
        throw Failure{exitUsage, e.what()};
    }
    // The library is loaded only when an adapter station is asked for, so a run on buses alone
    // needs none.
    if (!r.produceDevices.empty())
        if (const std::string error = loadLibrary(); !error.empty())
            throw Failure{exitFailed, "cannot load " CORVANEX_LIBRARY_NAME ": " + error};
    Stations stations = stationsOf(r, library);
    std::unique_ptr<production::Batch> batch;
    try {
        batch = std::make_unique<production::Batch>(std::move(job), r.logFile);
    } catch (const production::ProductionError& e) {
        throw Failure{exitFailed, e.what()};
    }
    ProduceDisplay display(c, r.json, r.quiet, stations.names);
    for (const std::string& note : batch->recoveryNotes())
        display.note(note);

    // stop is raised by the watcher and read by runStations; ended only tells the watcher to quit.
    std::atomic<bool> stop{false}, ended{false};
    if (c.deferStops)
        c.deferStops(true); // SIGTERM and SIGHUP too let the units under way finish
    // Every 100 ms, turns a stop request or a failed stdout into stop, then redraws the live
    // lines.
    std::thread watcher([&] {
        while (!ended) {
            if ((c.stopRequested && c.stopRequested()) || display.outputFailed())
                stop = true;
            display.redraw();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Blocks until every station ends; the callback runs on the stations' threads.
    production::runStations(stations.configs, *batch, stop,
                            [&](const production::StationStatus& s) { display.update(s); });
    // The watcher is joined before the last redraw, so the final lines show the final statuses and
    // no two redraws overlap.
    ended = true;
    watcher.join();
    display.redraw();
    if (c.deferStops)
        c.deferStops(false);

    // The statuses come from the display, which keeps each station's last one.
    const auto statuses = display.statuses();
    nlohmann::json result = summary(r, *batch, statuses);
    // A failed stdout is checked before halted stations, and the summary travels with either
    // Failure. Only the first halted station in display order is named.
    if (display.outputFailed())
        throw Failure{exitFailed, "cannot write to stdout; the units under way were finished",
                      result};
    for (const auto& s : statuses)
        if (s.state == production::StationState::Halted)
            throw Failure{exitFailed, s.name + " halted: " + s.cause, result};
    // A console that cannot name the signal reports "Ctrl+C".
    if (c.stopRequested && c.stopRequested())
        result["stoppedBy"] = c.stoppedBy ? c.stoppedBy() : "Ctrl+C";
    if (!r.json && !r.quiet) {
        c.out << "produced " << result["passed"] << " pass, " << result["void"] << " void, "
              << result["refused"] << " refused; ";
        if (result["next"].is_null())
            c.out << "every serial of the batch is taken";
        else
            c.out << "next serial " << result["next"];
        c.out << " (log " << r.logFile << ")\n";
    }
    return result;
}

} // namespace parvex::cli
