// SPDX-License-Identifier: MIT
// The test process's own state folder.
#include "SimulatorFolder.h"

#include <QTemporaryDir>
#include <QtGlobal>

namespace Testing {

namespace {

QTemporaryDir& stateDir() {
    static QTemporaryDir dir;
    return dir;
}

} // namespace

void useFreshSimulator() {
    if (!stateDir().isValid())
        qFatal("no temporary folder for the simulated adapter");
    qputenv("CORVANEX_SIM_STATE_DIR", stateDir().path().toLocal8Bit());
    sim().reset();
}

corvanex::sim::SimControl sim() {
    return corvanex::sim::SimControl(stateDir().path().toStdString());
}

} // namespace Testing
