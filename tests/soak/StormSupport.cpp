// SPDX-License-Identifier: MIT
// The plug-storm tests' shared support.
#include "StormSupport.h"

#include "testing/SimulatorFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <random>

namespace Soak {

// Takes the simulator handle by value and moves it in; the plan is kept as given and read only by
// run().
PlugStorm::PlugStorm(corvanex::sim::SimControl sim, Plan plan)
    : sim_(std::move(sim)), plan_(plan) {}

// Joining here keeps the destructor from ending a still-joinable std::thread, which would call
// std::terminate.
PlugStorm::~PlugStorm() {
    join();
}

void PlugStorm::start() {
    // The thread reads this object's members, so the object must outlive it; join() or the
    // destructor waits for it.
    thread_ = std::thread([this] { run(); });
}

void PlugStorm::join() {
    if (thread_.joinable())
        thread_.join();
}

std::string PlugStorm::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// Runs on the storm thread; the same plan seed always gives the same sequence of pauses.
void PlugStorm::run() {
    std::mt19937 rng(plan_.seed);
    const auto deadline = std::chrono::steady_clock::now() + plan_.maxTime;
    try {
        bool plugged = sim_.status().plugged;
        int attaches = 0;
        while (events_ < plan_.maxEvents && std::chrono::steady_clock::now() < deadline) {
            // The attach counter only advances on plug steps because of short-circuiting, so with
            // failOpenEvery 3 the 3rd, 6th, 9th… attaches are made to fail; 0 disables injection.
            if (!plugged && plan_.failOpenEvery > 0 && ++attaches % plan_.failOpenEvery == 0) {
                sim_.failNextOpen();
                ++injected_;
            }
            plugged ? sim_.unplug() : sim_.plug();
            plugged = !plugged;
            ++events_;
            // Mostly bursts, now and then a quiet spell in which transfers go through.
            const unsigned pause = rng() % 100;
            // Of the 100 equally likely values, 2 give 20–59 ms, 5 give 2–19 ms, 33 give under 400
            // µs and the remaining 60 give no pause at all.
            if (pause >= 98)
                std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 40));
            else if (pause >= 93)
                std::this_thread::sleep_for(std::chrono::milliseconds(2 + rng() % 18));
            else if (pause >= 60)
                std::this_thread::sleep_for(std::chrono::microseconds(rng() % 400));
        }
    } catch (const std::exception& e) {
        std::lock_guard lock(mutex_);
        error_ = e.what();
    }
    // Set after the catch, so it also becomes true when a std::exception ended the loop early.
    finished_ = true;
}

HeldBoxes::HeldBoxes() {
    install();
}

void HeldBoxes::install() {
    // The hook can be entered again while an earlier box is held, because qWait runs events that
    // may raise further boxes; depth counts those nested calls.
    setMessageBoxHook([this](const MessageBoxRecord& box) {
        boxes << box;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        if (const int ms = holdMs ? holdMs(box, depth) : 0; ms > 0)
            QTest::qWait(ms);
        --depth;
        if (box.buttons.testFlag(QMessageBox::Cancel)) {
            // The flag flips before it is read, so the first box offering Cancel gets Cancel, the
            // next OK, and so on alternately.
            cancelNext_ = !cancelNext_;
            return cancelNext_ ? QMessageBox::Cancel : QMessageBox::Ok;
        }
        return QMessageBox::Ok;
    });
}

HeldBoxes::~HeldBoxes() {
    setMessageBoxHook({});
}

int HeldBoxes::count(const QString& text) const {
    int n = 0;
    for (const auto& box : boxes)
        n += box.text == text;
    return n;
}

