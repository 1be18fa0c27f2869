// SPDX-License-Identifier: MIT
// The main form: start-up, plug events through the library's notify thread, enablebtn,
// the tab rule, shut-down, and a library that cannot be had.
#include "DigitalIoTab.h"
#include "EepromTab.h"
#include "EppTab.h"
#include "FormLayout.h"
#include "I2cStreamTab.h"
#include "MemTab.h"
#include "Module1.h"
#include "TabbedTestSupport.h"
#include "frmMain.h"
#include "testing/StderrCapture.h"
#include "testing/UiChecks.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>
#include <thread>

#include <sys/stat.h>

using namespace TabbedTest;
using UiChecks::NoOverride;
using UiChecks::overrideShape;

namespace {

const QStringList DeviceControlNames = {
    "eppRead0",     "eppWrite0",    "eppRead1",  "eppWrite1",  "memRead0",
    "memWrite0",    "memRead1",     "memWrite1", "StreamICRW", "eepromRdDate",
    "eepromWrDate", "evtbtrefresh", "Led(0)",    "Led(1)",     "Led(2)",
    "Led(3)",       "Led(4)",       "Led(5)",    "Led(6)",     "Led(7)"};

// What every open of the adapter sends: the LED byte eight times, then a switch read.
QStringList ledAndSwitches() {
    QStringList ops;
    for (int i = 0; i < 8; ++i)
        ops << "Corvane_MemWriteAddr0";
    ops << "Corvane_MemReadAddr0";
    return ops;
}

// The control that Tab should move to from w: the next one in the focus chain that
// takes focus by Tab and can be reached.
QWidget* nextInTabOrder(QWidget* w) {
    for (QWidget* n = w->nextInFocusChain(); n != w; n = n->nextInFocusChain()) {
        if ((n->focusPolicy() & Qt::TabFocus) && n->isVisible() && n->isEnabled()) {
            while (n->focusProxy()) // e.g. a tab widget hands focus to its strip
                n = n->focusProxy();
            return n;
        }
    }
    return nullptr;
}

// Posts a code the way the library does, from a thread of its own.
void notifyFromAnotherThread(uint32_t code) {
    std::thread([code] { Module1::NotifyRoutine(code); }).join();
}

} // namespace

class FormTest : public QObject {
    Q_OBJECT

private:
    // Every control the user could reach besides the twenty device controls keeps
    // its state; the switches stay disabled.
    static void checkDeviceControls(const frmMain& form, bool enabled) {
        QStringList names;
        for (QWidget* w : form.deviceControls())
            names << w->objectName();
        QCOMPARE(names, DeviceControlNames);
        for (QWidget* w : form.findChildren<QWidget*>()) {
            if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) &&
                !qobject_cast<QPlainTextEdit*>(w))
                continue;
            const QString name = w->objectName();
            if (name.startsWith("swit(") || name == "DEV_NOTIFY_ROUTINE")
                QVERIFY2(!w->isEnabled(), qPrintable(name));
            else if (DeviceControlNames.contains(name))
                QVERIFY2(w->isEnabled() == enabled, qPrintable(name));
            else
                QVERIFY2(w->isEnabled(), qPrintable(name));
        }
        QCOMPARE(form.windowTitle(), enabled ? frmMain::openTitle() : frmMain::closedTitle());
    }

