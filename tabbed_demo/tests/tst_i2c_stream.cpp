// SPDX-License-Identifier: MIT
// The I2C stream page through its widgets, against the simulated adapter.
#include "I2cStreamTab.h"
#include "Module1.h"
#include "TabbedTestSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace TabbedTest;

// Runs the I2C stream page on a freshly loaded form for each test: a test types into the three
// fields, clicks StreamICRW, then checks the Corvane_StreamI2C calls recorded, any boxes shown,
// and the lengths written back to the fields.
class I2cStreamTest : public QObject {
    Q_OBJECT

private:
    // Built in init and destroyed in cleanup, so each test starts with an opened adapter and no
    // boxes; tab points into this form and is valid only between those two.
    std::unique_ptr<LoadedForm> f;
    I2cStreamTab* tab = nullptr;

    // Only sets the text of the write length, write data and read length fields; nothing is
    // clicked, so a test decides when the transfer runs.
    void type(const QString& writeLength, const QString& data, const QString& readLength) {
        tab->I2CWRLen->setText(writeLength);
        tab->I2CWRBuf->setPlainText(data);
        tab->I2CRDLen->setText(readLength);
    }
    // Keeps only the stream calls, so other operations the recorder holds do not shift the indexes
    // the tests use.
    QList<AdapterCall> streamCalls() const {
        QList<AdapterCall> calls;
        for (const auto& c : f->library.recorder.calls())
            if (c.operation == "Corvane_StreamI2C")
                calls << c;
        return calls;
    }

private slots:
    void initTestCase() { useFreshSimulator(); }
    // Every test but the closed refusal needs the adapter open, so a failed open is reported here
    // rather than as a puzzling failure later.
    void init() {
        f = std::make_unique<LoadedForm>();
        tab = f->form.i2cStreamTab;
        QCOMPARE(Module1::DevOpened, Module1::True);
    }
    void cleanup() { f.reset(); }

    void writesThenReadsTheChip() {
        // Each cell holds its index XOR 5AH, so cells 07H and 08H read 5DH and 52H; after 11H and
        // 22H land in cells 05H and 06H, a four-byte read from 05H gives "11 22 5D 52 ".
        std::vector<uint8_t> image(256);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<uint8_t>(i ^ 0x5A);
        sim().writeChip(image);

        // Two bytes at cell 05H, then the current address read of the next four.
        type("4", "A0051122", "0");
        tab->StreamICRW->click();
        QVERIFY(f->boxes.boxes.isEmpty());
        const auto chip = sim().readChip();
        QCOMPARE(chip[5], 0x11);
        QCOMPARE(chip[6], 0x22);
        QCOMPARE(tab->I2CWRLen->text(), QString("4"));
        QCOMPARE(tab->I2CRDLen->text(), QString("0"));
        QCOMPARE(tab->I2CRDBuf->toPlainText(), QString()); // a read length of 0 leaves it

        type("2", "A005", "4");
        tab->StreamICRW->click();
        QVERIFY(f->boxes.boxes.isEmpty());
        QCOMPARE(tab->I2CRDBuf->toPlainText(), QString("11 22 5D 52 "));
        const auto calls = streamCalls();
        QCOMPARE(calls.size(), 2);
        // The second call carries write length 2 and read length 4; the two bytes written are the
        // chip address A0H and the cell 05H.
        QCOMPARE(calls[1].args, (std::vector<int64_t>{2, 4}));
        QCOMPARE(calls[1].written, (std::vector<uint8_t>{0xA0, 0x05}));
    }

    void pureReadAndLengthsWrittenBack() {
        // Lengths are hex: "00a" is 10, and it comes back as "A" without the leading zeros; the
        // empty write length comes back as "0".
        type("", "", "00a");
        tab->StreamICRW->click();
        QVERIFY(f->boxes.boxes.isEmpty());
        QCOMPARE(streamCalls().size(), 1);
        QCOMPARE(streamCalls()[0].args, (std::vector<int64_t>{0, 10}));
        // Nobody addressed: the pulled-up bus reads FFH.
        QCOMPARE(tab->I2CRDBuf->toPlainText(), QString("FF ").repeated(10));
        QCOMPARE(tab->I2CWRLen->text(), QString("0"));
        QCOMPARE(tab->I2CRDLen->text(), QString("A"));

        // A shorter read replaces the text.
        type("", "", "2");
        tab->StreamICRW->click();
        QCOMPARE(tab->I2CRDBuf->toPlainText(), QString("FF FF "));
    }

