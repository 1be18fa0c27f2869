// SPDX-License-Identifier: MIT
// Tab 0: EPP data and address transfers.
#include "EppTab.h"

#include "FormLayout.h"
#include "ParallelPort.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace FormLayout;

// Builds two frames, each with a length box, a data box and Read and Write buttons. The four
// handlers pass their boxes and an adapter function to the shared ParallelPort routines.
EppTab::EppTab(QWidget* parent) : QWidget(parent) {
    Frame1 = frame(this, "Frame1", QStringLiteral("读写数据，API=EppReadData和EppWriteData"),
                   onTabPage(600, 585, 6120, 2865));
    Label1 =
        label(Frame1, "Label1", QStringLiteral("EPP方式读数据: WR#=1, DS#=0, AS#=1, D0-D7=input"),
              twips(405, 255, 4455, 180));
    Label2 =
        label(Frame1, "Label2", QStringLiteral("EPP方式写数据: WR#=0, DS#=0, AS#=1, D0-D7=output"),
              twips(405, 540, 4575, 255));
    Label4 = label(Frame1, "Label4", QStringLiteral("长度"), twips(405, 885, 495, 255));
    // Unlike the EEPROM page's boxes, the length boxes here start empty.
    eppLen0 = textBox(Frame1, "eppLen0", QString(), twips(1035, 825, 1905, 375));
    Label20 = label(Frame1, "Label20", QStringLiteral("(<1000H)"), twips(3015, 885, 855, 285));
    Label3 = label(Frame1, "Label3", QStringLiteral("数据"), twips(390, 1335, 615, 255));
    eppData0 = multiLineBox(Frame1, "eppData0", twips(1020, 1275, 4695, 1020));
    eppRead0 = button(Frame1, "eppRead0", QStringLiteral("Read"), twips(3600, 2385, 975, 375));
    eppWrite0 = button(Frame1, "eppWrite0", QStringLiteral("Write"), twips(4740, 2370, 975, 390));

    Frame2 = frame(this, "Frame2", QStringLiteral("读写地址，API=EppReadAddr和EppWriteAddr"),
                   onTabPage(600, 3660, 6120, 2865));
    Label5 =
        label(Frame2, "Label5", QStringLiteral("EPP方式读地址: WR#=1, DS#=1, AS#=0, D0-D7=input"),
              twips(345, 285, 4455, 180));
    Label6 =
        label(Frame2, "Label6", QStringLiteral("EPP方式写地址: WR#=0, DS#=1, AS#=0, D0-D7=output"),
              twips(345, 570, 4455, 180));
    Label8 = label(Frame2, "Label8", QStringLiteral("长度"), twips(345, 900, 495, 255));
    eppLen1 = textBox(Frame2, "eppLen1", QString(), twips(1035, 855, 2415, 375));
    Label21 = label(Frame2, "Label21", QStringLiteral("(<1000H)"), twips(3510, 930, 855, 285));
    Label7 = label(Frame2, "Label7", QStringLiteral("数据"), twips(375, 1320, 615, 255));
    eppData1 = multiLineBox(Frame2, "eppData1", twips(1035, 1305, 4695, 1025));
    eppRead1 = button(Frame2, "eppRead1", QStringLiteral("Read"), twips(3660, 2400, 975, 375));
    eppWrite1 = button(Frame2, "eppWrite1", QStringLiteral("Write"), twips(4755, 2400, 975, 375));

    connect(eppRead0, &QPushButton::clicked, this, &EppTab::eppRead0_Click);
    connect(eppWrite0, &QPushButton::clicked, this, &EppTab::eppWrite0_Click);
    connect(eppRead1, &QPushButton::clicked, this, &EppTab::eppRead1_Click);
    connect(eppWrite1, &QPushButton::clicked, this, &EppTab::eppWrite1_Click);
}

void EppTab::showEvent(QShowEvent* event) {
    // Measured once the form's font has reached the tab.
    if (!captionsShown_) {
        // Set before the call, so later show events skip the measuring.
        captionsShown_ = true;
        ParallelPort::showWholeCaptions(this);
    }
    // Passed on so the base widget's own show handling still runs.
    QWidget::showEvent(event);
}

QList<QWidget*> EppTab::deviceControls() const {
    // Built fresh on each call from the current button pointers.
    return {eppRead0, eppWrite0, eppRead1, eppWrite1};
}

void EppTab::eppRead0_Click() {
    // The brace list gives, in order: the adapter function, the length box, the data box, the
    // empty-input warning and the failure text.
    ParallelPort::read(this,
                       {&Adapter::Corvane_EppReadData, eppLen0, eppData0,
                        QStringLiteral("请输入读取长度"), QStringLiteral("EPP方式读数据失败！ ")});
}

void EppTab::eppWrite0_Click() {
    // The write variant takes a sixth text, "Parvex", which the read lists do not pass.
    ParallelPort::write(this, {&Adapter::Corvane_EppWriteData, eppLen0, eppData0,
                               QStringLiteral("请输入要写的数据,长度！"),
                               QStringLiteral("EPP写数据块0失败！"), QStringLiteral("Parvex")});
}

void EppTab::eppRead1_Click() {
    // Same as the data read, but uses the address cycle (AS#=0 per Label5) with the second frame's
    // boxes.
    ParallelPort::read(this, {&Adapter::Corvane_EppReadAddr, eppLen1, eppData1,
                              QStringLiteral("请输入读取数据的长度"),
                              QStringLiteral("EPP读数据块1失败！ ")});
}

void EppTab::eppWrite1_Click() {
    // Writes the second frame's data through the address cycle, again with the extra "Parvex"
    // text.
    ParallelPort::write(this, {&Adapter::Corvane_EppWriteAddr, eppLen1, eppData1,
                               QStringLiteral("请输入写数据和长度！"),
                               QStringLiteral("EPP写数据块1失败！"), QStringLiteral("Parvex")});
}
