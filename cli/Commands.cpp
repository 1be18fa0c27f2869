// SPDX-License-Identifier: MIT
// The order every command runs in, the failure report and the progress bar.
#include "Commands.h"

#include "BusCommands.h"
#include "EepromCommands.h"
#include "Listing.h"

#include <ostream>

namespace parvex::cli {

namespace {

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
    case Command::Get:
        return "get";
    case Command::Set:
        return "set";
    case Command::Transfer:
        return "transfer";
    case Command::Parallel:
        return r.cycle == ParallelCycle::EppData || r.cycle == ParallelCycle::EppAddr ? "epp"
                                                                                      : "mem";
    case Command::Leds:
        return "leds";
    case Command::Switches:
        return "switches";
    }
    return "";
}

bool isEepromCommand(Command command) {
    return command == Command::Read || command == Command::Write || command == Command::Verify ||
           command == Command::Erase;
}

// Closes the adapter however the command ends.
class OpenAdapter {
public:
    explicit OpenAdapter(Adapter& adapter) : adapter_(adapter) {
        if (adapter_.Corvane_OpenDevice(devIndex) == CORVANE_INVALID_HANDLE)
            throw Failure{exitFailed, "the adapter (device 0) could not be opened; is it "
                                      "plugged in?"};
    }
    ~OpenAdapter() { adapter_.Corvane_CloseDevice(devIndex); }
    OpenAdapter(const OpenAdapter&) = delete;
    OpenAdapter& operator=(const OpenAdapter&) = delete;

private:
    Adapter& adapter_;
};

} // namespace

ProgressBar::ProgressBar(Console& console, bool shown, std::string label, uint64_t total)
    : console_(console), shown_(shown), label_(std::move(label)), total_(total),
      started_(console.seconds ? console.seconds() : 0) {
    update(0); // before the first chunk, which may take a while at 100 kHz
}

ProgressBar::~ProgressBar() {
    if (drawn_)
        console_.err << "\r\033[K" << std::flush; // the bar goes; messages follow on a clean line
}

void ProgressBar::update(uint64_t done) {
    if (!shown_)
        return;
    const double elapsed = console_.seconds ? console_.seconds() - started_ : 0;
    console_.err << '\r' << label_ << ' ' << formatProgress(done, total_, elapsed) << "\033[K"
                 << std::flush;
    drawn_ = true;
}

int runRequest(const Request& r, Adapter& adapter, const std::function<std::string()>& loadLibrary,
               Console& c) {
    try {
        Prepared prepared;
        if (isEepromCommand(r.command))
            prepared = prepareEepromCommand(r, c);
        if (const std::string error = loadLibrary(); !error.empty())
            throw Failure{exitFailed, "cannot load " CORVANEX_LIBRARY_NAME ": " + error};
        nlohmann::json result;
        {
            OpenAdapter open(adapter);
            result = isEepromCommand(r.command) ? runEepromCommand(r, adapter, c, prepared)
                                                : runBusCommand(r, adapter, c);
        }
        if (r.json)
            c.out << result.dump() << '\n';
        c.out.flush();
        return exitDone;
    } catch (const Failure& f) {
        c.out.flush();
        const bool ended =
            !f.message.empty() && (f.message.back() == '?' || f.message.back() == '.');
        c.err << "parvex-cli: " << commandName(r) << ": " << f.message << (ended ? "\n" : ".\n");
        if (r.json) {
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
