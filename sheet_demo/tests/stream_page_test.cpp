// SPDX-License-Identifier: MIT
// The I2C stream page against the simulated adapter: its checks in order, the bytes it
// sends and shows, the lengths it writes back, the caps of its buffers and a transfer
// whose outcome is lost to an exception.
#include "I2CSPage.h"
#include "SheetTestSupport.h"
#include "resource.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <new>

using corvanex::sim::SimControl;

namespace {

// The recorded library, but a stream transfer may throw as an allocation would.
class ThrowingLibrary : public RecordingAdapter {
public:
    using RecordingAdapter::RecordingAdapter;
    // When set, each stream transfer throws std::bad_alloc at once, so the base implementation is
    // never called for that transfer.
    bool throwInTransfer = false;
    CorvaneBool Corvane_StreamI2C(uint32_t devIndex, uint32_t writeLength,
                                  const uint8_t* writeBuffer, uint32_t readLength,
                                  uint8_t* readBuffer) override {
        if (throwInTransfer)
            throw std::bad_alloc();
        return RecordingAdapter::Corvane_StreamI2C(devIndex, writeLength, writeBuffer, readLength,
                                                   readBuffer);
    }
};

// Gives each test named access to the page's two length fields, its two data boxes and its
// Read/Write button, each found by its resource id.
struct StreamRig : PageRig<CI2CSPage> {
    using PageRig::PageRig;
    QLineEdit* writeLen() { return item<QLineEdit>(IDC_STREAM_WRITE_LEN); }
    QLineEdit* readLen() { return item<QLineEdit>(IDC_STREAM_READ_LEN); }
    QPlainTextEdit* writeData() { return item<QPlainTextEdit>(IDC_STREAM_WRITE_DATA); }
    QPlainTextEdit* readData() { return item<QPlainTextEdit>(IDC_STREAM_READ_DATA); }
    // Sets all four fields before a press, with the read box empty by default, so tests that pass
    // "old" can tell whether the page replaced that text or kept it.
    void fill(const QString& wl, const QString& wd, const QString& rl, const QString& rd = {}) {
        writeLen()->setText(wl);
        writeData()->setPlainText(wd);
        readLen()->setText(rl);
        readData()->setPlainText(rd);
    }
    void press() { item<QPushButton>(IDC_STREAM_RW)->click(); }
    // Only the recorded Corvane_StreamI2C calls count here, so any other adapter calls the page
    // makes are left out.
    std::vector<AdapterCall> transfers() { return library.callsOf("Corvane_StreamI2C"); }
};

// Gives every cell a known value: byte i holds i * 7 + 3 cut to eight bits. Cell 10H (16) holds
// 16*7+3 = 115 = 73H, and cell 25H (37) holds 262 - 256 = 06H. The image is written to the chip
// and also returned, so reads can be checked against it.
std::vector<uint8_t> chipWithPattern() {
    auto image = SimControl().readChip();
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 7 + 3);
    SimControl().writeChip(image);
    return image;
}

} // namespace

class StreamPageTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, so faults and chip contents left by one test do not reach
    // the next.
    void init() { SimControl().reset(); }

    void controlsOnFirstDisplay();
    void checks_data();
    void checks();
    void setsAddressAndReadsBack();
    void writeLengthClampedToData();
    void readOnlyTransfer();
    void zeroReadLengthEmptiesReadData();
    void failedTransfer_data();
    void failedTransfer();
    void lengthsCappedAtBuffers_data();
    void lengthsCappedAtBuffers();
    void exceptionInTransferIsReported();
    void exceptionInFailureBoxEndsQuietly();
};

void StreamPageTest::controlsOnFirstDisplay() {
    StreamRig rig;
    QVERIFY(rig.writeLen() && rig.readLen() && rig.writeData() && rig.readData());
    for (QLineEdit* e : {rig.writeLen(), rig.readLen()}) {
        QCOMPARE(e->text(), QString());
        // 32767 is QLineEdit's default, and with no validator either, any text can be typed;
        // rejecting bad input is left to the page's own checks.
        QCOMPARE(e->maxLength(), 32767); // no limit of their own
        QVERIFY(!e->validator());
    }
    QCOMPARE(rig.writeData()->toPlainText(), QString());
    QCOMPARE(rig.item<QPushButton>(IDC_STREAM_RW)->text(), QStringLiteral("Read/Write"));
    QVERIFY(rig.item<QPushButton>(IDC_STREAM_RW)->isEnabled());
}

