// SPDX-License-Identifier: MIT
// The whole program against the simulated adapter: start-up with and without the
// adapter, plug events through the library's own notify thread, a failed open, and
// shut-down by each of the sheet's ways out. The sheet runs modally inside
// InitInstance, so each test acts from a timer inside that run. Every test function
// runs in a process of its own (the pages are program-wide objects).
#include "CtrlSheet.h"
#include "DemoApp.h"
#include "DemoGlobals.h"
#include "EeprPage.h"
#include "I2CSPage.h"
#include "OtherPage.h"
#include "SheetTestSupport.h"
#include "resource.h"
#include "testing/StderrCapture.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <thread>

#include <sys/stat.h>

using corvanex::sim::SimControl;

namespace {

// The sheet's title for each adapter state. The tests read the adapter state from this title.
const QString kPluggedIn = QStringLiteral("Parvex **设备已插上");
const QString kPulledOut = QStringLiteral("Parvex **设备已拔出");

// The registered notify target, read atomically and cast to the host dialog. The result is null
// when no target is set or the target is another type.
CHostDlg* host() {
    return qobject_cast<CHostDlg*>(g_hNotifyWnd.load());
}

// Both this and disabled() are false when the control does not exist. A page never shown therefore
// fails both, so neither is the negation of the other.
bool enabled(CPropertyPage& page, int id) {
    QWidget* control = page.GetDlgItem(id);
    return control && control->isEnabled();
}

bool disabled(CPropertyPage& page, int id) {
    QWidget* control = page.GetDlgItem(id);
    return control && !control->isEnabled();
}

// Switching tabs is what first creates a page's window. Several tests rely on a page having no
// window until then.
void showTab(int index) {
    g_pSheet->GetTabControl()->setCurrentIndex(index);
}

void clickOk() {
    g_pSheet->GetDlgItem(IDOK)->click();
}

size_t count(const RecordedLibrary& library, const std::string& operation) {
    return library.callsOf(operation).size();
}

// Notes what the program had set up when it made each connection call.
class SetupWatch : public RecordingAdapter {
public:
    using RecordingAdapter::RecordingAdapter;
    // One entry per call, noting the global state the program had set up at that moment.
    std::vector<QString> seen;

    CorvaneHandle Corvane_OpenDevice(uint32_t devIndex) override {
        seen.push_back(QStringLiteral("open sheet=%1").arg(g_pSheet != nullptr));
        return RecordingAdapter::Corvane_OpenDevice(devIndex);
    }
    void Corvane_CloseDevice(uint32_t devIndex) override {
        seen.push_back(QStringLiteral("close sheet=%1").arg(g_pSheet != nullptr));
        RecordingAdapter::Corvane_CloseDevice(devIndex);
    }
    CorvaneBool Corvane_SetDeviceNotify(uint32_t devIndex, const char* deviceId,
                                        CorvaneNotifyRoutine routine) override {
        if (routine) {
            // This is true only when all three pages share one non-null host.
            const bool hostsSet = g_pageOther.m_pHost &&
                                  g_pageOther.m_pHost == g_pageI2CS.m_pHost &&
                                  g_pageI2CS.m_pHost == g_pageEepr.m_pHost;
            seen.push_back(QStringLiteral("register pages=%1 hosts=%2 target=%3 shown=%4")
                               .arg(g_pSheet ? g_pSheet->GetPageCount() : -1)
                               .arg(hostsSet)
                               .arg(g_hNotifyWnd.load() == g_pageOther.m_pHost)
                               .arg(g_pSheet && g_pSheet->isVisible()));
        } else {
            // Unregistering logs the host's open flag, or -1 when no host is set.
            seen.push_back(QStringLiteral("unregister open=%1").arg(host() ? host()->m_bOpen : -1));
        }
        // Every call is passed on to the wrapped adapter, so the program sees real results.
        return RecordingAdapter::Corvane_SetDeviceNotify(devIndex, deviceId, routine);
    }
};

} // namespace

