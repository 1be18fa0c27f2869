// SPDX-License-Identifier: MIT
// The strip under the hex view while chip work runs: the operation, a bar, bytes, rate
// and time left, and Cancel.
#pragma once

#include <QWidget>

#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

class ProgressPanel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressPanel(QWidget* parent = nullptr);

    void begin(const QString& operation);
    // "Write: verifying"
    void setStage(const QString& stage);
    void update(uint64_t done, uint64_t total, double seconds);
    void end();

    QProgressBar* bar() const { return bar_; }
    QLabel* label() const { return label_; }
    QLabel* operationLabel() const { return operation_; }
    QPushButton* cancelButton() const { return cancel_; }

signals:
    void cancelClicked();

private:
    QLabel* operation_;
    QProgressBar* bar_;
    QLabel* label_;
    QString operationName_;
    QPushButton* cancel_;
};