private slots:
    void initTestCase() { useFreshSimulator(); }
    void init() { sim().reset(); }

    void design() {
        frmMain form;
        QCOMPARE(form.objectName(), QString("frmMain"));
        QCOMPARE(form.windowTitle(), QString("Parvex DEMO    http://www.corvane.example"));
        QVERIFY(!form.windowIcon().isNull());
        QCOMPARE(form.SSTab1->count(), 5);
        const QStringList captions = {"EPP 并口", "MEM 并口", "I2C读写", "EEPROM读写", "数字I/O"};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(form.SSTab1->tabText(i), captions[i]);
        QCOMPARE(form.SSTab1->currentIndex(), 3);
        QCOMPARE(form.DEV_NOTIFY_ROUTINE->text(), QString("模拟处理设备挺拔中断事件"));
        QVERIFY(!form.DEV_NOTIFY_ROUTINE->isEnabled());
        QVERIFY(form.DEV_NOTIFY_ROUTINE->isHidden());
        QCOMPARE(form.DEV_NOTIFY_ROUTINE->parentWidget(), &form);
        QCOMPARE(form.eepromTab->WrDataLen->text(), QString("0"));
        QVERIFY(form.digitalIoTab->memadd0[0]->isChecked());
        for (const char* name : {"Frame5", "Frame8", "Frame9", "Frame10", "Frame11", "I2CRDBuf",
                                 "eppromtype(12)", "Label43", "memadd1(1)", "swit(7)"})
            QVERIFY2(form.findChild<QWidget*>(name), name);
    }

    void startWithAdapterPresent() {
        RecordedLibrary library;
        BoxRecorder boxes;
        frmMain form;
        form.Form_Load();
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(library.operations(),
                 QStringList({"Corvane_OpenDevice", "Corvane_SetDeviceNotify"}) + ledAndSwitches());
        for (const auto& call : library.recorder.calls())
            if (call.operation == "Corvane_MemWriteAddr0")
                QCOMPARE(call.written, std::vector<uint8_t>{0x00});
        QCOMPARE(Module1::DevIndex, 0);
        QCOMPARE(Module1::DevOpened, Module1::True);
        checkDeviceControls(form, true);
        QCOMPARE(form.SSTab1->currentIndex(), 3);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(form.SSTab1->isTabVisible(i), i == 2 || i == 3);
    }

    void startWithAdapterAbsent() {
        sim().unplug();
        RecordedLibrary library;
        BoxRecorder boxes;
        frmMain form;
        form.Form_Load();
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(library.operations(),
                 QStringList({"Corvane_OpenDevice", "Corvane_SetDeviceNotify"}));
        QCOMPARE(Module1::DevOpened, Module1::False);
        checkDeviceControls(form, false);

        // Plugged in later: the library's thread tells, and the display follows.
        library.recorder.clear();
        sim().setSwitches(0x7F);
        sim().plug();
        QTRY_COMPARE(Module1::DevOpened, Module1::True);
        QCOMPARE(library.operations(), QStringList{"Corvane_OpenDevice"} + ledAndSwitches());
        checkDeviceControls(form, true);
        QVERIFY(form.digitalIoTab->swit[7]->isChecked());
    }

    void removeAndAttachInOrder() {
        LoadedForm f;
        sim().unplug();
        QTRY_COMPARE(Module1::DevOpened, Module1::False);
        QCOMPARE(f.library.operations(), QStringList{"Corvane_CloseDevice"});
        checkDeviceControls(f.form, false);

        // Two events in a row, with no chance to run in between, are handled in order.
        f.library.recorder.clear();
        sim().plug();
        sim().unplug();
        sim().plug();
        QTRY_COMPARE(f.library.operations().size(), 1 + 9 + 1 + 1 + 9);
        QCOMPARE(f.library.operations(), QStringList{"Corvane_OpenDevice"} + ledAndSwitches() +
                                             QStringList{"Corvane_CloseDevice"} +
                                             QStringList{"Corvane_OpenDevice"} + ledAndSwitches());
        QCOMPARE(Module1::DevOpened, Module1::True);
        checkDeviceControls(f.form, true);
        QVERIFY(f.boxes.boxes.isEmpty());
    }

    void removeWhileClosed() {
        sim().failNextOpen();
        RecordedLibrary library;
        BoxRecorder boxes;
        frmMain form;
        form.Form_Load();
        QCOMPARE(Module1::DevOpened, Module1::False);
        library.recorder.clear();
        form.setWindowTitle("something else");
        sim().unplug();
        QTRY_COMPARE(library.operations(), QStringList{"Corvane_CloseDevice"});
        QCOMPARE(Module1::DevOpened, Module1::False);
        checkDeviceControls(form, false); // the closed title is set again
        QVERIFY(boxes.boxes.isEmpty());
    }

    // The simulated adapter makes attach and removal alternate, so these two codes
    // come from a thread standing for the library's.
    void attachWhileOpenAndUnknownCode_data() {
        QTest::addColumn<uint>("code");
        QTest::addColumn<QStringList>("operations");
        QTest::newRow("attach while open")
            << 3u << QStringList{"Corvane_OpenDevice"} + ledAndSwitches();
        QTest::newRow("unknown code") << 7u << ledAndSwitches();
    }
    void attachWhileOpenAndUnknownCode() {
        QFETCH(uint, code);
        QFETCH(QStringList, operations);
        LoadedForm f;
        notifyFromAnotherThread(code);
        QTRY_COMPARE(f.library.operations(), operations);
        QCOMPARE(Module1::DevOpened, Module1::True);
        checkDeviceControls(f.form, true);
    }

    void unknownCodeWhileClosed() {
        LoadedForm f;
        sim().unplug();
        QTRY_COMPARE(Module1::DevOpened, Module1::False);
        f.library.recorder.clear();
        notifyFromAnotherThread(0x20);
        // Nothing to wait for but the code's arrival: a removal behind it shows it passed.
        notifyFromAnotherThread(0);
        QTRY_COMPARE(f.library.operations(), QStringList{"Corvane_CloseDevice"});
        QCOMPARE(Module1::DevOpened, Module1::False);
        checkDeviceControls(f.form, false);
    }

    void failedOpenAfterAttach_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << int(QMessageBox::Ok);
        QTest::newRow("Cancel") << int(QMessageBox::Cancel);
    }
    void failedOpenAfterAttach() {
        QFETCH(int, answer);
        sim().unplug();
        RecordedLibrary library;
        BoxRecorder boxes;
        boxes.answer = QMessageBox::StandardButton(answer);
        frmMain form;
        form.Form_Load();
        library.recorder.clear();
        sim().failNextOpen();
        sim().plug();
        QTRY_COMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text, QString("打开设备失败!"));
        QCOMPARE(boxes.boxes[0].title, QString("Parvex DEMO"));
        QCOMPARE(boxes.boxes[0].icon, QMessageBox::NoIcon);
        QCOMPARE(boxes.boxes[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(library.operations(), QStringList{"Corvane_OpenDevice"});
        QCOMPARE(Module1::DevOpened, Module1::False);
        checkDeviceControls(form, false);
    }

    void plugEventInsideAMessageBox() {
        LoadedForm f;
        f.form.eepromTab->RdDataLen->setText("0");
        // The removal arrives while the box is open and is handled in its loop.
        f.boxes.whileOpen = [](const MessageBoxRecord&) {
            sim().unplug();
            QTRY_COMPARE(Module1::DevOpened, Module1::False);
        };
        f.form.eepromTab->eepromRdDate->click();
        QCOMPARE(f.boxes.texts(), QStringList{QStringLiteral("请输入读取长度！")});
        QCOMPARE(f.library.operations(), QStringList{"Corvane_CloseDevice"});
        checkDeviceControls(f.form, false);
    }

    // A state folder open to other users: the window is what it is for an adapter that
    // cannot be reached, and the library's line on stderr says why and what to do.
    void refusedStateFolderIsExplainedOnStderr() {
        const QByteArray folder = qgetenv("CORVANEX_SIM_STATE_DIR");
        QVERIFY(!folder.isEmpty());
        const auto restore = qScopeGuard([&] { ::chmod(folder.constData(), 0700); });
        QCOMPARE(::chmod(folder.constData(), 0755), 0);
        Testing::StderrCapture err;
        RecordedLibrary library;
        BoxRecorder boxes;
        frmMain form;
        form.Form_Load();
        const QString text = QString::fromStdString(err.text());
        QVERIFY2(text.contains(QStringLiteral("libCorvaneX: ")), qPrintable(text));
        QVERIFY2(
            text.contains(QStringLiteral("open to other users (mode 0755): run \"chmod 700 %1\"")
                              .arg(QString::fromLocal8Bit(folder))),
            qPrintable(text));
        // Its own text, as for any library that refuses the routine; the reason is on stderr.
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("设置设备插拔通知失败")});
        QCOMPARE(Module1::DevOpened, Module1::False);
        checkDeviceControls(form, false);
        form.close();
    }

    void registrationFailureWarns() {
        // A library that refuses the routine: stand in for it by refusing in the adapter.
        struct Refusing : RecordingAdapter {
            using RecordingAdapter::RecordingAdapter;
            CorvaneBool Corvane_SetDeviceNotify(uint32_t, const char*,
                                                CorvaneNotifyRoutine) override {
                return 0;
            }
        };
        ApiAdapter library(loadCorvaneLibraryByName);
        Refusing refusing(library);
        Module1::setAdapter(&refusing, &library);
        BoxRecorder boxes;
        {
            frmMain form;
            form.Form_Load();
            QCOMPARE(boxes.texts(), QStringList{QStringLiteral("设置设备插拔通知失败")});
            QCOMPARE(boxes.boxes[0].title, QString("Parvex DEMO"));
            QCOMPARE(boxes.boxes[0].icon, QMessageBox::Warning);
            QCOMPARE(Module1::DevOpened, Module1::True); // start-up goes on
            checkDeviceControls(form, true);
            form.close();
        }
        Module1::setAdapter(nullptr);
    }

    void libraryCannotBeLoaded_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "/nonexistent/libCorvaneX.so"
                                 << "/nonexistent/libCorvaneX.so";
        QTest::newRow("lacks an operation")
            << QCoreApplication::applicationDirPath() + "/libpartial_corvane.so"
            << "lacks the operation Corvane_CloseDevice";
    }
    void libraryCannotBeLoaded() {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        ApiAdapter library([path] { return loadCorvaneLibraryFrom(path.toStdString()); });
        Module1::setAdapter(&library);
        BoxRecorder boxes;
        {
            frmMain form;
            form.Form_Load();
            QCOMPARE(boxes.boxes.size(), 1);
            QVERIFY(boxes.boxes[0].text.contains("libCorvaneX.so"));
            QVERIFY2(boxes.boxes[0].text.contains(reason), qPrintable(boxes.boxes[0].text));
            QCOMPARE(boxes.boxes[0].title, QString("Parvex DEMO"));
            QCOMPARE(boxes.boxes[0].icon, QMessageBox::Warning);
            QCOMPARE(Module1::DevOpened, Module1::False);
            checkDeviceControls(form, false);
            form.close();
        }
        Module1::setAdapter(nullptr);
    }

    void tabRule() {
        LoadedForm f;
        f.form.SSTab1->setCurrentIndex(2);
        f.form.SSTab1->setCurrentIndex(3);
        QCOMPARE(f.library.operations(), QStringList());

        f.form.SSTab1->setTabVisible(4, true);
        f.form.SSTab1->setCurrentIndex(4);
        QCOMPARE(f.library.operations(),
                 (QStringList{"Corvane_MemReadAddr0", "Corvane_MemWriteAddr0"}));

        f.form.SSTab1->setCurrentIndex(3);
        sim().unplug();
        QTRY_COMPARE(Module1::DevOpened, Module1::False);
        f.library.recorder.clear();
        f.form.SSTab1->setCurrentIndex(4);
        QCOMPARE(f.library.operations(), QStringList());
        QVERIFY(f.boxes.boxes.isEmpty());
    }

    // The strip's arrow keys, and Ctrl+Tab / Ctrl+Shift+Tab from any field, choose
    // only the tabs on show; a hidden tab is never opened and calls nothing.
    void keysChooseOnlyShownTabs_data() {
        QTest::addColumn<QString>("target"); // "strip" or the object name of a field
        QTest::addColumn<int>("startTab");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("expectedTab");
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("strip, right past EEPROM")
            << "strip" << 3 << int(Qt::Key_Right) << none << 3;
        QTest::newRow("strip, left past I2C") << "strip" << 2 << int(Qt::Key_Left) << none << 2;
        QTest::newRow("strip, left to I2C") << "strip" << 3 << int(Qt::Key_Left) << none << 2;
        QTest::newRow("strip, right to EEPROM") << "strip" << 2 << int(Qt::Key_Right) << none << 3;
        // Ctrl+Tab goes round: past the last tab on show it comes back to the first.
        QTest::newRow("Ctrl+Tab in RdDataLen, round past the hidden")
            << "RdDataLen" << 3 << int(Qt::Key_Tab) << ctrl << 2;
        QTest::newRow("Ctrl+Tab in WrDataBuf, round past the hidden")
            << "WrDataBuf" << 3 << int(Qt::Key_Tab) << ctrl << 2;
        QTest::newRow("Ctrl+Shift+Tab in I2CWRLen, round past the hidden")
            << "I2CWRLen" << 2 << int(Qt::Key_Backtab) << ctrlShift << 3;
        QTest::newRow("Ctrl+Shift+Tab in I2CRDBuf, round past the hidden")
            << "I2CRDBuf" << 2 << int(Qt::Key_Backtab) << ctrlShift << 3;
        QTest::newRow("Ctrl+Tab in I2CWRBuf") << "I2CWRBuf" << 2 << int(Qt::Key_Tab) << ctrl << 3;
        QTest::newRow("Ctrl+Shift+Tab in RdDataBuf")
            << "RdDataBuf" << 3 << int(Qt::Key_Backtab) << ctrlShift << 2;
    }
    void keysChooseOnlyShownTabs() {
        QFETCH(QString, target);
        QFETCH(int, startTab);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, expectedTab);
        LoadedForm f;
        f.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.form));
        f.form.SSTab1->setCurrentIndex(startTab);
        QWidget* receiver =
            target == "strip" ? f.form.SSTab1->tabBar() : f.form.findChild<QWidget*>(target);
        QVERIFY(receiver);
        receiver->setFocus();
        QCOMPARE(QApplication::focusWidget(), receiver);
        QTest::keyClick(receiver, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.form.SSTab1->currentIndex(), expectedTab);
        QCOMPARE(f.form.SSTab1->tabBar()->currentIndex(), expectedTab);
        QCOMPARE(f.library.operations(), QStringList());
    }

    // What a screen reader finds: walking the accessible tree from the window, only the
    // two tabs on show, no control of a hidden page; pressing each tab found opens only
    // those two.
    void accessibleTreeHoldsOnlyShownTabs() {
        LoadedForm f;
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&f.form);
        QVERIFY(root);
        QList<QAccessibleInterface*> found;
        const std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node,
                                                                         int depth) {
            QVERIFY(depth < 32);
            found << node;
            for (int i = 0; i < node->childCount(); ++i) {
                QAccessibleInterface* child = node->child(i);
                QVERIFY(child);
                QCOMPARE(node->indexOfChild(child), i);
                walk(child, depth + 1);
            }
        };
        walk(root, 0);
        QVERIFY(found.size() > 40); // the controls of the pages on show are there

        QStringList captions;
        QList<QAccessibleInterface*> tabs;
        for (QAccessibleInterface* node : std::as_const(found)) {
            if (node->role() == QAccessible::PageTab) {
                captions << node->text(QAccessible::Name);
                tabs << node;
            }
            for (QObject* o = node->object(); o; o = o->parent()) {
                const QObjectList hidden = {f.form.eppTab, f.form.memTab, f.form.digitalIoTab};
                QVERIFY2(!hidden.contains(o), qPrintable(o->objectName()));
            }
        }
        QCOMPARE(captions, (QStringList{"I2C读写", "EEPROM读写"}));
        for (QAccessibleInterface* tab : std::as_const(tabs)) {
            QAccessibleActionInterface* action = tab->actionInterface();
            QVERIFY(action);
            QVERIFY(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
            action->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(f.form.SSTab1->tabText(f.form.SSTab1->currentIndex()),
                     tab->text(QAccessible::Name));
            QVERIFY(tab->state().selected);
        }
        QCOMPARE(f.library.operations(), QStringList());

        // A tab shown again comes back into the tree.
        f.form.SSTab1->setTabVisible(4, true);
        QAccessibleInterface* strip =
            QAccessible::queryAccessibleInterface(f.form.SSTab1->tabBar());
        QCOMPARE(strip->childCount(), 3);
        QCOMPARE(strip->child(2)->text(QAccessible::Name), QStringLiteral("数字I/O"));
    }

    // The wheel over the captions passes over the hidden tabs as well.
    void wheelChoosesOnlyShownTabs_data() {
        QTest::addColumn<int>("startTab");
        QTest::addColumn<int>("delta"); // eighths of a degree; negative turns down
        QTest::addColumn<int>("expectedTab");
        QTest::newRow("down past EEPROM") << 3 << -120 << 3;
        QTest::newRow("up past I2C") << 2 << 120 << 2;
        QTest::newRow("up to I2C") << 3 << 120 << 2;
        QTest::newRow("down to EEPROM") << 2 << -120 << 3;
    }
    void wheelChoosesOnlyShownTabs() {
        QFETCH(int, startTab);
        QFETCH(int, delta);
        QFETCH(int, expectedTab);
        LoadedForm f;
        f.form.SSTab1->setCurrentIndex(startTab);
        QTabBar* strip = f.form.SSTab1->tabBar();
        const QPointF at = strip->tabRect(startTab).center();
        QWheelEvent wheel(at, strip->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip, &wheel);
        QCOMPARE(f.form.SSTab1->currentIndex(), expectedTab);
        QCOMPARE(f.library.operations(), QStringList());
    }

    // Tab and Shift+Tab leave a several-line box for the next control and come back;
    // no tab character ever lands in the data.
    void tabLeavesMultiLineBoxes_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("tab");
        QTest::newRow("WrDataBuf") << "WrDataBuf" << 3;
        QTest::newRow("RdDataBuf") << "RdDataBuf" << 3;
        QTest::newRow("I2CWRBuf") << "I2CWRBuf" << 2;
        QTest::newRow("I2CRDBuf") << "I2CRDBuf" << 2;
    }
    void tabLeavesMultiLineBoxes() {
        QFETCH(QString, box);
        QFETCH(int, tab);
        LoadedForm f;
        f.form.SSTab1->setCurrentIndex(tab);
        auto* edit = f.form.findChild<QPlainTextEdit*>(box);
        QVERIFY(edit);
        UiChecks::checkTabLeaves(edit, nextInTabOrder(edit));
    }

    // Typed text is never cut: a length with 40000 leading zeros is still 4.
    void noCharacterLimit() {
        LoadedForm f;
        for (QLineEdit* field : f.form.findChildren<QLineEdit*>())
            QCOMPARE(field->maxLength(), std::numeric_limits<int>::max());
        const QString length = QString(40000, u'0') + u'4';
        f.form.eepromTab->RdDataLen->setText(length);
        QCOMPARE(f.form.eepromTab->RdDataLen->text(), length);
        f.form.eepromTab->eepromRdDate->click();
        QVERIFY(f.boxes.boxes.isEmpty());
        const auto calls = f.library.recorder.calls();
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(calls[0].operation, std::string("Corvane_ReadEEPROM"));
        QCOMPARE(calls[0].args.at(2), int64_t(4));
        QCOMPARE(f.form.eepromTab->RdDataBuf->toPlainText().size(), 4 * 3);
        QCOMPARE(f.form.eepromTab->RdDataLen->text(), QString("4"));
    }

    // The window keeps the size its controls were placed for.
    void fixedSize() {
        LoadedForm f;
        const QSize designed = FormLayout::twips(0, 0, 7515, 7230).size();
        QCOMPARE(f.form.size(), designed);
        QCOMPARE(f.form.minimumSize(), designed);
        QCOMPARE(f.form.maximumSize(), designed);
        for (const QSize& asked : {designed * 2, designed / 2}) {
            f.form.resize(asked);
            QCOMPARE(f.form.size(), designed);
        }
    }

    // Every library call runs under the wait cursor, and none is left over after any path:
    // a plug event handled inside memRead0's loop, a failure that shows a box.
    void waitCursorDuringCalls() {
        LoadedForm f;
        QList<int> seen;
        f.library.recorder.setObserver([&seen](const AdapterCall&) { seen << overrideShape(); });

        // A removal and an attach, queued before the click, are handled in the read's loop.
        notifyFromAnotherThread(0);
        notifyFromAnotherThread(3);
        f.form.memTab->memLen0->setText("4");
        f.form.memTab->memRead0->click();
        QCOMPARE(f.library.operations(), QStringList({"Corvane_MemReadAddr0", "Corvane_CloseDevice",
                                                      "Corvane_OpenDevice"}) +
                                             ledAndSwitches());
        QCOMPARE(seen, QList<int>(f.library.operations().size(), Qt::WaitCursor));
        QCOMPARE(overrideShape(), NoOverride);

        // The box of a failed transfer shows the usual cursor.
        seen.clear();
        f.library.recorder.clear();
        QList<int> inBox;
        f.boxes.whileOpen = [&inBox](const MessageBoxRecord&) { inBox << overrideShape(); };
        sim().failNextTransfers(1);
        f.form.eepromTab->RdDataLen->setText("4");
        f.form.eepromTab->eepromRdDate->click();
        QCOMPARE(f.library.operations(), QStringList{"Corvane_ReadEEPROM"});
        QCOMPARE(seen, QList<int>{Qt::WaitCursor});
        QCOMPARE(inBox, QList<int>{NoOverride});
        QCOMPARE(overrideShape(), NoOverride);
        f.library.recorder.setObserver({});
    }

    void unload_data() {
        QTest::addColumn<bool>("open");
        QTest::newRow("open") << true;
        QTest::newRow("closed") << false;
    }
    void unload() {
        QFETCH(bool, open);
        if (!open)
            sim().unplug();
        RecordedLibrary library;
        BoxRecorder boxes;
        frmMain form;
        form.Form_Load();
        form.show();
        library.recorder.clear();
        QVERIFY(form.close());
        QStringList expected{"Corvane_SetDeviceNotify"};
        if (open)
            expected << "Corvane_CloseDevice";
        QCOMPARE(library.operations(), expected);
        QCOMPARE(library.recorder.calls()[0].args, std::vector<int64_t>{0}); // no routine
        // Once unregistered, plug events reach nobody.
        library.recorder.clear();
        open ? sim().unplug() : sim().plug();
        QTest::qWait(300);
        QCOMPARE(library.operations(), QStringList());
    }

    void realMessageBox() {
        LoadedForm f;
        setMessageBoxHook({}); // the real box this time
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        bool seen = false;
        QTimer timer;
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            buttons = box->standardButtons();
            box->button(QMessageBox::Ok)->click();
        });
        timer.start();
        f.form.eepromTab->eepromWrDate->click(); // lengths "0" at start
        timer.stop();
        QVERIFY(seen);
        QCOMPARE(text, QStringLiteral("请输入要写入的数据,长度！"));
        QCOMPARE(title, QString("Parvex"));
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(f.library.operations(), QStringList());
    }
};

QTEST_MAIN(FormTest)
#include "tst_form.moc"