class SheetAppTest : public QObject {
    Q_OBJECT
public:
    // Show events for any host dialog are counted, and every event is passed on. runProgram
    // requires the count to stay at zero.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<CHostDlg*>(watched))
            ++hostShown_;
        return false;
    }

private slots:
    void init() {
        SimControl().reset();
        qApp->installEventFilter(this);
    }

    void startWithoutAdapter();
    void startWithAdapter();
    void refusedStateFolderIsExplainedOnStderr();
    void startUpAndShutDownOrder();
    void removalOnStreamPageThenEepromPageOpened();
    void attachWhileOnlyFirstPageShown();
    void plugEventsHandledInOrder();
    void attachWhoseOpenFails();
    void removalHandledInsideFailedOpenBox();
    void attachHandledInsideFailedOpenBoxHasTheLastWord();
    void realMessageBoxOnFailedOpen();
    void failedOpenWithoutSheetCentredOnScreen();
    void twoAttachEventsOpenTwice();
    void missingCodePageStopsTheStart();
    void unknownCodeAppliesDisplayAgain();
    void shutDown_data();
    void shutDown();

private:
    // Runs the program; `inside` runs within the sheet's modal run, then `close` ends it.
    void runProgram(const std::function<void()>& inside,
                    const std::function<void()>& close = clickOk);

    int hostShown_ = 0;
};

// The single-shot timer is queued before InitInstance runs. It fires once the sheet's modal loop
// processes events, so `inside` runs while the sheet is up.
void SheetAppTest::runProgram(const std::function<void()>& inside,
                              const std::function<void()>& close) {
    bool ran = false;
    QTimer::singleShot(0, qApp, [&] {
        ran = true;
        QVERIFY(g_pSheet && g_pSheet->isVisible());
        QVERIFY(host() && !host()->isVisible());
        inside();
        QVERIFY(host() && !host()->isVisible());
        // If `inside` already closed the sheet, `close` is skipped.
        if (g_pSheet && g_pSheet->isVisible())
            close();
        // A check that failed half-way must not leave the program running.
        if (g_pSheet && g_pSheet->isVisible())
            g_pSheet->reject();
    });
    // InitInstance returns only after the sheet's run has ended, and it must return FALSE.
    QCOMPARE(theApp.InitInstance(), FALSE);
    // This proves the timer fired. Without it, every check inside the timer could pass by never
    // running.
    QVERIFY(ran);
    QCOMPARE(hostShown_, 0);
    // After shut-down, no sheet and no notify target may remain.
    QVERIFY(!g_pSheet);
    QVERIFY(!g_hNotifyWnd.load());
}

// The open at start-up gets an invalid handle. Registration still happens, and shut-down still
// closes and unregisters.
void SheetAppTest::startWithoutAdapter() {
    SimControl().unplug();
    RecordedLibrary library;
    BoxRecorder log;
    runProgram([&] {
        QCOMPARE(g_pSheet->windowTitle(), kPulledOut);
        QVERIFY(!host()->m_bOpen);
        QVERIFY(disabled(g_pageOther, IDC_BYTE_READ));
        QVERIFY(disabled(g_pageOther, IDC_BYTE_WRITE));
        showTab(1);
        QVERIFY(disabled(g_pageI2CS, IDC_STREAM_RW));
        showTab(2);
        QVERIFY(disabled(g_pageEepr, IDC_EEPR_WRITE));
        QVERIFY(disabled(g_pageEepr, IDC_EEPR_READ));
    });
    QVERIFY(log.boxes.empty());
    const auto calls = library.recorder.calls();
    QCOMPARE(library.recorder.operations(),
             (std::vector<std::string>{"Corvane_OpenDevice", "Corvane_SetDeviceNotify",
                                       "Corvane_CloseDevice", "Corvane_SetDeviceNotify"}));
    QCOMPARE(calls[0].result, int64_t{CORVANE_INVALID_HANDLE});
}

