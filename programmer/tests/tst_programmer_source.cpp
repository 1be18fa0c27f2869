// SPDX-License-Identifier: MIT
// The chooser of adapter or Linux I2C bus, through the window on a fake i2c-dev: chosen by
// its mnemonic, the keyboard and the mouse wheel, kept across a new window, the chip work
// run on the chosen bus, and the bus followed as it goes and comes back.
#include "ChipJobRunner.h"
#include "FakeI2cDev.h"
#include "HexView.h"
#include "MessageBoxGate.h"
#include "ProgrammerTestSupport.h"
#include "SourceChooser.h"

#include <QAction>
#include <QLabel>
#include <QSettings>
#include <QtTest>

using namespace ProgrammerTest;
using parvex::i2cdev::testing::FakeI2cDev;

namespace {

// The same value goes to fitEeprom and to setChipType, so the fake chip on the bus and the type
// the window works with agree.
constexpr int Type24C02 = 1;

// The window as the program makes it, with the buses of `system`.
struct BusWindow {
    // The fake system is handed to the connection before the window is built, so the chooser's
    // list and startConnection's opening of the kept choice both see the fake buses rather than
    // real ones.
    explicit BusWindow(FakeI2cDev& system)
        : library(loadCorvaneLibraryByName), connection(library, &library) {
        connection.setSystem(system);
        window = std::make_unique<MainWindow>(connection);
        window->show();
        window->startConnection();
    }
    // The runner is cancelled and then waited for, so no chip job is still using the connection or
    // the fake system when the window is destroyed. The document is then marked clean before the
    // window goes.
    ~BusWindow() {
        window->runner()->cancel();
        window->runner()->waitForEnd();
        window->hexView()->document()->setClean();
    }
    // Lets a test write w->readChip() as if BusWindow were the MainWindow itself.
    MainWindow* operator->() const { return window.get(); }
    SourceChooser* chooser() const { return window->sourceChooser(); }
    // Reads the label's text anew on each call, so checks made after polling see the current
    // state.
    QString plugState() const {
        return window->findChild<QLabel*>(QStringLiteral("plugState"))->text();
    }

    // Declaration order matters. boxes comes first, so the recorder exists before the window is
    // made and outlives it. library comes before connection, which is built from it. window comes
    // last, so it is destroyed first, while the connection it uses is still alive.
    MessageBoxRecorder boxes;
    ApiAdapter library;
    DeviceConnection connection;
    std::unique_ptr<MainWindow> window;
};

// A bus 1 with a 24C02 of random bytes on it.
QByteArray fitChip(FakeI2cDev& system) {
    // 256 bytes fill the 24C02's memory, and the returned image is what a read over bus 1 must
    // give back.
    const QByteArray image = randomBytes(256, 7);
    auto& chip = system.buses[1].fitEeprom(Type24C02);
    std::copy(image.begin(), image.end(), chip.memory.begin());
    return image;
}

} // namespace

class TestProgrammerSource : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useFreshSimulator(); }
    // Each test starts with no kept choice, so one test's choice never carries into the next.
    // Tests that need a kept choice set it themselves.
    void init() { QSettings().remove(QStringLiteral("chip/source")); }
    void listsAdaptersAndBuses();
    void chosenByKeyboardRunsWorkThereAndIsKept();
    void chosenByWheel();
    void keptChoiceRead_data();
    void keptChoiceRead();
    void busGoesAndComesBack();
    void busThatCannotBeOpenedSaysWhy();
};

