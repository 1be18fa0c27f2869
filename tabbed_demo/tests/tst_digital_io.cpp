// SPDX-License-Identifier: MIT
// The LED and switch panel through its widgets, against the simulated evaluation board.
#include "DigitalIoTab.h"
#include "FormLayout.h"
#include "Module1.h"
#include "TabbedTestSupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using namespace TabbedTest;

// Each test gets a new LoadedForm in init and drops it in cleanup. The simulator behind sim() is
// made fresh only once, in initTestCase, so every test sets the switch byte it relies on.
class DigitalIoTest : public QObject {
    Q_OBJECT

private:
    // Owns the loaded form for the current test. It is reset in cleanup so that no widget or
    // recorded call carries over into the next test.
    std::unique_ptr<LoadedForm> f;
    DigitalIoTab* tab = nullptr;

    // Builds one character per box in the order of tab->swit, '1' for ticked and '0' for clear.
    // For example, with only the first and last boxes ticked it returns "10000001".
    QString switchPattern() const {
        QString ticks;
        for (QCheckBox* box : tab->swit)
            ticks += box->isChecked() ? '1' : '0';
        return ticks;
    }

private slots:
    void initTestCase() { useFreshSimulator(); }
    void init() {
        f = std::make_unique<LoadedForm>();
        tab = f->form.digitalIoTab;
    }
    void cleanup() { f.reset(); }

    // Clicks are indexes into Led. Index 0 drives bit 7 (0x80) and index 7 drives bit 0 (0x01).
    // Clicking index 2 twice turns it on and off again, giving 0x00. Indexes 1, 3 and 5 give
    // 0x40|0x10|0x04 = 0x54.
    void ledByte_data() {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("byte");
        QTest::newRow("LED1") << QList<int>{0} << 0x80;
        QTest::newRow("LED8") << QList<int>{7} << 0x01;
        QTest::newRow("LED1 and LED8") << QList<int>{0, 7} << 0x81;
        QTest::newRow("LED3 on and off") << QList<int>{2, 2} << 0x00;
        QTest::newRow("LED2 LED4 LED6") << QList<int>{1, 3, 5} << 0x54;
    }
    void ledByte() {
        QFETCH(QList<int>, clicks);
        QFETCH(int, byte);
        // Switches at 0x00 would tick all eight boxes if anything read them. The all-clear pattern
        // checked at the end therefore shows that an LED send does no read.
        sim().setSwitches(0x00);
        for (int index : clicks)
            tab->Led[index]->click();
        QVERIFY(f->boxes.boxes.isEmpty());
        // Each click sends the whole byte once, to MEM address 0.
        const auto calls = f->library.recorder.calls();
        // One recorded call per click. The last call carries the byte built up from every click so
        // far.
        QCOMPARE(calls.size(), size_t(clicks.size()));
        QCOMPARE(calls.back().operation, std::string("Corvane_MemWriteAddr0"));
        QCOMPARE(calls.back().written, (std::vector<uint8_t>{uint8_t(byte)}));
        QCOMPARE(calls.back().args, (std::vector<int64_t>{1}));
        QCOMPARE(int(sim().status().leds), byte);
        QCOMPARE(switchPattern(), QString("00000000")); // not refreshed by an LED send
    }

    // A box is ticked where its bit is 0, and ON1 follows bit 0. A5H is 1010 0101, so bits 0 to 7
    // are 1,0,1,0,0,1,0,1, and the ticks are their inverse, "01011010".
    void switches_data() {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("ticked"); // ON1 .. ON8
        QTest::newRow("FE") << 0xFE << "10000000";
        QTest::newRow("00") << 0x00 << "11111111";
        QTest::newRow("FF") << 0xFF << "00000000";
        QTest::newRow("7F") << 0x7F << "00000001";
        QTest::newRow("A5") << 0xA5 << "01011010";
    }
    void switches() {
        QFETCH(int, byte);
        QFETCH(QString, ticked);
        sim().setSwitches(uint8_t(byte));
        tab->evtbtrefresh->click();
        QVERIFY(f->boxes.boxes.isEmpty());
        QCOMPARE(f->library.operations(), QStringList{"Corvane_MemReadAddr0"});
        QCOMPARE(switchPattern(), ticked);
        // The switch boxes only display the read byte, so each one stays disabled.
        for (QCheckBox* box : tab->swit)
            QVERIFY(!box->isEnabled());
    }