// A state folder open to other users: the sheet is what it is for an adapter that cannot
// be reached, and the library's line on stderr says why and what to do.
void SheetAppTest::refusedStateFolderIsExplainedOnStderr() {
    const QByteArray folder = qgetenv("CORVANEX_SIM_STATE_DIR");
    QVERIFY(!folder.isEmpty());
    // The guard restores mode 0700 even when a check returns early.
    const auto restore = qScopeGuard([&] { ::chmod(folder.constData(), 0700); });
    // Mode 0755 leaves the folder open to other users, which is the condition the library refuses.
    QCOMPARE(::chmod(folder.constData(), 0755), 0);
    Testing::StderrCapture err;
    RecordedLibrary library;
    BoxRecorder log;
    runProgram([&] {
        QCOMPARE(g_pSheet->windowTitle(), kPulledOut);
        QVERIFY(!host()->m_bOpen);
        QVERIFY(disabled(g_pageOther, IDC_BYTE_READ));
    });
    QVERIFY(log.boxes.empty());
    const QString text = QString::fromStdString(err.text());
    QVERIFY2(text.contains(QStringLiteral("libCorvaneX: ")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("open to other users (mode 0755): run \"chmod 700 %1\"")
                               .arg(QString::fromLocal8Bit(folder))),
             qPrintable(text));
}

