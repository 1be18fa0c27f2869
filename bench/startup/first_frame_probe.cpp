// SPDX-License-Identifier: MIT
// Preloaded into a program by parvex_startup (LD_PRELOAD) where no X server can tell when
// the first window shows, as on the offscreen platform: when the application object is
// built, it watches for the first expose of a window, lets the window handle it (the
// toolkit paints and flushes the whole window there), and then writes the clock's time,
// in nanoseconds, to the file descriptor named by PARVEX_FIRST_FRAME_FD. The program
// itself is not changed; the same probe goes into the bare baseline.
#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

class FirstFrameWatch : public QObject {
public:
    explicit FirstFrameWatch(int fd) : fd_(fd) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose || !watched->isWindowType() ||
            !static_cast<QWindow*>(watched)->isExposed())
            return false;
        // Once only: the rest of the program's events go their way untouched.
        QCoreApplication::instance()->removeEventFilter(this);
        const bool handled = watched->event(event);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const std::int64_t nanos = std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
        if (write(fd_, &nanos, sizeof nanos) != sizeof nanos)
            std::abort(); // the timer would wait for nothing
        close(fd_);
        deleteLater();
        return handled;
    }

private:
    int fd_;
};

void watchFirstFrame() {
    const char* fd = std::getenv("PARVEX_FIRST_FRAME_FD");
    if (!fd || !*fd)
        return;
    QCoreApplication::instance()->installEventFilter(new FirstFrameWatch(std::atoi(fd)));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchFirstFrame)
