// SPDX-License-Identifier: MIT
// The LED and switch panel: the LED send and the switch refresh.
#include "DigitalIoTab.h"

#include "Adapter.h"
#include "Module1.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace FormLayout;
using namespace Module1;

// Every widget is placed in twips within its parent, and Frame11 is placed on the tab page. It
// holds the LED, switch and address frames and the three notes.
DigitalIoTab::DigitalIoTab(QWidget* parent) : QWidget(parent) {
    Frame11 = frame(this, "Frame11", QString(), onTabPage(75, 600, 7140, 6015));

    Frame14 = frame(Frame11, "Frame14", QStringLiteral("输出：LED显示控制"),
                    twips(2835, 270, 1830, 5475));
    // LED5 (index 4) sits at left 600 rather than 615.
    static const int ledTops[] = {300, 825, 1365, 1890, 2415, 2940, 3480, 4005};
    for (int i = 0; i < Led.size(); ++i) {
        Led[i] = checkBox(Frame14, arrayName("Led", i), QStringLiteral("LED%1").arg(i + 1),
                          twips(i == 4 ? 600 : 615, ledTops[i], 945, 255));
    }
    Label40 = label(Frame14, "Label40", QStringLiteral("  选中:灯灭  未选中:灯亮"),
                    twips(405, 4500, 1110, 480));

    Frame12 = frame(Frame11, "Frame12", QStringLiteral("输入：8位开关状态"),
                    twips(5055, 300, 1830, 5430));
    static const int switchTops[] = {300, 825, 1350, 1875, 2415, 2940, 3465, 3990};
    for (int i = 0; i < swit.size(); ++i) {
        swit[i] = checkBox(Frame12, arrayName("swit", i), QStringLiteral("ON%1").arg(i + 1),
                           twips(570, switchTops[i], 720, 225));
        swit[i]->setEnabled(false); // display only
    }
    evtbtrefresh = button(Frame12, "evtbtrefresh", QStringLiteral("点此刷新状态"),
                          twips(240, 4905, 1305, 315));
    Label41 = label(Frame12, "Label41", QStringLiteral(" ON:选中 OFF:不选中"),
                    twips(450, 4440, 1065, 435));

    Frame13 =
        frame(Frame11, "Frame13", QStringLiteral("选择MEM读写地址"), twips(330, 4575, 1935, 1020));
    // The two options are in different arrays, memadd0[0] and memadd1[1], and only memadd1[1] is
    // read to pick the address. As QRadioButtons in the same frame they exclude each other, and
    // address 0 is chosen at start.
    memadd0[0] = option(Frame13, arrayName("memadd0", 0), QStringLiteral("地址0"),
                        twips(270, 315, 840, 210));
    memadd1[1] = option(Frame13, arrayName("memadd1", 1), QStringLiteral("地址1"),
                        twips(270, 645, 840, 210));
    memadd0[0]->setChecked(true);

    Label42 = label(Frame11, "Label42", QStringLiteral("输出演示：LED复选框控制评估板中8个LED状态"),
                    twips(270, 360, 2325, 510));
    Label43 =
        label(Frame11, "Label43",
              QStringLiteral("输入演示：8位开关状态是点\"刷新\"按纽获得评估板中拨码开关的当前状态"),
              twips(270, 1230, 2325, 885));
    // Two lines in its box, left of Frame14; widened to one line it would cross that frame.
    Label44 =
        wrappedLabel(Frame11, "Label44", QStringLiteral("所用API与MEM并口相同，只是长度总是1字节"),
                     twips(315, 4005, 2310, 450));

    // Any LED click sends all eight boxes as one byte. The index is passed but Led_Click does not
    // use it.
    for (int i = 0; i < Led.size(); ++i) {
        connect(Led[i], &QCheckBox::clicked, this,
                [this, i] { Led_Click(static_cast<int16_t>(i)); });
    }
    connect(evtbtrefresh, &QPushButton::clicked, this, &DigitalIoTab::evtbtrefresh_Click);
}

void DigitalIoTab::Led_Click(int16_t /*Index*/) {
    // With no open device only a warning is shown and nothing is sent.
    if (DevOpened != True) {
        Warn(this, QStringLiteral("设备未打开！"));
        return;
    }
    uint32_t length = 1;
    // LED1 is the most significant bit; a ticked box is a 1 bit.
    uint8_t byte = 0;
    // For example, LED1 and LED8 ticked gives 0x80 | 0x01 = 0x81. Per Label40, a ticked box turns
    // its LED off.
    for (int i = 0; i < Led.size(); ++i) {
        if (Led[i]->isChecked())
            byte |= static_cast<uint8_t>(0x80 >> i);
    }
    const bool address1 = memadd1[1]->isChecked();
    // The address is taken from the option checked at the time of the click. The length of 1 is
    // passed by pointer.
    const CorvaneBool result = address1 ? adapter().Corvane_MemWriteAddr1(DevIndex, &byte, &length)
                                        : adapter().Corvane_MemWriteAddr0(DevIndex, &byte, &length);
    if (!Succeeded(result))
        Warn(this, QStringLiteral("发送LED状态值失败！"));
}

void DigitalIoTab::evtbtrefresh_Click() {
    if (DevOpened != True) {
        Warn(this, QStringLiteral("设备未打开！"));
        return;
    }
    uint32_t length = 1;
    uint8_t byte = 0;
    // Reads one byte from the chosen MEM address. On failure the switch boxes keep their last
    // state.
    if (!memadd1[1]->isChecked()) {
        if (!Succeeded(adapter().Corvane_MemReadAddr0(DevIndex, &byte, &length))) {
            Warn(this, QStringLiteral("MEM地址方式读拔码开关状态失败！ "));
            return;
        }
    } else {
        if (!Succeeded(adapter().Corvane_MemReadAddr1(DevIndex, &byte, &length))) {
            Warn(this, QStringLiteral("MEM地址方式1读拔码开关状态失败！ "));
            return;
        }
    }
    // ON1 is the least significant bit; a 0 bit means the switch is on.
    for (int k = 0; k < swit.size(); ++k)
        swit[k]->setChecked((byte >> k & 1) == 0);
}
