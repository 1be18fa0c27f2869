// SPDX-License-Identifier: MIT
// parvex-cli: the adapter from the command line. Parses and checks the arguments, then
// hands the request to the library loaded by name, as the tabbed demo loads it.
#include "ApiAdapter.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Files.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t interrupted = 0;

// The first Ctrl+C asks a chunked transfer to stop after the chunk under way; a second one
// ends the program at once, its output's temporary removed.
extern "C" void onInterrupt(int signal) {
    if (!interrupted) {
        interrupted = 1;
        return;
    }
    parvex::toolbox::removeLiveTemporaries();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void catchSignals() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    // kill, timeout, a closed terminal, a closed pipe: no temporary is left behind.
    parvex::toolbox::removeTemporariesOnSignals({SIGTERM, SIGHUP, SIGQUIT, SIGPIPE});
}

// Data that sat in stdout's buffer, and the close itself, can still fail (a full disk,
// an NFS server): that is a failure too.
int closeStdout(int status) {
    std::cout.flush();
    const bool written = static_cast<bool>(std::cout);
    const int error = errno;
    if (::close(STDOUT_FILENO) != 0 && errno != EBADF && written) {
        std::cerr << "parvex-cli: cannot write to stdout: " << std::strerror(errno) << ".\n";
        return status == 0 ? 1 : status;
    }
    if (!written) {
        std::cerr << "parvex-cli: cannot write to stdout: " << std::strerror(error) << ".\n";
        return status == 0 ? 1 : status;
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
    return closeStdout(runRequest(
        *parsed.request, adapter, [&adapter] { return adapter.loadError(); }, console));
}