// Together the rows fix the order of the checks: lengths first, then write data, then whether the
// device is open. A row that fails an earlier check gets that message even when the device is
// closed, and here only the closed-device message comes in an error box.
void StreamPageTest::checks_data() {
    QTest::addColumn<QString>("writeLen");
    QTest::addColumn<QString>("writeData");
    QTest::addColumn<QString>("readLen");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("error");
    const QString len = QStringLiteral("请输入长度");
    QTest::newRow("both empty") << ""
                                << "A0"
                                << "" << true << len << false;
    QTest::newRow("both empty, closed") << ""
                                        << "A0"
                                        << "" << false << len << false;
    // "0" and "00" both count as zero, and both lengths at zero is refused just like both empty.
    QTest::newRow("both 0") << "0"
                            << "A0"
                            << "00" << true << len << false;
    // Neither "G" nor " 1" with its leading space is taken as a hex length.
    QTest::newRow("not hex") << "G"
                             << "A0"
                             << " 1" << true << len << false;
    // The page does not strip a 0x prefix, so "0x1" fails like the other malformed lengths.
    QTest::newRow("0x prefix") << "0x1"
                               << "A0"
                               << "" << true << len << false;
    // A nonzero write length needs write data, and the next row shows this is checked before the
    // open state.
    QTest::newRow("data missing") << "2"
                                  << ""
                                  << "1" << true << "请输入要写入的数据" << false;
    QTest::newRow("data missing, closed") << "2"
                                          << ""
                                          << "" << false << "请输入要写入的数据" << false;
    QTest::newRow("closed") << "2"
                            << "A010"
                            << "1" << false << "设备未打开！" << true;
    // With the write length empty and a read length of 1, no write data is needed, so the only
    // check left is the open device.
    QTest::newRow("closed, read only") << ""
                                       << ""
                                       << "1" << false << "设备未打开！" << true;
}

// Apart from the one box, each row must leave everything untouched: no transfer reaches the
// adapter, the fields keep their text exactly as typed rather than being rewritten, and the read
// box keeps "old".
void StreamPageTest::checks() {
    QFETCH(QString, writeLen);
    QFETCH(QString, writeData);
    QFETCH(QString, readLen);
    QFETCH(bool, open);
    QFETCH(QString, message);
    QFETCH(bool, error);
    StreamRig rig(open);
    rig.fill(writeLen, writeData, readLen, QStringLiteral("old"));
    rig.press();
    QVERIFY(boxesAre(rig.log.boxes, {{message, error ? kMbError : kMbOk}}));
    QVERIFY(rig.transfers().empty());
    QCOMPARE(rig.writeLen()->text(), writeLen);
    QCOMPARE(rig.readLen()->text(), readLen);
    QCOMPARE(rig.writeData()->toPlainText(), writeData);
    QCOMPARE(rig.readData()->toPlainText(), QStringLiteral("old"));
}

// From the pattern, cells 10H to 13H hold 73H, 7AH, 81H and 88H, so the read box must show "73 7A
// 81 88 ", each byte as two uppercase digits followed by a space.
void StreamPageTest::setsAddressAndReadsBack() {
    const auto image = chipWithPattern();
    StreamRig rig;
    // Device address A0H (write), cell 10H; then four bytes read from there.
    rig.fill(QStringLiteral("2"), QStringLiteral("A010"), QStringLiteral("004"));
    rig.press();
    QVERIFY(rig.log.boxes.empty());
    const auto calls = rig.transfers();
    QCOMPARE(calls.size(), size_t{1});
    // The recorded arguments are the write length and the read length, 2 and 4.
    QCOMPARE(calls[0].args, (std::vector<int64_t>{2, 4}));
    QCOMPARE(calls[0].written, (std::vector<uint8_t>{0xA0, 0x10}));
    QString expected;
    for (int i = 0; i < 4; ++i)
        expected += QString::asprintf("%02X ", image[0x10 + i]);
    QCOMPARE(rig.readData()->toPlainText(), expected);
    QCOMPARE(rig.writeLen()->text(), QStringLiteral("2"));
    // The read length "004" comes back as "4": the page shows the length it used, in hex and
    // without leading zeros.
    QCOMPARE(rig.readLen()->text(), QStringLiteral("4"));
}

