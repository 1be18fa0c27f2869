// SPDX-License-Identifier: MIT
// The I2C stream page: its controls and the Click event of StreamICRW.
#include "I2cStreamTab.h"

#include "Adapter.h"
#include "FormLayout.h"
#include "Module1.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

using namespace FormLayout;
using namespace Module1;

// Frame5 holds a write frame and a read frame. Their places are in plain twips because they are
// measured inside Frame5, not from the tab control. One button drives both directions.
I2cStreamTab::I2cStreamTab(QWidget* parent) : QWidget(parent) {
    Frame5 =
        frame(this, "Frame5", QStringLiteral("读写兼容I2C的两线同步串口，API=Corvane_StreamI2C"),
              onTabPage(165, 450, 6975, 6435));

    Frame7 = frame(Frame5, "Frame7", QStringLiteral("写入数据"), twips(450, 240, 6120, 2865));
    Label24 = label(Frame7, "Label24", QStringLiteral("长度"), twips(300, 390, 495, 255));
    I2CWRLen = textBox(Frame7, "I2CWRLen", QString(), twips(1140, 330, 2415, 375));
    Label25 = label(Frame7, "Label25", QStringLiteral("(<400H)"), twips(3630, 427, 855, 180));
    // In C++ source "Write\\Read" is a single backslash on the button.
    StreamICRW =
        button(Frame7, "StreamICRW", QStringLiteral("Write\\Read"), twips(4575, 330, 1185, 375));
    Label17 = label(Frame7, "Label17", QStringLiteral("数据"), twips(300, 840, 615, 255));
    I2CWRBuf = multiLineBox(Frame7, "I2CWRBuf", twips(1125, 840, 4695, 1770));

    Frame6 = frame(Frame5, "Frame6", QStringLiteral("读取数据"), twips(465, 3210, 6120, 2865));
    Label26 = label(Frame6, "Label26", QStringLiteral("长度"), twips(330, 375, 495, 255));
    I2CRDLen = textBox(Frame6, "I2CRDLen", QString(), twips(1050, 315, 2415, 375));
    Label30 = label(Frame6, "Label30", QStringLiteral("(<400H)"), twips(3555, 412, 855, 180));
    Label27 = label(Frame6, "Label27", QStringLiteral("数据"), twips(330, 825, 615, 255));
    I2CRDBuf = multiLineBox(Frame6, "I2CRDBuf", twips(1050, 825, 4695, 1770));

    connect(StreamICRW, &QPushButton::clicked, this, &I2cStreamTab::StreamICRW_Click);
}

// Both lengths are parsed before any check. Either may be zero, but not both.
void I2cStreamTab::StreamICRW_Click() {
    TransferBuffer writeBuffer;
    TransferBuffer readBuffer;

    QString text = I2CWRLen->text();
    bool writeTooLarge = false;
    int32_t writeLength = HexTextToLong(text, &writeTooLarge);
    text = I2CRDLen->text();
    bool readTooLarge = false;
    const int32_t readLength = HexTextToLong(text, &readTooLarge);

    const QString data = boxText(I2CWRBuf);
    // Data is required only when something is to be written. A read-only transfer with write
    // length 0 needs no data.
    if (writeLength > 0 && data.isEmpty()) {
        Warn(this, QStringLiteral("请输入要写的数据,长度！"));
        return;
    }
    if (writeLength == 0 && readLength == 0) {
        Warn(this, QStringLiteral("请输入读数据所需的长度！"));
        return;
    }

    // The write length is clamped to the pairs of the data typed; the blanks around
    // the data do not count here, though the conversion below reads them.
    qsizetype first = 0;
    qsizetype last = data.size();
    while (first < last && data.at(first) == u' ')
        ++first;
    while (last > first && data.at(last - 1) == u' ')
        --last;
    // For example, "  0A0B" trims to 4 characters, which is 2 pairs. The conversion still starts
    // at position 0, so it reads "  " (dropped) and "0A", and 0B is not read.
    const auto pairs = static_cast<int32_t>(std::min<qsizetype>((last - first) / 2, INT32_MAX));
    if (writeLength > pairs)
        writeLength = pairs;

    // Neither buffer holds more than TransferBufferSize bytes.
    if (LengthOutOfRange(writeLength, writeTooLarge) ||
        LengthOutOfRange(readLength, readTooLarge)) {
        Warn(this, LengthLimitMessage());
        return;
    }

    // This runs after the range check, so writeLength is within writeBuffer.
    HexTextToBytes(data, writeBuffer, writeLength);

    // The device test comes after all input checks and the conversion.
    if (DevOpened != True) {
        Warn(this, QStringLiteral("设备未打开！"), QStringLiteral("Parvex DEMO"));
        return;
    }

    // One call carries both lengths and both buffers.
    const CorvaneBool result = adapter().Corvane_StreamI2C(
        DevIndex, writeLength, writeBuffer.bytes.data(), readLength, readBuffer.bytes.data());
    // After a successful write-only transfer, the read box is left as it was.
    if (!Succeeded(result)) {
        Warn(this, QStringLiteral("流模式读写数据失败！"));
    } else if (readLength > 0) {
        setBoxText(I2CRDBuf, BytesToHexText(std::span(readBuffer.bytes).first(readLength)));
    }

    // Both fields are rewritten even after a failure. The write field shows the clamped length.
    I2CWRLen->setText(LengthToHex(writeLength));
    I2CRDLen->setText(LengthToHex(readLength));
}
