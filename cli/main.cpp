// SPDX-License-Identifier: MIT
// parvex-cli: the adapter from the command line. Parses and checks the arguments, then
// hands the request to the library loaded by name, as the tabbed demo loads it.
#include "ApiAdapter.h"
#include "CommandLine.h"
#include "Commands.h"

#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int) {
    interrupted = 1;
}

// The first Ctrl+C asks a chunked transfer to stop after the chunk under way; the handler
// is then reset, so a second one ends the program at once.
void catchInterrupt() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    using namespace parvex::cli;
    std::ios::sync_with_stdio(false);
    const auto parsed = parseCommandLine({argv + 1, argv + argc});
    if (!parsed.request) {
        std::cout << parsed.out << std::flush;
        std::cerr << parsed.err;
        return parsed.exitStatus;
    }
    catchInterrupt();
    ApiAdapter adapter(loadCorvaneLibraryByName);
    const auto started = std::chrono::steady_clock::now();
    Console console{std::cout,
                    std::cerr,
                    ::isatty(STDOUT_FILENO) == 1,
                    ::isatty(STDERR_FILENO) == 1,
                    [] { return interrupted != 0; },
                    [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); },
                    [started] {
                        return std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                             started)
                            .count();
                    }};
    return runRequest(
        *parsed.request, adapter, [&adapter] { return adapter.loadError(); }, console);
}
