// SPDX-License-Identifier: MIT
// The property-sheet demo, running its sheet modally as the program does, under a storm of
// plug events that come through the library's own notify thread, while the pages' buttons
// are clicked and message boxes are held open (one a real QMessageBox). Between clicks the
// display always follows the open flag; afterwards every event has been handled once and
// in order, and the flag, the five device buttons and the caption follow the last one.
// One process per test function: the pages are program-wide objects.
#include "CtrlSheet.h"
#include "DemoApp.h"
#include "DemoGlobals.h"
#include "Dialog.h"
#include "EeprPage.h"
#include "I2CSPage.h"
#include "OtherPage.h"
#include "SheetTestSupport.h"
#include "StormSupport.h"
#include "resource.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <random>
#include <set>

using corvanex::sim::SimControl;

namespace {

constexpr size_t BlockSize = 16; // the bytes each EEPROM and stream transfer moves, from 0

const QString PluggedIn = QStringLiteral("Parvex **设备已插上");
const QString PulledOut = QStringLiteral("Parvex **设备已拔出");
const QString FailedOpen = QStringLiteral("打开设备失败!");

// The boxes a storm may bring besides the help text: a failed open, the single-byte
// write's report, and the failures of transfers that raced a removal. "设备未打开！" is
// not among them: a button is only clicked while enabled, that is while the flag is set.
const QStringList StormBoxes = {FailedOpen,
                                QStringLiteral("I2C读数据失败！"),
                                QStringLiteral("I2C写数据成功！"),
                                QStringLiteral("I2C写数据失败！"),
                                QStringLiteral("流模式读写数据失败！"),
                                QStringLiteral("读E2PROM数据失败！")};

CHostDlg* host() {
    return qobject_cast<CHostDlg*>(g_hNotifyWnd.load());
}

template <class W> W* item(CPropertyPage& page, int id) {
    return qobject_cast<W*>(page.GetDlgItem(id));
}

struct DeviceButton {
    CPropertyPage* page;
    int id;
};
const DeviceButton DeviceButtons[] = {{&g_pageI2CS, IDC_STREAM_RW},
                                      {&g_pageEepr, IDC_EEPR_WRITE},
                                      {&g_pageEepr, IDC_EEPR_READ},
                                      {&g_pageOther, IDC_BYTE_READ},
                                      {&g_pageOther, IDC_BYTE_WRITE}};

// The buttons of the pages that have a window, and the caption, show `open`.
bool displayShows(bool open, int* buttonsSeen = nullptr) {
    int seen = 0;
    for (const DeviceButton& b : DeviceButtons) {
        if (QWidget* control = b.page->GetDlgItem(b.id)) {
            ++seen;
            if (control->isEnabled() != open)
                return false;
        }
    }
    if (buttonsSeen)
        *buttonsSeen = seen;
    return g_pSheet->windowTitle() == (open ? PluggedIn : PulledOut);
}

void showTab(int index) {
    g_pSheet->GetTabControl()->setCurrentIndex(index);
}

} // namespace

class SheetStormTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qInfo("seed %u (set SOAK_SEED to repeat)", Soak::seed()); }
    void init() { SimControl().reset(); }

    void storm_data();
    void storm();
    void attachInsideFailedOpenBox();

private:
    // Runs the program; `inside` runs within the sheet's modal run, which OK then ends.
    void runProgram(const std::function<void()>& inside);
    void stormInside(bool endPlugged, RecordedLibrary& library);
};

void SheetStormTest::runProgram(const std::function<void()>& inside) {
    bool ran = false;
    QTimer::singleShot(0, qApp, [&] {
        ran = true;
        inside();
        // A check that failed half-way must not leave the program running.
        if (g_pSheet && g_pSheet->isVisible())
            g_pSheet->GetDlgItem(IDOK)->click();
    });
    QCOMPARE(theApp.InitInstance(), FALSE);
    QVERIFY(ran);
    QVERIFY(!g_pSheet);
    QVERIFY(!g_hNotifyWnd.load());
}

void SheetStormTest::storm_data() {
    QTest::addColumn<bool>("endPlugged");
    QTest::newRow("ends plugged in") << true;
    QTest::newRow("ends pulled out") << false;
}

void SheetStormTest::storm() {
    QFETCH(bool, endPlugged);
    RecordedLibrary library;
    runProgram([&] { stormInside(endPlugged, library); });
    if (QTest::currentTestFailed())
        return;
    // Shut-down after the storm: close and unregister, last of all.
    const auto ops = library.recorder.operations();
    QVERIFY(ops.size() >= 2);
    QCOMPARE(ops[ops.size() - 2], std::string("Corvane_CloseDevice"));
    QCOMPARE(ops.back(), std::string("Corvane_SetDeviceNotify"));
    QCOMPARE(library.recorder.calls().back().args, (std::vector<int64_t>{0}));
}