void drainAndCheck(PlugStorm& storm, const Testing::RecordedLibrary& library, uint64_t firstEvent,
                   bool endPlugged, const HeldBoxes& held, const QString& failedOpen,
                   StormTally tally) {
    storm.join();
    QVERIFY2(storm.error().empty(), storm.error().c_str());

    // Every event the storm made is handled, one library call each.
    auto sim = Testing::sim();
    // Faults are cleared before the final events so that no injected failure is still pending for
    // them.
    sim.clearFaults();
    const auto handled = [&] { return library.plugCalls().size(); };
    const auto made = [&] { return qsizetype(sim.status().plugEvents - firstEvent); };
    QTRY_COMPARE_WITH_TIMEOUT(handled(), made(), 30000);

    // Then the last event, on its own.
    if (sim.status().plugged == endPlugged)
        endPlugged ? sim.unplug() : sim.plug();
    endPlugged ? sim.plug() : sim.unplug();
    QTRY_COMPARE_WITH_TIMEOUT(handled(), made(), 10000);

    qInfo("%d events (%d failed opens injected), %d rounds of clicks, %d boxes (%d failed "
          "opens, nested %d deep), %d reads shown",
          int(made()), storm.failedOpensInjected(), tally.rounds, int(held.boxes.size()),
          held.count(failedOpen), held.maxDepth, tally.reads);

    // In the order made: a removal first, as the adapter was in when the storm began.
    const QStringList calls = library.plugCalls();
    // Even positions must be closes and odd ones opens, since the storm starts plugged and
    // alternates strictly.
    for (qsizetype i = 0; i < calls.size(); ++i)
        QCOMPARE(calls[i], QString(i % 2 == 0 ? "Corvane_CloseDevice" : "Corvane_OpenDevice"));
}

RealBoxCloser::RealBoxCloser(const QString& heldText, std::function<bool(qint64)> closeHeld,
                             std::function<void()> onHeldShown)
    : heldText_(heldText), closeHeld_(std::move(closeHeld)), onHeldShown_(std::move(onHeldShown)) {
    connect(&timer_, &QTimer::timeout, this, &RealBoxCloser::poll);
    timer_.start(2);
}

void RealBoxCloser::poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
        return;
    const bool held = box->text() == heldText_;
    // Tracking the current box lets a box that returns to the top after an inner one closed avoid
    // restarting its held timer.
    if (current_ != box) {
        current_ = box;
        // The held box is timed from its first showing, not from its return on top.
        if (held && !shownFor_.isValid()) {
            shownFor_.start();
            if (onHeldShown_)
                onHeldShown_();
        }
    }
    // While closeHeld returns false the held box stays up and is asked again on the next 2 ms
    // tick.
    if (held && !closeHeld_(shownFor_.elapsed()))
        return;
    closed << MessageBoxRecord{box->text(), box->windowTitle(), box->icon(),
                               box->standardButtons()};
    current_ = nullptr;
    // OK is preferred, otherwise the first button; a box with no buttons is rejected instead.
    QAbstractButton* button = box->button(QMessageBox::Ok);
    if (!button)
        button = box->buttons().value(0);
    if (button)
        button->click();
    else
        box->reject();
}

EventCounter::EventCounter(QObject* target, QEvent::Type type) : type_(type) {
    target->installEventFilter(this);
}

bool EventCounter::eventFilter(QObject*, QEvent* event) {
    count += event->type() == type_;
    // Returning false leaves every event to reach the target as usual.
    return false;
}

std::optional<std::vector<uint8_t>> bytesOfHexText(const QString& text) {
    QString digits;
    for (QChar c : text) {
        if (c == u' ' || c == u'\r' || c == u'\n')
            continue;
        // Example: "0a 1F" yields {0x0A, 0x1F}; "0G" or "ABC" yields nothing.
        if (!c.isDigit() && !(c >= u'A' && c <= u'F') && !(c >= u'a' && c <= u'f'))
            return std::nullopt;
        digits += c;
    }
    if (digits.size() % 2 != 0)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    for (qsizetype i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(digits.mid(i, 2).toUInt(nullptr, 16)));
    return bytes;
}

QString hexText(const std::vector<uint8_t>& bytes) {
    QString text;
    for (uint8_t b : bytes)
        text += QStringLiteral("%1").arg(b, 2, 16, QChar(u'0')).toUpper();
    return text;
}

std::vector<uint8_t> storedBlock(int k, size_t size) {
    std::vector<uint8_t> block(size);
    for (size_t i = 0; i < size; ++i)
        block[i] = static_cast<uint8_t>((16 * i + static_cast<size_t>(k)) ^ 0x5A);
    return block;
}

} // namespace Soak
