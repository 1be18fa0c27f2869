// SPDX-License-Identifier: MIT
// What the plug-storm tests of both programs share: a thread that plugs and pulls the
// simulated adapter many times, a stand-in for the person at the message boxes who keeps
// each one open a while, a closer for real QMessageBoxes, and the blocks the transfers
// write and must read back whole.
#pragma once

#include "MessageBoxGate.h"
#include "Seed.h"
#include "SimControl.h"
#include "testing/RecordedLibrary.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Soak {

// Plugs and pulls the adapter from a thread of its own until it has made maxEvents plug
// events or maxTime has passed, with pauses of random length (none, a fraction of a
// millisecond, a few or a few tens of milliseconds) so that events come in bursts and
// singly. Before every
// failOpenEvery-th attach it makes the next open fail.
class PlugStorm {
public:
    struct Plan {
        int maxEvents = 3000;
        std::chrono::milliseconds maxTime{12000};
        int failOpenEvery = 0;
        uint32_t seed = 1;
    };

    PlugStorm(corvanex::sim::SimControl sim, Plan plan);
    ~PlugStorm();
    PlugStorm(const PlugStorm&) = delete;
    PlugStorm& operator=(const PlugStorm&) = delete;

    void start();
    bool finished() const { return finished_; }
    void join();

    int events() const { return events_; }
    int failedOpensInjected() const { return injected_; }
    // What stopped the thread early, empty if nothing did.
    std::string error() const;

private:
    void run();

    corvanex::sim::SimControl sim_;
    Plan plan_;
    std::thread thread_;
    std::atomic<bool> finished_{false};
    std::atomic<int> events_{0};
    std::atomic<int> injected_{0};
    mutable std::mutex mutex_;
    std::string error_;
};

// The person at the boxes: every box is recorded, held open for as long as holdMs says by
// running events (plug events are handled inside it, as inside a real box's loop), then
// answered: OK, or OK and Cancel in turn where both are offered.
class HeldBoxes {
public:
    HeldBoxes(); // installs itself
    ~HeldBoxes();
    HeldBoxes(const HeldBoxes&) = delete;
    HeldBoxes& operator=(const HeldBoxes&) = delete;

    // Takes the boxes again after real ones were shown for a while.
    void install();

    // How long to keep a box open, given the box and how many boxes are open, it included.
    std::function<int(const MessageBoxRecord&, int depth)> holdMs;

    QList<MessageBoxRecord> boxes;
    int depth = 0;
    int maxDepth = 0;

    int count(const QString& text) const;

private:
    bool cancelNext_ = false;
};

// What a storm's test counted as it went, for the line printed at the end.
struct StormTally {
    int rounds = 0; // of clicks
    int reads = 0;  // whose bytes were shown
};

// Ends a storm that began with the adapter plugged in: waits for its thread, then until
// every plug event made since firstEvent is handled, one open or close each; then makes
// one last event on its own, leaving the adapter plugged in or pulled out as endPlugged
// says, and waits for that one too. Checks that the opens and closes came in the order
// made, a close first, and prints what the storm did. A failed check ends the calling
// test function: look at QTest::currentTestFailed() after the call.
void drainAndCheck(PlugStorm& storm, const Testing::RecordedLibrary& library, uint64_t firstEvent,
                   bool endPlugged, const HeldBoxes& held, const QString& failedOpen,
                   StormTally tally);

// Closes real message boxes from a timer, the innermost first, and records them: a box
// saying heldText once closeHeld(ms it has been up) says so, any other as soon as it is
// seen. onHeldShown runs when the held box is first seen, e.g. to hand the boxes raised
// inside it to a hook, as real ones raised by each event inside would pile up.
class RealBoxCloser : public QObject {
public:
    RealBoxCloser(const QString& heldText, std::function<bool(qint64)> closeHeld,
                  std::function<void()> onHeldShown = {});
    QList<MessageBoxRecord> closed;

private:
    void poll();

    QString heldText_;
    std::function<bool(qint64)> closeHeld_;
    std::function<void()> onHeldShown_;
    QTimer timer_;
    QPointer<QWidget> current_;
    QElapsedTimer shownFor_;
};

// Counts the events of one type that reach an object.
class EventCounter : public QObject {
public:
    EventCounter(QObject* target, QEvent::Type type);
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QEvent::Type type_;
};

// The bytes of the hex pairs in a transfer's result text, blanks and line breaks skipped;
// nothing when the text holds anything else or an odd digit.
std::optional<std::vector<uint8_t>> bytesOfHexText(const QString& text);

// Hex text of bytes, pairs without blanks, as typed into a write field.
QString hexText(const std::vector<uint8_t>& bytes);

// The blocks the storms write at the chip's start. Byte i of block k is (16i + k) xor 5AH,
// so blocks 0 to 15 differ at every byte and a mixture of two is none of them.
std::vector<uint8_t> storedBlock(int k, size_t size);
inline constexpr int StoredBlockCount = 16;

} // namespace Soak