void SheetStormTest::stormInside(bool endPlugged, RecordedLibrary& library) {
    std::mt19937 rng(Soak::seed() + (endPlugged ? 1 : 0));
    QVERIFY(g_pSheet && host() && host()->m_bOpen);
    QVERIFY(displayShows(true));

    Soak::HeldBoxes held;
    QString helpText;
    g_pSheet->GetDlgItem(IDHELP)->click();
    QCOMPARE(held.boxes.size(), 1);
    helpText = held.boxes[0].text;
    // Help is always at hand: held a while, so that many events pass inside it; other
    // boxes briefly, and not at all deep inside others.
    held.holdMs = [&](const MessageBoxRecord& box, int depth) {
        if (box.text == helpText)
            return 10 + int(rng() % 40);
        return depth <= 3 ? int(rng() % 8) : 0;
    };

    {
        auto image = SimControl().readChip();
        std::copy_n(Soak::storedBlock(0, BlockSize).begin(), BlockSize, image.begin());
        SimControl().writeChip(image);
    }
    std::set<std::vector<uint8_t>> written{Soak::storedBlock(0, BlockSize)};
    // A failed transfer sets its page's lengths to 0, so the fields are typed before each
    // click. The single byte goes away from the blocks.
    const auto line = [](CPropertyPage& page, int id, const QString& text) {
        item<QLineEdit>(page, id)->setText(text);
    };
    const auto fillOther = [&] {
        line(g_pageOther, IDC_CELL_ADDR, "F0");
        line(g_pageOther, IDC_BYTE_DATA, "5A");
    };
    const auto fillStream = [&] {
        line(g_pageI2CS, IDC_STREAM_WRITE_LEN, "2");
        item<QPlainTextEdit>(g_pageI2CS, IDC_STREAM_WRITE_DATA)->setPlainText("A000");
        line(g_pageI2CS, IDC_STREAM_READ_LEN, "10");
        item<QPlainTextEdit>(g_pageI2CS, IDC_STREAM_READ_DATA)->clear();
    };
    const auto fillEepr = [&](const std::vector<uint8_t>& block) {
        line(g_pageEepr, IDC_EEPR_WRITE_ADDR, "0");
        line(g_pageEepr, IDC_EEPR_WRITE_LEN, "10");
        item<QPlainTextEdit>(g_pageEepr, IDC_EEPR_WRITE_DATA)->setPlainText(Soak::hexText(block));
        line(g_pageEepr, IDC_EEPR_READ_ADDR, "0");
        line(g_pageEepr, IDC_EEPR_READ_LEN, "10");
        item<QPlainTextEdit>(g_pageEepr, IDC_EEPR_READ_DATA)->clear();
    };
    showTab(1);
    // The EEPROM page gets its window only during the storm.
    bool eeprShown = false;

    // A block shown after a read is one of those written, never a mixture.
    int reads = 0;
    const auto shownWhole = [&](QPlainTextEdit* box) {
        const QString text = box->toPlainText();
        if (text.isEmpty())
            return true; // the read failed, or its button was disabled
        ++reads;
        const auto bytes = Soak::bytesOfHexText(text);
        return bytes && written.count(*bytes) == 1;
    };
    const auto click = [](CPropertyPage& page, int id) { item<QPushButton>(page, id)->click(); };

    const uint64_t firstEvent = SimControl().status().plugEvents;
    library.recorder.clear();
    Soak::PlugStorm storm(SimControl(),
                          {2500, std::chrono::milliseconds(20000), 40, uint32_t(rng())});
    storm.start();
    bool realBoxShown = false;
    int rounds = 0;
    while (!storm.finished()) {
        ++rounds;
        // Between clicks, nothing is open and the display follows the flag.
        QVERIFY(held.depth == 0 && displayShows(host()->m_bOpen));
        if (!eeprShown && storm.events() >= 200) {
            // First shown now: the page takes the state there is.
            eeprShown = true;
            showTab(2);
            int buttons = 0;
            QVERIFY(displayShows(host()->m_bOpen, &buttons));
            QCOMPARE(buttons, 5);
            item<QRadioButton>(g_pageEepr, IDC_EEPR_24C01 + 1)->click(); // the fitted 24C02
            continue;
        }
        if (!realBoxShown && storm.events() >= 300) {
            // A real box this once; the events meanwhile are handled in its own loop, and
            // the boxes they raise go to the hook again.
            realBoxShown = true;
            setMessageBoxHook({});
            Soak::EventCounter inside(host(), KeyUpEvent::eventType());
            Soak::RealBoxCloser closer(
                helpText,
                [&](qint64 ms) { return (ms >= 150 && inside.count >= 3) || ms >= 10000; },
                [&] { held.install(); });
            g_pSheet->GetDlgItem(IDHELP)->click();
            held.install();
            QVERIFY2(inside.count >= 3, "plug events handled inside the real box");
            QVERIFY(!closer.closed.isEmpty());
            const MessageBoxRecord& box = closer.closed.last();
            QCOMPARE(box.text, helpText);
            QCOMPARE(box.title, QString("Parvex"));
            QCOMPARE(box.icon, QMessageBox::NoIcon);
            for (const auto& inner : closer.closed)
                QVERIFY2(inner.text == helpText || StormBoxes.contains(inner.text),
                         qPrintable(inner.text));
            continue;
        }
        switch (rng() % 10) {
        case 0:
            if (eeprShown) {
                const auto block =
                    Soak::storedBlock(int(rng() % Soak::StoredBlockCount), BlockSize);
                written.insert(block);
                fillEepr(block);
                click(g_pageEepr, IDC_EEPR_WRITE);
            }
            break;
        case 1:
            if (eeprShown) {
                fillEepr(Soak::storedBlock(0, BlockSize));
                click(g_pageEepr, IDC_EEPR_READ);
                auto* shown = item<QPlainTextEdit>(g_pageEepr, IDC_EEPR_READ_DATA);
                QVERIFY2(shownWhole(shown), qPrintable(shown->toPlainText()));
            }
            break;
        case 2: {
            fillStream();
            click(g_pageI2CS, IDC_STREAM_RW);
            auto* shown = item<QPlainTextEdit>(g_pageI2CS, IDC_STREAM_READ_DATA);
            QVERIFY2(shownWhole(shown), qPrintable(shown->toPlainText()));
            break;
        }
        case 3:
            fillOther();
            click(g_pageOther, IDC_BYTE_WRITE);
            break;
        case 4:
            fillOther();
            click(g_pageOther, IDC_BYTE_READ);
            break;
        case 5:
            showTab(int(rng() % (eeprShown ? 3 : 2)));
            break;
        case 6:
            if (rng() % 3 == 0)
                g_pSheet->GetDlgItem(IDHELP)->click();
            break;
        default:
            QTest::qWait(int(rng() % 3));
        }
        QCoreApplication::processEvents();
    }
    QVERIFY(eeprShown && realBoxShown);
    Soak::drainAndCheck(storm, library, firstEvent, endPlugged, held, FailedOpen, {rounds, reads});
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(bool(host()->m_bOpen), endPlugged);
    int buttons = 0;
    QVERIFY(displayShows(endPlugged, &buttons));
    QCOMPARE(buttons, 5);
    for (const auto& box : held.boxes) {
        QVERIFY2(box.text == helpText || StormBoxes.contains(box.text), qPrintable(box.text));
        QCOMPARE(box.title, QString("Parvex"));
    }

    if (endPlugged) {
        // The connection is really open: a read goes through with no box.
        const auto boxesBefore = held.boxes.size();
        fillEepr(Soak::storedBlock(0, BlockSize));
        click(g_pageEepr, IDC_EEPR_READ);
        auto* shown = item<QPlainTextEdit>(g_pageEepr, IDC_EEPR_READ_DATA);
        QCOMPARE(held.boxes.size(), boxesBefore);
        QVERIFY(!shown->toPlainText().isEmpty());
        QVERIFY(shownWhole(shown));
    }
    const auto image = SimControl().readChip();
    QVERIFY(written.count({image.begin(), image.begin() + BlockSize}) == 1);
}

