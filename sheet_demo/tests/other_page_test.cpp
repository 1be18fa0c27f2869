// SPDX-License-Identifier: MIT
// The single-byte I2C page against the simulated adapter: its controls, its checks in
// order, the bytes it reads and writes, and the fields it leaves.
#include "DemoTemplates.h"
#include "OtherPage.h"
#include "SheetTestSupport.h"
#include "resource.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QLineEdit>
#include <QPushButton>

using corvanex::sim::SimControl;

class OtherPageTest : public QObject {
    Q_OBJECT
private slots:
    void init() { SimControl().reset(); }

    void controlsOnFirstDisplay();
    void noControlsBeforeFirstDisplay();
    void fieldsHoldTwoBytes_data();
    void fieldsHoldTwoBytes();
    void limitHeldWhenTextIsSet_data();
    void limitHeldWhenTextIsSet();
    void readChecks_data();
    void readChecks();
    void writeChecks_data();
    void writeChecks();
    void writeThenRead();
    void bytesFromText_data();
    void bytesFromText();
    void readShowsBlankPaddedByte_data();
    void readShowsBlankPaddedByte();
    void failedTransfers();
};

// Building a PageRig displays the page, so its controls exist from here on. The device address
// starts as 50 and the other two fields start empty. The object name is checked as a fixed string,
// so renaming the control id or changing how names are built fails here.
void OtherPageTest::controlsOnFirstDisplay() {
    PageRig<COtherPage> rig;
    auto* dev = rig.item<QLineEdit>(IDC_DEV_ADDR);
    QVERIFY(dev);
    QCOMPARE(dev->text(), QStringLiteral("50"));
    QCOMPARE(rig.item<QLineEdit>(IDC_CELL_ADDR)->text(), QString());
    QCOMPARE(rig.item<QLineEdit>(IDC_BYTE_DATA)->text(), QString());
    QCOMPARE(rig.item<QPushButton>(IDC_BYTE_READ)->text(), QStringLiteral("Read"));
    QCOMPARE(rig.item<QPushButton>(IDC_BYTE_WRITE)->text(), QStringLiteral("Write"));
    QCOMPARE(dev->objectName(), QStringLiteral("IDC_113"));

    // Dialog units to pixels from the page font's base units.
    const DialogBaseUnits units = BaseUnitsOf(DialogFont(OtherTemplate()));
    // This guard keeps the geometry checks below from comparing sizes made from zero base units.
    QVERIFY(units.x > 0 && units.y > 0);
    // Dialog units become pixels with rounding to the nearest pixel: x is (dlu*units.x+2)/4 and y
    // is (dlu*units.y+4)/8. For example, with units.x=7, 94 gives (658+2)/4=165 where the exact
    // value is 164.5. With units.y=13, 35 gives (455+4)/8=57 where the exact value is 56.875.
    QCOMPARE(dev->geometry(), QRect((94 * units.x + 2) / 4, (35 * units.y + 4) / 8,
                                    (79 * units.x + 2) / 4, (12 * units.y + 4) / 8));
    // The page's own window is sized from the template's 297 by 266 dialog units, with the same
    // rounding.
    QCOMPARE(rig.page.GetSafeHwnd()->size(),
             QSize((297 * units.x + 2) / 4, (266 * units.y + 4) / 8));

    // Tab order is template order.
    QWidget* w = rig.item<QWidget>(IDC_DEV_ADDR);
    // The focus chain is walked from the device address, and the four remaining controls must come
    // next in this order.
    for (int id : {IDC_CELL_ADDR, IDC_BYTE_DATA, IDC_BYTE_READ, IDC_BYTE_WRITE}) {
        w = w->nextInFocusChain();
        // Widgets that never take focus, or that carry no controlId property, are stepped over so
        // that only template controls are counted.
        while (w->focusPolicy() == Qt::NoFocus || !w->property("controlId").isValid())
            w = w->nextInFocusChain();
        QCOMPARE(w->property("controlId").toInt(), id);
    }
}

