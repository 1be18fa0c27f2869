// SPDX-License-Identifier: MIT
// The EEPROM page: the type options, and the block read and write handlers.
#include "EepromTab.h"

#include "Adapter.h"
#include "Module1.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

using namespace FormLayout;
using namespace Module1;

// Builds the type frame, the write frame and the read frame, then wires the options and buttons;
// every field the handlers read is created here.
EepromTab::EepromTab(QWidget* parent) : QWidget(parent) {
    Frame10 = frame(this, "Frame10", QStringLiteral("EEPROM型号"), onTabPage(105, 420, 1620, 6405));
    // Each caption's position in this array is also its option's index, which eppromtype_Click
    // stores as the type number.
    static const char* const captions[] = {"24C01",   "24C02",   "24C04",  "24C08",  "24C16",
                                           "24C32",   "24C64",   "24C128", "24C256", "24C512",
                                           "24C1024", "24C2048", "24C4096"};
    // There is one top per caption. Most steps are 407 twips; the last is 413.
    static const int tops[] = {300,  707,  1114, 1521, 1928, 2335, 2742,
                               3149, 3556, 3963, 4370, 4777, 5190};
    // eppromtype.size() is 13. That matches both arrays above and the ControlArray count in the
    // header, so adding a type needs an entry in all three.
    for (int i = 0; i < eppromtype.size(); ++i) {
        eppromtype[i] =
            option(Frame10, arrayName("eppromtype", i), QString::fromLatin1(captions[i]),
                   twips(i == 1 ? 165 : 180, tops[i], 1320, 255));
    }
    // This runs before the toggled connections below exist, so it calls no handler and does not
    // set EepromType.
    eppromtype[0]->setChecked(true);

    // onTabPage subtracts the 360-twip tab strip, so a design top of 420 becomes 60 twips, which
    // is 4 pixels on the page.
    Frame8 = frame(this, "Frame8", QStringLiteral("通过I2C接口写入数据，API=Corvane_WriteEEPROM"),
                   onTabPage(1785, 420, 5415, 3180));
    Label33 =
        label(Frame8, "Label33", QStringLiteral("数据单元起始地址"), twips(315, 270, 1650, 255));
    WrDataAddr = textBox(Frame8, "WrDataAddr", QStringLiteral("0"), twips(330, 570, 2415, 375));
    Label38 = label(Frame8, "Label38", QStringLiteral("写入长度"), twips(330, 1020, 810, 255));
    Label37 = label(Frame8, "Label37", QStringLiteral("(<400H)"), twips(1125, 1020, 765, 255));
    WrDataLen = textBox(Frame8, "WrDataLen", QStringLiteral("0"), twips(345, 1305, 2415, 375));
    eepromWrDate =
        button(Frame8, "eepromWrDate", QStringLiteral("Write"), twips(4035, 1230, 975, 375));
    Label36 = label(Frame8, "Label36", QStringLiteral("多个数据（16进制，两字符一组）"),
                    twips(330, 1725, 3075, 225));
    WrDataBuf = multiLineBox(Frame8, "WrDataBuf", twips(345, 1995, 4695, 1025));

    Frame9 = frame(this, "Frame9", QStringLiteral("通过I2C接口读出数据，API=Corvane_ReadEEPROM"),
                   onTabPage(1770, 3645, 5415, 3180));
    Label39 =
        label(Frame9, "Label39", QStringLiteral("数据单元起始地址"), twips(315, 270, 1650, 255));
    RdDataAddr = textBox(Frame9, "RdDataAddr", QStringLiteral("0"), twips(315, 540, 2415, 375));
    Label32 = label(Frame9, "Label32", QStringLiteral("读取长度"), twips(330, 1020, 795, 255));
    Label34 = label(Frame9, "Label34", QStringLiteral("(<400H)"), twips(1125, 1020, 765, 255));
    RdDataLen = textBox(Frame9, "RdDataLen", QStringLiteral("0"), twips(315, 1305, 2415, 375));
    eepromRdDate =
        button(Frame9, "eepromRdDate", QStringLiteral("Read"), twips(4035, 1245, 975, 375));
    Label35 = label(Frame9, "Label35", QStringLiteral("多个数据（16进制，两字符一组）"),
                    twips(330, 1725, 3075, 225));
    RdDataBuf = multiLineBox(Frame9, "RdDataBuf", twips(315, 1995, 4695, 1025));

    // Selected by a click, the keyboard or code alike, the type number follows.
    for (int i = 0; i < eppromtype.size(); ++i) {
        // toggled fires for the option being unchecked as well as for the one being checked. The
        // test passes on only the newly selected option's index.
        connect(eppromtype[i], &QRadioButton::toggled, this, [this, i](bool checked) {
            if (checked)
                eppromtype_Click(static_cast<int16_t>(i));
        });
    }
    connect(eepromRdDate, &QPushButton::clicked, this, &EepromTab::eepromRdDate_Click);
    connect(eepromWrDate, &QPushButton::clicked, this, &EepromTab::eepromWrDate_Click);
}

