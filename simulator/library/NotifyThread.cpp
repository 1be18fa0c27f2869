// SPDX-License-Identifier: MIT
// The notify thread: woken by inotify when a file is renamed into the state folder (every
// change of the state is such a rename), and every quarter second in case the watch is
// lost, e.g. when the folder is made after the routine was registered.
#include "NotifyThread.h"

#include "ErrorReport.h"
#include "SimError.h"
#include "StateStore.h"

#include <atomic>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace corvanex::sim {

struct Notifier::Watch {
    std::filesystem::path dir;
    CorvaneNotifyRoutine routine = nullptr;
    uint64_t lastEvent = 0;
    bool lastPlugged = true;
    std::atomic<bool> stopping{false};
    int wakeFd = -1;
    pid_t owner = ::getpid();
    std::thread thread;

    ~Watch() {
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    void signalStop() {
        stopping = true;
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
    }

    void deliver(const AdapterState& state) {
        if (state.plugEvents < lastEvent) {
            // The folder was started over from nothing: go on from its count, telling the
            // routine only if the plug changed.
            lastEvent = state.plugEvents;
            if (state.plugged != lastPlugged) {
                lastPlugged = state.plugged;
                routine(state.plugged ? CORVANE_EVENT_ATTACHED : CORVANE_EVENT_REMOVED);
            }
            return;
        }
        while (lastEvent < state.plugEvents && !stopping) {
            const bool plugged = state.pluggedAfter(++lastEvent);
            lastPlugged = plugged;
            routine(plugged ? CORVANE_EVENT_ATTACHED : CORVANE_EVENT_REMOVED);
        }
    }

    void run() {
        const int inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        int watchId = -1;
        while (!stopping) {
            if (inotifyFd >= 0 && watchId < 0)
                watchId = ::inotify_add_watch(inotifyFd, dir.c_str(), IN_MOVED_TO | IN_ONLYDIR);
            pollfd fds[2] = {{wakeFd, POLLIN, 0}, {inotifyFd, POLLIN, 0}};
            const int timeoutMs = watchId >= 0 ? 250 : 25;
            ::poll(fds, inotifyFd >= 0 ? 2 : 1, timeoutMs);
            if (stopping)
                break;
            if (inotifyFd >= 0 && (fds[1].revents & POLLIN)) {
                alignas(inotify_event) char buffer[4096];
                ssize_t n;
                while ((n = ::read(inotifyFd, buffer, sizeof buffer)) > 0) {
                    for (const char* p = buffer; p < buffer + n;) {
                        const auto* event = reinterpret_cast<const inotify_event*>(p);
                        if (event->mask & IN_IGNORED)
                            watchId = -1; // the folder went away; watch it again when back
                        p += sizeof(inotify_event) + event->len;
                    }
                }
            }
            // A folder removed under a running program (a test's temporary one) is not
            // made again by the thread.
            std::error_code ec;
            if (!std::filesystem::is_directory(dir, ec))
                continue;
            try {
                AdapterState state;
                {
                    StateFolder folder(dir);
                    state = folder.readState();
                }
                deliver(state); // without the lock: the routine may call the library
            } catch (const std::exception& e) {
                reportError(e.what());
            }
        }
        if (inotifyFd >= 0)
            ::close(inotifyFd);
    }
};

Notifier& Notifier::instance() {
    // Never destroyed: the thread may still use it while static objects go away.
    static Notifier* notifier = new Notifier;
    return *notifier;
}

namespace {
// A program that exits (or unloads the library) with its routine still registered: the
// thread is stopped and joined before the library's code and data go away.
struct StopAtExit {
    ~StopAtExit() { Notifier::instance().shutDown(); }
} stopAtExit;
} // namespace

void Notifier::retire(std::unique_ptr<Watch> watch) {
    if (!watch)
        return;
    watch->signalStop();
    if (watch->owner != ::getpid()) {
        // A forked child: the thread belongs to the parent and cannot be joined here.
        (void)watch.release();
        return;
    }
    if (watch->thread.get_id() == std::this_thread::get_id()) {
        // Called from the routine: the thread ends when the routine returns.
        std::unique_ptr<Watch> older;
        {
            std::lock_guard lock(mutex_);
            older = std::exchange(retired_, std::move(watch));
        }
        if (older && older->thread.joinable())
            older->thread.join();
        return;
    }
    if (watch->thread.joinable())
        watch->thread.join();
}

void Notifier::start(uint32_t device, const std::filesystem::path& dir, uint64_t lastEvent,
                     bool pluggedNow, CorvaneNotifyRoutine routine) {
    auto watch = std::make_unique<Watch>();
    watch->dir = dir;
    watch->routine = routine;
    watch->lastEvent = lastEvent;
    watch->lastPlugged = pluggedNow;
    watch->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (watch->wakeFd < 0)
        throw SimError("Cannot start the simulated adapter's notify thread.");
    stop(device);
    Watch* w = watch.get();
    watch->thread = std::thread([w] { w->run(); });
    std::unique_ptr<Watch> replaced;
    {
        std::lock_guard lock(mutex_);
        replaced = std::exchange(current_[device], std::move(watch));
    }
    retire(std::move(replaced)); // registered meanwhile on another thread
}

void Notifier::stop(uint32_t device) {
    std::unique_ptr<Watch> watch;
    std::unique_ptr<Watch> retired;
    {
        std::lock_guard lock(mutex_);
        if (const auto found = current_.find(device); found != current_.end()) {
            watch = std::move(found->second);
            current_.erase(found);
        }
        if (retired_ && retired_->thread.get_id() != std::this_thread::get_id())
            retired = std::move(retired_);
    }
    // Joined without the mutex, so that the routine may register or unregister meanwhile.
    retire(std::move(watch));
    if (retired && retired->owner == ::getpid() && retired->thread.joinable())
        retired->thread.join();
    else
        (void)retired.release();
}

void Notifier::shutDown() {
    for (;;) {
        uint32_t device;
        {
            std::lock_guard lock(mutex_);
            if (current_.empty())
                break;
            device = current_.begin()->first;
        }
        stop(device);
    }
    std::lock_guard lock(mutex_);
    // A thread that stopped itself and was never joined: leave it to the process's end.
    (void)retired_.release();
}

} // namespace corvanex::sim
