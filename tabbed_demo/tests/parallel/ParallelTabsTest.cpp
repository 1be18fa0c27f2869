// SPDX-License-Identifier: MIT
// The EPP and MEM tabs driven through their buttons against the simulated board: what
// reaches the board, what comes back into the fields, and every message they show.
#include "ApiAdapter.h"
#include "EppTab.h"
#include "MemTab.h"
#include "Module1.h"
#include "TabbedTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

// Stops the test when a checking helper has failed.
#define CHECK(call)                                                                                \
    do {                                                                                           \
        call;                                                                                      \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

namespace {

// The title, the not-open text and the length-limit text the tabs show in their boxes; the checks
// compare them exactly.
const QString Parvex = QStringLiteral("Parvex");
const QString NotOpen = QStringLiteral("设备未打开！");
const QString LengthLimit = QStringLiteral("长度超出范围，最大为1000H！");

// Bytes as the tabs show them: two upper-case digits and a blank each.
QString groups(const std::vector<uint8_t>& bytes) {
    QString text;
    for (uint8_t b : bytes)
        text += QString::asprintf("%02X ", b);
    return text;
}

// A count as the length fields show it: upper-case hex without leading zeros, so 5000 gives 1388.
QString hex(uint32_t value) {
    return QString::number(value, 16).toUpper();
}

std::vector<uint8_t> bytes(const QByteArray& a) {
    return std::vector<uint8_t>(a.begin(), a.end());
}

// Which of the eight buttons a data function adds as rows.
enum class Rows { All, Reads, Writes };

// One button's widgets and the texts it is expected to show, filled by current() from the running
// data row.
struct Handler {
    QPushButton* button = nullptr;
    QLineEdit* length = nullptr;
    QPlainTextEdit* data = nullptr;
    QString operation;
    bool isRead = false;
    bool yields = false; // lets events run while it shows the bytes read
    QString inputMessage;
    QString failureMessage;
    // The title of the not-open box; memWrite1's row expects a different one from the other seven.
    QString closedTitle;
};

} // namespace

class ParallelTabsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TabbedTest::RecordedLibrary> library_;
    std::unique_ptr<TabbedTest::BoxRecorder> boxRecorder_;
    RecordingAdapter* recorder_ = nullptr;
    std::unique_ptr<QWidget> host_;
    EppTab* epp_ = nullptr;
    MemTab* mem_ = nullptr;

    QList<MessageBoxRecord>& boxes() const { return boxRecorder_->boxes; }

    // Adds the columns current() fetches and one row per button, filtered by which. Each row names
    // the button, the library operation its click calls, its two fields, and its input, failure
    // and not-open texts. These texts must match to the last character, trailing blank included.
    static void handlers(Rows which) {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("lengthField");
        QTest::addColumn<QString>("dataField");
        QTest::addColumn<bool>("isRead");
        QTest::addColumn<bool>("yields");
        QTest::addColumn<QString>("inputMessage");
        QTest::addColumn<QString>("failureMessage");
        QTest::addColumn<QString>("closedTitle");
        auto row = [which](const char* button, const char* operation, const char* lengthField,
                           const char* dataField, bool isRead, bool yields, const char* input,
                           const char* failure, const char* closedTitle) {
            if ((which == Rows::Reads && !isRead) || (which == Rows::Writes && isRead))
                return;
            QTest::newRow(button) << QString(button) << QString(operation) << QString(lengthField)
                                  << QString(dataField) << isRead << yields << QString(input)
                                  << QString(failure) << QString(closedTitle);
        };
        row("eppRead0", "Corvane_EppReadData", "eppLen0", "eppData0", true, false, "请输入读取长度",
            "EPP方式读数据失败！ ", "Parvex");
        row("eppWrite0", "Corvane_EppWriteData", "eppLen0", "eppData0", false, false,
            "请输入要写的数据,长度！", "EPP写数据块0失败！", "Parvex");
        row("eppRead1", "Corvane_EppReadAddr", "eppLen1", "eppData1", true, false,
            "请输入读取数据的长度", "EPP读数据块1失败！ ", "Parvex");
        row("eppWrite1", "Corvane_EppWriteAddr", "eppLen1", "eppData1", false, false,
            "请输入写数据和长度！", "EPP写数据块1失败！", "Parvex");
        row("memRead0", "Corvane_MemReadAddr0", "memLen0", "memData0", true, true, "请输入读取长度",
            "MEM读数据块0失败！ ", "Parvex");
        row("memWrite0", "Corvane_MemWriteAddr0", "memLen0", "memData0", false, false,
            "请输入要写的数据,长度！", "MEM写数据块0失败！", "Parvex");
        row("memRead1", "Corvane_MemReadAddr1", "memLen1", "memData1", true, false,
            "请输入读数据长度", "MEM读数据块1失败！ ", "Parvex");
        row("memWrite1", "Corvane_MemWriteAddr1", "memLen1", "memData1", false, false,
            "请输入要写入的数据,长度！", "MEM写数据块0失败！", "Parvex DEMO");
    }

    // The widgets and texts of the current row.
    Handler current() const {
        // QFETCH reads the row of the running data-driven test, so this works only inside a test
        // function that has a _data function.
        QFETCH(QString, button);
        QFETCH(QString, operation);
        QFETCH(QString, lengthField);
        QFETCH(QString, dataField);
        QFETCH(bool, isRead);
        QFETCH(bool, yields);
        QFETCH(QString, inputMessage);
        QFETCH(QString, failureMessage);
        QFETCH(QString, closedTitle);
        Handler h;
        // Widgets are found by object name anywhere under host_, which holds both tabs; a renamed
        // widget gives a null pointer here.
        h.button = host_->findChild<QPushButton*>(button);
        h.length = host_->findChild<QLineEdit*>(lengthField);
        h.data = host_->findChild<QPlainTextEdit*>(dataField);
        h.operation = operation;
        h.isRead = isRead;
        h.yields = yields;
        h.inputMessage = inputMessage;
        h.failureMessage = failureMessage;
        h.closedTitle = closedTitle;
        return h;
    }

    QPushButton* buttonNamed(const QString& name) const {
        return host_->findChild<QPushButton*>(name);
    }

    // Exactly one box with this text and title, a warning icon and only an Ok button.
    void expectOnlyBox(const QString& text, const QString& title) const {
        QCOMPARE(int(boxes().size()), 1);
        QCOMPARE(boxes()[0].text, text);
        QCOMPARE(boxes()[0].title, title);
        QCOMPARE(boxes()[0].icon, QMessageBox::Warning);
        QCOMPARE(boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    // One library call, of the row's operation; its record.
    AdapterCall onlyCall(const Handler& h) const {
        const auto calls = recorder_->calls();
        // The checks sit in a lambda because QCOMPARE returns from the function it is in, and that
        // function must return void. On failure the test is marked failed and the caller still
        // gets a record.
        [&] {
            QCOMPARE(int(calls.size()), 1);
            QCOMPARE(QString::fromStdString(calls[0].operation), h.operation);
        }();
        // An empty record stands in when nothing was called, so a failed count does not index an
        // empty list.
        return calls.empty() ? AdapterCall{} : calls[0];
    }

    // A length and data typed, the button pressed.
    void press(const Handler& h, const QString& length, const QString& data) {
        h.length->setText(length);
        h.data->setPlainText(data);
        // The click runs the handler, and any box it shows, before it returns.
        h.button->click();
    }

private slots:
    void initTestCase() { TabbedTest::useFreshSimulator(); }

    // Each test gets a new recorded library and box recorder, and a reset board opened directly
    // through the recorder with the open flag set. The tabs sit under a bare host widget with no
    // frmMain, so no plug routine is set and no tab is hidden.
    void init() {
        library_ = std::make_unique<TabbedTest::RecordedLibrary>();
        recorder_ = &library_->recorder;
        boxRecorder_ = std::make_unique<TabbedTest::BoxRecorder>();
        TabbedTest::sim().reset();
        QVERIFY(recorder_->Corvane_OpenDevice(0) != CORVANE_INVALID_HANDLE);
        Module1::DevOpened = Module1::True;
        // The open call is cleared so that each test counts only the calls its button makes.
        recorder_->clear();
        host_ = std::make_unique<QWidget>();
        epp_ = new EppTab(host_.get());
        mem_ = new MemTab(host_.get());
    }

    void cleanup() {
        // The tabs go first, while the library and box recorder they call still exist; the
        // library's destructor then detaches the adapter.
        host_.reset();
        boxRecorder_.reset();
        recorder_ = nullptr;
        library_.reset();
    }

    // frmMain::deviceControls puts these two lists first, so their order is the order in which
    // enablebtn switches them.
    void deviceControlsInOrder() {
        auto names = [](const QList<QWidget*>& controls) {
            QStringList list;
            for (auto* c : controls)
                list << c->objectName();
            return list;
        };
        QCOMPARE(names(epp_->deviceControls()),
                 QStringList({"eppRead0", "eppWrite0", "eppRead1", "eppWrite1"}));
        QCOMPARE(names(mem_->deviceControls()),
                 QStringList({"memRead0", "memWrite0", "memRead1", "memWrite1"}));
    }

    // Every caption reads whole once the tabs are on show, whatever the font's width.
    void captionsShowWhole() {
        // The host must be shown and exposed so the labels get their real widths; the two tabs
        // hold 20 labels between them.
        host_->resize(600, 600);
        host_->show();
        QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
        const auto labels = host_->findChildren<QLabel*>();
        QCOMPARE(int(labels.size()), 20);
        for (const QLabel* label : labels)
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->objectName()));
    }

    void inputMessage_data() { handlers(Rows::All); }
    void inputMessage() {
        const Handler h = current();
        QVERIFY(h.button && h.length && h.data);
        struct Case {
            QString length, data;
        };
        // Empty, zero, blank and non-digit lengths all convert to 0 and are refused; writes also
        // refuse empty data with a valid length. Each refusal leaves both fields as typed and
        // calls nothing.
        QList<Case> cases{{"", "0102"}, {"0", "0102"}, {"  ", "0102"}, {"G", "0102"}};
        if (!h.isRead)
            cases.append(Case{"2", ""});
        for (const auto& c : cases) {
            boxes().clear();
            press(h, c.length, c.data);
            CHECK(expectOnlyBox(h.inputMessage, Parvex));
            QCOMPARE(h.length->text(), c.length);
            QCOMPARE(h.data->toPlainText(), c.data);
        }
        QVERIFY(recorder_->calls().empty());
    }

    void closedAdapter_data() { handlers(Rows::All); }
    void closedAdapter() {
        const Handler h = current();
        // The recorder still has the board open; the cleared flag alone makes every button refuse
        // with the not-open box.
        Module1::DevOpened = Module1::False;
        press(h, "2", "0102");
        CHECK(expectOnlyBox(NotOpen, h.closedTitle));
        QCOMPARE(h.length->text(), QString("2"));
        QCOMPARE(h.data->toPlainText(), QString("0102"));
        QVERIFY(recorder_->calls().empty());
    }

    // A length the buffer cannot hold is refused before anything else is done, even
    // before the open flag is looked at.
    void lengthLimit_data() { handlers(Rows::All); }
    void lengthLimit() {
        const Handler h = current();
        // 0x1000 pairs fill the buffer exactly; pastBuffer carries one pair more.
        const QString fullBuffer = QString("A5").repeated(Module1::TransferBufferSize);
        const QString pastBuffer = fullBuffer + "A5";
        struct Case {
            QString length, data;
            bool open;
        };
        // 1001 is one byte past the buffer; FFFFFFFF and 123456789 exceed 0x7FFFFFFF and come back
        // flagged too large. The last case has the flag cleared and still gets the limit box, not
        // the not-open box.
        const QList<Case> refused{{"1001", pastBuffer, true},
                                  {"FFFFFFFF", "0102", true},
                                  {"123456789", "0102", true},
                                  {"1001", pastBuffer, false}};
        for (const auto& c : refused) {
            boxes().clear();
            Module1::DevOpened = c.open ? Module1::True : Module1::False;
            press(h, c.length, c.data);
            CHECK(expectOnlyBox(LengthLimit, Parvex));
            QCOMPARE(h.length->text(), c.length);
            QCOMPARE(h.data->toPlainText(), c.data);
        }
        QVERIFY(recorder_->calls().empty());

        // The whole buffer is still allowed.
        boxes().clear();
        Module1::DevOpened = Module1::True;
        press(h, "1000", fullBuffer);
        QVERIFY(boxes().empty());
        const AdapterCall call = onlyCall(h);
        // The first argument is the length asked for: hex 1000 is 4096, the buffer's size.
        QCOMPARE(call.args.at(0), int64_t(Module1::TransferBufferSize));
        QCOMPARE(h.length->text(), QString("1000"));
        // Reads show what the board returned; writes send all 4096 bytes of A5.
        if (h.isRead)
            QCOMPARE(h.data->toPlainText(), groups(call.read));
        else
            QCOMPARE(call.written, std::vector<uint8_t>(Module1::TransferBufferSize, 0xA5));
    }

    void failure_data() { handlers(Rows::All); }
    void failure() {
        const Handler h = current();
        // The simulator fails the one transfer this click makes, so the call's result is 0.
        TabbedTest::sim().failNextTransfers(1);
        press(h, "4", "01020304");
        CHECK(expectOnlyBox(h.failureMessage, Parvex));
        const AdapterCall call = onlyCall(h);
        QCOMPARE(call.result, int64_t(0));
        QVERIFY(call.lengthOut.has_value());
        // On failure the length field still shows, in hex, the count the library left, and the
        // data field keeps what was typed.
        QCOMPARE(h.length->text(), hex(*call.lengthOut));
        QCOMPARE(h.data->toPlainText(), QString("01020304"));
        QCOMPARE(Module1::DevOpened, Module1::True);
    }

    void shortCount_data() { handlers(Rows::All); }
    void shortCount() {
        const Handler h = current();
        // The board moves 5 of the 8 bytes asked for: no box, the length field shows 5, and a read
        // shows only those 5 bytes.
        TabbedTest::sim().shortenNextCount(5);
        press(h, "8", "0102030405060708");
        QVERIFY(boxes().empty());
        const AdapterCall call = onlyCall(h);
        QCOMPARE(call.args.at(0), int64_t(8));
        QCOMPARE(call.lengthOut, std::optional<uint32_t>(5));
        QCOMPARE(h.length->text(), QString("5"));
        if (h.isRead) {
            QCOMPARE(int(call.read.size()), 5);
            QCOMPARE(h.data->toPlainText(), groups(call.read));
        }
    }

    // A count the buffer cannot have held: reads show the whole buffer and no more;
    // reads and writes alike put the count back as the library left it.
    void countAboveBuffer_data() { handlers(Rows::All); }
    void countAboveBuffer() {
        const Handler h = current();
        // The recorder reports 5000 bytes done for a request of 8, more than the 4096 the buffer
        // holds; 5000 is 0x1388, which the length field shows.
        recorder_->reportNextCount(5000);
        press(h, "8", "0102030405060708");
        QVERIFY(boxes().empty());
        const AdapterCall call = onlyCall(h);
        QCOMPARE(call.lengthOut, std::optional<uint32_t>(5000));
        if (h.isRead) {
            std::vector<uint8_t> shown = call.read;
            // A read shows the bytes the call returned, padded with zeros up to the whole buffer
            // and nothing beyond it.
            shown.resize(Module1::TransferBufferSize, 0);
            QCOMPARE(h.data->toPlainText(), groups(shown));
        } else {
            // A write still sends only the 8 bytes typed.
            QCOMPARE(call.written, bytes(QByteArray::fromHex("0102030405060708")));
        }
        QCOMPARE(h.length->text(), QString("1388"));
    }

    // Without a library memRead0 goes on as after a successful call; the others report
    // the failure.
    void libraryMissing_data() { handlers(Rows::All); }
    void libraryMissing() {
        const Handler h = current();
        // An adapter whose loader finds no library takes the recorder's place. The row's yields
        // flag singles out memRead0, which shows four zero bytes and no box. The other buttons
        // show their failure box and keep the typed data, and every button leaves the length field
        // at 4.
        ApiAdapter missing([] { return ApiLoadResult{nullptr, "not found"}; });
        Module1::setAdapter(&missing, &missing);
        press(h, "4", "01020304");
        QCOMPARE(h.length->text(), QString("4"));
        if (h.yields) {
            QVERIFY(boxes().empty());
            QCOMPARE(h.data->toPlainText(), QString("00 00 00 00 "));
        } else {
            CHECK(expectOnlyBox(h.failureMessage, Parvex));
            QCOMPARE(h.data->toPlainText(), QString("01020304"));
        }
    }

    // Writes send the whole pairs typed and nothing else.
    void writeClamp_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QByteArray>("sent");
        for (const char* button : {"eppWrite0", "eppWrite1", "memWrite0", "memWrite1"}) {
            auto row = [button](const char* name, const char* length, const char* data,
                                const char* sent) {
                QTest::addRow("%s %s", button, name) << QString(button) << QString(length)
                                                     << QString(data) << QByteArray::fromHex(sent);
            };
            // Seven characters hold three whole pairs, so only A1B2C3 goes out although 0x10 bytes
            // were asked for.
            row("seven characters", "10", "A1B2C3D", "A1B2C3");
            row("five characters", "3", "A1B2C", "A1B2");
            row("shorter data", "10", "0102", "0102");
            row("blank spoils a pair", "2", "01 02", "0100");
            row("line break takes a pair", "3", "01\n02", "010200");
            row("lower case", "2", "a1b2", "A1B2");
            // A single character is no pair: nothing is sent and the length field shows 0.
            row("half a pair only", "5", "A", "");
        }
    }
    void writeClamp() {
        QFETCH(QString, button);
        QFETCH(QString, length);
        QFETCH(QString, data);
        QFETCH(QByteArray, sent);
        auto* b = buttonNamed(button);
        QVERIFY(b);
        // The length and data fields are found inside the button's own frame, which holds one of
        // each.
        auto* frame = b->parentWidget();
        auto* lengthField = frame->findChild<QLineEdit*>();
        auto* dataField = frame->findChild<QPlainTextEdit*>();
        lengthField->setText(length);
        dataField->setPlainText(data);
        b->click();
        QVERIFY(boxes().empty());
        const auto calls = recorder_->calls();
        QCOMPARE(int(calls.size()), 1);
        QCOMPARE(calls[0].written, bytes(sent));
        // Afterwards the length field gives the number of bytes sent, in hex.
        QCOMPARE(lengthField->text(), hex(uint32_t(sent.size())));
    }

    // Address, data written, address moved on, data read back, through the four buttons.
    void eppRam() {
        // Writing one byte to block 1 sets the board's EPP address to 0x20.
        epp_->eppLen1->setText("1");
        epp_->eppData1->setPlainText("20");
        epp_->eppWrite1->click();
        QCOMPARE(TabbedTest::sim().status().eppAddress, uint8_t(0x20));

        epp_->eppLen0->setText("3");
        epp_->eppData0->setPlainText("A1B2C3");
        // Three bytes written to block 0 land at 0x20, 0x21 and 0x22.
        epp_->eppWrite0->click();
        const auto ram = TabbedTest::sim().readEppRam();
        QCOMPARE(std::vector<uint8_t>(ram.begin() + 0x20, ram.begin() + 0x23),
                 bytes(QByteArray::fromHex("A1B2C3")));
        QCOMPARE(epp_->eppLen0->text(), QString("3"));

        epp_->eppLen1->setText("2");
        // Reading block 1 returns the address, now moved on by the three bytes to 0x23, once per
        // byte asked for.
        epp_->eppRead1->click();
        QCOMPARE(epp_->eppData1->toPlainText(), QString("23 23 "));

        epp_->eppLen1->setText("1");
        epp_->eppData1->setPlainText("20");
        epp_->eppWrite1->click();
        // With the address back at 0x20, a length typed as 0003 reads the three bytes back,
        // replaces the old text and is shown again as 3.
        epp_->eppLen0->setText("0003");
        epp_->eppData0->setPlainText("old");
        epp_->eppRead0->click();
        QCOMPARE(epp_->eppData0->toPlainText(), QString("A1 B2 C3 "));
        QCOMPARE(epp_->eppLen0->text(), QString("3"));
        QVERIFY(boxes().empty());
    }

    // The LED latch takes the last byte written; both addresses read the switches.
    void memBoard_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("switches");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("leds");
        // Writes leave the typed data in the field and set the LEDs to the last byte, so 5AC3
        // gives 0xC3. Reads fill the field with the switch value once per byte and leave the LEDs
        // at 0.
        QTest::newRow("memWrite0") << "memWrite0"
                                   << "2"
                                   << "5AC3" << 0xFF << "5AC3" << 0xC3;
        QTest::newRow("memWrite1") << "memWrite1"
                                   << "1"
                                   << "A5" << 0xFF << "A5" << 0xA5;
        QTest::newRow("memRead0") << "memRead0"
                                  << "2"
                                  << "" << 0x3C << "3C 3C " << 0x00;
        QTest::newRow("memRead1") << "memRead1"
                                  << "3"
                                  << "" << 0xE7 << "E7 E7 E7 " << 0x00;
    }
    void memBoard() {
        QFETCH(QString, button);
        QFETCH(QString, length);
        QFETCH(QString, data);
        QFETCH(int, switches);
        QFETCH(QString, shown);
        QFETCH(int, leds);
        // The switches are set before the click so that reads return this value.
        TabbedTest::sim().setSwitches(uint8_t(switches));
        auto* b = buttonNamed(button);
        QVERIFY(b);
        auto* lengthField = b->parentWidget()->findChild<QLineEdit*>();
        auto* dataField = b->parentWidget()->findChild<QPlainTextEdit*>();
        lengthField->setText(length);
        dataField->setPlainText(data);
        b->click();
        QVERIFY(boxes().empty());
        QCOMPARE(dataField->toPlainText(), shown);
        QCOMPARE(lengthField->text(), length);
        QCOMPARE(TabbedTest::sim().status().leds, uint8_t(leds));
    }

    // Only memRead0 lets a posted event run before it is done.
    void eventsDuringTransfer_data() { handlers(Rows::All); }
    void eventsDuringTransfer() {
        const Handler h = current();
        bool ran = false;
        bool whileRunning = false;
        // A queued call posted before the click runs during it only if the handler processes
        // events. It then sees the length field still as typed, 0004, before the handler rewrites
        // it as 4.
        QMetaObject::invokeMethod(
            this,
            [&] {
                ran = true;
                whileRunning = h.length->text() == QLatin1String("0004");
            },
            Qt::QueuedConnection);
        press(h, "0004", "01020304");
        QCOMPARE(ran, h.yields);
        QCOMPARE(whileRunning, h.yields);
        QCOMPARE(h.length->text(), QString("4"));
        // Spins the event loop until the queued call has run, so nothing is left pending for the
        // next test.
        QTRY_VERIFY(ran);
    }

    // A second click inside memRead0's loop runs a whole read of its own; the outer run
    // then finishes with its own bytes and length.
    void memRead0NestedClick() {
        // The outer read is made while the switches read 0x11. The nested read runs from inside
        // the outer one's event processing and sees 0x22 and two bytes.
        TabbedTest::sim().setSwitches(0x11);
        QString nestedData;
        QString nestedLength;
        QMetaObject::invokeMethod(
            this,
            [&] {
                TabbedTest::sim().setSwitches(0x22);
                mem_->memLen0->setText("2");
                mem_->memRead0->click();
                nestedData = mem_->memData0->toPlainText();
                nestedLength = mem_->memLen0->text();
            },
            Qt::QueuedConnection);
        mem_->memLen0->setText("8");
        mem_->memRead0->click();
        QCOMPARE(nestedData, QString("22 22 "));
        QCOMPARE(nestedLength, QString("2"));
        // The outer read's bytes were taken before the nested click, so it still shows eight bytes
        // of 0x11 and puts back its own length of 8.
        QCOMPARE(mem_->memData0->toPlainText(), QString("11 11 11 11 11 11 11 11 "));
        QCOMPARE(mem_->memLen0->text(), QString("8"));
        QCOMPARE(recorder_->operations(),
                 std::vector<std::string>({"Corvane_MemReadAddr0", "Corvane_MemReadAddr0"}));
        QVERIFY(boxes().empty());
    }

    // The tab closed while memRead0 lets events run: the read finishes without it.
    void memRead0TabGoneMidway() {
        QPointer<QPlainTextEdit> data = mem_->memData0;
        // Destroying the host inside memRead0's event processing deletes the tab and its fields,
        // which the QPointer going null confirms. The click still returns with its one library
        // call and no box.
        QMetaObject::invokeMethod(
            this, [&] { host_.reset(); }, Qt::QueuedConnection);
        mem_->memLen0->setText("10");
        mem_->memRead0->click();
        QVERIFY(!data);
        QCOMPARE(int(recorder_->calls().size()), 1);
        QVERIFY(boxes().empty());
    }

    // A removal handled inside memRead0's loop closes the form's connection; the read
    // still shows every byte it had read.
    void memRead0PlugRemovedMidway() {
        TabbedTest::sim().setSwitches(0x5A);
        // A full form this time, so the plug notification reaches enablebtn through the form's
        // hidden button.
        frmMain form;
        form.Form_Load();
        // Load hides the MEM tab; it is shown again here so it can be the current one.
        form.SSTab1->setTabVisible(1, true);
        form.SSTab1->setCurrentIndex(1);
        form.show();
        QCOMPARE(Module1::DevOpened, Module1::True);
        QVERIFY(form.memTab->memRead0->isEnabled());
        recorder_->clear();
        boxes().clear();

        bool closedInside = false;
        QMetaObject::invokeMethod(
            this,
            [&] {
                // The simulated board is unplugged, then events run until the form's plug handler
                // has cleared the open flag, all inside the read's event processing.
                TabbedTest::sim().unplug();
                closedInside = QTest::qWaitFor([] { return Module1::DevOpened == Module1::False; });
            },
            Qt::QueuedConnection);
        form.memTab->memLen0->setText("10");
        form.memTab->memRead0->click();

        QVERIFY(closedInside);
        // 0x10 is 16 bytes of the switch value 0x5A, all shown although the device was closed
        // midway. The title and the disabled button come from enablebtn.
        QCOMPARE(form.memTab->memData0->toPlainText(), QString("5A ").repeated(16));
        QCOMPARE(form.memTab->memLen0->text(), QString("10"));
        QCOMPARE(form.windowTitle(), frmMain::closedTitle());
        QVERIFY(!form.memTab->memRead0->isEnabled());
        QCOMPARE(recorder_->operations(),
                 std::vector<std::string>({"Corvane_MemReadAddr0", "Corvane_CloseDevice"}));
        QVERIFY(boxes().empty());
        // Closing runs Form_Unload while the recorded library still exists; with the flag already
        // cleared it makes no second close.
        form.close();
    }

    // The boxes are real message boxes when no test stands in for the person.
    void realMessageBox() {
        // Without a recorder the box is a real modal one, and its own event loop keeps the timer
        // running. Every 10 ms the timer looks for the active modal box, records it and presses
        // Ok.
        boxRecorder_.reset(); // real boxes from here on
        MessageBoxRecord seen;
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = {box->text(), box->windowTitle(), box->icon(), box->standardButtons()};
            closer.stop();
            box->button(QMessageBox::Ok)->click();
        });
        // The timer starts before the click, since the click does not return until the box is
        // closed.
        closer.start();
        Module1::DevOpened = Module1::False;
        mem_->memLen1->setText("2");
        mem_->memData1->setPlainText("0102");
        mem_->memWrite1->click();
        QCOMPARE(seen.text, NotOpen);
        QCOMPARE(seen.title, QString("Parvex DEMO"));
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
};

// QTEST_MAIN builds the QApplication the tabs and boxes need and runs each private slot as a test,
// with init and cleanup around it.
QTEST_MAIN(ParallelTabsTest)
#include "ParallelTabsTest.moc"
