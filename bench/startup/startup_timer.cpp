// SPDX-License-Identifier: MIT
// Start-up figure: spawns each program as a user would start it, with a fresh simulated
// adapter (plugged in), and waits on the X server for its first top-level window to be
// mapped. At that moment it reads the process's peak resident memory (VmHWM), then
// ends the process. The programs take turns, so that every round sees the same machine;
// the figure is the median of the rounds. The first program named is the baseline.
//
//   parvex_startup [--runs N] [--timeout SECONDS] [--offscreen] [NAME=PROGRAM ...]
//
// Run under an X server (xvfb-run); without DISPLAY there is nothing to watch. With
// --offscreen the programs run on the toolkit's offscreen platform instead, and the
// moment is the end of their first window's first frame, told by a probe preloaded into
// each (first_frame_probe.cpp); no X server is needed then.
#include "SimControl.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Targets of the figure: no slower than 1.35 times the baseline, no more than 40 MiB.
constexpr double kTimeFactorTarget = 1.35;
constexpr double kPeakMiBTarget = 40.0;

struct Program {
    Program(std::string n, std::string p) : name(std::move(n)), path(std::move(p)) {}
    std::string name;
    std::string path;
    std::vector<double> millis;
    std::vector<double> peakMiB;
    int failures = 0;
};

struct Sample {
    double millis;
    double peakMiB;
};

class XWatch {
public:
    XWatch() {
        conn_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(conn_))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
        root_ = screen->root;
        // Every window made a child of the root, top-level windows among them, reports
        // its mapping here.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        auto cookie = xcb_intern_atom(conn_, 0, sizeof name - 1, name);
        if (auto* reply = xcb_intern_atom_reply(conn_, cookie, nullptr)) {
            pidAtom_ = reply->atom;
            free(reply);
        }
        xcb_flush(conn_);
        ok_ = true;
    }
    ~XWatch() { xcb_disconnect(conn_); }

    bool ok() const { return ok_; }

    void drain() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(conn_))
            free(e);
    }

    // The next window mapped, or nothing once the deadline passed.
    std::optional<xcb_window_t> nextMapped(Clock::time_point deadline) {
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) {
                const bool mapped = (e->response_type & 0x7F) == XCB_MAP_NOTIFY;
                const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
                free(e);
                if (mapped)
                    return window;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(conn_))
                return std::nullopt;
            pollfd fd{xcb_get_file_descriptor(conn_), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
        }
    }

    // The process that owns the window, when it says so.
    std::optional<pid_t> ownerOf(xcb_window_t window) {
        if (pidAtom_ == XCB_ATOM_NONE)
            return std::nullopt;
        auto cookie = xcb_get_property(conn_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(conn_, cookie, nullptr);
        std::optional<pid_t> pid;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = static_cast<pid_t>(*static_cast<uint32_t*>(xcb_get_property_value(reply)));
        free(reply);
        return pid;
    }

private:
    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
    bool ok_ = false;
};

// Peak resident set of a live process, in MiB; negative when it cannot be read.
double peakMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0; // the line is in kB
    }
    return -1;
}

// The environment of the parent with the given variables set.
std::vector<std::string>
environmentWith(const std::vector<std::pair<std::string, std::string>>& set) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const bool replaced = std::any_of(set.begin(), set.end(), [&](const auto& kv) {
            return entry.rfind(kv.first + "=", 0) == 0;
        });
        if (!replaced)
            env.push_back(entry);
    }
    for (const auto& [key, value] : set)
        env.push_back(key + "=" + value);
    return env;
}

// Where the probe is, beside this program; set by main for --offscreen.
std::string g_probePath;

// The time the probe wrote on the pipe, or nothing once the deadline passed.
std::optional<Clock::time_point> firstFrame(int fd, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        std::int64_t nanos = 0;
        if (::read(fd, &nanos, sizeof nanos) != sizeof nanos)
            return std::nullopt; // the program ended first
        // steady_clock is CLOCK_MONOTONIC, the probe's clock.
        return Clock::time_point(std::chrono::nanoseconds(nanos));
    }
}

