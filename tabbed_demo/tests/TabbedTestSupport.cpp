// SPDX-License-Identifier: MIT
// The tabbed demo's test support.
#include "TabbedTestSupport.h"

#include "Module1.h"

#include <QTemporaryDir>

namespace TabbedTest {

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

RecordedLibrary::RecordedLibrary() : library(loadCorvaneLibraryByName), recorder(library) {
    Module1::DevIndex = 0;
    Module1::DevOpened = Module1::False;
    Module1::EepromType = 0;
    Module1::setAdapter(&recorder, &library);
}

RecordedLibrary::~RecordedLibrary() {
    // The library keeps no routine of a form that is gone.
    library.Corvane_SetDeviceNotify(0, "", nullptr);
    Module1::setNotifyTarget(nullptr);
    Module1::setAdapter(nullptr);
}

QStringList RecordedLibrary::operations() const {
    QStringList names;
    for (const auto& name : recorder.operations())
        names << QString::fromStdString(name);
    return names;
}

MessageBoxRecorder::MessageBoxRecorder() {
    setMessageBoxHook([this](const MessageBoxRecord& box) {
        boxes << box;
        if (whileOpen)
            whileOpen(box);
        return answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() {
    setMessageBoxHook({});
}

QStringList MessageBoxRecorder::texts() const {
    QStringList list;
    for (const auto& box : boxes)
        list << box.text;
    return list;
}

LoadedForm::LoadedForm() {
    sim().reset();
    form.Form_Load();
    form.show();
    library.recorder.clear();
    boxes.boxes.clear();
}

} // namespace TabbedTest
