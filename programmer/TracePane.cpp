// SPDX-License-Identifier: MIT
// The wire-trace pane.
#include "TracePane.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

TracePane::TracePane(const QString& controlCommand, QWidget* parent)
    : QPlainTextEdit(parent), command_(controlCommand) {
    setObjectName("tracePane");
    setAccessibleName(tr("Wire trace"));
    setReadOnly(true);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // With no command given, the pane uses corvanex-sim from the program's own directory, and only
    // if it is executable; otherwise command_ stays empty, refresh does nothing and isAvailable is
    // false.
    if (command_.isEmpty()) {
        const QString beside =
            QCoreApplication::applicationDirPath() + QStringLiteral("/corvanex-sim");
        if (QFileInfo(beside).isExecutable())
            command_ = beside;
    }
}

TracePane::~TracePane() {
    // A listing still running ends with the pane, without reporting to a window that is
    // being taken apart.
    if (process_) {
        // Disconnecting first keeps finished from calling statusDone or listDone on a pane being
        // destroyed; the wait is capped at one second.
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(1000);
    }
}

void TracePane::refresh() {
    if (command_.isEmpty())
        return;
    if (process_) {
        // One listing at a time; the one running is asked again when it ends.
        pending_ = true;
        return;
    }
    process_ = new QProcess(this);
    connect(process_, &QProcess::finished, this, &TracePane::statusDone);
    // A process that fails to start emits no finished, so this is where the trace is reported off;
    // other errors still end in finished and statusDone.
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && process_) {
            process_->deleteLater();
            emit traceAvailable(false);
            emit refreshed();
        }
    });
    // Step one of two: "status --json" decides whether "trace show" runs at all.
    process_->start(command_, {QStringLiteral("status"), QStringLiteral("--json")});
}

void TracePane::statusDone() {
    QProcess* status = process_;
    status->deleteLater();
    // deleteLater keeps the object alive for the reads below, until control returns to the event
    // loop. Output that is not JSON gives an empty object, so the trace counts as off.
    const QJsonObject state = QJsonDocument::fromJson(status->readAllStandardOutput()).object();
    const bool on =
        status->exitCode() == 0 &&
        state.value(QStringLiteral("trace")).toObject().value(QStringLiteral("on")).toBool();
    if (!on) {
        emit traceAvailable(false);
        process_ = nullptr;
        emit refreshed();
        if (std::exchange(pending_, false))
            refresh();
        return;
    }
    // The second process takes the place of the first in process_, so a refresh during the listing
    // is still deferred.
    process_ = new QProcess(this);
    connect(process_, &QProcess::finished, this, &TracePane::listDone);
    process_->start(command_, {QStringLiteral("trace"), QStringLiteral("show"),
                               QString::number(TransactionCount)});
}

void TracePane::listDone() {
    QProcess* list = process_;
    list->deleteLater();
    process_ = nullptr;
    const QString text = QString::fromUtf8(list->readAllStandardOutput());
    // A failed listing puts its error output in the pane, yet the trace still counts as available.
    setPlainText(list->exitCode() == 0 ? text : QString::fromUtf8(list->readAllStandardError()));
    // Scrolls to the end, where the newest transactions are.
    moveCursor(QTextCursor::End);
    emit traceAvailable(true);
    emit refreshed();
    if (std::exchange(pending_, false))
        refresh();
}
