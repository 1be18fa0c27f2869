// SPDX-License-Identifier: MIT
// Showing message boxes, or handing them to a test's hook.
#include "MessageBoxGate.h"

#include <utility>

namespace {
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
                                           QMessageBox::StandardButtons buttons) {
    if (hook())
        return hook()({text, title, icon, buttons, parent});
    QMessageBox box(icon, title, text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
