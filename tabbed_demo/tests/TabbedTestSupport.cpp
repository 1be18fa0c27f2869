// SPDX-License-Identifier: MIT
// The tabbed demo's test support.
#include "TabbedTestSupport.h"

#include "Module1.h"

namespace TabbedTest {

RecordedLibrary::RecordedLibrary() : Testing::RecordedLibrary(loadCorvaneLibraryByName) {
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

LoadedForm::LoadedForm() {
    sim().reset();
    form.Form_Load();
    form.show();
    library.recorder.clear();
    boxes.boxes.clear();
}

} // namespace TabbedTest
