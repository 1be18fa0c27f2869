// SPDX-License-Identifier: MIT
// What the programmer's tests share: a simulated adapter and settings folder of the test
// process's own, a hook that records message boxes, and a window on the library loaded
// by name, as the program makes it.
#pragma once

#include "ApiAdapter.h"
#include "DeviceConnection.h"
#include "MainWindow.h"
#include "MessageBoxGate.h"
#include "SimControl.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

namespace ProgrammerTest {

// Call first in initTestCase, before anything loads the library: points the simulated
// adapter and the settings at fresh folders of this process (removed at exit), resets the
// adapter and names the program as main() does.
void useFreshSimulator();

// A folder for the test's files, removed at exit.
QString scratchPath(const QString& name);

corvanex::sim::SimControl sim();

// Bytes that are not all alike, so that every misplaced byte shows.
QByteArray randomBytes(qsizetype size, quint32 seed);

// Records every message box instead of showing it, and answers it.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    QStringList texts() const;

    QList<MessageBoxRecord> boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    std::function<void(const MessageBoxRecord&)> whileOpen;
};

// The window as the program starts it, on a fresh simulated adapter (plugged in, a
// 24C02 unless the test fits another first), shown and connected.
class Window {
public:
    explicit Window(bool connect = true);
    ~Window();

    MessageBoxRecorder boxes;
    ApiAdapter library;
    DeviceConnection connection;
    std::unique_ptr<MainWindow> window;

    MainWindow* operator->() const { return window.get(); }
    // Waits for the chip work to end; false when it did not within the time allowed.
    bool waitForJob(int timeoutMs = 20000);
};

// Chip work that fails in the engine, for the texts the window shows: a read of a 24C16
// whose block at 0200H is not acknowledged (device address 52H, as if the chip were
// missing there), gone on with after the type check's question; a verified write of a 24C02 with its write-protect pin on, the image
// differing from the erased chip first at 0010H; a read of a timed 24C512 during which
// the adapter is pulled out.
enum class ChipFailure { ChipMissing, WriteProtected, PulledOut };

// Sets the simulated adapter up for `failure`; call before making the window.
void prepareFailure(ChipFailure failure);
// Starts the work by the window's button and waits for it to end; false when it did not
// end or never started.
bool runFailure(Window& w, ChipFailure failure);

} // namespace ProgrammerTest
