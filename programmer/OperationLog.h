// SPDX-License-Identifier: MIT
// The log pane: one line per chip or file operation, newest at the bottom.
#pragma once

#include <QPlainTextEdit>

class OperationLog : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit OperationLog(QWidget* parent = nullptr);

    void add(const QString& operation, const QString& range, const QString& result);
    QStringList lines() const;

private:
    bool followsEnd_ = true;
};