std::optional<Sample> startOnce(XWatch* x, const Program& program, double timeoutSeconds,
                                std::string& error) {
    // A fresh simulated adapter for each start: plugged in, a 24C02, timing off.
    char dirTemplate[] = "/tmp/parvex-startup-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        error = std::string("no temporary folder: ") + std::strerror(errno);
        return std::nullopt;
    }
    const fs::path stateDir = dirTemplate;
    corvanex::sim::SimControl(stateDir).reset();

    // Offscreen: the probe tells the first frame through a pipe the program inherits.
    int pipeFds[2] = {-1, -1};
    std::vector<std::pair<std::string, std::string>> settings = {
        {"CORVANEX_SIM_STATE_DIR", stateDir.string()}, {"QT_QPA_PLATFORM", "xcb"}};
    if (!x) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0 || ::fcntl(pipeFds[1], F_SETFD, 0) != 0) {
            error = std::string("no pipe: ") + std::strerror(errno);
            return std::nullopt;
        }
        settings = {{"CORVANEX_SIM_STATE_DIR", stateDir.string()},
                    {"QT_QPA_PLATFORM", "offscreen"},
                    {"LD_PRELOAD", g_probePath},
                    {"PARVEX_FIRST_FRAME_FD", std::to_string(pipeFds[1])}};
    }
    std::vector<std::string> env = environmentWith(settings);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program.path;
    char* argv[] = {path.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    if (x)
        x->drain();
    pid_t pid = 0;
    const auto start = Clock::now();
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (!x)
        ::close(pipeFds[1]);
    std::optional<Sample> sample;
    if (rc != 0) {
        error = "cannot start " + path + ": " + std::strerror(rc);
    } else {
        const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(timeoutSeconds));
        if (!x) {
            if (const auto shown = firstFrame(pipeFds[0], deadline))
                sample = Sample{std::chrono::duration<double, std::milli>(*shown - start).count(),
                                peakMiB(pid)};
        }
        while (x && !sample) {
            const auto window = x->nextMapped(deadline);
            if (!window)
                break;
            const auto mappedAt = Clock::now();
            const double peak = peakMiB(pid);
            const auto owner = x->ownerOf(*window);
            // A window without the property can only be ours: nothing else is started.
            if (owner && *owner != pid)
                continue;
            sample =
                Sample{std::chrono::duration<double, std::milli>(mappedAt - start).count(), peak};
            break;
        }
        if (!sample) {
            int status = 0;
            error = waitpid(pid, &status, WNOHANG) == pid
                        ? program.name + " ended before a window"
                        : program.name + " showed no window in time";
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (!x)
        ::close(pipeFds[0]);
    std::error_code ec;
    fs::remove_all(stateDir, ec);
    return sample;
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int usage() {
    std::fprintf(stderr, "usage: parvex_startup [--runs N] [--timeout SECONDS] [--offscreen] "
                         "[NAME=PROGRAM ...]\n"
                         "The first program is the baseline; by default parvex_baseline, "
                         "Parvex_Tabs and Parvex beside this program.\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 15;
    double timeout = 20;
    bool offscreen = false;
    std::vector<Program> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--offscreen") {
            offscreen = true;
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--timeout" && i + 1 < argc) {
            timeout = std::max(1.0, std::atof(argv[++i]));
        } else if (const size_t eq = arg.find('='); eq != std::string::npos && eq > 0) {
            programs.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
        } else {
            return usage();
        }
    }
    const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
    if (programs.empty()) {
        programs.emplace_back("baseline", (here / "parvex_baseline").string());
        programs.emplace_back("Parvex_Tabs", (here / "Parvex_Tabs").string());
        programs.emplace_back("Parvex", (here / "Parvex").string());
    }

    std::optional<XWatch> xwatch;
    if (offscreen) {
        g_probePath = (here / "libfirst_frame_probe.so").string();
        if (!fs::exists(g_probePath)) {
            std::fprintf(stderr, "parvex_startup: no %s\n", g_probePath.c_str());
            return 2;
        }
    } else {
        xwatch.emplace();
        if (!xwatch->ok()) {
            std::fprintf(stderr, "parvex_startup: no X display to watch (run it under xvfb-run)\n");
            return 2;
        }
    }
    XWatch* x = xwatch ? &*xwatch : nullptr;

    // One start of each, not counted: the first start reads the libraries and fonts from
    // disk, later ones find them in the page cache, as a user's second start does.
    for (Program& p : programs) {
        std::string error;
        if (!startOnce(x, p, timeout, error)) {
            std::fprintf(stderr, "parvex_startup: %s\n", error.c_str());
            return 1;
        }
    }
    for (int round = 0; round < runs; ++round) {
        for (Program& p : programs) {
            std::string error;
            if (auto s = startOnce(x, p, timeout, error)) {
                p.millis.push_back(s->millis);
                p.peakMiB.push_back(s->peakMiB);
            } else {
                ++p.failures;
                std::fprintf(stderr, "parvex_startup: %s\n", error.c_str());
            }
        }
    }

    const double baseMillis = median(programs.front().millis);
    if (offscreen)
        std::printf("Start to first frame drawn, median of %d starts each (offscreen)\n", runs);
    else
        std::printf("Start to first window mapped, median of %d starts each (X display %s)\n", runs,
                    std::getenv("DISPLAY"));
    std::printf("%-12s %9s %9s %9s %10s %10s %8s  %s\n", "program", "median_ms", "min_ms", "max_ms",
                "VmHWM_MiB", "max_MiB", "x_base", "targets");
    bool allMet = true;
    for (const Program& p : programs) {
        const double ms = median(p.millis);
        const double peak = median(p.peakMiB);
        const double peakMax =
            p.peakMiB.empty() ? 0 : *std::max_element(p.peakMiB.begin(), p.peakMiB.end());
        const double factor = baseMillis > 0 ? ms / baseMillis : 0;
        std::string targets = "(baseline)";
        if (&p != &programs.front()) {
            const bool timeMet = factor <= kTimeFactorTarget;
            const bool memMet = peakMax <= kPeakMiBTarget;
            allMet = allMet && timeMet && memMet && p.failures == 0;
            char bound[32];
            std::snprintf(bound, sizeof bound, "time<=%.2fx ", kTimeFactorTarget);
            targets = bound + std::string(timeMet ? "met" : "MISSED") + ", VmHWM<=40MiB " +
                      (memMet ? "met" : "MISSED");
        }
        std::printf("%-12s %9.1f %9.1f %9.1f %10.1f %10.1f %8.2f  %s%s\n", p.name.c_str(), ms,
                    p.millis.empty() ? 0 : *std::min_element(p.millis.begin(), p.millis.end()),
                    p.millis.empty() ? 0 : *std::max_element(p.millis.begin(), p.millis.end()),
                    peak, peakMax, factor, targets.c_str(),
                    p.failures ? (" (" + std::to_string(p.failures) + " starts failed)").c_str()
                               : "");
    }
    std::printf("All start-up targets %s\n", allMet ? "met" : "NOT met");
    return 0;
}
