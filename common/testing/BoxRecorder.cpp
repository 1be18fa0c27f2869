// SPDX-License-Identifier: MIT
// The recorder of message boxes.
#include "BoxRecorder.h"

namespace Testing {

BoxRecorder::BoxRecorder() {
    // Each box is appended before whileOpen runs, so whileOpen already finds it in boxes; answer
    // is read only afterwards, so whileOpen may change it.
    setMessageBoxHook([this](const MessageBoxRecord& box) {
        boxes << box;
        if (whileOpen)
            whileOpen(box);
        return answer;
    });
}

BoxRecorder::~BoxRecorder() {
    // Replaces the hook, which captures this recorder, with an empty one.
    setMessageBoxHook({});
}

QStringList BoxRecorder::texts() const {
    QStringList list;
    for (const auto& box : boxes)
        list << box.text;
    return list;
}

int BoxRecorder::count(const QString& text) const {
    int n = 0;
    for (const auto& box : boxes)
        n += box.text == text;
    return n;
}

} // namespace Testing
