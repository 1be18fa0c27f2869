// SPDX-License-Identifier: MIT
// Tab 0, "EPP 并口": EPP data and address block transfers. Also what the parallel-port
// tabs 0 and 1 share: one read and one write routine, each driven by a small
// description of the button's operation, fields and messages.
#pragma once

#include "Adapter.h"

#include <QList>
#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ParallelPort {

using ReadOperation = CorvaneBool (Adapter::*)(uint32_t, uint8_t*, uint32_t*);
using WriteOperation = CorvaneBool (Adapter::*)(uint32_t, const uint8_t*, uint32_t*);

struct Read {
    ReadOperation operation;
    QLineEdit* lengthField;
    QPlainTextEdit* dataField;
    QString inputMessage;
    QString failureMessage;
    // Lets pending events run before each byte is shown (the window stays live
    // during a long read).
    bool yieldPerByte = false;
    // When the library cannot be called at all (it could not be loaded), goes on as
    // after a successful call. A field gone meanwhile is skipped, not written.
    bool goOnWhenUncallable = false;
};

struct Write {
    WriteOperation operation;
    QLineEdit* lengthField;
    QPlainTextEdit* dataField;
    QString inputMessage;
    QString failureMessage;
    QString closedTitle; // title of the "device not open" message
};

void read(QWidget* parent, const Read& how);
void write(QWidget* parent, const Write& how);

// A font wider than the design's would cut the signal-level captions short: each label
// of the tab grows to its text as far as its frame allows, and takes a slightly smaller
// font where even that is too narrow.
void showWholeCaptions(QWidget* tab);

} // namespace ParallelPort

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
