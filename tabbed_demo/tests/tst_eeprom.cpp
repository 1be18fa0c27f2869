// SPDX-License-Identifier: MIT
// The EEPROM page through its widgets, against the simulated adapter's chip.
#include "EepromTab.h"
#include "Module1.h"
#include "TabbedTestSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using namespace TabbedTest;

// init selects type 1 and writes a 256-byte pattern into the simulated chip before each test.
// Every test therefore starts from the same chip contents, which the refusal and write checks
// compare against.
class EepromTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LoadedForm> f;
    EepromTab* tab = nullptr;

    // Filters the recorded adapter calls down to those with the given operation name, keeping
    // their order. It returns an empty vector when there is none.
    std::vector<AdapterCall> calls(const char* operation) const {
        std::vector<AdapterCall> found;
        for (const auto& c : f->library.recorder.calls())
            if (c.operation == operation)
                found.push_back(c);
        return found;
    }
    // The fitted chip's image, each byte its address XOR A5H.
    static std::vector<uint8_t> patternImage(size_t size) {
        std::vector<uint8_t> image(size);
        for (size_t i = 0; i < size; ++i)
            image[i] = static_cast<uint8_t>(i ^ 0xA5);
        return image;
    }

private slots:
    void initTestCase() { useFreshSimulator(); }
    void init() {
        f = std::make_unique<LoadedForm>();
        tab = f->form.eepromTab;
        // Confirms the default type and its radio button before the change below, so a wrong
        // default is not masked by init.
        QCOMPARE(Module1::EepromType, 0);
        QVERIFY(tab->eppromtype[0]->isChecked());
        tab->eppromtype[1]->click(); // the simulator fits a 24C02
        QCOMPARE(Module1::EepromType, 1);
        sim().writeChip(patternImage(256));
    }
    void cleanup() { f.reset(); }

    // The address and length fields are read as hex, so "10" and "0010" ask for 16 bytes from 10H.
    // The earlier text is replaced by two hex digits and a space per byte. The length field is
    // rewritten without its leading zeros, while the address is left as typed. The call's args are
    // the type, the address and the length.
    void readShowsTheChipBytes() {
        tab->RdDataBuf->setPlainText("earlier text");
        tab->RdDataAddr->setText("10");
        tab->RdDataLen->setText("0010");
        tab->eepromRdDate->click();
        QVERIFY(f->boxes.boxes.isEmpty());
        QString expected;
        for (int i = 0x10; i < 0x20; ++i)
            expected += Module1::ByteToHex(static_cast<uint8_t>(i ^ 0xA5)) + ' ';
        QCOMPARE(tab->RdDataBuf->toPlainText(), expected);
        QCOMPARE(tab->RdDataLen->text(), QString("10"));
        QCOMPARE(tab->RdDataAddr->text(), QString("10"));
        QCOMPARE(calls("Corvane_ReadEEPROM").size(), size_t(1));
        QCOMPARE(calls("Corvane_ReadEEPROM")[0].args, (std::vector<int64_t>{1, 0x10, 0x10}));
    }

    void blankAddressIsZero() {
        // A field holding a space reads as address 0, so two bytes give A5 and A4. An empty field
        // is refused instead, as the "read no address" row shows.
        tab->RdDataAddr->setText(" ");
        tab->RdDataLen->setText("2");
        tab->eepromRdDate->click();
        QCOMPARE(tab->RdDataBuf->toPlainText(), QString("A5 A4 "));
        QCOMPARE(tab->RdDataAddr->text(), QString(" "));
    }

    void chosenTypeIsPassed() {
        sim().setChipType(8);
        tab->eppromtype[8]->click();
        QCOMPARE(Module1::EepromType, 8);
        tab->RdDataLen->setText("1");
        tab->eepromRdDate->click();
        QVERIFY(f->boxes.boxes.isEmpty());
        // The selected type is passed as the read's first argument.
        QCOMPARE(calls("Corvane_ReadEEPROM")[0].args[0], 8);
        QCOMPARE(tab->RdDataBuf->toPlainText(), QString("FF "));
        // The selection can change without a click too.
        tab->eppromtype[12]->setChecked(true);
        QCOMPARE(Module1::EepromType, 12);
        QVERIFY(f->library.operations().count() == 1);
    }

    // Data is read as pairs of characters. The length is clamped to the number of pairs, so "8"
    // with the four characters "0102" becomes 2 and the field is rewritten. A single character
    // makes no pair, so the length becomes 0 and the adapter is still called once with no bytes.
    void write_data() {
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("lengthAfter");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("clamped to the data") << "8"
                                             << "0102"
                                             << "2" << QByteArray("\x01\x02", 2);
        QTest::newRow("spoilt pair") << "2"
                                     << "01 02"
                                     << "2" << QByteArray("\x01\x00", 2);
        // The blanks count and spoil the first and third pairs.
        QTest::newRow("blanks counted") << "3"
                                        << " 0102 "
                                        << "3" << QByteArray("\x10\x00\x00", 3);
        QTest::newRow("one character") << "1"
                                       << "1"
                                       << "0" << QByteArray();
        QTest::newRow("line break") << "3"
                                    << "01\n02"
                                    << "3" << QByteArray("\x01\x02\x00", 3);
    }
    void write() {
        QFETCH(QString, length);
        QFETCH(QString, data);
        QFETCH(QString, lengthAfter);
        QFETCH(QByteArray, written);
        tab->WrDataAddr->setText("20");
        tab->WrDataLen->setText(length);
        tab->WrDataBuf->setPlainText(data);
        tab->eepromWrDate->click();
        QVERIFY(f->boxes.boxes.isEmpty());
        const auto writes = calls("Corvane_WriteEEPROM");
        QCOMPARE(writes.size(), size_t(1));
        // The args are the type, the address 20H, and the number of bytes actually written after
        // clamping.
        QCOMPARE(writes[0].args, (std::vector<int64_t>{1, 0x20, written.size()}));
        QCOMPARE(tab->WrDataLen->text(), lengthAfter);
        QCOMPARE(tab->WrDataAddr->text(), QString("20"));
        // What the chip holds now.
        auto expected = patternImage(256);
        std::copy(written.begin(), written.end(), expected.begin() + 0x20);
        QCOMPARE(sim().readChip(), expected);
    }

    // Each row expects exactly one warning and no library call. The rows also fix the order of the
    // checks: an empty address before a missing length; the length limit before the address limit;
    // and both limits before the open check. "1001" is 4097 in hex, one more than is accepted. The
    // 8194 fives make 4097 pairs, so the hex length 2000 (8192) is clamped to 4097 and still
    // refused.
    void refusals_data() {
        QTest::addColumn<bool>("reading");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("text");
        const QString noAddress = QStringLiteral("请输入数据单元起始地址！");
        const QString noLength = QStringLiteral("请输入读取长度！");
        const QString noData = QStringLiteral("请输入要写入的数据,长度！");
        const QString closed = QStringLiteral("设备未打开！");
        const QString lengthLimit = Module1::LengthLimitMessage();
        const QString addressLimit = Module1::AddressLimitMessage();
        const QString long4097 = QString(2 * 4097, '5');
        QTest::newRow("read at start") << true << "0"
                                       << "0"
                                       << "" << true << noLength;
        QTest::newRow("read address first") << true << ""
                                            << ""
                                            << "" << true << noAddress;
        QTest::newRow("read no address") << true << ""
                                         << "5"
                                         << "" << true << noAddress;
        QTest::newRow("read closed") << true << "0"
                                     << "5"
                                     << "" << false << closed;
        QTest::newRow("read above buffer") << true << "0"
                                           << "1001"
                                           << "" << true << lengthLimit;
        QTest::newRow("read length too large") << true << "0"
                                               << "100000000"
                                               << "" << true << lengthLimit;
        QTest::newRow("read length before address") << true << "80000000"
                                                    << "1001"
                                                    << "" << true << lengthLimit;
        QTest::newRow("read address too large") << true << "80000000"
                                                << "1"
                                                << "" << true << addressLimit;
        QTest::newRow("read address beyond 32 bits") << true << "1G00000000"
                                                     << "1"
                                                     << "" << true << addressLimit;
        QTest::newRow("read limit before open") << true << "0"
                                                << "1001"
                                                << "" << false << lengthLimit;
        QTest::newRow("write at start") << false << "0"
                                        << "0"
                                        << "" << true << noData;
        QTest::newRow("write no address") << false << ""
                                          << "2"
                                          << "0102" << true << noAddress;
        QTest::newRow("write no data") << false << "0"
                                       << "5"
                                       << "" << true << noData;
        QTest::newRow("write zero length") << false << "0"
                                           << "0"
                                           << "0102" << true << noData;
        QTest::newRow("write closed") << false << "0"
                                      << "2"
                                      << "0102" << false << closed;
        QTest::newRow("write above buffer after clamp")
            << false << "0"
            << "2000" << long4097 << true << lengthLimit;
        QTest::newRow("write length too large") << false << "0"
                                                << "FFFFFFFFFF"
                                                << "0102" << true << lengthLimit;
        QTest::newRow("write address too large") << false << "100000000"
                                                 << "2"
                                                 << "0102" << true << addressLimit;
        QTest::newRow("address limit before open") << false << "100000000"
                                                   << "2"
                                                   << "0102" << false << addressLimit;
    }
    void refusals() {
        QFETCH(bool, reading);
        QFETCH(QString, address);
        QFETCH(QString, length);
        QFETCH(QString, data);
        QFETCH(bool, open);
        QFETCH(QString, text);
        QLineEdit* addressField = reading ? tab->RdDataAddr : tab->WrDataAddr;
        QLineEdit* lengthField = reading ? tab->RdDataLen : tab->WrDataLen;
        QPlainTextEdit* dataField = reading ? tab->RdDataBuf : tab->WrDataBuf;
        addressField->setText(address);
        lengthField->setText(length);
        dataField->setPlainText(data);
        // The open state is set directly so that each row can choose it.
        Module1::DevOpened = open ? Module1::True : Module1::False;
        // The buttons are disabled while closed.
        reading ? tab->eepromRdDate_Click() : tab->eepromWrDate_Click();
        QCOMPARE(f->boxes.texts(), QStringList{text});
        QCOMPARE(f->boxes.boxes[0].title, QString("Parvex"));
        QCOMPARE(f->boxes.boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(f->boxes.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(f->library.operations(), QStringList());
        // A refusal leaves all three fields as typed and the chip untouched.
        QCOMPARE(addressField->text(), address);
        QCOMPARE(lengthField->text(), length);
        QCOMPARE(dataField->toPlainText(), data);
        QCOMPARE(sim().readChip(), patternImage(256));
    }

    // Only the read transfer fails. The buffer keeps its earlier text, but "004" is still
    // rewritten as "4", so the length is rewritten before the transfer is tried.
    void failedRead() {
        tab->RdDataBuf->setPlainText("earlier");
        tab->RdDataLen->setText("004");
        sim().failNextTransfers(1);
        tab->eepromRdDate->click();
        QCOMPARE(f->boxes.texts(), QStringList{QStringLiteral("读E2PROM数据失败！")});
        QCOMPARE(f->boxes.boxes[0].title, QString("Parvex"));
        QCOMPARE(f->boxes.boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(tab->RdDataBuf->toPlainText(), QString("earlier"));
        QCOMPARE(tab->RdDataLen->text(), QString("4"));
        QCOMPARE(Module1::DevOpened, Module1::True);
    }

    // A failed write raises the same text as a failed read. The write call is recorded once with
    // result 0, and "02" is rewritten as "2" before the transfer.
    void failedWriteReportsTheReadText() {
        tab->WrDataLen->setText("02");
        tab->WrDataBuf->setPlainText("1234");
        sim().failNextTransfers(1);
        tab->eepromWrDate->click();
        QCOMPARE(f->boxes.texts(), QStringList{QStringLiteral("读E2PROM数据失败！")});
        QCOMPARE(f->boxes.boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(tab->WrDataLen->text(), QString("2"));
        QCOMPARE(calls("Corvane_WriteEEPROM").size(), size_t(1));
        QCOMPARE(calls("Corvane_WriteEEPROM")[0].result, 0);
    }
};

QTEST_MAIN(EepromTest)
#include "tst_eeprom.moc"