void StreamPageTest::writeLengthClampedToData() {
    chipWithPattern();
    StreamRig rig;
    // Five characters and a length of 10H: two bytes go out; the odd one does not.
    rig.fill(QStringLiteral("10"), QStringLiteral("A0105"), QStringLiteral("001F"));
    rig.press();
    const auto calls = rig.transfers();
    QCOMPARE(calls.size(), size_t{1});
    QCOMPARE(calls[0].written, (std::vector<uint8_t>{0xA0, 0x10}));
    // 10H bytes were asked for, but only two whole bytes were typed, so the length that is sent
    // and shown falls to 2.
    QCOMPARE(rig.writeLen()->text(), QStringLiteral("2"));
    // Shown lengths come back in lowercase hex, so "001F" becomes "1f".
    QCOMPARE(rig.readLen()->text(), QStringLiteral("1f"));
    // Each byte read takes three characters, so 1FH = 31 bytes gives 93.
    QCOMPARE(rig.readData()->toPlainText().size(), 3 * 0x1F);
    // The data box itself keeps the odd fifth character; only the length is cut.
    QCOMPARE(rig.writeData()->toPlainText(), QStringLiteral("A0105"));

    // A line break is two characters, each a digit 0.
    rig.fill(QStringLiteral("3"), QStringLiteral("A0\n10"), QStringLiteral("1"));
    rig.press();
    // Three bytes are asked for and three are available, so no clamping happens here.
    QCOMPARE(rig.transfers().back().written, (std::vector<uint8_t>{0xA0, 0x00, 0x10}));
}

void StreamPageTest::readOnlyTransfer() {
    StreamRig rig;
    // With no write bytes nobody is addressed and the bus reads FFH.
    rig.fill(QStringLiteral("0"), QStringLiteral("whatever"), QStringLiteral("2"));
    rig.press();
    QVERIFY(rig.log.boxes.empty());
    QCOMPARE(rig.transfers().at(0).args, (std::vector<int64_t>{0, 2}));
    // With a write length of zero, "whatever" is neither parsed as hex nor refused; it is simply
    // ignored.
    QVERIFY(rig.transfers().at(0).written.empty());
    // Each of the two bytes read shows as "FF ".
    QCOMPARE(rig.readData()->toPlainText(), QStringLiteral("FF FF "));
    QCOMPARE(rig.writeLen()->text(), QStringLiteral("0"));
}

// An empty read length counts as zero. The write still runs, the read box is cleared of "old"
// rather than kept, and "0" is shown as the read length.
void StreamPageTest::zeroReadLengthEmptiesReadData() {
    StreamRig rig;
    rig.fill(QStringLiteral("2"), QStringLiteral("A010"), QString(), QStringLiteral("old"));
    rig.press();
    QVERIFY(rig.log.boxes.empty());
    QCOMPARE(rig.readData()->toPlainText(), QString());
    QCOMPARE(rig.readLen()->text(), QStringLiteral("0"));
}

// Two routes lead to the same failure: a fault set in the simulator, or the address A2H. A2H
// carries device number 51H, one above the board's EEPROM at 50H.
void StreamPageTest::failedTransfer_data() {
    QTest::addColumn<bool>("injected");
    QTest::newRow("fault injected") << true;
    QTest::newRow("no device at A2H") << false;
}

void StreamPageTest::failedTransfer() {
    QFETCH(bool, injected);
    StreamRig rig;
    if (injected)
        SimControl().failNextTransfers(1);
    rig.fill(QStringLiteral("2"), injected ? QStringLiteral("A010") : QStringLiteral("A210"),
             QStringLiteral("3"), QStringLiteral("old"));
    rig.press();
    QVERIFY(boxesAre(rig.log.boxes, {{QStringLiteral("流模式读写数据失败！"), kMbError}}));
    QCOMPARE(rig.transfers().size(), size_t{1});
    // On failure both lengths are reset to "0", while the read box keeps its old text and the
    // device stays open.
    QCOMPARE(rig.writeLen()->text(), QStringLiteral("0"));
    QCOMPARE(rig.readLen()->text(), QStringLiteral("0"));
    QCOMPARE(rig.readData()->toPlainText(), QStringLiteral("old"));
    QVERIFY(rig.host.m_bOpen);
}

