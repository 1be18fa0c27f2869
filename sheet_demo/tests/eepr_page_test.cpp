// SPDX-License-Identifier: MIT
// The EEPROM page against the simulated adapter: the type buttons, the checks in order,
// the blocks written and read, the lengths written back, and the caps of its buffers.
// Also a byte written with the single-byte page and read back with this one.
#include "EeprPage.h"
#include "OtherPage.h"
#include "SheetTestSupport.h"
#include "resource.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>

using corvanex::sim::SimControl;

namespace {

// Page rig for the EEPROM page, with shortcuts to its controls by id. The inherited constructor
// keeps PageRig's choice: EeprRig rig(false) builds the page after the host got the removed event
// instead of the attached one. Every rig starts with an empty call record, because PageRig clears
// it after creating the page.
struct EeprRig : PageRig<CEeprPage> {
    using PageRig::PageRig;
    QLineEdit* line(int id) { return item<QLineEdit>(id); }
    QPlainTextEdit* text(int id) { return item<QPlainTextEdit>(id); }
    // Relies on the thirteen type buttons having consecutive ids from IDC_EEPR_24C01, so index 0
    // is 24C01 and index 12 is 24C4096, the order controlsOnFirstDisplay checks.
    QRadioButton* type(int index) { return item<QRadioButton>(IDC_EEPR_24C01 + index); }
    // Sets the write controls directly rather than key by key as typeInto does; tests then call
    // write() to act on them.
    void fillWrite(const QString& addr, const QString& len, const QString& data) {
        line(IDC_EEPR_WRITE_ADDR)->setText(addr);
        line(IDC_EEPR_WRITE_LEN)->setText(len);
        text(IDC_EEPR_WRITE_DATA)->setPlainText(data);
    }
    // The data argument defaults to empty, so a read normally starts with a cleared box; tests
    // pass "old" to see whether a read replaced the box or left it alone.
    void fillRead(const QString& addr, const QString& len, const QString& data = {}) {
        line(IDC_EEPR_READ_ADDR)->setText(addr);
        line(IDC_EEPR_READ_LEN)->setText(len);
        text(IDC_EEPR_READ_DATA)->setPlainText(data);
    }
    void write() { item<QPushButton>(IDC_EEPR_WRITE)->click(); }
    void read() { item<QPushButton>(IDC_EEPR_READ)->click(); }
    // The page writes the lengths back after a transfer, so tests read these fields afterwards to
    // see the clamped, capped or zeroed length.
    QString writeLen() { return line(IDC_EEPR_WRITE_LEN)->text(); }
    QString readLen() { return line(IDC_EEPR_READ_LEN)->text(); }
    // The page shows each read byte as two upper-case digits and a blank, so n bytes give 3 * n
    // characters.
    QString readData() { return text(IDC_EEPR_READ_DATA)->toPlainText(); }
};

} // namespace

// Qt data-driven tests: each slot ending in _data fills a table, and the slot of the same name
// runs once per row, taking the columns with QFETCH.
class EeprPageTest : public QObject {
    Q_OBJECT
private slots:
    // init runs before every test function and every data row; resetting the simulator keeps the
    // chip contents, chip type and pending failures set by one test from reaching the next.
    void init() { SimControl().reset(); }

    void controlsOnFirstDisplay();
    void fieldLimitsCountBytes_data();
    void fieldLimitsCountBytes();
    void typeNumbers_data();
    void typeNumbers();
    void typeFromIndex_data();
    void typeFromIndex();
    void writeChecks_data();
    void writeChecks();
    void readChecks_data();
    void readChecks();
    void writeWithoutDataWritesNothing();
    void writeLengthClampedToData();
    void writeLengthShownUpperCase();
    void readShowsBytesAndLowerCaseLength_data();
    void readShowsBytesAndLowerCaseLength();
    void readNeedsOnlyStartAddress();
    void addressNotHexIsZero();
    void failedTransfers();
    void lengthsCappedAtBuffers();
    void transferLeavesTheOtherBoxAlone_data();
    void transferLeavesTheOtherBoxAlone();
    void byteWrittenOnFirstPageReadHere();
};

