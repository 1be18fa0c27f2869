// SPDX-License-Identifier: MIT
// The read and write routines of the EPP and MEM buttons, and the captions of their tabs.
#include "ParallelPort.h"

#include "FormLayout.h"
#include "Module1.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace ParallelPort {

namespace {

using Module1::Warn;

QString closedMessage() {
    return QStringLiteral("设备未打开！");
}

} // namespace

void read(QWidget* parent, const Read& how) {
    // A run that lets events through may outlive the form; fields that are gone are
    // simply not written.
    const QPointer<QWidget> owner(parent);
    const QPointer<QLineEdit> lengthField(how.lengthField);
    const QPointer<QPlainTextEdit> dataField(how.dataField);

    QString typed = how.lengthField->text();
    bool tooLarge = false;
    const int32_t length = Module1::HexTextToLong(typed, &tooLarge);
    if (length <= 0) {
        Warn(parent, how.inputMessage);
        return;
    }
    if (Module1::LengthOutOfRange(length, tooLarge)) {
        Warn(parent, Module1::LengthLimitMessage());
        return;
    }
    if (Module1::DevOpened != Module1::True) {
        Warn(parent, closedMessage());
        return;
    }

    Module1::TransferBuffer buffer;
    uint32_t count = static_cast<uint32_t>(length);
    const CorvaneBool result = (Module1::adapter().*how.operation)(
        static_cast<uint32_t>(Module1::DevIndex), buffer.bytes.data(), &count);
    bool ok = Module1::Succeeded(result);
    // Without a library nothing was read or counted: the zeros of the buffer show.
    if (!ok && how.goOnWhenUncallable && !Module1::libraryLoadError().isEmpty())
        ok = true;

    // A count larger than the buffer cannot be true; show no more than it holds.
    const uint32_t shown = std::min<uint32_t>(count, Module1::TransferBufferSize);
    if (ok) {
        // A run that yields lets the event loop through once a byte, as it always has.
        if (how.yieldPerByte) {
            for (uint32_t i = 0; i < shown; ++i)
                QCoreApplication::processEvents();
        }
        if (dataField)
            FormLayout::setBoxText(dataField,
                                   Module1::BytesToHexText(std::span(buffer.bytes).first(shown)));
    } else {
        Warn(owner, how.failureMessage);
    }
    // The count goes back as the library left it, as after a write, even when the
    // buffer could not have held that many.
    if (lengthField)
        lengthField->setText(Module1::LengthToHex(static_cast<int32_t>(count)));
}

void write(QWidget* parent, const Write& how) {
    const QPointer<QWidget> owner(parent);
    const QPointer<QLineEdit> lengthField(how.lengthField);

    QString typed = how.lengthField->text();
    bool tooLarge = false;
    int32_t length = Module1::HexTextToLong(typed, &tooLarge);
    const QString data = FormLayout::boxText(how.dataField);
    if (length <= 0 || data.isEmpty()) {
        Warn(parent, how.inputMessage);
        return;
    }
    // Only the whole pairs typed are sent, never a byte the user did not type.
    const qsizetype pairs = data.size() / 2;
    if (length > pairs)
        length = static_cast<int32_t>(pairs);
    if (Module1::LengthOutOfRange(length, tooLarge)) {
        Warn(parent, Module1::LengthLimitMessage());
        return;
    }

    Module1::TransferBuffer buffer;
    Module1::HexTextToBytes(data, buffer, length);
    if (Module1::DevOpened != Module1::True) {
        Warn(parent, closedMessage(), how.closedTitle);
        return;
    }

    uint32_t count = static_cast<uint32_t>(length);
    const CorvaneBool result = (Module1::adapter().*how.operation)(
        static_cast<uint32_t>(Module1::DevIndex), buffer.bytes.data(), &count);
    if (!Module1::Succeeded(result))
        Warn(owner, how.failureMessage);
    if (lengthField)
        lengthField->setText(Module1::LengthToHex(static_cast<int32_t>(count)));
}

void showWholeCaptions(QWidget* tab) {
    constexpr int SmallestPixelSize = 9;
    for (QLabel* label : tab->findChildren<QLabel*>()) {
        const int room = std::max(label->parentWidget()->width() - label->x() - 4, label->width());
        auto needed = [label] { return label->fontMetrics().horizontalAdvance(label->text()) + 2; };
        // Where even the frame is too narrow, a slightly smaller text still reads whole.
        QFont font = label->font();
        if (font.pixelSize() < 0)
            font.setPixelSize(QFontInfo(font).pixelSize());
        while (needed() > room && font.pixelSize() > SmallestPixelSize) {
            font.setPixelSize(font.pixelSize() - 1);
            label->setFont(font);
        }
        if (needed() > label->width())
            label->resize(std::min(needed(), room), label->height());
    }
}

} // namespace ParallelPort
