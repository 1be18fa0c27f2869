// SPDX-License-Identifier: MIT
// The wire-trace pane, for the simulated adapter only: when the control command of the
// simulated adapter sits beside the program and its trace is on, the pane lists the last
// transactions as "corvanex-sim trace show" does. The window knows nothing else of the
// simulation; with a real adapter the pane never shows.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>

class QProcess;

class TracePane : public QPlainTextEdit {
    Q_OBJECT
public:
    // `controlCommand`: the path of corvanex-sim; empty: looked for beside the program.
    explicit TracePane(const QString& controlCommand = {}, QWidget* parent = nullptr);
    ~TracePane() override;

    static inline constexpr int TransactionCount = 16;

    // Asks the control command whether the trace is on and, if so, for its last
    // transactions; runs in the background, so the window never waits on it.
    void refresh();
    bool isAvailable() const { return !command_.isEmpty(); }

signals:
    // The trace is on (the pane has something to show) or off.
    void traceAvailable(bool on);
    void refreshed();

private:
    void statusDone();
    void listDone();

    QString command_;
    QPointer<QProcess> process_;
    bool pending_ = false;
};