// With the adapter present, only the first page has a window. Help shows one box with no icon, and
// Apply stays disabled.
void SheetAppTest::startWithAdapter() {
    RecordedLibrary library;
    BoxRecorder log;
    runProgram([&] {
        QCOMPARE(g_pSheet->windowTitle(), kPluggedIn);
        QVERIFY(host()->m_bOpen);
        QCOMPARE(host()->windowTitle(), QStringLiteral("Parvex DEMO   www.corvane.example"));
        QVERIFY(enabled(g_pageOther, IDC_BYTE_READ));
        QVERIFY(enabled(g_pageOther, IDC_BYTE_WRITE));
        QCOMPARE(g_pageOther.GetDlgItem(IDC_DEV_ADDR)->property("text").toString(),
                 QStringLiteral("50"));
        // The other pages have no window until they are first shown.
        QVERIFY(!g_pageI2CS.GetSafeHwnd() && !g_pageI2CS.GetDlgItem(IDC_STREAM_RW));
        QVERIFY(!g_pageEepr.GetSafeHwnd() && !g_pageEepr.GetDlgItem(IDC_EEPR_READ));
        QTabWidget* tabs = g_pSheet->GetTabControl();
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(0), QStringLiteral("24系列 小容量EEPROM配置"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("I2C/TWI 两线串口读写"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("24全系列EEPROM读写"));
        QCOMPARE(g_pSheet->GetDlgItem(IDOK)->text(), QStringLiteral("确定"));
        QCOMPARE(g_pSheet->GetDlgItem(IDCANCEL)->text(), QStringLiteral("取消"));
        QVERIFY(!g_pSheet->GetDlgItem(ID_APPLY_NOW)->isEnabled());

        g_pSheet->GetDlgItem(IDHELP)->click();
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(log.boxes[0].title, QStringLiteral("Parvex"));
        QCOMPARE(log.boxes[0].icon, QMessageBox::NoIcon);
        QVERIFY(!log.boxes[0].text.isEmpty());

        showTab(1);
        QVERIFY(enabled(g_pageI2CS, IDC_STREAM_RW));
    });
    QCOMPARE(log.boxes.size(), 1);
    const auto calls = library.recorder.calls();
    QCOMPARE(library.recorder.operations(),
             (std::vector<std::string>{"Corvane_OpenDevice", "Corvane_SetDeviceNotify",
                                       "Corvane_CloseDevice", "Corvane_SetDeviceNotify"}));
    QVERIFY(calls[0].result != CORVANE_INVALID_HANDLE);
    // 1 marks a routine registered and 0 marks it removed.
    QCOMPARE(calls[1].args, (std::vector<int64_t>{1})); // the routine registered
    QCOMPARE(calls[3].args, (std::vector<int64_t>{0})); // and unregistered
}

void SheetAppTest::startUpAndShutDownOrder() {
    ApiAdapter real(linkedCorvaneLibrary);
    SetupWatch watch(real);
    // The adapter is reset to null after the run, so no later code uses this stack object.
    SetDemoAdapter(&watch);
    runProgram([] {});
    SetDemoAdapter(nullptr);
    // Open before the sheet exists; register once the pages and the post target are set
    // and before the sheet runs; close and unregister after the sheet is gone.
    QCOMPARE(watch.seen, (std::vector<QString>{
                             QStringLiteral("open sheet=0"),
                             QStringLiteral("register pages=3 hosts=1 target=1 shown=0"),
                             QStringLiteral("close sheet=0"),
                             QStringLiteral("unregister open=0"),
                         }));
}

// Removal disables the controls on both pages that exist. A page created after the event still
// comes up disabled.
void SheetAppTest::removalOnStreamPageThenEepromPageOpened() {
    RecordedLibrary library;
    BoxRecorder log;
    runProgram([&] {
        showTab(1);
        QVERIFY(enabled(g_pageI2CS, IDC_STREAM_RW));
        SimControl().unplug();
        // The event comes through the notify thread and is posted. The test therefore waits in the
        // event loop until the title changes.
        QTRY_COMPARE(g_pSheet->windowTitle(), kPulledOut);
        QVERIFY(!host()->m_bOpen);
        QCOMPARE(count(library, "Corvane_CloseDevice"), size_t{1});
        QVERIFY(disabled(g_pageI2CS, IDC_STREAM_RW));
        QVERIFY(disabled(g_pageOther, IDC_BYTE_READ));
        QVERIFY(disabled(g_pageOther, IDC_BYTE_WRITE));
        QVERIFY(!g_pageEepr.GetSafeHwnd());
        showTab(2);
        QVERIFY(disabled(g_pageEepr, IDC_EEPR_WRITE));
        QVERIFY(disabled(g_pageEepr, IDC_EEPR_READ));
        QCOMPARE(g_pSheet->windowTitle(), kPulledOut);
    });
    QVERIFY(log.boxes.empty());
}

// Pages created after the attach come up enabled. There are two opens: the failed one at start and
// the one for the attach.
void SheetAppTest::attachWhileOnlyFirstPageShown() {
    SimControl().unplug();
    RecordedLibrary library;
    BoxRecorder log;
    runProgram([&] {
        QVERIFY(disabled(g_pageOther, IDC_BYTE_READ));
        SimControl().plug();
        QTRY_COMPARE(g_pSheet->windowTitle(), kPluggedIn);
        QVERIFY(host()->m_bOpen);
        QVERIFY(enabled(g_pageOther, IDC_BYTE_READ));
        QVERIFY(enabled(g_pageOther, IDC_BYTE_WRITE));
        QVERIFY(!g_pageI2CS.GetSafeHwnd());
        showTab(1);
        QVERIFY(enabled(g_pageI2CS, IDC_STREAM_RW));
        showTab(2);
        QVERIFY(enabled(g_pageEepr, IDC_EEPR_WRITE));
        QVERIFY(enabled(g_pageEepr, IDC_EEPR_READ));
    });
    QVERIFY(log.boxes.empty());
    const auto opens = library.callsOf("Corvane_OpenDevice");
    QCOMPARE(opens.size(), size_t{2});
    QCOMPARE(opens[0].result, int64_t{CORVANE_INVALID_HANDLE});
    QVERIFY(opens[1].result != CORVANE_INVALID_HANDLE);
}

void SheetAppTest::plugEventsHandledInOrder() {
    RecordedLibrary library;
    BoxRecorder log;
    runProgram([&] {
        // Clearing the recorder after start-up leaves only the two events' calls.
        library.recorder.clear();
        SimControl().unplug();
        SimControl().plug();
        QTRY_COMPARE(count(library, "Corvane_OpenDevice"), size_t{1});
        QCOMPARE(library.recorder.operations(),
                 (std::vector<std::string>{"Corvane_CloseDevice", "Corvane_OpenDevice"}));
        QCOMPARE(g_pSheet->windowTitle(), kPluggedIn);
        QVERIFY(enabled(g_pageOther, IDC_BYTE_WRITE));
    });
    QVERIFY(log.boxes.empty());
}

// There are two opens, one at start and one for the attach. The error box is the only one shown,
// and the state stays as unplugged.
void SheetAppTest::attachWhoseOpenFails() {
    SimControl().unplug();
    RecordedLibrary library;
    BoxRecorder log;
    runProgram([&] {
        SimControl().failNextOpen();
        SimControl().plug();
        QTRY_COMPARE(log.boxes.size(), 1);
        QVERIFY(boxesAre(log.boxes, {{QStringLiteral("打开设备失败!"), kMbError}}));
        // Over the sheet the user sees, not over the hidden host.
        QCOMPARE(log.boxes[0].parent.data(), static_cast<QWidget*>(g_pSheet));
        QVERIFY(!host()->m_bOpen);
        QCOMPARE(g_pSheet->windowTitle(), kPulledOut);
        QVERIFY(disabled(g_pageOther, IDC_BYTE_READ));
        QCOMPARE(count(library, "Corvane_OpenDevice"), size_t{2});
        // The device is there: the next page still comes up closed.
        showTab(2);
        QVERIFY(disabled(g_pageEepr, IDC_EEPR_READ));
    });
    QCOMPARE(log.boxes.size(), 1);
}

void SheetAppTest::removalHandledInsideFailedOpenBox() {
    SimControl().unplug();
    RecordedLibrary library;
    BoxRecorder log;
    bool removalInsideBox = false;
    // whileOpen runs inside the box's modal loop, and QTRY keeps that loop spinning until the
    // close has been made.
    log.whileOpen = [&](const MessageBoxRecord&) {
        // The box's own loop: a removal posted now is handled before the box returns.
        SimControl().unplug();
        QTRY_COMPARE(count(library, "Corvane_CloseDevice"), size_t{1});
        removalInsideBox = true;
    };
    runProgram([&] {
        SimControl().failNextOpen();
        SimControl().plug();
        QTRY_VERIFY(removalInsideBox);
        QTRY_COMPARE(g_pSheet->windowTitle(), kPulledOut);
        QVERIFY(!host()->m_bOpen);
        const auto ops = library.recorder.operations();
        // The first two operations, the start-up open and the registration, are skipped.
        QCOMPARE(std::vector<std::string>(ops.begin() + 2, ops.end()),
                 (std::vector<std::string>{"Corvane_OpenDevice", "Corvane_CloseDevice"}));
    });
    QVERIFY(boxesAre(log.boxes, {{QStringLiteral("打开设备失败!"), kMbError}}));
}

void SheetAppTest::attachHandledInsideFailedOpenBoxHasTheLastWord() {
    SimControl().unplug();
    RecordedLibrary library;
    BoxRecorder log;
    bool attachInsideBox = false;
    log.whileOpen = [&](const MessageBoxRecord&) {
        // While the box is up the adapter goes out and comes back; that open succeeds.
        SimControl().unplug();
        SimControl().plug();
        // A third open means start-up, then the failed attach, then the attach inside the box.
        QTRY_COMPARE(count(library, "Corvane_OpenDevice"), size_t{3});
        attachInsideBox = true;
    };
    runProgram([&] {
        SimControl().failNextOpen();
        SimControl().plug();
        QTRY_VERIFY(attachInsideBox);
        // The failed open's box has closed: the state is that of the last event.
        QTRY_VERIFY(host()->m_bOpen);
        QCOMPARE(g_pSheet->windowTitle(), kPluggedIn);
        QVERIFY(enabled(g_pageOther, IDC_BYTE_READ));
    });
    QVERIFY(boxesAre(log.boxes, {{QStringLiteral("打开设备失败!"), kMbError}}));
}

// A real message box is used here, with no recorder. A 10 ms polling timer records its text,
// title, icon, buttons and geometry, then clicks OK.
void SheetAppTest::realMessageBoxOnFailedOpen() {
    SimControl().unplug();
    RecordedLibrary library;
    MessageBoxRecord seen;
    QPoint boxCentre;
    QPoint sheetCentre;
    bool ownedBySheet = false;
    int boxesSeen = 0;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        ++boxesSeen;
        seen = {box->text(), box->windowTitle(), box->icon(), box->standardButtons()};
        boxCentre = box->frameGeometry().center();
        sheetCentre = g_pSheet->frameGeometry().center();
        ownedBySheet = box->parentWidget() == g_pSheet;
        box->button(QMessageBox::Ok)->click();
    });
    closer.start(10);
    runProgram([&] {
        SimControl().failNextOpen();
        SimControl().plug();
        QTRY_COMPARE(boxesSeen, 1);
        QTRY_COMPARE(g_pSheet->windowTitle(), kPulledOut);
    });
    closer.stop();
    QCOMPARE(boxesSeen, 1);
    QVERIFY(boxesAre({seen}, {{QStringLiteral("打开设备失败!"), kMbError}}));
    // Centred over the sheet (to the pixel, give or take the rounding of half sizes).
    QVERIFY2((boxCentre - sheetCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("box centre %1,%2, sheet centre %3,%4")
                            .arg(boxCentre.x())
                            .arg(boxCentre.y())
                            .arg(sheetCentre.x())
                            .arg(sheetCentre.y())));
    QVERIFY(ownedBySheet);
}