// The fields and boxes start empty, and the thirteen type buttons carry the chip names in order
// with only 24C01 checked.
void EeprPageTest::controlsOnFirstDisplay() {
    EeprRig rig;
    for (int id : {IDC_EEPR_WRITE_ADDR, IDC_EEPR_WRITE_LEN, IDC_EEPR_READ_ADDR, IDC_EEPR_READ_LEN})
        QCOMPARE(rig.line(id)->text(), QString());
    for (int id : {IDC_EEPR_WRITE_DATA, IDC_EEPR_READ_DATA})
        QCOMPARE(rig.text(id)->toPlainText(), QString());
    const QStringList names{"24C01",  "24C02",  "24C04",  "24C08",   "24C16",   "24C32",  "24C64",
                            "24C128", "24C256", "24C512", "24C1024", "24C2048", "24C4096"};
    for (int i = 0; i < names.size(); ++i) {
        QVERIFY(rig.type(i));
        QCOMPARE(rig.type(i)->text(), names[i]);
        QCOMPARE(rig.type(i)->isChecked(), i == 0);
    }
    // One group: picking another type unchecks 24C01.
    rig.type(6)->click();
    QVERIFY(!rig.type(0)->isChecked());
    QCOMPARE(rig.item<QPushButton>(IDC_EEPR_WRITE)->text(), QStringLiteral("Write"));
    QCOMPARE(rig.item<QPushButton>(IDC_EEPR_READ)->text(), QStringLiteral("Read"));
}

// Worked rows: of "中中中中" only three characters fit in an address. In "12345中6" the character would
// make 7 bytes and is dropped, while the following 6 still fits. "中中中中5" in a length stops at the
// four characters. Pasting "中中" at cursor 2 of "1234" fits one character (4 + 2 = 6). In a read
// length, "中1" takes 3 bytes, and two pasted characters bring it to 7; a third would need 9.
void EeprPageTest::fieldLimitsCountBytes_data() {
    addTypingColumns();
    // Start addresses hold 6 bytes, lengths 8; a Chinese character is two.
    QTest::newRow("write address: 中中中") << IDC_EEPR_WRITE_ADDR << "" << -1 << "中中中中"
                                           << ""
                                           << "中中中";
    QTest::newRow("read address: digits") << IDC_EEPR_READ_ADDR << "" << -1 << "1234567"
                                          << ""
                                          << "123456";
    QTest::newRow("read address: 中 after 5 digits") << IDC_EEPR_READ_ADDR << "" << -1 << "12345中6"
                                                     << ""
                                                     << "123456";
    QTest::newRow("write length: 中中中中") << IDC_EEPR_WRITE_LEN << "" << -1 << "中中中中5"
                                            << ""
                                            << "中中中中";
    QTest::newRow("read length: paste cut") << IDC_EEPR_READ_LEN << "" << -1 << ""
                                            << "123456789"
                                            << "12345678";
    QTest::newRow("write address: paste into the middle")
        << IDC_EEPR_WRITE_ADDR << "1234" << 2 << ""
        << "中中"
        << "12中34";
    QTest::newRow("read length: typed then pasted") << IDC_EEPR_READ_LEN << "" << -1 << "中1"
                                                    << "中中中"
                                                    << "中1中中";
}

// Typing and pasting into the real fields, key by key.
void EeprPageTest::fieldLimitsCountBytes() {
    // A fresh page per row, so rows do not affect one another.
    EeprRig rig;
    checkTypingRow([&rig](int id) { return rig.line(id); });
}

void EeprPageTest::typeNumbers_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("24C01") << 0;
    QTest::newRow("24C16") << 4;
    QTest::newRow("24C256") << 8;
    QTest::newRow("24C4096") << 12;
}

// The simulator is set to the chip type of the clicked button. The write of "1234" at 10H with
// length 2 must reach the chip and read back as "12 34 ", and both calls take the button index as
// the type and the fields as hex (10 is 0x10).
void EeprPageTest::typeNumbers() {
    QFETCH(int, index);
    SimControl().setChipType(index);
    EeprRig rig;
    rig.type(index)->click();
    rig.fillWrite(QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("1234"));
    rig.write();
    rig.fillRead(QStringLiteral("10"), QStringLiteral("2"));
    rig.read();
    QVERIFY(boxesAre(rig.log.boxes, {}));
    const auto writes = rig.library.callsOf("Corvane_WriteEEPROM");
    const auto reads = rig.library.callsOf("Corvane_ReadEEPROM");
    QCOMPARE(writes.size(), size_t{1});
    QCOMPARE(reads.size(), size_t{1});
    // Recorded arguments in order: chip type, start address, length.
    QCOMPARE(writes[0].args, (std::vector<int64_t>{index, 0x10, 2}));
    QCOMPARE(reads[0].args, (std::vector<int64_t>{index, 0x10, 2}));
    QCOMPARE(rig.readData(), QStringLiteral("12 34 "));
}

