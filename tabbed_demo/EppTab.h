// SPDX-License-Identifier: MIT
// Tab 0, "EPP 并口": EPP data and address block transfers, through the parallel-port
// routines shared with tab 1 (ParallelPort.h).
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class EppTab : public QWidget {
    Q_OBJECT

public:
    explicit EppTab(QWidget* parent = nullptr);

    // eppRead0, eppWrite0, eppRead1, eppWrite1: the ones enablebtn switches.
    QList<QWidget*> deviceControls() const;

    QGroupBox* Frame1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label4;
    QLineEdit* eppLen0;
    QLabel* Label20;
    QLabel* Label3;
    QPlainTextEdit* eppData0;
    QPushButton* eppRead0;
    QPushButton* eppWrite0;

    QGroupBox* Frame2;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label8;
    QLineEdit* eppLen1;
    QLabel* Label21;
    QLabel* Label7;
    QPlainTextEdit* eppData1;
    QPushButton* eppRead1;
    QPushButton* eppWrite1;

public slots:
    void eppRead0_Click();
    void eppWrite0_Click();
    void eppRead1_Click();
    void eppWrite1_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool captionsShown_ = false;
};