// An attach event whose open fails while no sheet is up (before the sheet's run or
// after it): the box has no owner and comes up in the middle of the screen.
void SheetAppTest::failedOpenWithoutSheetCentredOnScreen() {
    // No sheet exists, so OnKeyUp is called directly with the attach event. The recorder is
    // scoped, so the second open shows a real box.
    SimControl().unplug();
    RecordedLibrary library;
    QVERIFY(!g_pSheet);
    CHostDlg host;
    bool ownerless = false;
    {
        BoxRecorder log;
        SimControl().failNextOpen();
        host.OnKeyUp(CORVANE_EVENT_ATTACHED, 0, 0);
        QVERIFY(boxesAre(log.boxes, {{QStringLiteral("打开设备失败!"), kMbError}}));
        ownerless = !log.boxes[0].parent;
    }
    QMessageBox* seen = nullptr;
    QPoint boxCentre;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = box;
        boxCentre = box->frameGeometry().center();
        // The box must have no owner in both the recorded case and the real case.
        ownerless = ownerless && !box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    closer.start(10);
    SimControl().failNextOpen();
    host.OnKeyUp(CORVANE_EVENT_ATTACHED, 0, 0);
    closer.stop();
    QVERIFY(seen);
    QVERIFY(!host.m_bOpen);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY2((boxCentre - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("box centre %1,%2, screen centre %3,%4")
                            .arg(boxCentre.x())
                            .arg(boxCentre.y())
                            .arg(screenCentre.x())
                            .arg(screenCentre.y())));
    QVERIFY(ownerless);
}