// Adapters are listed first, then buses. A named bus shows "path — name", a bus with an empty name
// shows its path only, and bus 4 has no device file, so it is left out. The default is Adapter 0,
// which is not a bus.
void TestProgrammerSource::listsAdaptersAndBuses() {
    FakeI2cDev system;
    system.buses[1].name = "21a0000.i2c";
    system.buses[3].name = "";
    system.buses[4].deviceFile = false; // no /dev/i2c-4: nothing to open
    BusWindow w(system);
    QStringList items;
    for (int i = 0; i < w.chooser()->count(); ++i)
        items << w.chooser()->itemText(i);
    QCOMPARE(items, (QStringList{"Adapter 0", "Adapter 1", "Adapter 2", "Adapter 3",
                                 "/dev/i2c-1 — 21a0000.i2c", "/dev/i2c-3"}));
    QCOMPARE(w.chooser()->currentText(), QStringLiteral("Adapter 0"));
    QCOMPARE(w.chooser()->accessibleName(), QStringLiteral("Adapter or Linux I2C bus"));
    QVERIFY(!w.connection.onBus());
}

void TestProgrammerSource::chosenByKeyboardRunsWorkThereAndIsKept() {
    FakeI2cDev system;
    const QByteArray image = fitChip(system);
    {
        BusWindow w(system);
        w->setChipType(Type24C02);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        // Alt+K must put the focus on the chooser, which proves the chooser is reachable by its
        // label's mnemonic.
        QTest::keyClick(w.window.get(), Qt::Key_K, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), w.chooser());
        // End picks the last item, which here is the only bus. Choosing it opens the bus at once.
        QTest::keyClick(w.chooser(), Qt::Key_End);
        QCOMPARE(w.chooser()->chosenKey(), QStringLiteral("bus:1"));
        QVERIFY(w.connection.onBus());
        QVERIFY(w.connection.isOpen());
        QCOMPARE(w.plugState(), QStringLiteral("Bus there"));
        QVERIFY(w->readChip());
        QVERIFY(!w.chooser()->isEnabled()); // the work keeps its bus
        QVERIFY(QTest::qWaitFor([&] { return !w->runner()->isRunning(); }, 20000));
        QCOMPARE(w->hexView()->data(), image);
        // Non-empty transfers show that the read went through the fake i2c-dev and not through an
        // adapter.
        QVERIFY(!system.transfers.empty());
        QVERIFY2(w.boxes.boxes.isEmpty(), qPrintable(w.boxes.texts().join('\n')));
    }
    // The first window has been destroyed at the end of the block; this one must restore bus:1
    // from QSettings and open it on start.
    BusWindow again(system);
    QCOMPARE(again.chooser()->chosenKey(), QStringLiteral("bus:1"));
    QCOMPARE(again.chooser()->currentText(), QStringLiteral("/dev/i2c-1 — 21a0000.i2c"));
    QVERIFY(again.connection.onBus());
    QVERIFY(again.connection.isOpen());
}

void TestProgrammerSource::chosenByWheel() {
    FakeI2cDev system;
    fitChip(system);
    QSettings().setValue(QStringLiteral("chip/source"), QStringLiteral("bus:1"));
    BusWindow w(system);
    QVERIFY(w.connection.onBus());
    const QPointF at(5, 5);
    // A y delta of +120 is one notch up, which moves from bus:1 (the last item) to the one before
    // it, Adapter 3. The connection then follows to adapter index 3, and the new choice is kept as
    // "adapter:3".
    QWheelEvent up(at, w.chooser()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.chooser(), &up);
    QCOMPARE(w.chooser()->currentText(), QStringLiteral("Adapter 3"));
    QVERIFY(!w.connection.onBus());
    QCOMPARE(w.connection.deviceIndex(), 3u);
    QCOMPARE(QSettings().value(QStringLiteral("chip/source")).toString(),
             QStringLiteral("adapter:3"));
}

