// SPDX-License-Identifier: MIT
// The tabbed demo under a storm of plug events that come through the library's own notify
// thread, while its transfer buttons are clicked and message boxes are held open (one a
// real QMessageBox). Afterwards every event has been handled once and in order, and the
// open flag, the twenty device controls and the title follow the last one.
#include "DigitalIoTab.h"
#include "EepromTab.h"
#include "I2cStreamTab.h"
#include "Module1.h"
#include "StormSupport.h"
#include "TabbedTestSupport.h"
#include "frmMain.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include <random>
#include <set>

using namespace TabbedTest;

namespace {

constexpr size_t BlockSize = 16; // the bytes each write and read moves, from address 0

const QString AddressPrompt = QStringLiteral("请输入数据单元起始地址！");
const QString FailedOpen = QStringLiteral("打开设备失败!");

// Every box a storm may bring: the prompt the test asks for, a failed open, and the
// failures of transfers that raced a removal.
const QStringList StormBoxes = {AddressPrompt,
                                FailedOpen,
                                QStringLiteral("读E2PROM数据失败！"),
                                QStringLiteral("流模式读写数据失败！"),
                                QStringLiteral("发送LED状态值失败！"),
                                QStringLiteral("MEM地址方式读拔码开关状态失败！ "),
                                QStringLiteral("设备未打开！")};

// The twenty device controls are enabled, and the title says so, exactly when `open`.
bool displayShows(const frmMain& form, bool open) {
    for (QWidget* control : form.deviceControls())
        if (control->isEnabled() != open)
            return false;
    return form.windowTitle() == (open ? frmMain::openTitle() : frmMain::closedTitle());
}

} // namespace

class TabbedStormTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        useFreshSimulator();
        qInfo("seed %u (set SOAK_SEED to repeat)", Soak::seed());
    }

    void storm_data() {
        QTest::addColumn<bool>("endPlugged");
        QTest::newRow("ends plugged in") << true;
        QTest::newRow("ends pulled out") << false;
    }

    void storm() {
        QFETCH(bool, endPlugged);
        std::mt19937 rng(Soak::seed() + (endPlugged ? 1 : 0));
        LoadedForm f; // plugged in, a 24C02, Load done
        EepromTab& eeprom = *f.form.eepromTab;
        I2cStreamTab& stream = *f.form.i2cStreamTab;
        DigitalIoTab& io = *f.form.digitalIoTab;

        Soak::HeldBoxes held;
        // The prompts asked for below are held a while, so that many events pass inside
        // them; other boxes briefly, and not at all deep inside others.
        held.holdMs = [&](const MessageBoxRecord& box, int depth) {
            if (box.text == AddressPrompt)
                return 10 + int(rng() % 40);
            return depth <= 3 ? int(rng() % 8) : 0;
        };

        eeprom.eppromtype[1]->click();
        std::set<std::vector<uint8_t>> written{Soak::storedBlock(0, BlockSize)};
        {
            auto image = sim().readChip();
            std::copy_n(Soak::storedBlock(0, BlockSize).begin(), BlockSize, image.begin());
            sim().writeChip(image);
        }
        eeprom.WrDataAddr->setText("0");
        eeprom.WrDataLen->setText("10");
        eeprom.RdDataAddr->setText("0");
        eeprom.RdDataLen->setText("10");
        stream.I2CWRLen->setText("2");
        stream.I2CWRBuf->setPlainText("A000"); // the chip's write address, cell 0
        stream.I2CRDLen->setText("10");

        // A block shown after a read is one of those written, never a mixture.
        int reads = 0;
        const auto checkShown = [&](QPlainTextEdit* box) {
            const QString text = box->toPlainText();
            if (text.isEmpty())
                return true; // the read failed, or its button was disabled
            ++reads;
            const auto bytes = Soak::bytesOfHexText(text);
            return bytes && written.count(*bytes) == 1;
        };

        const uint64_t firstEvent = sim().status().plugEvents;
        Soak::PlugStorm storm(
            sim(), {2500, std::chrono::milliseconds(20000), 40, static_cast<uint32_t>(rng())});
        storm.start();
        int rounds = 0;
        bool realBoxShown = false;
        while (!storm.finished()) {
            ++rounds;
            // Between clicks, nothing is open and the display follows the flag.
            QVERIFY(held.depth == 0 && displayShows(f.form, Module1::DevOpened == Module1::True));
            if (!realBoxShown && storm.events() >= 300) {
                // A real box this once; the events meanwhile are handled in its own loop,
                // and the boxes they raise go to the hook again.
                realBoxShown = true;
                setMessageBoxHook({});
                Soak::EventCounter inside(f.form.DEV_NOTIFY_ROUTINE,
                                          Module1::DeviceNotifyEvent::eventType());
                Soak::RealBoxCloser closer(
                    AddressPrompt,
                    [&](qint64 ms) { return (ms >= 150 && inside.count >= 3) || ms >= 10000; },
                    [&] { held.install(); });
                eeprom.RdDataAddr->clear();
                eeprom.eepromRdDate_Click();
                eeprom.RdDataAddr->setText("0");
                held.install();
                QVERIFY2(inside.count >= 3, "plug events handled inside the real box");
                QVERIFY(!closer.closed.isEmpty());
                const MessageBoxRecord& box = closer.closed.last();
                QCOMPARE(box.text, AddressPrompt);
                QCOMPARE(box.title, QString("Parvex"));
                QCOMPARE(box.icon, QMessageBox::Warning);
                for (const auto& inner : closer.closed)
                    QVERIFY2(StormBoxes.contains(inner.text), qPrintable(inner.text));
                continue;
            }
            switch (rng() % 9) {
            case 0: {
                const int k = int(rng() % Soak::StoredBlockCount);
                written.insert(Soak::storedBlock(k, BlockSize));
                eeprom.WrDataBuf->setPlainText(Soak::hexText(Soak::storedBlock(k, BlockSize)));
                eeprom.eepromWrDate->click();
                break;
            }
            case 1:
                eeprom.RdDataBuf->clear();
                eeprom.eepromRdDate->click();
                QVERIFY2(checkShown(eeprom.RdDataBuf), qPrintable(eeprom.RdDataBuf->toPlainText()));
                break;
            case 2:
                stream.I2CRDBuf->clear();
                stream.StreamICRW->click();
                QVERIFY2(checkShown(stream.I2CRDBuf), qPrintable(stream.I2CRDBuf->toPlainText()));
                break;
            case 3:
                io.Led[int(rng() % 8)]->click();
                break;
            case 4:
                io.evtbtrefresh->click();
                break;
            case 5:
                f.form.SSTab1->setCurrentIndex(2 + int(rng() % 2));
                break;
            case 6:
                if (rng() % 3 == 0) {
                    // The address check comes before the open flag's: a box whatever the
                    // state, held open while the storm goes on.
                    eeprom.RdDataAddr->clear();
                    eeprom.eepromRdDate_Click();
                    eeprom.RdDataAddr->setText("0");
                }
                break;
            default:
                QTest::qWait(int(rng() % 3));
            }
            QCoreApplication::processEvents();
        }
        QVERIFY(realBoxShown);
        // The switches the last open reads.
        const uint8_t switches = static_cast<uint8_t>(rng());
        sim().setSwitches(switches);
        Soak::drainAndCheck(storm, f.library, firstEvent, endPlugged, held, FailedOpen,
                            {rounds, reads});
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(Module1::DevOpened, endPlugged ? Module1::True : Module1::False);
        QCOMPARE(f.form.deviceControls().size(), 20);
        QVERIFY(displayShows(f.form, endPlugged));
        for (const auto& box : held.boxes) {
            QVERIFY2(StormBoxes.contains(box.text), qPrintable(box.text));
            QVERIFY(box.title == "Parvex" || box.title == "Parvex DEMO");
        }

        if (endPlugged) {
            // The open's LED sends and switch read reached the board, and a read goes
            // through with no box.
            uint8_t leds = 0;
            for (int i = 0; i < 8; ++i)
                if (io.Led[i]->isChecked())
                    leds |= static_cast<uint8_t>(0x80 >> i);
            QCOMPARE(sim().status().leds, leds);
            for (int k = 0; k < 8; ++k)
                QCOMPARE(io.swit[k]->isChecked(), (switches >> k & 1) == 0);
            const auto boxesBefore = held.boxes.size();
            eeprom.RdDataBuf->clear();
            eeprom.eepromRdDate->click();
            QCOMPARE(held.boxes.size(), boxesBefore);
            QVERIFY(!eeprom.RdDataBuf->toPlainText().isEmpty());
            QVERIFY(checkShown(eeprom.RdDataBuf));
        }
        const auto image = sim().readChip();
        QVERIFY(written.count({image.begin(), image.begin() + BlockSize}) == 1);

        // Unload after the storm: unregister, and close only when open.
        f.library.recorder.clear();
        QVERIFY(f.form.close());
        QStringList expected{"Corvane_SetDeviceNotify"};
        if (endPlugged)
            expected << "Corvane_CloseDevice";
        QCOMPARE(f.library.operations(), expected);
    }

    // An attach whose open fails shows a box; inside it the adapter is pulled and plugged
    // in again, and that attach opens. The last event was an attach that opened, so the
    // program ends up open.
    void attachInsideFailedOpenBox() {
        sim().unplug();
        RecordedLibrary library;
        int boxes = 0;
        bool reopenedInside = false;
        const auto opened = [&] {
            int n = 0;
            for (const auto& call : library.recorder.calls())
                n +=
                    call.operation == "Corvane_OpenDevice" && call.result != CORVANE_INVALID_HANDLE;
            return n;
        };
        setMessageBoxHook([&](const MessageBoxRecord& box) {
            if (++boxes == 1 && box.text == FailedOpen) {
                sim().unplug();
                sim().plug();
                reopenedInside = QTest::qWaitFor([&] { return opened() == 1; }, 10000);
            }
            return QMessageBox::Ok;
        });
        frmMain form;
        form.Form_Load();
        QCOMPARE(Module1::DevOpened, Module1::False);
        sim().failNextOpen();
        sim().plug();
        QTRY_VERIFY_WITH_TIMEOUT(reopenedInside, 10000);
        QTRY_COMPARE(library.plugCalls().size(), 4); // Load's open, then open, close, open
        QCOMPARE(boxes, 1);
        QCOMPARE(Module1::DevOpened, Module1::True);
        QVERIFY(displayShows(form, true));
        setMessageBoxHook({});
    }
};

QTEST_MAIN(TabbedStormTest)
#include "tabbed_storm_test.moc"