// GetEepromType passes indices 0 to 12 through and turns -1, or any index past the last button,
// into 0, the type of 24C01.
void EeprPageTest::typeFromIndex_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("type");
    QTest::newRow("none checked") << -1 << 0;
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("24C16") << 4 << 4;
    QTest::newRow("last") << 12 << 12;
    QTest::newRow("beyond") << 13 << 0;
    QTest::newRow("far beyond") << 1000 << 0;
}

void EeprPageTest::typeFromIndex() {
    QFETCH(int, index);
    QFETCH(int, type);
    CEeprPage page;
    QCOMPARE(page.GetEepromType(index), uint32_t(type));
    // Only the -1 row goes on to run a transfer through the page.
    if (index != -1)
        return;
    // With no button checked the exchange gives -1, and the transfer uses 24C01.
    EeprRig rig;
    // In Qt a checked auto-exclusive button ignores setChecked(false), so exclusivity is turned
    // off first to leave no type checked.
    rig.type(0)->setAutoExclusive(false);
    rig.type(0)->setChecked(false);
    rig.fillRead(QStringLiteral("0"), QStringLiteral("1"));
    rig.read();
    // The page's stored index is -1 after the read, yet the recorded type argument is 0.
    QCOMPARE(rig.page.m_nEepromType, -1);
    QCOMPARE(rig.library.callsOf("Corvane_ReadEEPROM").at(0).args.at(0), int64_t{0});
}

// The missing-input prompt, without icon, comes before the device check. With both fields empty
// and the device closed, the prompt still wins. Only with address and length filled does a closed
// device give the error box.
void EeprPageTest::writeChecks_data() {
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QString>("len");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("error");
    const QString missing = QStringLiteral("请输入数据单元地址,长度");
    QTest::newRow("address empty") << ""
                                   << "2" << true << missing << false;
    QTest::newRow("length empty") << "10"
                                  << "" << true << missing << false;
    QTest::newRow("both empty, closed") << ""
                                        << "" << false << missing << false;
    QTest::newRow("closed") << "10"
                            << "2" << false << "设备未打开！" << true;
}

// Each row must show one box, call no write, and leave all three write controls as filled, the
// data AABB included.
void EeprPageTest::writeChecks() {
    QFETCH(QString, addr);
    QFETCH(QString, len);
    QFETCH(bool, open);
    QFETCH(QString, message);
    QFETCH(bool, error);
    EeprRig rig(open);
    rig.fillWrite(addr, len, QStringLiteral("AABB"));
    rig.write();
    QVERIFY(boxesAre(rig.log.boxes, {{message, error ? kMbError : kMbOk}}));
    QVERIFY(rig.library.callsOf("Corvane_WriteEEPROM").empty());
    QCOMPARE(rig.line(IDC_EEPR_WRITE_ADDR)->text(), addr);
    QCOMPARE(rig.writeLen(), len);
    QCOMPARE(rig.text(IDC_EEPR_WRITE_DATA)->toPlainText(), QStringLiteral("AABB"));
}

// Only the address is required on the read side: the length is always 4 here, and an empty address
// gives the prompt whether or not the device is open.
void EeprPageTest::readChecks_data() {
    QTest::addColumn<QString>("addr");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("error");
    QTest::newRow("address empty") << "" << true << "请输入数据单元地址,长度" << false;
    QTest::newRow("address empty, closed") << "" << false << "请输入数据单元地址,长度" << false;
    QTest::newRow("closed") << "10" << false << "设备未打开！" << true;
}

// As in writeChecks, but for the read side: the box keeps "old", so a refused read does not clear
// it.
void EeprPageTest::readChecks() {
    QFETCH(QString, addr);
    QFETCH(bool, open);
    QFETCH(QString, message);
    QFETCH(bool, error);
    EeprRig rig(open);
    rig.fillRead(addr, QStringLiteral("4"), QStringLiteral("old"));
    rig.read();
    QVERIFY(boxesAre(rig.log.boxes, {{message, error ? kMbError : kMbOk}}));
    QVERIFY(rig.library.callsOf("Corvane_ReadEEPROM").empty());
    QCOMPARE(rig.line(IDC_EEPR_READ_ADDR)->text(), addr);
    QCOMPARE(rig.readLen(), QStringLiteral("4"));
    QCOMPARE(rig.readData(), QStringLiteral("old"));
}

