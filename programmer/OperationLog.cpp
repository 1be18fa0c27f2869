// SPDX-License-Identifier: MIT
// The log pane.
#include "OperationLog.h"

#include "ProgressText.h"

#include <QScrollBar>
#include <QTime>

OperationLog::OperationLog(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName("operationLog");
    setAccessibleName(tr("Operation log"));
    setReadOnly(true);
    setTabChangesFocus(true);
    // A long session must not grow without end.
    setMaximumBlockCount(5000);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void OperationLog::add(const QString& operation, const QString& range, const QString& result) {
    appendPlainText(ProgressText::logLine(QTime::currentTime(), operation, range, result));
    // The newest line is the one wanted; appendPlainText scrolls only when the pane is
    // shown and already at its end.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QStringList OperationLog::lines() const {
    return toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