// An attach whose open fails shows a box; inside it the adapter is pulled and plugged in
// again, and that attach opens. The last event was an attach that opened, so the program
// should end up open.
void SheetStormTest::attachInsideFailedOpenBox() {
    SimControl().unplug();
    RecordedLibrary library;
    int boxes = 0;
    bool reopenedInside = false;
    const auto opened = [&] {
        int n = 0;
        for (const auto& call : library.callsOf("Corvane_OpenDevice"))
            n += call.result != CORVANE_INVALID_HANDLE;
        return n;
    };
    setMessageBoxHook([&](const MessageBoxRecord& box) {
        if (++boxes == 1 && box.text == FailedOpen) {
            SimControl().unplug();
            SimControl().plug();
            reopenedInside = QTest::qWaitFor([&] { return opened() == 1; }, 10000);
        }
        return QMessageBox::Ok;
    });
    runProgram([&] {
        QVERIFY(!host()->m_bOpen);
        SimControl().failNextOpen();
        SimControl().plug();
        QTRY_VERIFY_WITH_TIMEOUT(reopenedInside, 10000);
        QTRY_COMPARE(library.callsOf("Corvane_OpenDevice").size(), size_t{3});
        QCOMPARE(boxes, 1);
        QVERIFY(SimControl().status().plugged);
        QVERIFY2(host()->m_bOpen, "the flag follows the failed open, not the later attach");
        QVERIFY(displayShows(true));
    });
    setMessageBoxHook({});
}

SHEET_TEST_MAIN(SheetStormTest)
#include "sheet_storm_test.moc"
