// SPDX-License-Identifier: MIT
// Tab 1: MEM transfers at address 0 and address 1, through the parallel-port routines
// shared with tab 0.
#include "MemTab.h"

#include "FormLayout.h"
#include "ParallelPort.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace FormLayout;
using ParallelPort::Read;

// Each frame pairs one length field and one data box, shared by that address's Read and Write: a
// read fills the box with the bytes and puts the count back in the length field, and a write takes
// its bytes from the box.
MemTab::MemTab(QWidget* parent) : QWidget(parent) {
    Frame3 = frame(this, "Frame3", QStringLiteral("读写地址0，API=MemReadAddr0和MemWriteAddr0"),
                   onTabPage(585, 540, 6120, 2865));
    Label12 = label(Frame3, "Label12",
                    QStringLiteral("MEM方式读地址0: WR#=1, DS#/RD#=0,AS#/ADDR=0,D0-D7=input"),
                    twips(300, 255, 5415, 180));
    Label11 = label(Frame3, "Label11",
                    QStringLiteral("MEM方式写地址0: WR#=0, DS#/RD#=1,AS#/ADDR=0,D0-D7=output"),
                    twips(300, 540, 5295, 255));
    Label9 = label(Frame3, "Label9", QStringLiteral("长度"), twips(300, 885, 495, 255));
    memLen0 = textBox(Frame3, "memLen0", QString(), twips(1140, 825, 2415, 375));
    // This is only a hint. The handlers themselves refuse any length above TransferBufferSize
    // (4096, which is 1000H) with LengthLimitMessage.
    Label22 = label(Frame3, "Label22", QStringLiteral("(<1000H)"), twips(3585, 870, 855, 285));
    Label10 = label(Frame3, "Label10", QStringLiteral("数据"), twips(300, 1275, 615, 255));
    memData0 = multiLineBox(Frame3, "memData0", twips(1140, 1275, 4695, 1025));
    memRead0 = button(Frame3, "memRead0", QStringLiteral("Read"), twips(3720, 2370, 975, 375));
    memWrite0 = button(Frame3, "memWrite0", QStringLiteral("Write"), twips(4875, 2370, 975, 375));

    Frame4 = frame(this, "Frame4", QStringLiteral("读写地址1，API=MemReadAddr1和MemWriteAddr1"),
                   onTabPage(630, 3720, 6120, 2865));
    Label16 = label(Frame4, "Label16",
                    QStringLiteral("MEM方式读地址1: WR#=1, DS#/RD#=0, AS#/ADDR=1, D0-D7=input"),
                    twips(375, 315, 5535, 180));
    Label15 = label(Frame4, "Label15",
                    QStringLiteral("MEM方式写地址1: WR#=0, DS#/RD#=1, AS#/ADDR=1, D0-D7=output"),
                    twips(375, 600, 5655, 180));
    Label13 = label(Frame4, "Label13", QStringLiteral("长度"), twips(330, 900, 495, 255));
    memLen1 = textBox(Frame4, "memLen1", QString(), twips(1050, 840, 2415, 375));
    Label23 = label(Frame4, "Label23", QStringLiteral("(<1000H)"), twips(3555, 855, 855, 285));
    Label14 = label(Frame4, "Label14", QStringLiteral("数据"), twips(330, 1290, 615, 255));
    memData1 = multiLineBox(Frame4, "memData1", twips(1050, 1290, 4695, 1025));
    memRead1 = button(Frame4, "memRead1", QStringLiteral("Read"), twips(3645, 2385, 975, 375));
    memWrite1 = button(Frame4, "memWrite1", QStringLiteral("Write"), twips(4710, 2385, 975, 375));

    // The connections are made only after every widget above exists, so no slot can run against a
    // null field.
    connect(memRead0, &QPushButton::clicked, this, &MemTab::memRead0_Click);
    connect(memWrite0, &QPushButton::clicked, this, &MemTab::memWrite0_Click);
    connect(memRead1, &QPushButton::clicked, this, &MemTab::memRead1_Click);
    connect(memWrite1, &QPushButton::clicked, this, &MemTab::memWrite1_Click);
}

void MemTab::showEvent(QShowEvent* event) {
    // Measured once the form's font has reached the tab.
    if (!captionsShown_) {
        // The flag is set before the call, so the caption fitting runs once per tab. Later shows
        // keep the fonts and widths it chose and do not shrink them again.
        captionsShown_ = true;
        ParallelPort::showWholeCaptions(this);
    }
    QWidget::showEvent(event);
}

QList<QWidget*> MemTab::deviceControls() const {
    // Only the buttons are switched. The length fields and data boxes stay editable while the
    // device is closed; a click then reaches read or write, which warn with the "device not open"
    // message.
    return {memRead0, memWrite0, memRead1, memWrite1};
}

// The one read that keeps the window live while it builds its text, and that goes on
// past a library it cannot call.
void MemTab::memRead0_Click() {
    // The fields are filled in the order of Read: operation, length field, data box, input
    // message, failure message. The two flags keep their false default for every other read. With
    // goOnWhenUncallable set and no loadable library, the count stays at the typed length. For
    // example, length "10" shows sixteen "00 " pairs and writes "10" back.
    Read how{&Adapter::Corvane_MemReadAddr0, memLen0, memData0, QStringLiteral("请输入读取长度"),
             QStringLiteral("MEM读数据块0失败！ ")};
    how.yieldPerByte = true;
    how.goOnWhenUncallable = true;
    ParallelPort::read(this, how);
}

void MemTab::memWrite0_Click() {
    // The write sends only whole typed pairs. Length "8" with data "A1B2C3" gives 3 pairs, so 3
    // bytes are sent, and the length field then shows the count the call left.
    ParallelPort::write(this, {&Adapter::Corvane_MemWriteAddr0, memLen0, memData0,
                               QStringLiteral("请输入要写的数据,长度！"),
                               QStringLiteral("MEM写数据块0失败！"), QStringLiteral("Parvex")});
}

void MemTab::memRead1_Click() {
    // Neither flag is set here. A failed call warns even when the library could not be loaded, and
    // the count is written back in either case.
    ParallelPort::read(this,
                       {&Adapter::Corvane_MemReadAddr1, memLen1, memData1,
                        QStringLiteral("请输入读数据长度"), QStringLiteral("MEM读数据块1失败！ ")});
}

// Address 1's write reports a failure with block 0's text, and a closed adapter under
// the title "Parvex DEMO".
void MemTab::memWrite1_Click() {
    ParallelPort::write(this,
                        {&Adapter::Corvane_MemWriteAddr1, memLen1, memData1,
                         QStringLiteral("请输入要写入的数据,长度！"),
                         QStringLiteral("MEM写数据块0失败！"), QStringLiteral("Parvex DEMO")});
}