// Without the code page every field would read as empty: the start stops with a box
// that names what is missing, before the adapter is touched.
void SheetAppTest::missingCodePageStopsTheStart() {
    // The default code page is ready and shows nothing. An unknown name fails with one critical
    // box that names it, and no library call is made.
    RecordedLibrary library;
    BoxRecorder log;
    QVERIFY(AnsiTextReady());
    QVERIFY(log.boxes.empty());
    QVERIFY(!AnsiTextReady("NO-SUCH-CODE-PAGE"));
    QCOMPARE(log.boxes.size(), 1);
    QVERIFY(log.boxes[0].text.contains(QStringLiteral("NO-SUCH-CODE-PAGE")));
    QCOMPARE(log.boxes[0].title, QStringLiteral("Parvex"));
    QCOMPARE(log.boxes[0].icon, QMessageBox::Critical);
    QVERIFY(library.recorder.calls().empty());
}

void SheetAppTest::twoAttachEventsOpenTwice() {
    RecordedLibrary library;
    BoxRecorder log;
    runProgram([&] {
        library.recorder.clear();
        // Posted from a thread of its own, as the library does.
        std::thread notifier([] {
            DeviceNotifyProc(CORVANE_EVENT_ATTACHED);
            DeviceNotifyProc(CORVANE_EVENT_ATTACHED);
        });
        notifier.join();
        QTRY_COMPARE(count(library, "Corvane_OpenDevice"), size_t{2});
        QCOMPARE(library.recorder.operations(),
                 (std::vector<std::string>{"Corvane_OpenDevice", "Corvane_OpenDevice"}));
        QVERIFY(host()->m_bOpen);
        QCOMPARE(g_pSheet->windowTitle(), kPluggedIn);
    });
    QVERIFY(log.boxes.empty());
}

