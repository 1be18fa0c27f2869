// SPDX-License-Identifier: MIT
// Test support: every message box a program raises, recorded and answered instead of
// shown.
#pragma once

#include "MessageBoxGate.h"

#include <QList>
#include <QMessageBox>
#include <QStringList>

#include <functional>

namespace Testing {

// Takes the program's boxes while it lives.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    // The texts of the boxes seen, in order.
    QStringList texts() const;
    // How many boxes said text.
    int count(const QString& text) const;

    QList<MessageBoxRecord> boxes;
    // The button pressed.
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    // Runs while the box is open, standing for its own event loop.
    std::function<void(const MessageBoxRecord&)> whileOpen;
};

} // namespace Testing
