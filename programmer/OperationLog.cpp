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
    // The pane follows its end until the user scrolls away from it: a new line, a resize
    // or the pane shown again keep the newest line in view.
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { followsEnd_ = value == bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (followsEnd_)
            bar->setValue(maximum);
    });
}

void OperationLog::add(const QString& operation, const QString& range, const QString& result) {
    appendPlainText(ProgressText::logLine(QTime::currentTime(), operation, range, result));
    // The newest line is the one wanted; appendPlainText scrolls only when the pane is
    // shown and already at its end.
    followsEnd_ = true;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QStringList OperationLog::lines() const {
    return toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