    void address1() {
        // Ticking memadd1[1] clears memadd0[0]. Both the LED send and the refresh then use the
        // Addr1 operations.
        tab->memadd1[1]->click();
        QVERIFY(!tab->memadd0[0]->isChecked());
        sim().setSwitches(0xF0);
        tab->Led[6]->click();
        tab->evtbtrefresh->click();
        QCOMPARE(f->library.operations(),
                 (QStringList{"Corvane_MemWriteAddr1", "Corvane_MemReadAddr1"}));
        // Led[6] drives bit 1, so the simulator holds 0x02. Switches at F0H leave bits 0 to 3
        // clear, which ticks the first four boxes.
        QCOMPARE(int(sim().status().leds), 0x02);
        QCOMPARE(switchPattern(), QString("11110000"));
    }

    // The refresh message names the address mode. The LED send message is the same at both
    // addresses.
    void failures_data() {
        QTest::addColumn<bool>("address1");
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<QString>("text");
        QTest::newRow("LED send") << false << false << QStringLiteral("发送LED状态值失败！");
        QTest::newRow("LED send at 1") << true << false << QStringLiteral("发送LED状态值失败！");
        QTest::newRow("refresh at 0")
            << false << true << QStringLiteral("MEM地址方式读拔码开关状态失败！ ");
        QTest::newRow("refresh at 1")
            << true << true << QStringLiteral("MEM地址方式1读拔码开关状态失败！ ");
    }
    void failures() {
        QFETCH(bool, address1);
        QFETCH(bool, refresh);
        QFETCH(QString, text);
        if (address1)
            tab->memadd1[1]->click();
        sim().setSwitches(0x00);
        // Only the single transfer made by the click below fails.
        sim().failNextTransfers(1);
        refresh ? tab->evtbtrefresh->click() : tab->Led[0]->click();
        QCOMPARE(f->boxes.texts(), QStringList{text});
        QCOMPARE(f->boxes.boxes[0].title, QString("Parvex"));
        QCOMPARE(f->boxes.boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(f->boxes.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The failed call is recorded once and not retried.
        QCOMPARE(f->library.operations().size(), 1);
        QCOMPARE(switchPattern(), QString("00000000")); // the last byte read (FFH at Load)
        QCOMPARE(tab->Led[0]->isChecked(), !refresh);   // the box keeps its tick
        // A failed transfer does not mark the device closed.
        QCOMPARE(Module1::DevOpened, Module1::True);
    }

    // Label44 breaks into two lines inside its design box and stays clear of Frame14.
    void label44WrapsInItsBox() {
        QLabel* label = tab->Label44;
        QCOMPARE(label->parentWidget(), tab->Frame11);
        // The design's place and width; its height, or more where the installed fonts
        // draw the two lines taller, still inside the frame.
        const QRect design = FormLayout::twips(315, 4005, 2310, 450);
        QCOMPARE(label->pos(), design.topLeft());
        QCOMPARE(label->width(), design.width());
        QVERIFY(label->height() >= design.height());
        QVERIFY(tab->Frame11->rect().contains(label->geometry()));
        QVERIFY(label->wordWrap());
        QVERIFY(label->geometry().right() < tab->Frame14->geometry().left());
        // Needing more than one line's spacing at the label's width proves the text wraps. Fitting
        // within label->height() proves both lines are shown. The failure message prints the
        // needed height.
        const int lineHeight = label->fontMetrics().lineSpacing();
        const int needed = label->heightForWidth(label->width());
        QVERIFY2(needed > lineHeight && needed <= label->height(),
                 qPrintable(QString::number(needed)));
    }

    void closed_data() {
        QTest::addColumn<bool>("refresh");
        QTest::newRow("LED send") << false;
        QTest::newRow("refresh") << true;
    }
    void closed() {
        QFETCH(bool, refresh);
        Module1::DevOpened = Module1::False;
        // The handlers are called directly rather than through the widgets. With DevOpened False,
        // each handler raises one warning and makes no library call.
        refresh ? tab->evtbtrefresh_Click() : tab->Led_Click(3);
        QCOMPARE(f->boxes.texts(), QStringList{QStringLiteral("设备未打开！")});
        QCOMPARE(f->boxes.boxes[0].title, QString("Parvex"));
        QCOMPARE(f->boxes.boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(f->library.operations(), QStringList());
    }
};

QTEST_MAIN(DigitalIoTest)
#include "tst_digital_io.moc"