// Empty data with length 5: the write is still made, with length 0 and no box, and the length
// field is rewritten to 0, so the length is cut to the bytes the data holds.
void EeprPageTest::writeWithoutDataWritesNothing() {
    EeprRig rig;
    rig.fillWrite(QStringLiteral("10"), QStringLiteral("5"), QString());
    rig.write();
    QVERIFY(boxesAre(rig.log.boxes, {}));
    QCOMPARE(rig.library.callsOf("Corvane_WriteEEPROM").at(0).args,
             (std::vector<int64_t>{0, 0x10, 0}));
    QCOMPARE(rig.writeLen(), QStringLiteral("0"));
}

void EeprPageTest::writeLengthClampedToData() {
    EeprRig rig;
    // Seven characters and a length of 10H: three bytes, the odd character left out.
    rig.fillWrite(QStringLiteral("20"), QStringLiteral("10"), QStringLiteral("0102037"));
    rig.write();
    QVERIFY(boxesAre(rig.log.boxes, {}));
    const auto writes = rig.library.callsOf("Corvane_WriteEEPROM");
    // Length 10H is cut to 3. Cell 0x23 still holds 0xFF, as untouched cells read, so only three
    // cells were written.
    QCOMPARE(writes.at(0).args, (std::vector<int64_t>{0, 0x20, 3}));
    QCOMPARE(writes.at(0).written, (std::vector<uint8_t>{1, 2, 3}));
    const auto chip = SimControl().readChip();
    QCOMPARE(std::vector<uint8_t>(chip.begin() + 0x20, chip.begin() + 0x24),
             (std::vector<uint8_t>{1, 2, 3, 0xFF}));
    QCOMPARE(rig.writeLen(), QStringLiteral("3"));

    // Blanks and line breaks are characters too, each a digit 0.
    rig.fillWrite(QStringLiteral("30"), QStringLiteral("3"), QStringLiteral("1 2\n3"));
    rig.write();
    // Three bytes from five characters with length 3: 0x10 from "1 ", 0x20 from "2" and the next
    // character, and 0x03 from a character and "3". The line break therefore counts as two
    // characters in the text the page converts.
    QCOMPARE(rig.library.callsOf("Corvane_WriteEEPROM").at(1).written,
             (std::vector<uint8_t>{0x10, 0x20, 0x03}));

    // A Chinese character is two bytes of the code page, neither a digit.
    rig.fillWrite(QStringLiteral("40"), QStringLiteral("10"), QStringLiteral("中A0"));
    rig.write();
    // "中" gives two non-digit bytes, hence 0x00, and "A0" gives 0xA0; four bytes of text make two,
    // so length 10H becomes 2.
    QCOMPARE(rig.library.callsOf("Corvane_WriteEEPROM").at(2).written,
             (std::vector<uint8_t>{0x00, 0xA0}));
    QCOMPARE(rig.writeLen(), QStringLiteral("2"));
}

// Thirty-one bytes C0 to DE are typed in lower case with length 1f. The length comes back as 1F,
// upper case, and cell 30 holds 0xC0 + 30 = 0xDE, the last byte.
void EeprPageTest::writeLengthShownUpperCase() {
    EeprRig rig;
    QString data;
    for (int i = 0; i < 31; ++i)
        data += QString::asprintf("%02x", 0xC0 + i);
    rig.fillWrite(QStringLiteral("0"), QStringLiteral("1f"), data);
    rig.write();
    QVERIFY(boxesAre(rig.log.boxes, {}));
    QCOMPARE(rig.writeLen(), QStringLiteral("1F"));
    QCOMPARE(SimControl().readChip().at(30), uint8_t{0xDE});
}

// Lengths as typed and as the page writes them back after a read: hex in lower case with leading
// zeros dropped, so 0010 reads 16 bytes and shows 10.
void EeprPageTest::readShowsBytesAndLowerCaseLength_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("leading zeros") << "0010"
                                   << "10";
    QTest::newRow("upper case") << "1F"
                                << "1f";
    QTest::newRow("two") << "2"
                         << "2";
}