void StreamPageTest::lengthsCappedAtBuffers_data() {
    QTest::addColumn<QString>("writeLen");
    QTest::addColumn<int>("dataChars");
    QTest::addColumn<QString>("readLen");
    QTest::addColumn<int>("sentWrite");
    QTest::addColumn<int>("sentRead");
    QTest::addColumn<QString>("shownWrite");
    QTest::addColumn<QString>("shownRead");
    // Any read length from 1000H up, even FFFFFFFF or a nine-digit string, is sent as FFFH (4095)
    // and shown as "fff". Leading zeros past eight digits are accepted and dropped.
    QTest::newRow("read FFFFFFFF") << "0" << 0 << "FFFFFFFF" << 0 << 4095 << "0"
                                   << "fff";
    QTest::newRow("read 1000H") << "0" << 0 << "1000" << 0 << 4095 << "0"
                                << "fff";
    QTest::newRow("read FFFH") << "0" << 0 << "FFF" << 0 << 4095 << "0"
                               << "fff";
    QTest::newRow("more than 8 digits") << "0" << 0 << "123456789" << 0 << 4095 << "0"
                                        << "fff";
    QTest::newRow("leading zeros") << "0" << 0 << "00000000002" << 0 << 2 << "0"
                                   << "2";
    // 9000 characters give 4500 whole bytes, and FFFFFFFF asks for even more, yet the write is
    // capped at 4095, the same cap as the read.
    QTest::newRow("write beyond buffer") << "FFFFFFFF" << 9000 << "1" << 4095 << 1 << "fff"
                                         << "1";
}

void StreamPageTest::lengthsCappedAtBuffers() {
    QFETCH(QString, writeLen);
    QFETCH(int, dataChars);
    QFETCH(QString, readLen);
    QFETCH(int, sentWrite);
    QFETCH(int, sentRead);
    QFETCH(QString, shownWrite);
    QFETCH(QString, shownRead);
    StreamRig rig;
    // Device A0H, cell 00H, then zeros: one long write into the chip.
    QString data = QStringLiteral("A000");
    data += QString(std::max(0, dataChars - 4), QLatin1Char('0'));
    rig.fill(writeLen, dataChars ? data : QString(), readLen);
    rig.press();
    // The list is empty: a capped length is applied silently, with no message box.
    QVERIFY(boxesAre(rig.log.boxes, {}));
    const auto calls = rig.transfers();
    QCOMPARE(calls.size(), size_t{1});
    QCOMPARE(calls[0].args, (std::vector<int64_t>{sentWrite, sentRead}));
    QCOMPARE(calls[0].written.size(), size_t(sentWrite));
    QCOMPARE(rig.writeLen()->text(), shownWrite);
    QCOMPARE(rig.readLen()->text(), shownRead);
    // Each byte read takes three characters, so the read box holds exactly sentRead bytes.
    QCOMPARE(rig.readData()->toPlainText().size(), 3 * sentRead);
}

void StreamPageTest::exceptionInTransferIsReported() {
    StreamRig rig;
    // The throwing wrapper sits over a direct adapter to the linked library and stands in as the
    // demo adapter for one press.
    ApiAdapter real(linkedCorvaneLibrary);
    ThrowingLibrary throwing(real);
    throwing.throwInTransfer = true;
    SetDemoAdapter(&throwing);
    rig.fill(QStringLiteral("2"), QStringLiteral("A010"), QStringLiteral("1"),
             QStringLiteral("old"));
    rig.press();
    // This is put back before any check. A failing QVERIFY returns at once, and throwing is
    // destroyed when this function ends, so the demo adapter must not be left pointing at it.
    SetDemoAdapter(&rig.library.recorder);
    // Its outcome unknown, the transfer is told as failed, once.
    QVERIFY(boxesAre(rig.log.boxes, {{QStringLiteral("流模式读写数据失败！"), kMbError}}));
    // The lengths and the read box end up just as they do after a failed transfer.
    QCOMPARE(rig.writeLen()->text(), QStringLiteral("0"));
    QCOMPARE(rig.readLen()->text(), QStringLiteral("0"));
    QCOMPARE(rig.readData()->toPlainText(), QStringLiteral("old"));
}

void StreamPageTest::exceptionInFailureBoxEndsQuietly() {
    StreamRig rig;
    SimControl().failNextTransfers(1);
    // The hook throws while the failure box is open, so the exception arises inside the page's own
    // report of the failure.
    rig.log.whileOpen = [](const MessageBoxRecord&) { throw std::bad_alloc(); };
    rig.fill(QStringLiteral("2"), QStringLiteral("A010"), QStringLiteral("1"),
             QStringLiteral("old"));
    rig.press();
    // The failure was being told when the box threw: it is not told twice.
    QVERIFY(boxesAre(rig.log.boxes, {{QStringLiteral("流模式读写数据失败！"), kMbError}}));
    // The transfer ran once; the exception did not lead to a second attempt.
    QCOMPARE(rig.transfers().size(), size_t{1});
    QCOMPARE(rig.readData()->toPlainText(), QStringLiteral("old"));
}

SHEET_TEST_MAIN(StreamPageTest)
#include "stream_page_test.moc"
