// SPDX-License-Identifier: MIT
// The log pane.
#include "OperationLog.h"

#include "ProgressText.h"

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
}

QStringList OperationLog::lines() const {
    return toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