// Kept keys take the form "bus:N" or "adapter:N". A bus that is missing is still chosen and shown
// as "not there". An adapter out of range, a negative bus or an unparsable key falls back to
// Adapter 0.
void TestProgrammerSource::keptChoiceRead_data() {
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("onBus");
    QTest::newRow("a bus that is there") << "bus:1"
                                         << "/dev/i2c-1 — 21a0000.i2c" << true;
    QTest::newRow("a bus that is not there") << "bus:7"
                                             << "/dev/i2c-7 — not there" << true;
    QTest::newRow("an adapter") << "adapter:2"
                                << "Adapter 2" << false;
    QTest::newRow("an adapter not offered") << "adapter:9"
                                            << "Adapter 0" << false;
    QTest::newRow("a negative bus") << "bus:-1"
                                    << "Adapter 0" << false;
    QTest::newRow("words") << "usb"
                           << "Adapter 0" << false;
}

void TestProgrammerSource::keptChoiceRead() {
    QFETCH(QString, kept);
    QFETCH(QString, shown);
    QFETCH(bool, onBus);
    FakeI2cDev system;
    fitChip(system);
    QSettings().setValue(QStringLiteral("chip/source"), kept);
    BusWindow w(system);
    QCOMPARE(w.chooser()->currentText(), shown);
    QCOMPARE(w.connection.onBus(), onBus);
    // A bus that is not there is closed, not an error box at start.
    QCOMPARE(w.connection.isOpen() && onBus, kept == QStringLiteral("bus:1"));
    if (onBus)
        QVERIFY2(w.boxes.boxes.isEmpty(), qPrintable(w.boxes.texts().join('\n')));
}

// The short poll interval lets the QTRY_ waits see the bus vanish and return quickly.
void TestProgrammerSource::busGoesAndComesBack() {
    FakeI2cDev system;
    const QByteArray image = fitChip(system);
    QSettings().setValue(QStringLiteral("chip/source"), QStringLiteral("bus:1"));
    BusWindow w(system);
    w->setChipType(Type24C02);
    w.chooser()->setPollInterval(5);
    QVERIFY(w->actions().read->isEnabled());

    system.buses[1].deviceFile = false; // the USB bridge pulled out
    QTRY_VERIFY(!w.connection.isOpen());
    QVERIFY(!w->actions().read->isEnabled());
    QCOMPARE(w.plugState(), QStringLiteral("Bus not there"));
    QCOMPARE(w.chooser()->currentText(), QStringLiteral("/dev/i2c-1 — not there"));

    // While a new bus appears in the list, the choice must stay on the missing bus 1 rather than
    // jump to the new one.
    system.buses[2].name = "other"; // another bus appears meanwhile
    QTRY_VERIFY(w.chooser()->findText(QStringLiteral("/dev/i2c-2 — other")) >= 0);
    QCOMPARE(w.chooser()->chosenKey(), QStringLiteral("bus:1"));

    system.buses[1].deviceFile = true; // and back
    QTRY_VERIFY(w.connection.isOpen());
    QCOMPARE(w.plugState(), QStringLiteral("Bus there"));
    QVERIFY(w->readChip());
    QVERIFY(QTest::qWaitFor([&] { return !w->runner()->isRunning(); }, 20000));
    QCOMPARE(w->hexView()->data(), image);
    QVERIFY2(w.boxes.boxes.isEmpty(), qPrintable(w.boxes.texts().join('\n')));
}

void TestProgrammerSource::busThatCannotBeOpenedSaysWhy() {
    FakeI2cDev system;
    fitChip(system);
    // The device file exists but cannot be opened. The choice must still be made, and one box must
    // explain the group i2c.
    system.buses[1].accessible = false;
    BusWindow w(system);
    // Items carry their key as data, so findData picks bus 1 the same way a user's choice would.
    w.chooser()->setCurrentIndex(w.chooser()->findData(QStringLiteral("bus:1")));
    QVERIFY(w.connection.onBus());
    QVERIFY(!w.connection.isOpen());
    QCOMPARE(w.boxes.boxes.size(), 1);
    QVERIFY2(w.boxes.texts().constFirst().contains(QStringLiteral("the group i2c")),
             qPrintable(w.boxes.texts().constFirst()));
}

QTEST_MAIN(TestProgrammerSource)
#include "tst_programmer_source.moc"
