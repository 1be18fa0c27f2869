// SPDX-License-Identifier: MIT
// Edits the window makes on the image beyond the hex view's own: filling a range.
#include "MainWindow.h"

#include "HexText.h"
#include "HexView.h"
#include "ProgressText.h"

#include <QInputDialog>
#include <QStatusBar>

void MainWindow::fillRange() {
    const bool selected = hexView_->selectionLength() > 0;
    const qsizetype start = selected ? hexView_->selectionStart() : 0;
    const qsizetype length = selected ? hexView_->selectionLength() : hexView_->data().size();
    if (length == 0 || hexView_->isReadOnly())
        return;
    bool ok = false;
    const QString typed =
        QInputDialog::getText(this, tr("Fill"),
                              tr("Fill %1 with the bytes (hex, repeated):")
                                  .arg(ProgressText::range(uint32_t(start), uint32_t(length))),
                              QLineEdit::Normal, QStringLiteral("FF"), &ok);
    if (!ok)
        return;
    const std::optional<QByteArray> pattern = HexText::parseHex(typed);
    if (!pattern || pattern->isEmpty()) {
        statusBar()->showMessage(
            tr("\"%1\" is not hex bytes such as FF or 00 FF; nothing was filled.").arg(typed),
            15000);
        return;
    }
    QByteArray bytes(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        bytes[i] = pattern->at(i % pattern->size());
    // One step of the undo history, as a paste is.
    hexView_->document()->overwrite(start, bytes, tr("Fill"));
    hexView_->setSelection(start, length);
}
