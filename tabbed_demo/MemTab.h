// SPDX-License-Identifier: MIT
// Tab 1, "MEM 并口": MEM block transfers at address 0 and address 1.
#pragma once

#include <QList>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// A tab page whose widgets are public fields, with one slot per button. Every slot passes its
// fields to the shared ParallelPort routines.
class MemTab : public QWidget {
    Q_OBJECT

public:
    explicit MemTab(QWidget* parent = nullptr);

    // memRead0, memWrite0, memRead1, memWrite1: the ones enablebtn switches.
    QList<QWidget*> deviceControls() const;

    // The address 0 controls sit in Frame3 and the address 1 controls in Frame4.
    QGroupBox* Frame3;
    QLabel* Label12;
    QLabel* Label11;
    QLabel* Label9;
    QLineEdit* memLen0;
    QLabel* Label22;
    QLabel* Label10;
    QPlainTextEdit* memData0;
    QPushButton* memRead0;
    QPushButton* memWrite0;

    QGroupBox* Frame4;
    QLabel* Label16;
    QLabel* Label15;
    QLabel* Label13;
    QLineEdit* memLen1;
    QLabel* Label23;
    QLabel* Label14;
    QPlainTextEdit* memData1;
    QPushButton* memRead1;
    QPushButton* memWrite1;

public slots:
    void memRead0_Click();
    void memWrite0_Click();
    void memRead1_Click();
    void memWrite1_Click();

protected:
    // This fits the captions on the first show, once the tab's font is final.
    void showEvent(QShowEvent* event) override;

private:
    // Becomes true on the first showEvent, so that showWholeCaptions runs only once.
    bool captionsShown_ = false;
};
