// SPDX-License-Identifier: MIT
// What the parallel-port tabs 0 (EPP) and 1 (MEM) share: one read and one write
// routine, each driven by a small description of the button's operation, fields and
// messages, and the widening of the tabs' signal-level captions.
#pragma once

#include "Adapter.h"

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace ParallelPort {

using ReadOperation = CorvaneBool (Adapter::*)(uint32_t, uint8_t*, uint32_t*);
using WriteOperation = CorvaneBool (Adapter::*)(uint32_t, const uint8_t*, uint32_t*);

struct Read {
    ReadOperation operation;
    QLineEdit* lengthField;
    QPlainTextEdit* dataField;
    QString inputMessage;
    QString failureMessage;
    // Lets pending events run before each byte is shown (the window stays live
    // during a long read).
    bool yieldPerByte = false;
    // When the library cannot be called at all (it could not be loaded), goes on as
    // after a successful call. A field gone meanwhile is skipped, not written.
    bool goOnWhenUncallable = false;
};

struct Write {
    WriteOperation operation;
    QLineEdit* lengthField;
    QPlainTextEdit* dataField;
    QString inputMessage;
    QString failureMessage;
    QString closedTitle; // title of the "device not open" message
};

void read(QWidget* parent, const Read& how);
void write(QWidget* parent, const Write& how);

// A font wider than the design's would cut the signal-level captions short: each label
// of the tab grows to its text as far as its frame allows, and takes a slightly smaller
// font where even that is too narrow.
void showWholeCaptions(QWidget* tab);

} // namespace ParallelPort
