// SPDX-License-Identifier: MIT
// What the tabbed demo's tests share: a simulated adapter of the test process's own,
// the library with every call recorded, and a hook that records message boxes.
#pragma once

#include "ApiAdapter.h"
#include "MessageBoxGate.h"
#include "SimControl.h"
#include "frmMain.h"
#include "testing/RecordingAdapter.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace TabbedTest {

// Call first in initTestCase, before anything loads the library: points the simulated
// adapter at a fresh state folder of this process (removed at exit) and resets it.
void useFreshSimulator();

// The simulated adapter's state (plug, chip, LEDs, switches, faults).
corvanex::sim::SimControl sim();

// The library loaded by name, with every call recorded; the handlers call it while
// this lives. Also puts the program-wide state back to that of a fresh start.
class RecordedLibrary {
public:
    RecordedLibrary();
    ~RecordedLibrary();
    RecordedLibrary(const RecordedLibrary&) = delete;
    RecordedLibrary& operator=(const RecordedLibrary&) = delete;

    // The names of the calls made so far, in order.
    QStringList operations() const;

    ApiAdapter library;
    RecordingAdapter recorder;
};

// Records every message box instead of showing it and answers it.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    QStringList texts() const;

    QList<MessageBoxRecord> boxes;
    // The button pressed.
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    // Runs while the box is open, standing for its own event loop.
    std::function<void(const MessageBoxRecord&)> whileOpen;
};

// The usual fixture: a fresh simulated adapter (plugged in, a 24C02), the recorded
// library and boxes, and a frmMain after its Load and show. The calls and boxes of the
// Load are cleared.
class LoadedForm {
public:
    LoadedForm();

    RecordedLibrary library;
    MessageBoxRecorder boxes;
    frmMain form;
};

} // namespace TabbedTest
