// SPDX-License-Identifier: MIT
// parvex-cli: the adapter from the command line. Parses and checks the arguments, then
// hands the request to the library loaded by name, as the tabbed demo loads it, or to a
// Linux I2C bus (--bus).
#include "ApiAdapter.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Files.h"
#include "LinuxI2cAdapter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

// The first Ctrl+C, and a SIGTERM or SIGHUP during the chip's chunked work, ask the work
// to stop after the chunk under way, so that the message says how far it got; a second
// signal, or a SIGTERM or SIGHUP at any other time, ends the program at once, its
// output's temporary removed.
volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t chipWorkUnderWay = 0;

extern "C" void onStopSignal(int signal) {
    if (!stopSignal && (signal == SIGINT || chipWorkUnderWay)) {
        stopSignal = signal;
        return;
    }
    parvex::toolbox::removeLiveTemporaries();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void catchSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
    // A quit from the keyboard, a closed pipe: no temporary is left behind.
    parvex::toolbox::removeTemporariesOnSignals({SIGQUIT, SIGPIPE});
}

std::string stopName() {
    switch (stopSignal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "Ctrl+C";
    }
}

// A SIGTERM or SIGHUP that stopped the work still ends the program by that signal, so
// that whoever sent it (timeout, a service manager) sees it did.
void endBySignalTaken() {
    const int signal = stopSignal;
    if (signal != SIGTERM && signal != SIGHUP)
        return;
    std::cerr.flush();
    parvex::toolbox::removeLiveTemporaries();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Data that sat in stdout's buffer, and the close itself, can still fail (a full disk,
// an NFS server): that is a failure too, `failure` (1, or 2 for verify and blank) at least.
int closeStdout(int status, int failure = 1) {
    std::cout.flush();
    const bool written = static_cast<bool>(std::cout);
    const int error = errno;
    if (::close(STDOUT_FILENO) != 0 && errno != EBADF && written) {
        std::cerr << "parvex-cli: cannot write to stdout: " << std::strerror(errno) << ".\n";
        return std::max(status, failure);
    }
    if (!written) {
        std::cerr << "parvex-cli: cannot write to stdout: " << std::strerror(error) << ".\n";
        return std::max(status, failure);
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    using namespace parvex::cli;
    std::ios::sync_with_stdio(false);
    const auto parsed = parseCommandLine({argv + 1, argv + argc});
    if (!parsed.request) {
        std::cout << parsed.out;
        std::cerr << parsed.err;
        return closeStdout(parsed.exitStatus);
    }
    catchSignals();
    const Request& request = *parsed.request;
    ApiAdapter library(loadCorvaneLibraryByName);
    std::unique_ptr<parvex::i2cdev::LinuxI2cAdapter> bus;
    if (request.bus && request.command != Command::Buses)
        bus = std::make_unique<parvex::i2cdev::LinuxI2cAdapter>(*request.bus, request.force);
    Adapter& adapter = bus ? static_cast<Adapter&>(*bus) : library;
    // A Linux bus needs no library.
    const std::function<std::string()> loadLibrary = [&] {
        return bus ? std::string() : library.loadError();
    };
    const auto started = std::chrono::steady_clock::now();
    Console console{std::cout,
                    std::cerr,
                    ::isatty(STDOUT_FILENO) == 1,
                    ::isatty(STDERR_FILENO) == 1,
                    [] { return stopSignal != 0; },
                    stopName,
                    [](bool on) { chipWorkUnderWay = on; },
                    [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); },
                    [started] {
                        return std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                             started)
                            .count();
                    }};
    const int status =
        closeStdout(runRequest(request, adapter, loadLibrary, console), failureStatus(request));
    endBySignalTaken();
    return status;
}