void SheetAppTest::unknownCodeAppliesDisplayAgain() {
    RecordedLibrary library;
    BoxRecorder log;
    runProgram([&] {
        library.recorder.clear();
        // The title and a button are disturbed by hand, so only a re-application of the current
        // state can restore them. No library call may result.
        g_pSheet->setWindowTitle(QStringLiteral("other"));
        g_pageOther.GetDlgItem(IDC_BYTE_READ)->setEnabled(false);
        std::thread notifier([] { DeviceNotifyProc(7); });
        notifier.join();
        QTRY_COMPARE(g_pSheet->windowTitle(), kPluggedIn);
        QVERIFY(enabled(g_pageOther, IDC_BYTE_READ));
        QVERIFY(host()->m_bOpen);
        QVERIFY(library.recorder.calls().empty());
    });
    QVERIFY(log.boxes.empty());
}

// 0 clicks OK, 1 clicks Cancel and 2 closes the window.
void SheetAppTest::shutDown_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("ok") << 0;
    QTest::newRow("cancel") << 1;
    QTest::newRow("close box") << 2;
}

void SheetAppTest::shutDown() {
    QFETCH(int, how);
    RecordedLibrary library;
    BoxRecorder log;
    size_t callsBeforeClose = 0;
    // Showing the last tab gives that page a window, so its removal at shut-down can be checked.
    runProgram([&] { showTab(2); },
               [&] {
                   // The count is taken before closing, so only the shut-down calls are compared:
                   // a close and then an unregister.
                   callsBeforeClose = library.recorder.calls().size();
                   if (how == 0)
                       g_pSheet->GetDlgItem(IDOK)->click();
                   else if (how == 1)
                       g_pSheet->GetDlgItem(IDCANCEL)->click();
                   else
                       g_pSheet->close();
               });
    QVERIFY(log.boxes.empty());
    const auto calls = library.recorder.calls();
    QCOMPARE(calls.size(), callsBeforeClose + 2);
    QCOMPARE(calls[callsBeforeClose].operation, std::string("Corvane_CloseDevice"));
    QCOMPARE(calls[callsBeforeClose + 1].operation, std::string("Corvane_SetDeviceNotify"));
    QCOMPARE(calls[callsBeforeClose + 1].args, (std::vector<int64_t>{0}));
    // The pages outlive their windows.
    QVERIFY(!g_pageOther.GetSafeHwnd() && !g_pageEepr.GetSafeHwnd());
    QVERIFY(!g_pageEepr.GetDlgItem(IDC_EEPR_READ));
}

SHEET_TEST_MAIN(SheetAppTest)
#include "sheet_app_test.moc"