// A page that was never displayed has no window and no controls. Its member string already holds
// 50, so the default lives in the object and not only in the widget.
void OtherPageTest::noControlsBeforeFirstDisplay() {
    COtherPage page;
    QVERIFY(!page.GetSafeHwnd());
    QVERIFY(!page.GetDlgItem(IDC_BYTE_READ));
    QCOMPARE(page.m_strDevAddr, QStringLiteral("50"));
}

// The rows give a control, its text before, a position, the keys typed, the text pasted and the
// text the field must hold. The limit is two bytes. For example, in "5中7" the 中 would make three
// bytes and is refused, so the 7 still fits. A paste of "1234" at position 0 into "5" has one byte
// free, which gives "15".
void OtherPageTest::fieldsHoldTwoBytes_data() {
    addTypingColumns();
    // A Chinese character is two bytes of the code page: it fills a field alone.
    QTest::newRow("typing stops at 中") << IDC_DEV_ADDR << "" << -1 << "中5"
                                        << ""
                                        << "中";
    QTest::newRow("中 after a digit refused") << IDC_CELL_ADDR << "" << -1 << "5中7"
                                              << ""
                                              << "57";
    QTest::newRow("third digit refused") << IDC_BYTE_DATA << "" << -1 << "123"
                                         << ""
                                         << "12";
    QTest::newRow("full field takes no more") << IDC_DEV_ADDR << "50" << 0 << "中"
                                              << ""
                                              << "50";
    QTest::newRow("paste cut to fit") << IDC_CELL_ADDR << "" << -1 << ""
                                      << "中中"
                                      << "中";
    QTest::newRow("paste of a digit and 中") << IDC_BYTE_DATA << "" << -1 << ""
                                             << "A中"
                                             << "A";
    QTest::newRow("paste into the middle") << IDC_DEV_ADDR << "5" << 0 << ""
                                           << "1234"
                                           << "15";
}

// Typing and pasting into the real fields, key by key.
void OtherPageTest::fieldsHoldTwoBytes() {
    // The helper's checks return only from the helper itself. That is why the failure state is
    // read next: Read should not be clicked on a field the row already found wrong.
    PageRig<COtherPage> rig;
    checkTypingRow([&rig](int id) { return rig.item<QLineEdit>(id); });
    if (QTest::currentTestFailed())
        return;
    // What the field holds is what the handlers get.
    rig.item<QPushButton>(IDC_BYTE_READ)->click();
    // Any box may appear here, for example one for an empty cell, as long as it is not the
    // over-FFH message. That message would mean the handler saw more than two bytes.
    QVERIFY(rig.log.boxes.empty() ||
            rig.log.boxes[0].text != QStringLiteral("设备地址和数据单元地址都应不大于十六进制FFH"));
}

