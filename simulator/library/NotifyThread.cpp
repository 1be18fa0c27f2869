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

namespace {
// Set on a notify thread: a registration change made there must not wait for any routine.
thread_local bool onNotifyThread = false;
} // namespace

struct Notifier::Watch {
    std::filesystem::path dir;
    CorvaneNotifyRoutine routine = nullptr;
    uint64_t lastEvent = 0;
    bool lastPlugged = true;
    std::atomic<bool> stopping{false};
    std::atomic<bool> finished{false}; // past the last call of the routine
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

    // Checked right before each call: a stop that has returned lets no new call start.
    void call(bool plugged) {
        if (!stopping)
            routine(plugged ? CORVANE_EVENT_ATTACHED : CORVANE_EVENT_REMOVED);
    }

    void deliver(const AdapterState& state) {
        if (state.plugEvents < lastEvent) {
            // The folder was started over from nothing: go on from its count, telling the
            // routine only if the plug changed.
            lastEvent = state.plugEvents;
            if (state.plugged != lastPlugged) {
                lastPlugged = state.plugged;
                call(state.plugged);
            }
            return;
        }
        while (lastEvent < state.plugEvents && !stopping) {
            const bool plugged = state.pluggedAfter(++lastEvent);
            lastPlugged = plugged;
            call(plugged);
        }
    }

    void run() {
        onNotifyThread = true;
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
        finished = true;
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

// Stops the watch's thread; joins it when the caller may wait, and otherwise leaves it to be
// joined once it has ended.
void Notifier::retire(std::unique_ptr<Watch> watch, bool mayWait) {
    if (!watch)
        return;
    watch->signalStop();
    if (watch->owner != ::getpid()) {
        // A forked child: the thread belongs to the parent and cannot be joined here.
        (void)watch.release();
        return;
    }
    if (!mayWait || watch->thread.get_id() == std::this_thread::get_id()) {
        std::lock_guard lock(mutex_);
        retired_.push_back(std::move(watch));
        return;
    }
    if (watch->thread.joinable())
        watch->thread.join();
}

// Joins the stopped threads that have ended, which takes no waiting for any routine.
void Notifier::joinFinished() {
    std::vector<std::unique_ptr<Watch>> ended;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(retired_, [&](std::unique_ptr<Watch>& watch) {
            if (watch->owner == ::getpid() && !watch->finished)
                return false;
            ended.push_back(std::move(watch));
            return true;
        });
    }
    for (auto& watch : ended) {
        if (watch->owner != ::getpid())
            (void)watch.release(); // the parent's thread, in a forked child
        else if (watch->thread.joinable())
            watch->thread.join();
    }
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
    const bool mayWait = !onNotifyThread;
    stop(device, mayWait);
    Watch* w = watch.get();
    watch->thread = std::thread([w] { w->run(); });
    std::unique_ptr<Watch> replaced;
    {
        std::lock_guard lock(mutex_);
        replaced = std::exchange(current_[device], std::move(watch));
    }
    retire(std::move(replaced), mayWait); // registered meanwhile on another thread
}

void Notifier::stop(uint32_t device) {
    stop(device, !onNotifyThread);
}

void Notifier::stop(uint32_t device, bool mayWait) {
    joinFinished();
    std::unique_ptr<Watch> watch;
    {
        std::lock_guard lock(mutex_);
        if (const auto found = current_.find(device); found != current_.end()) {
            watch = std::move(found->second);
            current_.erase(found);
        }
    }
    // Joined without the mutex, so that the routine may register or unregister meanwhile.
    retire(std::move(watch), mayWait);
}

void Notifier::shutDown() {
    // At exit every other thread is joined, also from a routine that ends the process:
    // none may still run the library's code while it goes away.
    for (;;) {
        uint32_t device;
        {
            std::lock_guard lock(mutex_);
            if (current_.empty())
                break;
            device = current_.begin()->first;
        }
        stop(device, true);
    }
    std::vector<std::unique_ptr<Watch>> retired;
    {
        std::lock_guard lock(mutex_);
        retired = std::move(retired_);
    }
    for (auto& watch : retired) {
        if (watch->owner == ::getpid() && watch->thread.joinable() &&
            watch->thread.get_id() != std::this_thread::get_id())
            watch->thread.join();
        else
            (void)watch.release(); // this thread, or the parent's in a forked child
    }
}

} // namespace corvanex::sim
