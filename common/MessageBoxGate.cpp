// SPDX-License-Identifier: MIT
// Showing message boxes, or handing them to a test's hook.
#include "MessageBoxGate.h"

#include <utility>

namespace {
// The hook is a function-local static, so it is built on first use and lives for the rest of the
// program.
MessageBoxHook& hook() {
    static MessageBoxHook h;
    return h;
}
} // namespace

void setMessageBoxHook(MessageBoxHook h) {
    hook() = std::move(h);
}

QMessageBox::StandardButton showMessageBox(QWidget* parent, const QString& text,
                                           const QString& title, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton) {
    // An empty std::function tests false, so without a hook the real box is shown.
    if (hook())
        return hook()({text, title, icon, buttons, parent, defaultButton});
    QMessageBox box(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // exec runs the box's modal loop and returns the standard button pressed, here cast back to
    // the enum.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