// The texts that reach a field whole, not key by key: an assistive tool's insertion or
// replacement, and setText. Each keeps the limit as typing does.
void OtherPageTest::limitHeldWhenTextIsSet_data() {
    // Each row gives the text before, the way the text arrives, the start offset, the count of
    // characters replaced, the new text and what the field must hold afterwards.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("how"); // insert, replace or set
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("replaced");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("held");
    // An insert at the end of a full field and an insert inside it both leave "10" unchanged. An
    // over-long insert into an empty field is cut, so "123" becomes "12".
    QTest::newRow("insert behind a full field") << "10"
                                                << "insert" << 2 << 0 << "5"
                                                << "10";
    QTest::newRow("insert into a full field") << "10"
                                              << "insert" << 1 << 0 << "5"
                                              << "10";
    QTest::newRow("insert cut to fit") << ""
                                       << "insert" << 0 << 0 << "123"
                                       << "12";
    QTest::newRow("insert 中 beside a digit") << "1"
                                              << "insert" << 1 << 0 << "中"
                                              << "1";
    // The cut stops at the first piece that does not fit. 中 next to the 7 would make three bytes,
    // so the 5 behind it is dropped as well and "7" stays.
    QTest::newRow("insert before a digit, cut") << "7"
                                                << "insert" << 0 << 0 << "中5"
                                                << "7";
    // The removed range is taken out, but the 中 is refused. "10" with [0,1) replaced therefore
    // holds just "0".
    QTest::newRow("replace a digit by 中") << "10"
                                           << "replace" << 0 << 1 << "中"
                                           << "0";
    QTest::newRow("replace all by 中中") << "10"
                                         << "replace" << 0 << 2 << "中中"
                                         << "中";
    // setText is cut to fit rather than refused whole, so "105" leaves "10".
    QTest::newRow("set over a full field") << "10"
                                           << "set" << 0 << 0 << "105"
                                           << "10";
    QTest::newRow("set too long") << ""
                                  << "set" << 0 << 0 << "1234"
                                  << "12";
    QTest::newRow("set 中中") << "5"
                              << "set" << 0 << 0 << "中中"
                              << "中";
}

void OtherPageTest::limitHeldWhenTextIsSet() {
    QFETCH(QString, before);
    QFETCH(QString, how);
    QFETCH(int, offset);
    QFETCH(int, replaced);
    QFETCH(QString, text);
    QFETCH(QString, held);
    // One rig serves every field, so all three must show the same limit. After the loop, each of
    // them holds `held`.
    PageRig<COtherPage> rig;
    for (int id : {IDC_DEV_ADDR, IDC_CELL_ADDR, IDC_BYTE_DATA}) {
        auto* edit = rig.item<QLineEdit>(id);
        edit->setText(before);
        // The accessibility interface reaches the text without any key events. This is the path an
        // assistive tool takes, so the limit must also hold here.
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(edit);
        QVERIFY(access && access->editableTextInterface());
        if (how == QLatin1String("insert"))
            access->editableTextInterface()->insertText(offset, text);
        else if (how == QLatin1String("replace"))
            access->editableTextInterface()->replaceText(offset, offset + replaced, text);
        else
            edit->setText(text);
        QCOMPARE(edit->text(), held);
    }
    // The handler gets what the field holds.
    rig.item<QPushButton>(IDC_BYTE_WRITE)->click();
    // Exactly one box must follow the Write click, whatever it says, provided it is not the
    // over-FFH message. With every field at most two bytes, the length check must pass.
    QVERIFY(rig.log.boxes.size() == 1 &&
            rig.log.boxes[0].text !=
                QStringLiteral("设备地址、数据单元地址和待写入数据都应不大于十六进制FFH"));
}

// The rows show the order of the read checks. The cell is checked before the device, so both empty
// gives the cell message. Length is checked before the open state, so "closed before long" still
// gets the FFH text. Closed is reported, with an error icon, only once the inputs pass. In the 中
// row the cell's two bytes fit, but the device's "中5" is three.
void OtherPageTest::readChecks_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("dev");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("error");
    const QString ffh = QStringLiteral("设备地址和数据单元地址都应不大于十六进制FFH");
    QTest::newRow("cell empty") << ""
                                << "50" << true << "请输入数据单元地址" << false;
    QTest::newRow("both empty") << ""
                                << "" << true << "请输入数据单元地址" << false;
    QTest::newRow("device empty") << "10"
                                  << "" << true << "请输入设备地址" << false;
    QTest::newRow("cell too long") << "100"
                                   << "50" << true << ffh << false;
    QTest::newRow("device too long") << "10"
                                     << "050" << true << ffh << false;
    QTest::newRow("chinese is two bytes") << "中"
                                          << "中5" << true << ffh << false;
    QTest::newRow("closed before long") << "100"
                                        << "50" << false << ffh << false;
    QTest::newRow("closed") << "10"
                            << "50" << false << "设备未打开！" << true;
}