// Cells 40H and 41H are set to 0x0A and 0xFF in the chip image first, so every row's read starts
// with "0A FF ".
void EeprPageTest::readShowsBytesAndLowerCaseLength() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    auto image = SimControl().readChip();
    image[0x40] = 0x0A;
    image[0x41] = 0xFF;
    SimControl().writeChip(image);
    EeprRig rig;
    rig.fillRead(QStringLiteral("40"), typed, QStringLiteral("old"));
    rig.read();
    QVERIFY(boxesAre(rig.log.boxes, {}));
    QCOMPARE(rig.readLen(), shown);
    // The byte count comes from the shown length; e.g. 0x10 = 16 gives a box of 48 characters and
    // the length argument 16.
    const int n = shown.toInt(nullptr, 16);
    QCOMPARE(rig.readData().size(), 3 * n);
    QVERIFY(rig.readData().startsWith(QStringLiteral("0A FF ")));
    QCOMPARE(rig.library.callsOf("Corvane_ReadEEPROM").at(0).args,
             (std::vector<int64_t>{0, 0x40, n}));
}

// Unlike on the write side, an empty length is no error: the read is made with length 0, the box
// is cleared, and the length shows 0.
void EeprPageTest::readNeedsOnlyStartAddress() {
    EeprRig rig;
    rig.fillRead(QStringLiteral("10"), QString(), QStringLiteral("old"));
    rig.read();
    QVERIFY(boxesAre(rig.log.boxes, {}));
    QCOMPARE(rig.library.callsOf("Corvane_ReadEEPROM").at(0).args.at(2), int64_t{0});
    QCOMPARE(rig.readData(), QString());
    QCOMPARE(rig.readLen(), QStringLiteral("0"));
}

// "G0" and " 1" are not pure hex, so each address parses to 0. Both transfers therefore use cell
// 0, and the 5A written there reads back.
void EeprPageTest::addressNotHexIsZero() {
    EeprRig rig;
    rig.fillWrite(QStringLiteral("G0"), QStringLiteral("1"), QStringLiteral("5A"));
    rig.write();
    rig.fillRead(QStringLiteral(" 1"), QStringLiteral("1"));
    rig.read();
    QVERIFY(boxesAre(rig.log.boxes, {}));
    QCOMPARE(rig.library.callsOf("Corvane_WriteEEPROM").at(0).args.at(1), int64_t{0});
    QCOMPARE(rig.library.callsOf("Corvane_ReadEEPROM").at(0).args.at(1), int64_t{0});
    QCOMPARE(SimControl().readChip().at(0), uint8_t{0x5A});
    QCOMPARE(rig.readData(), QStringLiteral("5A "));
}

void EeprPageTest::failedTransfers() {
    EeprRig rig;
    // failNextTransfers(1) makes only the next transfer fail. A failed write sets the length to 0,
    // keeps the data and leaves cell 10H at 0xFF. A failed read sets the length to 0 and keeps the
    // old box text.
    SimControl().failNextTransfers(1);
    rig.fillWrite(QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("1234"));
    rig.write();
    QCOMPARE(rig.writeLen(), QStringLiteral("0"));
    QCOMPARE(rig.text(IDC_EEPR_WRITE_DATA)->toPlainText(), QStringLiteral("1234"));
    QCOMPARE(SimControl().readChip().at(0x10), uint8_t{0xFF});

    SimControl().failNextTransfers(1);
    rig.fillRead(QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("old"));
    rig.read();
    QCOMPARE(rig.readLen(), QStringLiteral("0"));
    QCOMPARE(rig.readData(), QStringLiteral("old"));

    // The same text for both directions.
    QVERIFY(boxesAre(rig.log.boxes, {{QStringLiteral("读E2PROM数据失败！"), kMbError},
                                     {QStringLiteral("读E2PROM数据失败！"), kMbError}}));
    // A failed transfer does not close the device on the host.
    QVERIFY(rig.host.m_bOpen);
}

