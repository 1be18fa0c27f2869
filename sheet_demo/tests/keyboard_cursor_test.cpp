// SPDX-License-Identifier: MIT
// Both data pages through the keyboard and the cursor: Tab leaves every several-line box,
// and each library call runs under the wait cursor, which no path leaves behind.
#include "EeprPage.h"
#include "I2CSPage.h"
#include "SheetTestSupport.h"
#include "resource.h"
#include "testing/UiChecks.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <new>

using corvanex::sim::SimControl;

using UiChecks::NoOverride;
using UiChecks::overrideShape;

class KeyboardCursorTest : public QObject {
    Q_OBJECT
private slots:
    void init() { SimControl().reset(); }

    void tabLeavesMultiLineBoxes_data() {
        QTest::addColumn<bool>("eepromPage");
        QTest::addColumn<int>("box");
        QTest::newRow("EEPROM write data") << true << IDC_EEPR_WRITE_DATA;
        QTest::newRow("EEPROM read data") << true << IDC_EEPR_READ_DATA;
        QTest::newRow("stream write data") << false << IDC_STREAM_WRITE_DATA;
        QTest::newRow("stream read data") << false << IDC_STREAM_READ_DATA;
    }
    void tabLeavesMultiLineBoxes() {
        QFETCH(bool, eepromPage);
        QFETCH(int, box);
        if (eepromPage) {
            PageRig<CEeprPage> rig;
            UiChecks::checkTabLeaves(rig.item<QPlainTextEdit>(box));
        } else {
            PageRig<CI2CSPage> rig;
            UiChecks::checkTabLeaves(rig.item<QPlainTextEdit>(box));
        }
    }

    // A read, then a failed read whose box must show the usual cursor: the wait cursor
    // during each call and never after.
    void waitCursorDuringCalls() {
        PageRig<CEeprPage> rig;
        QList<int> seen;
        rig.library.recorder.setObserver([&seen](const AdapterCall&) { seen << overrideShape(); });
        rig.item<QLineEdit>(IDC_EEPR_READ_ADDR)->setText("0");
        rig.item<QLineEdit>(IDC_EEPR_READ_LEN)->setText("4");
        auto* read = rig.item<QPushButton>(IDC_EEPR_READ);
        read->click();
        QVERIFY(rig.log.boxes.empty());
        QCOMPARE(seen, QList<int>{Qt::WaitCursor});
        QCOMPARE(overrideShape(), NoOverride);

        seen.clear();
        QList<int> inBox;
        rig.log.whileOpen = [&inBox](const MessageBoxRecord&) { inBox << overrideShape(); };
        SimControl().failNextTransfers(1);
        read->click();
        QCOMPARE(rig.log.boxes.size(), 1);
        QCOMPARE(seen, QList<int>{Qt::WaitCursor});
        QCOMPARE(inBox, QList<int>{NoOverride});
        QCOMPARE(overrideShape(), NoOverride);
        rig.library.recorder.setObserver({});
    }

    // The stream page tells a transfer lost to an exception as failed; the cursor set for
    // the call is gone all the same.
    void waitCursorGoneAfterException() {
        PageRig<CI2CSPage> rig;
        QList<int> seen;
        rig.library.recorder.setObserver([&seen](const AdapterCall&) {
            seen << overrideShape();
            throw std::bad_alloc();
        });
        rig.item<QLineEdit>(IDC_STREAM_WRITE_LEN)->setText("2");
        rig.item<QPlainTextEdit>(IDC_STREAM_WRITE_DATA)->setPlainText("A010");
        rig.item<QLineEdit>(IDC_STREAM_READ_LEN)->setText("1");
        rig.item<QPushButton>(IDC_STREAM_RW)->click();
        QCOMPARE(rig.log.boxes.size(), 1);
        QCOMPARE(seen, QList<int>{Qt::WaitCursor});
        QCOMPARE(overrideShape(), NoOverride);
        rig.library.recorder.setObserver({});
    }
};

SHEET_TEST_MAIN(KeyboardCursorTest)
#include "keyboard_cursor_test.moc"
