// SPDX-License-Identifier: MIT
// What the tabbed demo's tests share, over the toolbox of both programs' tests
// (common/testing): the recorded library in the program's place, and the loaded form.
#pragma once

#include "frmMain.h"
#include "testing/BoxRecorder.h"
#include "testing/RecordedLibrary.h"
#include "testing/SimulatorFolder.h"

namespace TabbedTest {

using Testing::BoxRecorder;
using Testing::sim;
using Testing::useFreshSimulator;

// The library loaded by name, as the program loads it, with every call recorded; the
// handlers call it while this lives. Also puts the program-wide state back to that of
// a fresh start.
class RecordedLibrary : public Testing::RecordedLibrary {
public:
    RecordedLibrary();
    ~RecordedLibrary();
};

// The usual fixture: a fresh simulated adapter (plugged in, a 24C02), the recorded
// library and boxes, and a frmMain after its Load and show. The calls and boxes of the
// Load are cleared.
class LoadedForm {
public:
    LoadedForm();

    RecordedLibrary library;
    BoxRecorder boxes;
    frmMain form;
};

} // namespace TabbedTest