// With the largest type, 4500 bytes of data and length FFFFFFFF, both directions are capped at
// 4095 bytes (FFF). The last byte written is 4094 & 0xFF = 0xFE, and the read ends with cells 4092
// to 4094, FC FD FE.
void EeprPageTest::lengthsCappedAtBuffers() {
    SimControl().setChipType(12);
    EeprRig rig;
    rig.type(12)->click();
    QString data;
    for (int i = 0; i < 4500; ++i)
        data += QString::asprintf("%02X", i & 0xFF);
    rig.fillWrite(QStringLiteral("0"), QStringLiteral("FFFFFFFF"), data);
    rig.write();
    rig.fillRead(QStringLiteral("0"), QStringLiteral("FFFFFFFF"));
    rig.read();
    QVERIFY(boxesAre(rig.log.boxes, {}));
    const auto write = rig.library.callsOf("Corvane_WriteEEPROM").at(0);
    QCOMPARE(write.args, (std::vector<int64_t>{12, 0, 4095}));
    QCOMPARE(write.written.back(), uint8_t{4094 & 0xFF});
    QCOMPARE(rig.writeLen(), QStringLiteral("FFF"));
    QCOMPARE(rig.library.callsOf("Corvane_ReadEEPROM").at(0).args,
             (std::vector<int64_t>{12, 0, 4095}));
    QCOMPARE(rig.readLen(), QStringLiteral("fff"));
    QCOMPARE(rig.readData().size(), 3 * 4095);
    QVERIFY(rig.readData().endsWith(QStringLiteral("FC FD FE ")));
    QCOMPARE(SimControl().readChip().at(4095), uint8_t{0xFF}); // nothing beyond the cap
}

void EeprPageTest::transferLeavesTheOtherBoxAlone_data() {
    QTest::addColumn<bool>("reading");
    QTest::newRow("read, write box untouched") << true;
    QTest::newRow("write, read box untouched") << false;
}

// Both boxes full, as after a large write and a large read: the transfer of one side
// must not set the other side's box again (its text, cursor and layout stay as they were).
void EeprPageTest::transferLeavesTheOtherBoxAlone() {
    QFETCH(bool, reading);
    SimControl().setChipType(12);
    EeprRig rig;
    rig.type(12)->click();
    QString full;
    for (int i = 0; i < 4095; ++i)
        full += QString::asprintf("%02X", i & 0xFF);
    rig.fillWrite(QStringLiteral("0"), QStringLiteral("FFF"), full);
    rig.fillRead(QStringLiteral("0"), QStringLiteral("FFF"), full);
    // The box of the side that does not transfer. Its cursor is put at 100 and the page repainted,
    // so its first block has a layout to compare afterwards.
    QPlainTextEdit* other = rig.text(reading ? IDC_EEPR_WRITE_DATA : IDC_EEPR_READ_DATA);
    QTextCursor inside = other->textCursor();
    inside.setPosition(100);
    other->setTextCursor(inside);
    rig.page.GetSafeHwnd()->repaint(); // both boxes laid out, as on the screen
    const QTextLayout* layout = other->document()->firstBlock().layout();
    QVERIFY(layout->lineCount() > 0);
    // contentsChange is emitted for any edit of the document, a setPlainText with the same text
    // included, so a count of 0 shows the box was not set.
    QSignalSpy changes(other->document(), &QTextDocument::contentsChange);
    QVERIFY(changes.isValid());

    reading ? rig.read() : rig.write();
    // Events queued by the click are handled before the checks, so a deferred update of the other
    // box would show.
    QCoreApplication::processEvents();

    QVERIFY(boxesAre(rig.log.boxes, {}));
    // Exactly one library call: the transfer itself.
    QCOMPARE(rig.library.recorder.calls().size(), size_t{1});
    QCOMPARE(changes.count(), 0);
    QVERIFY(layout->lineCount() > 0);
    QCOMPARE(other->textCursor().position(), 100);
    QCOMPARE(other->toPlainText(), full);
}

// The single-byte page shares the rig's host and so the same simulated adapter. It writes 5AH to
// cell 44H, and the EEPROM page then reads 43H to 45H around it.
void EeprPageTest::byteWrittenOnFirstPageReadHere() {
    EeprRig rig;
    COtherPage other;
    QWidget otherParent;
    other.m_pHost = &rig.host;
    other.Create(&otherParent);
    qobject_cast<QLineEdit*>(other.GetDlgItem(IDC_CELL_ADDR))->setText(QStringLiteral("44"));
    qobject_cast<QLineEdit*>(other.GetDlgItem(IDC_BYTE_DATA))->setText(QStringLiteral("5a"));
    qobject_cast<QPushButton*>(other.GetDlgItem(IDC_BYTE_WRITE))->click();

    rig.fillRead(QStringLiteral("43"), QStringLiteral("3"));
    rig.read();
    // The rig's BoxRecorder also logs the other page's box, so its success message is the only box
    // seen.
    QVERIFY(boxesAre(rig.log.boxes, {{QStringLiteral("I2C写数据成功！"), kMbOk}}));
    QCOMPARE(rig.readData(), QStringLiteral("FF 5A FF "));
}

SHEET_TEST_MAIN(EeprPageTest)
#include "eepr_page_test.moc"