void OtherPageTest::readChecks() {
    QFETCH(QString, cell);
    QFETCH(QString, dev);
    QFETCH(bool, open);
    QFETCH(QString, message);
    QFETCH(bool, error);
    // The rig is built with the row's open flag.
    PageRig<COtherPage> rig(open);
    // The limit of two bytes is lifted to reach the check behind it.
    for (int id : {IDC_CELL_ADDR, IDC_DEV_ADDR})
        rig.item<QLineEdit>(id)->setValidator(nullptr);
    rig.item<QLineEdit>(IDC_CELL_ADDR)->setText(cell);
    rig.item<QLineEdit>(IDC_DEV_ADDR)->setText(dev);
    // A known value in the data field shows that a refused read leaves it as it was.
    rig.item<QLineEdit>(IDC_BYTE_DATA)->setText(QStringLiteral("77"));

    rig.item<QPushButton>(IDC_BYTE_READ)->click();

    QVERIFY(boxesAre(rig.log.boxes, {{message, error ? kMbError : kMbOk}}));
    // No refused case may reach the library's read call.
    QVERIFY(rig.library.callsOf("Corvane_ReadI2C").empty());
    QCOMPARE(rig.item<QLineEdit>(IDC_CELL_ADDR)->text(), cell);
    QCOMPARE(rig.item<QLineEdit>(IDC_DEV_ADDR)->text(), dev);
    QCOMPARE(rig.item<QLineEdit>(IDC_BYTE_DATA)->text(), QStringLiteral("77"));
}

// Any empty field gives one combined message. Any of the three fields over two bytes gives the FFH
// message. A closed adapter is reported last, and only as an error.
void OtherPageTest::writeChecks_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("dev");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("error");
    const QString empty = QStringLiteral("请输入设备地址、数据单元地址和数据");
    const QString ffh = QStringLiteral("设备地址、数据单元地址和待写入数据都应不大于十六进制FFH");
    QTest::newRow("cell empty") << ""
                                << "50"
                                << "11" << true << empty << false;
    QTest::newRow("device empty") << "10"
                                  << ""
                                  << "11" << true << empty << false;
    QTest::newRow("data empty") << "10"
                                << "50"
                                << "" << true << empty << false;
    QTest::newRow("all empty") << ""
                               << ""
                               << "" << true << empty << false;
    QTest::newRow("cell too long") << "100"
                                   << "50"
                                   << "11" << true << ffh << false;
    QTest::newRow("device too long") << "10"
                                     << "500"
                                     << "11" << true << ffh << false;
    QTest::newRow("data too long") << "10"
                                   << "50"
                                   << "111" << true << ffh << false;
    QTest::newRow("closed") << "10"
                            << "50"
                            << "11" << false << "设备未打开！" << true;
}

void OtherPageTest::writeChecks() {
    QFETCH(QString, cell);
    QFETCH(QString, dev);
    QFETCH(QString, data);
    QFETCH(bool, open);
    QFETCH(QString, message);
    QFETCH(bool, error);
    PageRig<COtherPage> rig(open);
    for (int id : {IDC_CELL_ADDR, IDC_DEV_ADDR, IDC_BYTE_DATA})
        rig.item<QLineEdit>(id)->setValidator(nullptr);
    rig.item<QLineEdit>(IDC_CELL_ADDR)->setText(cell);
    rig.item<QLineEdit>(IDC_DEV_ADDR)->setText(dev);
    rig.item<QLineEdit>(IDC_BYTE_DATA)->setText(data);
    // A snapshot of the simulated chip, so the refused write can be shown to change no byte.
    const auto chipBefore = SimControl().readChip();

    rig.item<QPushButton>(IDC_BYTE_WRITE)->click();

    QVERIFY(boxesAre(rig.log.boxes, {{message, error ? kMbError : kMbOk}}));
    QVERIFY(rig.library.callsOf("Corvane_WriteI2C").empty());
    QCOMPARE(SimControl().readChip(), chipBefore);
    QCOMPARE(rig.item<QLineEdit>(IDC_BYTE_DATA)->text(), data);
}