// EepromType is shared through Module1 and read by both the read and the write handler when they
// call the adapter.
void EepromTab::eppromtype_Click(int16_t Index) {
    // The option's index is the library's type number.
    EepromType = Index;
}

void EepromTab::eepromRdDate_Click() {
    // The adapter fills buffer.bytes. LengthOutOfRange must keep length within those bytes, both
    // for the call and for the span taken below.
    TransferBuffer buffer;

    QString text = RdDataLen->text();
    bool lengthTooLarge = false;
    // HexTextToLong trims blanks from this copy and restarts at a non-digit while keeping position
    // weights. For example, "1G20" gives 1000H = 4096. The result is never negative: an overflow
    // returns INT32_MAX with lengthTooLarge set.
    const int32_t length = HexTextToLong(text, &lengthTooLarge);
    // This tests the raw text, so an address of only blanks passes here and parses as 0.
    if (RdDataAddr->text().isEmpty()) {
        Warn(this, QStringLiteral("请输入数据单元起始地址！"));
        return;
    }
    // Only 0 can reach this test. It comes from an empty field, all zeros, or a text ending in a
    // non-digit such as "10G".
    if (length <= 0) {
        Warn(this, QStringLiteral("请输入读取长度！"));
        return;
    }
    if (LengthOutOfRange(length, lengthTooLarge)) {
        Warn(this, LengthLimitMessage());
        return;
    }
    text = RdDataAddr->text();
    bool addressTooLarge = false;
    const int32_t address = HexTextToLong(text, &addressTooLarge);
    // Only overflow is rejected. Any address up to 7FFFFFFFH goes to the library unchanged.
    if (addressTooLarge) {
        Warn(this, AddressLimitMessage());
        return;
    }
    // The device is checked last, so input warnings appear even while it is closed.
    if (DevOpened != True) {
        Warn(this, QStringLiteral("设备未打开！"));
        return;
    }

    const CorvaneBool result =
        adapter().Corvane_ReadEEPROM(DevIndex, EepromType, address, length, buffer.bytes.data());
    if (Succeeded(result)) {
        // Each byte becomes two uppercase digits and a blank. For example, bytes 0A 1B FF show as
        // "0A 1B FF ".
        setBoxText(RdDataBuf, BytesToHexText(std::span(buffer.bytes).first(length)));
    } else {
        Warn(this, QStringLiteral("读E2PROM数据失败！"));
    }
    // The field is rewritten even after a failed read. For example, a typed " 0010 " comes back as
    // "10".
    RdDataLen->setText(LengthToHex(length));
}

void EepromTab::eepromWrDate_Click() {
    TransferBuffer buffer;

    QString text = WrDataLen->text();
    bool lengthTooLarge = false;
    int32_t length = HexTextToLong(text, &lengthTooLarge);
    if (WrDataAddr->text().isEmpty()) {
        Warn(this, QStringLiteral("请输入数据单元起始地址！"));
        return;
    }
    // boxText turns each line break into CR LF, which makes it one pair of the count below.
    const QString data = boxText(WrDataBuf);
    if (length <= 0 || data.isEmpty()) {
        Warn(this, QStringLiteral("请输入要写入的数据,长度！"));
        return;
    }
    // The length is clamped to the pairs of the data text, blanks and line breaks counted.
    const auto pairs = static_cast<int32_t>(std::min<qsizetype>(data.size() / 2, INT32_MAX));
    if (length > pairs)
        length = pairs;
    // lengthTooLarge still reflects the typed text, so an overflowing length warns here even after
    // the clamp has lowered it.
    if (LengthOutOfRange(length, lengthTooLarge)) {
        Warn(this, LengthLimitMessage());
        return;
    }
    text = WrDataAddr->text();
    bool addressTooLarge = false;
    const int32_t address = HexTextToLong(text, &addressTooLarge);
    if (addressTooLarge) {
        Warn(this, AddressLimitMessage());
        return;
    }
    // Pairs are read from the start of the raw text, at positions 2j and 2j+1. A pair holding a
    // non-digit is dropped and later bytes move forward. For example, "01 02" with length 2 yields
    // 01 only, because " 0" is dropped.
    HexTextToBytes(data, buffer, length);
    if (DevOpened != True) {
        Warn(this, QStringLiteral("设备未打开！"));
        return;
    }

    // length bytes of buffer are sent, including any that the conversion above left without a
    // parsed pair.
    const CorvaneBool result =
        adapter().Corvane_WriteEEPROM(DevIndex, EepromType, address, length, buffer.bytes.data());
    // A failed write reports the read's text, as it always has.
    if (!Succeeded(result))
        Warn(this, QStringLiteral("读E2PROM数据失败！"));
    // The field shows the clamped length. For example, 10 typed against three pairs of data
    // becomes "3".
    WrDataLen->setText(LengthToHex(length));
}