    // Lengths are hex: "10" asks for 16 bytes, but "A00102" holds only 3 pairs, so 3 are sent and
    // "3" is written back. " A001 " trims to 4 characters, 2 pairs; "   " trims to nothing, so 0.
    void writeLengthClampedToTrimmedData_data() {
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("lengthAfter");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("fewer pairs") << "10"
                                     << "A00102"
                                     << "3" << QByteArray("\xA0\x01\x02", 3);
        // Trimming serves the count only; the conversion reads the blank and the A.
        QTest::newRow("blanks around") << "5"
                                       << " A001 "
                                       << "2" << QByteArray(2, '\0');
        QTest::newRow("blanks only") << "1"
                                     << "   "
                                     << "0" << QByteArray();
        // "A0 102" is six characters, so the count of 3 pairs stands even though a blank sits in a
        // pair.
        QTest::newRow("spoilt pair") << "3"
                                     << "A0 102"
                                     << "3" << QByteArray("\xA0\x02\x00", 3);
        // A line break is CR LF, one whole pair.
        QTest::newRow("line break") << "3"
                                    << "A0\n01"
                                    << "3" << QByteArray("\xA0\x01\x00", 3);
    }
    void writeLengthClampedToTrimmedData() {
        QFETCH(QString, length);
        QFETCH(QString, data);
        QFETCH(QString, lengthAfter);
        QFETCH(QByteArray, written);
        type(length, data, "0");
        tab->StreamICRW->click();
        QCOMPARE(streamCalls().size(), 1);
        const auto call = streamCalls()[0];
        // The field holds hex, so it is parsed base 16 before comparing with the length argument.
        QCOMPARE(call.args[0], lengthAfter.toLongLong(nullptr, 16));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(call.written.data()),
                            static_cast<qsizetype>(call.written.size())),
                 written);
        QCOMPARE(tab->I2CWRLen->text(), lengthAfter);
    }

    // Every row must end with one warning box, no library call and all four fields as typed. The
    // rows show which check wins: missing data is reported even with a read length of 0, and the
    // length limit is tested before whether the device is open.
    void refusals_data() {
        QTest::addColumn<QString>("writeLength");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("readLength");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        const QString noData = QStringLiteral("请输入要写的数据,长度！");
        const QString noLength = QStringLiteral("请输入读数据所需的长度！");
        const QString limit = Module1::LengthLimitMessage();
        QTest::newRow("all empty") << ""
                                   << ""
                                   << "" << true << noLength << "Parvex";
        QTest::newRow("zeros with data") << "0"
                                         << "0102"
                                         << "0" << true << noLength << "Parvex";
        QTest::newRow("no data") << "2"
                                 << ""
                                 << "5" << true << noData << "Parvex";
        QTest::newRow("no data first") << "2"
                                       << ""
                                       << "0" << true << noData << "Parvex";
        QTest::newRow("closed") << "2"
                                << "A000"
                                << "1" << false << QStringLiteral("设备未打开！") << "Parvex DEMO";
        // 1001H is 4097, one over the largest read; "FFFFFFFFF" does not fit in 32 bits.
        QTest::newRow("read above buffer") << "0"
                                           << ""
                                           << "1001" << true << limit << "Parvex";
        QTest::newRow("read too large") << "0"
                                        << ""
                                        << "FFFFFFFFF" << true << limit << "Parvex";
        // 100000000H is 2 to the 32nd, one past the 32-bit range.
        QTest::newRow("write too large") << "100000000"
                                         << "A000"
                                         << "0" << true << limit << "Parvex";
        // 8194 characters make 4097 pairs, so clamping to the data leaves 1001H and the limit
        // still refuses it.
        QTest::newRow("write above buffer after clamp")
            << "1001" << QString(2 * 4097, 'A') << "0" << true << limit << "Parvex";
        QTest::newRow("limit before open test") << "0"
                                                << ""
                                                << "2000" << false << limit << "Parvex";
    }
    void refusals() {
        QFETCH(QString, writeLength);
        QFETCH(QString, data);
        QFETCH(QString, readLength);
        QFETCH(bool, open);
        QFETCH(QString, text);
        QFETCH(QString, title);
        tab->I2CRDBuf->setPlainText("earlier");
        type(writeLength, data, readLength);
        // Set directly so the closed row needs no unplug; the slot is then called, as the button
        // cannot be clicked while disabled.
        Module1::DevOpened = open ? Module1::True : Module1::False;
        tab->StreamICRW_Click(); // the button is disabled while closed
        QCOMPARE(f->boxes.texts(), QStringList{text});
        QCOMPARE(f->boxes.boxes[0].title, title);
        QCOMPARE(f->boxes.boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(f->boxes.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(f->library.operations(), QStringList());
        QCOMPARE(tab->I2CWRLen->text(), writeLength);
        QCOMPARE(tab->I2CRDLen->text(), readLength);
        QCOMPARE(tab->I2CWRBuf->toPlainText(), data);
        QCOMPARE(tab->I2CRDBuf->toPlainText(), QString("earlier"));
    }

    void failedTransfer() {
        tab->I2CRDBuf->setPlainText("earlier");
        sim().failNextTransfers(1);
        // Leading zeros go even on failure: "002" and "04" come back as "2" and "4", while the
        // read box keeps its earlier text and the device stays open.
        type("002", "A000", "04");
        tab->StreamICRW->click();
        QCOMPARE(f->boxes.texts(), QStringList{QStringLiteral("流模式读写数据失败！")});
        QCOMPARE(f->boxes.boxes[0].title, QString("Parvex"));
        QCOMPARE(f->boxes.boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(streamCalls().size(), 1);
        QCOMPARE(streamCalls()[0].result, 0);
        QCOMPARE(tab->I2CRDBuf->toPlainText(), QString("earlier"));
        QCOMPARE(tab->I2CWRLen->text(), QString("2"));
        QCOMPARE(tab->I2CRDLen->text(), QString("4"));
        QCOMPARE(Module1::DevOpened, Module1::True);
    }

    void onlyTheLowWordOfTheResultCounts() {
        // A library result whose low 16 bits are zero is a failure.
        struct HighWordResult : RecordingAdapter {
            using RecordingAdapter::RecordingAdapter;
            // On success this returns 10000H, nonzero yet with a zero low word, so the page must
            // treat it as failure.
            CorvaneBool Corvane_StreamI2C(uint32_t devIndex, uint32_t writeLength,
                                          const uint8_t* writeBuffer, uint32_t readLength,
                                          uint8_t* readBuffer) override {
                return RecordingAdapter::Corvane_StreamI2C(devIndex, writeLength, writeBuffer,
                                                           readLength, readBuffer)
                           ? 0x10000
                           : 0;
            }
        };
        // Wraps the same loaded library, so the simulator still does the transfer while this
        // adapter changes only the result.
        HighWordResult adapter(f->library.library);
        Module1::setAdapter(&adapter, &f->library.library);
        tab->I2CRDBuf->setPlainText("earlier");
        type("0", "", "2");
        tab->StreamICRW->click();
        // Put back before any check, since a failing QCOMPARE returns at once and would leave this
        // local adapter installed after it is destroyed.
        Module1::setAdapter(&f->library.recorder, &f->library.library);
        QCOMPARE(adapter.operations(), std::vector<std::string>{"Corvane_StreamI2C"});
        QCOMPARE(f->boxes.texts(), QStringList{QStringLiteral("流模式读写数据失败！")});
        QCOMPARE(tab->I2CRDBuf->toPlainText(), QString("earlier"));
    }

    void noDeviceAtTheAddressFails() {
        // B0H is an address at which no device answers, so the stream call fails and shows the
        // transfer box.
        type("1", "B0", "1");
        tab->StreamICRW->click();
        QCOMPARE(f->boxes.texts(), QStringList{QStringLiteral("流模式读写数据失败！")});
    }
};

QTEST_MAIN(I2cStreamTest)
#include "tst_i2c_stream.moc"