// The cell is entered in lower case and the device keeps its default of 50. The write must carry
// 0x50 and 0x3C.
void OtherPageTest::writeThenRead() {
    PageRig<COtherPage> rig;
    rig.item<QLineEdit>(IDC_CELL_ADDR)->setText(QStringLiteral("3c"));
    rig.item<QLineEdit>(IDC_BYTE_DATA)->setText(QStringLiteral("A5"));
    rig.item<QPushButton>(IDC_BYTE_WRITE)->click();

    QVERIFY(boxesAre(rig.log.boxes, {{QStringLiteral("I2C写数据成功！"), kMbOk}}));
    const auto writes = rig.library.callsOf("Corvane_WriteI2C");
    QCOMPARE(writes.size(), size_t{1});
    QCOMPARE(writes[0].args, (std::vector<int64_t>{0x50, 0x3C})); // device, then cell
    QCOMPARE(writes[0].written, (std::vector<uint8_t>{0xA5}));
    // The byte reached the simulated chip itself, not only the recorded call.
    QCOMPARE(SimControl().readChip().at(0x3C), uint8_t{0xA5});
    QCOMPARE(rig.item<QLineEdit>(IDC_BYTE_DATA)->text(), QStringLiteral("A5"));

    // Garbage is placed in the field first, so the read has to overwrite it.
    rig.item<QLineEdit>(IDC_BYTE_DATA)->setText(QStringLiteral("xx"));
    rig.item<QPushButton>(IDC_BYTE_READ)->click();
    // The only box is still the write's success message.
    QCOMPARE(rig.log.boxes.size(), 1); // a read that works says nothing
    QCOMPARE(rig.item<QLineEdit>(IDC_BYTE_DATA)->text(), QStringLiteral("A5"));
    const auto reads = rig.library.callsOf("Corvane_ReadI2C");
    QCOMPARE(reads.size(), size_t{1});
    QCOMPARE(reads[0].args, (std::vector<int64_t>{0x50, 0x3C}));
    // The cell field keeps the text as it was typed, in lower case.
    QCOMPARE(rig.item<QLineEdit>(IDC_CELL_ADDR)->text(), QStringLiteral("3c"));
}

// Each character is one hex digit. A single character is the low digit, so "5" gives 0x05 and not
// 0x50. Characters that are not hex count as 0, as the rows show for G, a blank and 中. So "5G"
// gives 0x50 and " 7" gives 0x07.
void OtherPageTest::bytesFromText_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("cellByte");
    QTest::addColumn<int>("dataByte");
    QTest::newRow("one digit") << "5"
                               << "A" << 0x05 << 0x0A;
    QTest::newRow("G counts 0") << "5G"
                                << "G1" << 0x50 << 0x01;
    QTest::newRow("blank-padded read") << " 7"
                                       << " 5" << 0x07 << 0x05;
    QTest::newRow("lower case") << "ff"
                                << "e0" << 0xFF << 0xE0;
    QTest::newRow("chinese") << "中"
                             << "a" << 0x00 << 0x0A;
}

void OtherPageTest::bytesFromText() {
    QFETCH(QString, cell);
    QFETCH(QString, data);
    QFETCH(int, cellByte);
    QFETCH(int, dataByte);
    PageRig<COtherPage> rig;
    rig.item<QLineEdit>(IDC_CELL_ADDR)->setText(cell);
    rig.item<QLineEdit>(IDC_BYTE_DATA)->setText(data);
    rig.item<QPushButton>(IDC_BYTE_WRITE)->click();
    const auto writes = rig.library.callsOf("Corvane_WriteI2C");
    QCOMPARE(writes.size(), size_t{1});
    // The second argument of the write call is the cell address.
    QCOMPARE(writes[0].args.at(1), int64_t{cellByte});
    QCOMPARE(writes[0].written, (std::vector<uint8_t>{static_cast<uint8_t>(dataByte)}));
    QCOMPARE(SimControl().readChip().at(cellByte), uint8_t(dataByte));
}

// Values below 0x10 are shown with a leading blank instead of a zero: 0x05 shows as " 5". 0x10
// keeps its 0.
void OtherPageTest::readShowsBlankPaddedByte_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("05") << 0x05 << " 5";
    QTest::newRow("00") << 0x00 << " 0";
    QTest::newRow("AB") << 0xAB << "AB";
    QTest::newRow("10") << 0x10 << "10";
}

void OtherPageTest::readShowsBlankPaddedByte() {
    QFETCH(int, value);
    QFETCH(QString, shown);
    // The byte is seeded before the rig exists, so the page's read must fetch it from the chip.
    auto image = SimControl().readChip();
    image.at(0x20) = static_cast<uint8_t>(value);
    SimControl().writeChip(image);
    PageRig<COtherPage> rig;
    rig.item<QLineEdit>(IDC_CELL_ADDR)->setText(QStringLiteral("20"));
    rig.item<QPushButton>(IDC_BYTE_READ)->click();
    QCOMPARE(rig.item<QLineEdit>(IDC_BYTE_DATA)->text(), shown);
    QVERIFY(rig.log.boxes.empty());

    // Writing back what was shown writes the same byte.
    rig.item<QLineEdit>(IDC_CELL_ADDR)->setText(QStringLiteral("21"));
    rig.item<QPushButton>(IDC_BYTE_WRITE)->click();
    QCOMPARE(SimControl().readChip().at(0x21), uint8_t(value));
}

// Each injected failure hits exactly one transfer. The failed read leaves the data field at 42.
void OtherPageTest::failedTransfers() {
    PageRig<COtherPage> rig;
    rig.item<QLineEdit>(IDC_CELL_ADDR)->setText(QStringLiteral("10"));
    rig.item<QLineEdit>(IDC_BYTE_DATA)->setText(QStringLiteral("42"));
    SimControl().failNextTransfers(1);
    rig.item<QPushButton>(IDC_BYTE_READ)->click();
    QCOMPARE(rig.item<QLineEdit>(IDC_BYTE_DATA)->text(), QStringLiteral("42"));

    SimControl().failNextTransfers(1);
    rig.item<QPushButton>(IDC_BYTE_WRITE)->click();
    // The failed write leaves the byte at 0x10 at 0xFF, the value this test expects after the
    // reset.
    QCOMPARE(SimControl().readChip().at(0x10), uint8_t{0xFF});

    // No device answers at 51H on the board.
    rig.item<QLineEdit>(IDC_DEV_ADDR)->setText(QStringLiteral("51"));
    // No failure is injected for this write, so its failure comes only from the address.
    rig.item<QPushButton>(IDC_BYTE_WRITE)->click();

    QVERIFY(boxesAre(rig.log.boxes, {{QStringLiteral("I2C读数据失败！"), kMbError},
                                     {QStringLiteral("I2C写数据失败！"), kMbError},
                                     {QStringLiteral("I2C写数据失败！"), kMbError}}));
    // Each failed transfer reaches the library once: one read and two writes, with no retry.
    QCOMPARE(rig.library.callsOf("Corvane_ReadI2C").size(), size_t{1});
    QCOMPARE(rig.library.callsOf("Corvane_WriteI2C").size(), size_t{2});
    QVERIFY(rig.host.m_bOpen); // a failed transfer leaves the connection open
    QCOMPARE(rig.item<QLineEdit>(IDC_DEV_ADDR)->text(), QStringLiteral("51"));
}

SHEET_TEST_MAIN(OtherPageTest)
#include "other_page_test.moc"
