// SPDX-License-Identifier: MIT
// Parvex Programmer's chip work through its window, on the simulated adapter: read,
// write (verified, and only the pages that differ), verify, erase, blank check, detect,
// compare with the chip; progress and Cancel on a chip with wire timing; the adapter
// pulled out during a transfer; what a failure in the engine says, and where; the window
// painting and scrolling while a read runs.
#include "ChipJobRunner.h"
#include "HexView.h"
#include "OperationLog.h"
#include "ProgrammerTestSupport.h"
#include "ProgressPanel.h"
#include "TracePane.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

#include <sys/stat.h>

using namespace ProgrammerTest;

namespace {

// Chip type indices as setChipType takes them; they index the size list 1, 2, 4 … 512 that
// typeCheckedFirst builds names from, so 9 gives 24C512.
constexpr int Type24C02 = 1;
constexpr int Type24C16 = 4;
constexpr int Type24C32 = 5;
constexpr int Type24C64 = 6;
constexpr int Type24C512 = 9;

// The whole simulated chip, its size set by the simulator's chip type, such as the 256 bytes of
// the 24C02 left after a reset.
QByteArray chipBytes() {
    const std::vector<uint8_t> image = sim().readChip();
    return QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
}

// Written straight into the simulator, past the window, so a test fixes what the chip holds before
// any work starts.
void fillChip(const QByteArray& bytes) {
    sim().writeChip(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Counts one kind of event on a widget.
class EventCounter : public QObject {
public:
    // Counting happens in eventFilter, which returns false so every event still reaches the
    // widget.
    EventCounter(QObject* watched, QEvent::Type type) : type_(type) {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_)
            ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

// Buttons are found by object name; null when no button has that name.
QPushButton* button(const Window& w, const char* name) {
    return w->findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

class TestProgrammerChip : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useFreshSimulator(); }
    // Each test starts from a reset adapter, whatever the test before it fitted, unplugged or
    // filled.
    void init() { sim().reset(); }

    void readByKey();
    void writeThenChipHoldsImage_data();
    void writeThenChipHoldsImage();
    void verifyNamesDifference();
    void eraseAndBlankCheck();
    void eraseDefaultsToNo();
    void onlyVerifiedWriteIsSaved_data();
    void onlyVerifiedWriteIsSaved();
    void closeDuringWrite_data();
    void closeDuringWrite();
    void cancelledWriteSaysWhatChipHolds();
    void detectChoosesType();
    void typeCheckedFirst_data();
    void typeCheckedFirst();
    void compareWithChip();
    void refusesImageLargerThanChip();
    void plugStateFollowsAdapter();
    void folderOpenToOthersIsNamedWithItsFix_data();
    void folderOpenToOthersIsNamedWithItsFix();
    void progressAndCancel();
    void unplugDuringWrite();
    void engineFailuresNameThePlace_data();
    void engineFailuresNameThePlace();
    void keepsPaintingDuringRead();
    void tracePaneShowsTheWire();
};

// F5 reaches the window's shortcut only while the window is active, hence the wait first. 2048
// bytes span 0000H-07FFH, the range the log line must name.
void TestProgrammerChip::readByKey() {
    sim().setChipType(Type24C16);
    const QByteArray image = randomBytes(2048, 1);
    fillChip(image);
    Window w;
    w->setChipType(Type24C16);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QTest::keyClick(w.window.get(), Qt::Key_F5);
    // Either still running or already done: a fast read can end before this check.
    QVERIFY(w->runner()->isRunning() || w->hexView()->data() == image);
    QVERIFY(w.waitForJob());
    QCOMPARE(w->hexView()->data(), image);
    QVERIFY(w.boxes.boxes.isEmpty());
    const QString line = w->log()->lines().constLast();
    QVERIFY2(line.contains(QStringLiteral("Read")) && line.contains(QStringLiteral("0000H-07FFH")),
             qPrintable(line));
    QVERIFY(w->windowTitle().contains(QStringLiteral("24C16")));
}

void TestProgrammerChip::writeThenChipHoldsImage_data() {
    QTest::addColumn<bool>("verify");
    QTest::addColumn<bool>("changedOnly");
    QTest::newRow("write and verify") << true << false;
    QTest::newRow("write without verify") << false << false;
    QTest::newRow("only the pages that differ") << true << true;
}

// Byte 42H flipped makes exactly one page differ; with changedOnly the log must say 1 of 32 pages,
// the 256 bytes counted as 32 pages of 8.
void TestProgrammerChip::writeThenChipHoldsImage() {
    QFETCH(bool, verify);
    QFETCH(bool, changedOnly);
    const QByteArray image = randomBytes(256, 2);
    QByteArray before = image;
    before[0x42] = char(~before[0x42]); // one page differs
    fillChip(before);
    Window w;
    w->hexView()->setData(image, true);
    // click() toggles, so it is used only when the box is not yet in the row's state.
    if (w->verifyAfterWrite()->isChecked() != verify)
        w->verifyAfterWrite()->click();
    QVERIFY(w->verifyAfterWrite()->isChecked() == verify);
    if (changedOnly)
        w->changedPagesOnly()->click();
    button(w, "writeButton")->click();
    QVERIFY(w.waitForJob());
    QCOMPARE(chipBytes(), image);
    QVERIFY(w.boxes.boxes.isEmpty());
    const QString line = w->log()->lines().constLast();
    QVERIFY2(line.contains(QStringLiteral("Write")) && line.contains(QStringLiteral("0000H-00FFH")),
             qPrintable(line));
    QCOMPARE(line.contains(QStringLiteral("verified")), verify);
    if (changedOnly)
        QVERIFY2(line.contains(QStringLiteral("1 of 32 pages")), qPrintable(line));
}

// Two bytes flipped, at 0081H and 00F0H: the box must name the first and count both.
void TestProgrammerChip::verifyNamesDifference() {
    const QByteArray image = randomBytes(256, 3);
    QByteArray chip = image;
    chip[0x81] = char(~chip[0x81]);
    chip[0xF0] = char(~chip[0xF0]);
    fillChip(chip);
    Window w;
    w->hexView()->setData(image);
    button(w, "verifyButton")->click();
    QVERIFY(w.waitForJob());
    QCOMPARE(w.boxes.boxes.size(), 1);
    const QString text = w.boxes.boxes[0].text;
    QVERIFY2(text.contains(QStringLiteral("0081H")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("2 bytes")), qPrintable(text));
    QCOMPARE(w.boxes.boxes[0].icon, QMessageBox::Warning);
    QVERIFY(w->log()->lines().constLast().contains(QStringLiteral("failed")));
    // Verifying does not change the chip.
    QCOMPARE(chipBytes(), chip);
}

// With seed 4 the test expects 0000H to be the first byte that is not FFH. randomBytes(256, 4) is
// called again later to rebuild the same contents and show that No changed nothing.
void TestProgrammerChip::eraseAndBlankCheck() {
    fillChip(randomBytes(256, 4));
    Window w;
    // Not blank: the first byte that is not FFH is named.
    button(w, "blankButton")->click();
    QVERIFY(w.waitForJob());
    QCOMPARE(w.boxes.boxes.size(), 1);
    QVERIFY2(w.boxes.boxes[0].text.contains(QStringLiteral("0000H")),
             qPrintable(w.boxes.boxes[0].text));
    // Erase asks first, No the default; no leaves the chip alone.
    w.boxes.answer = QMessageBox::No;
    // Called directly rather than by the button, so its return shows that No starts no work.
    QVERIFY(!w->eraseChip());
    QCOMPARE(w.boxes.boxes.constLast().defaultButton, QMessageBox::No);
    QCOMPARE(chipBytes(), randomBytes(256, 4));
    w.boxes.answer = QMessageBox::Yes;
    button(w, "eraseButton")->click();
    QVERIFY(w.waitForJob());
    QCOMPARE(chipBytes(), QByteArray(256, char(0xFF)));
    w.boxes.boxes.clear();
    button(w, "blankButton")->click();
    QVERIFY(w.waitForJob());
    QVERIFY(w.boxes.boxes.isEmpty());
    QVERIFY(w->log()->lines().constLast().contains(QStringLiteral("blank")));
}

// The hook is removed so a real QMessageBox appears. mouseClick does not return until the modal
// box closes; the single-shot timer fires inside the box's own event loop and presses Return,
// which takes the default button.
void TestProgrammerChip::eraseDefaultsToNo() {
    fillChip(randomBytes(256, 4));
    Window w;
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    // The real box this time: Enter presses its default button.
    setMessageBoxHook({});
    QString shown;
    QTimer::singleShot(0, this, [&shown] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        shown = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::mouseClick(button(w, "eraseButton"), Qt::LeftButton);
    QVERIFY2(shown.contains(QStringLiteral("Erase the whole 24C02")), qPrintable(shown));
    QVERIFY(!w->runner()->isRunning());
    QCOMPARE(chipBytes(), randomBytes(256, 4));
}

void TestProgrammerChip::onlyVerifiedWriteIsSaved_data() {
    QTest::addColumn<bool>("verify");
    QTest::addColumn<bool>("writeProtected");
    QTest::addColumn<bool>("saved");
    QTest::newRow("verified") << true << false << true;
    QTest::newRow("not verified") << false << false << false;
    QTest::newRow("not verified, write-protected") << false << true << false;
    QTest::newRow("verify fails, write-protected") << true << true << false;
}

// A read first makes the document match the chip and unmodified; typing "5a" over byte 0 then
// leaves exactly one changed byte. Of the four rows, only the verified write without write-protect
// clears that mark.
void TestProgrammerChip::onlyVerifiedWriteIsSaved() {
    QFETCH(bool, verify);
    QFETCH(bool, writeProtected);
    QFETCH(bool, saved);
    sim().setWriteProtect(writeProtected);
    fillChip(randomBytes(256, 14));
    Window w;
    button(w, "readButton")->click();
    QVERIFY(w.waitForJob());
    QVERIFY(!w->isWindowModified());
    // An edit typed over the first byte, then written back.
    w->hexView()->setFocus();
    // Two hex digits fill the first byte, and the edit stops there, so byte 1 stays unchanged.
    QTest::keyClicks(w->hexView(), QStringLiteral("5a"));
    QVERIFY(w->isWindowModified());
    QVERIFY(w->hexView()->document()->isChanged(0));
    QVERIFY(!w->hexView()->document()->isChanged(1));
    if (w->verifyAfterWrite()->isChecked() != verify)
        QTest::mouseClick(w->verifyAfterWrite(), Qt::LeftButton);
    button(w, "writeButton")->click();
    QVERIFY(w.waitForJob());
    QCOMPARE(!w->isWindowModified(), saved);
    // The edited byte stays marked until the chip holds it, checked.
    QCOMPARE(w->hexView()->document()->isChanged(0), !saved);
    QCOMPARE(w->hexView()->document()->changedCount(), saved ? 0 : 1);
    // Closing asks about the edits unless the chip holds them, checked.
    w.boxes.boxes.clear();
    // Cancel to the close question keeps the window open, so close() returns true only when no
    // question was asked.
    w.boxes.answer = QMessageBox::Cancel;
    QCOMPARE(w->close(), saved);
    QCOMPARE(w.boxes.boxes.size(), saved ? 0 : 1);
}

void TestProgrammerChip::closeDuringWrite_data() {
    QTest::addColumn<bool>("stop");
    QTest::newRow("No keeps writing") << false;
    QTest::newRow("Yes stops at a page") << true;
}

// Closing mid-write asks Yes or No, No the default. No refuses the close and the write goes on
// until Window's destructor cancels it; Yes stops the runner at a page boundary.
void TestProgrammerChip::closeDuringWrite() {
    QFETCH(bool, stop);
    sim().setChipType(Type24C512);
    sim().setTiming(100000);
    Window w;
    w->setChipType(Type24C512);
    const QByteArray image = randomBytes(0x10000, 13);
    w->hexView()->setData(image);
    button(w, "writeButton")->click();
    QTRY_VERIFY(w->progressPanel()->bar()->value() > 0);
    w.boxes.answer = stop ? QMessageBox::Yes : QMessageBox::No;
    QCOMPARE(w->close(), stop); // as Alt+F4 closes it
    QVERIFY(!w.boxes.boxes.isEmpty());
    const MessageBoxRecord question = w.boxes.boxes[0];
    QVERIFY2(question.text.contains(QStringLiteral("still being written to the 24C512")),
             qPrintable(question.text));
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(question.defaultButton, QMessageBox::No);
    QCOMPARE(w->isVisible(), !stop);
    if (!stop) {
        QCOMPARE(w.boxes.boxes.size(), 1);
        QVERIFY(w->runner()->isRunning()); // still writing
        return;                            // the window's end cancels it
    }
    QVERIFY(!w->runner()->isRunning());
    // The chip holds the image up to a page boundary, and what it held before after it.
    const QByteArray chip = chipBytes();
    // The first byte that differs from the image, counted from 0000H, marks where writing stopped;
    // it must be a nonzero multiple of 128, with the reset chip's FFH after it.
    qsizetype written = 0;
    while (written < chip.size() && chip[written] == image[written])
        ++written;
    QVERIFY2(written > 0 && written < 0x10000 && written % 128 == 0,
             qPrintable(QString::number(written, 16)));
    QCOMPARE(chip.mid(written), QByteArray(0x10000 - written, char(0xFF)));
    QCOMPARE(w.boxes.boxes.size(), 2);
    const QString said = w.boxes.boxes[1].text;
    // Four upper-case hex digits, zero-padded: a stop after 0x80 bytes gives "0080H", the address
    // from which the box says the chip holds what it held before.
    const QString end = QStringLiteral("%1H").arg(written, 4, 16, QLatin1Char('0')).toUpper();
    QVERIFY2(said.contains(QStringLiteral("the chip holds the image's bytes at 0000H-")) &&
                 said.contains(QStringLiteral("from %1 on it holds what it held before").arg(end)),
             qPrintable(said));
    QVERIFY(w->log()->lines().constLast().endsWith(said));
}

// With only the pages that differ, the type check and the read that finds the differences come
// before any writing, so the cancel waits for the label to say "writing", up to 20 seconds.
void TestProgrammerChip::cancelledWriteSaysWhatChipHolds() {
    // Only the pages that differ, cancelled by the button: in address order up to there.
    sim().setChipType(Type24C512);
    sim().setTiming(100000);
    Window w;
    w->setChipType(Type24C512);
    w->hexView()->setData(randomBytes(0x6000, 15), true);
    w->changedPagesOnly()->click();
    button(w, "writeButton")->click();
    // The type check and the read of what differs come first.
    QTRY_VERIFY_WITH_TIMEOUT(
        w->progressPanel()->operationLabel()->text().contains(QStringLiteral("writing")), 20000);
    QTRY_VERIFY(w->progressPanel()->bar()->value() > 0);
    QTest::mouseClick(w->progressPanel()->cancelButton(), Qt::LeftButton);
    QVERIFY(w.waitForJob());
    QCOMPARE(w.boxes.boxes.size(), 1);
    QCOMPARE(w.boxes.boxes[0].title, QStringLiteral("Write stopped"));
    QVERIFY2(w.boxes.boxes[0].text.contains(QStringLiteral("that differ: the chip holds")),
             qPrintable(w.boxes.boxes[0].text));
    // Nothing was saved: the cancel left the edits only in the window.
    QVERIFY(w->isWindowModified()); // the edits are not safe anywhere yet
}

// A fresh window starts on the 24C02; detect must pick the 24C16 fitted in the simulator.
void TestProgrammerChip::detectChoosesType() {
    sim().setChipType(Type24C16);
    fillChip(randomBytes(2048, 5));
    Window w;
    QCOMPARE(w->chipType(), Type24C02);
    button(w, "detectButton")->click();
    QVERIFY(w.waitForJob());
    QCOMPARE(w->chipType(), Type24C16);
    QVERIFY(w->findChild<QLabel*>(QStringLiteral("chipTypeState"))
                ->text()
                .contains(QStringLiteral("24C16")));
    QVERIFY(w->log()->lines().constLast().contains(QStringLiteral("24C16")));
    // How sure: random contents leave no doubt.
    QVERIFY2(w->statusBar()->currentMessage().contains(QStringLiteral("24C16, certain")),
             qPrintable(w->statusBar()->currentMessage()));
    // Another type chosen: what was found is no longer shown as if about it.
    w->typeList()->setFocus();
    // Down in the type list selects the next index, 5, the 24C32, and the status message about the
    // detected chip must go.
    QTest::keyClick(w->typeList(), Qt::Key_Down);
    QCOMPARE(w->chipType(), Type24C32);
    QCOMPARE(w->statusBar()->currentMessage(), QString());
}

void TestProgrammerChip::typeCheckedFirst_data() {
    QTest::addColumn<int>("fitted");
    QTest::addColumn<bool>("erased"); // else random contents, which show the type
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("changed"); // the chip's bytes
    // Each row fits one type, chooses another and presses a button; "asked" says whether the type
    // question comes, "changed" whether the chip's bytes end up different.
    QTest::newRow("write to a 24C32 as a 24C02, No")
        << Type24C32 << false << Type24C02 << "writeButton" << int(QMessageBox::No) << true
        << false;
    QTest::newRow("write to a 24C32 as a 24C02, Yes")
        << Type24C32 << false << Type24C02 << "writeButton" << int(QMessageBox::Yes) << true
        << true;
    QTest::newRow("read a 24C02 as a 24C512, No")
        << Type24C02 << false << Type24C512 << "readButton" << int(QMessageBox::No) << true
        << false;
    QTest::newRow("erase a 24C16 as a 24C02, No")
        << Type24C16 << false << Type24C02 << "eraseButton" << int(QMessageBox::No) << true
        << false;
    QTest::newRow("compare with a 24C32 as a 24C02, No")
        << Type24C32 << false << Type24C02 << "compareChipButton" << int(QMessageBox::No) << true
        << false;
    // An erased chip cannot show its size: the work goes on, and the log says so.
    QTest::newRow("write to an erased 24C64 as a 24C32")
        << Type24C64 << true << Type24C32 << "writeButton" << int(QMessageBox::No) << false << true;
}

void TestProgrammerChip::typeCheckedFirst() {
    QFETCH(int, fitted);
    QFETCH(bool, erased);
    QFETCH(int, chosen);
    QFETCH(QString, pressed);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, changed);
    sim().setChipType(fitted);
    // Random contents of the chip's own size show its type to the check; an erased chip stays all
    // FFH, which cannot show its size.
    if (!erased)
        fillChip(randomBytes(chipBytes().size(), 18));
    const QByteArray before = chipBytes();
    Window w;
    w->setChipType(chosen);
    const QByteArray image = randomBytes(256, 19);
    w->hexView()->setData(image);
    // Erase's own question is answered Yes; the type's as the row says.
    w.boxes.whileOpen = [&w, answer](const MessageBoxRecord& box) {
        w.boxes.answer = box.text.startsWith(QStringLiteral("Erase the whole"))
                             ? QMessageBox::Yes
                             : QMessageBox::StandardButton(answer);
    };
    QTest::mouseClick(button(w, qPrintable(pressed)), Qt::LeftButton);
    QVERIFY(w.waitForJob());
    QList<MessageBoxRecord> questions;
    for (const MessageBoxRecord& box : w.boxes.boxes)
        if (box.title == QStringLiteral("Chip type"))
            questions << box;
    QCOMPARE(questions.size(), asked ? 1 : 0);
    // The index picks the size from the list and arg pads it to two digits: index 1 gives 2 and so
    // "24C02", index 9 gives 512 and "24C512".
    const QString fittedName = QStringLiteral("24C%1").arg(
        QList<int>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512}.value(fitted), 2, 10, QLatin1Char('0'));
    const QString chosenName = QStringLiteral("24C%1").arg(
        QList<int>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512}.value(chosen), 2, 10, QLatin1Char('0'));
    if (asked) {
        const QString text = questions[0].text;
        QVERIFY2(text.contains(QStringLiteral("answers like")) && text.contains(fittedName) &&
                     text.contains(QStringLiteral("not a %1 as chosen").arg(chosenName)),
                 qPrintable(text));
        QCOMPARE(questions[0].defaultButton, QMessageBox::No);
        QCOMPARE(questions[0].icon, QMessageBox::Warning);
    }
    QCOMPARE(chipBytes() != before, changed);
    const QStringList lines = w->log()->lines();
    // A No leaves the log saying the work did not start, and for the read row the window's image
    // is untouched.
    if (asked && answer == QMessageBox::No) {
        QVERIFY2(lines.constLast().contains(QStringLiteral("not started")),
                 qPrintable(lines.constLast()));
        QCOMPARE(w->hexView()->data(), image); // a read replaced nothing
    }
    // On an erased chip the work goes on without a question, and the log must say the contents
    // could not show the chosen type.
    if (erased)
        QVERIFY2(lines.join('\n').contains(
                     QStringLiteral("do not show whether it is a %1").arg(chosenName)),
                 qPrintable(lines.join('\n')));
}

// Bytes 3, 4 and 200 differ: the count is 3, and with the cursor at 5, next moves to 200 and
// previous from there back to 4.
void TestProgrammerChip::compareWithChip() {
    const QByteArray image = randomBytes(256, 6);
    QByteArray chip = image;
    for (int offset : {3, 4, 200})
        chip[offset] = char(~chip[offset]);
    fillChip(chip);
    Window w;
    w->hexView()->setData(image);
    button(w, "compareChipButton")->click();
    QVERIFY(w.waitForJob());
    QCOMPARE(w->hexView()->differenceCount(), qsizetype(3));
    QVERIFY(w->differenceLabel()->text().startsWith(QStringLiteral("3")));
    QCOMPARE(w->hexView()->data(), image); // the image is kept, the chip is the reference
    w->hexView()->setCursorPosition(5);
    button(w, "nextDifferenceButton")->click();
    QCOMPARE(w->hexView()->cursorPosition(), qsizetype(200));
    button(w, "previousDifferenceButton")->click();
    QCOMPARE(w->hexView()->cursorPosition(), qsizetype(4));
}

// 512 bytes do not fit the default 24C02: the write is refused before any work runs, and the chip
// keeps the reset state's FFH bytes.
void TestProgrammerChip::refusesImageLargerThanChip() {
    Window w;
    w->hexView()->setData(randomBytes(512, 7)); // a 24C02 holds 256
    button(w, "writeButton")->click();
    QVERIFY(!w->runner()->isRunning());
    QCOMPARE(w.boxes.boxes.size(), 1);
    QVERIFY(w.boxes.boxes[0].text.contains(QStringLiteral("24C02")));
    QCOMPARE(chipBytes(), QByteArray(256, char(0xFF)));
}

// QTRY_COMPARE waits because the change of plug state reaches the window through the event loop,
// not at once.
void TestProgrammerChip::plugStateFollowsAdapter() {
    Window w;
    auto* plug = w->findChild<QLabel*>(QStringLiteral("plugState"));
    QCOMPARE(plug->text(), QStringLiteral("Adapter plugged in"));
    QVERIFY(button(w, "readButton")->isEnabled());
    sim().unplug();
    QTRY_COMPARE(plug->text(), QStringLiteral("Adapter pulled out"));
    for (const char* name : {"readButton", "writeButton", "verifyButton", "eraseButton",
                             "blankButton", "detectButton", "compareChipButton"})
        QVERIFY2(!button(w, name)->isEnabled(), name);
    QVERIFY(!w->actions().read->isEnabled());
    sim().plug();
    QTRY_COMPARE(plug->text(), QStringLiteral("Adapter plugged in"));
    QVERIFY(button(w, "readButton")->isEnabled());
    QVERIFY(w.boxes.boxes.isEmpty());

    // Plugged in but not opened: said in a box, and the buttons stay grey.
    sim().unplug();
    QTRY_COMPARE(plug->text(), QStringLiteral("Adapter pulled out"));
    sim().failNextOpen();
    sim().plug();
    QTRY_COMPARE(w.boxes.boxes.size(), 1);
    QVERIFY(w.boxes.boxes[0].text.contains(QStringLiteral("could not be opened")));
    QCOMPARE(plug->text(), QStringLiteral("Adapter pulled out"));
    QVERIFY(!button(w, "readButton")->isEnabled());
}

void TestProgrammerChip::folderOpenToOthersIsNamedWithItsFix_data() {
    QTest::addColumn<int>("mode");
    // Each mode gives the group or others some permission bit, which the library refuses; the test
    // restores 0700 at its end.
    QTest::newRow("plain mkdir") << 0755;
    QTest::newRow("group only") << 0750;
    QTest::newRow("others search only") << 0701;
}

// A state folder the library refuses: the box at start says why and what to do.
void TestProgrammerChip::folderOpenToOthersIsNamedWithItsFix() {
    QFETCH(int, mode);
    const QByteArray folder = qgetenv("CORVANEX_SIM_STATE_DIR");
    QVERIFY(!folder.isEmpty());
    // The guard restores 0700 even when a check returns early, so later tests' windows can open
    // the adapter.
    const auto restore = qScopeGuard([&] { ::chmod(folder.constData(), 0700); });
    QCOMPARE(::chmod(folder.constData(), mode_t(mode)), 0);
    Window w;
    QCOMPARE(w.boxes.boxes.size(), 1);
    const QString text = w.boxes.boxes[0].text;
    const QString dir = QString::fromLocal8Bit(folder);
    QVERIFY2(text.startsWith(QStringLiteral("The adapter could not be opened: ")), qPrintable(text));
    // The mode is printed in octal behind a literal 0: 0755 gives "mode 0755", 0701 gives "mode
    // 0701".
    QVERIFY2(text.contains(QStringLiteral("is open to other users (mode 0%1)")
                               .arg(QString::number(mode, 8))),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("run \"chmod 700 %1\"").arg(dir)), qPrintable(text));
    QCOMPARE(w.boxes.boxes[0].title, QStringLiteral("Open failed"));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("plugState"))->text(),
             QStringLiteral("Adapter pulled out"));
    QVERIFY(!button(w, "readButton")->isEnabled());
}

// With the 24C512's 64 KiB the bar's maximum is 0x10000, and the label shows a rate ("/s"), the
// total and the time left before the cancel.
void TestProgrammerChip::progressAndCancel() {
    sim().setChipType(Type24C512);
    sim().setTiming(100000); // 64 KiB take about six seconds
    Window w;
    w->setChipType(Type24C512);
    const QByteArray before = randomBytes(64, 8);
    w->hexView()->setData(before);
    button(w, "readButton")->click();
    QVERIFY(w->runner()->isRunning());
    ProgressPanel* panel = w->progressPanel();
    QVERIFY(panel->isVisible());
    QVERIFY(!button(w, "readButton")->isEnabled());
    QTRY_VERIFY(panel->bar()->value() > 0);
    QCOMPARE(panel->bar()->maximum(), 0x10000);
    QTRY_VERIFY2(panel->label()->text().contains(QStringLiteral("/s")),
                 qPrintable(panel->label()->text()));
    QVERIFY(panel->label()->text().contains(QStringLiteral("of 64 KiB")));
    QVERIFY(panel->label()->text().contains(QStringLiteral("left")));
    // Cancel by its button, with the mouse.
    QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    QVERIFY(w.waitForJob());
    QVERIFY(!panel->isVisible());
    QVERIFY(w.boxes.boxes.isEmpty());
    QVERIFY2(w->log()->lines().constLast().contains(QStringLiteral("cancelled")),
             qPrintable(w->log()->lines().constLast()));
    // The image set before the read survives a cancelled read unchanged.
    QCOMPARE(w->hexView()->data(), before); // a cancelled read replaces nothing
    QVERIFY(button(w, "readButton")->isEnabled());
}

// The adapter is pulled out once the bar moves, so the failure comes mid-transfer.
void TestProgrammerChip::unplugDuringWrite() {
    sim().setChipType(Type24C512);
    sim().setTiming(100000);
    Window w;
    w->setChipType(Type24C512);
    const QByteArray image = randomBytes(0x10000, 9);
    w->hexView()->setData(image, true);
    button(w, "writeButton")->click();
    QVERIFY(w->runner()->isRunning());
    QTRY_VERIFY(w->progressPanel()->bar()->value() > 0);
    sim().unplug();
    QVERIFY(w.waitForJob());
    QCOMPARE(w.boxes.boxes.size(), 1);
    const QString text = w.boxes.boxes[0].text;
    QVERIFY2(text.contains(QStringLiteral("pulled out")), qPrintable(text));
    // Nothing lost: the image is all there, still marked unsaved.
    QCOMPARE(w->hexView()->data(), image);
    QVERIFY(w->isWindowModified());
    QVERIFY(!w->hexView()->isReadOnly());
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("plugState"))->text(),
             QStringLiteral("Adapter pulled out"));
    QVERIFY(!button(w, "writeButton")->isEnabled());
    sim().plug();
    QTRY_VERIFY(button(w, "writeButton")->isEnabled());
}

void TestProgrammerChip::engineFailuresNameThePlace_data() {
    QTest::addColumn<ChipFailure>("failure");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("place"); // a pattern
    QTest::addColumn<QStringList>("fragments");
    // place is a regular expression, checked against the box text; fragments must each appear as
    // given. For the missing chip, 512 of 2048 bytes are read before the block at 0200H.
    QTest::newRow("chip missing") << ChipFailure::ChipMissing << "Read failed"
                                  << "^reading the 24C16 at 0200H failed: "
                                  << QStringList{"nothing acknowledges the device address 52H "
                                                 "(NAK); is the chip fitted, and is it a 24C16?",
                                                 "(512 of 2048 bytes read before)"};
    QTest::newRow("write-protected")
        << ChipFailure::WriteProtected << "Write failed"
        << "the first at 0010H"
        << QStringList{"written, but the verify found", "(written 5AH, read back FFH)"};
    QTest::newRow("pulled out") << ChipFailure::PulledOut << "Read failed"
                                << "^reading the 24C512 at [0-9A-F]{4}H failed: "
                                << QStringList{"the adapter was pulled out", "bytes read before"};
}

void TestProgrammerChip::engineFailuresNameThePlace() {
    QFETCH(ChipFailure, failure);
    QFETCH(QString, title);
    QFETCH(QString, place);
    QFETCH(QStringList, fragments);
    prepareFailure(failure);
    Window w;
    QVERIFY(runFailure(w, failure));
    QCOMPARE(w.boxes.boxes.size(), 1);
    const MessageBoxRecord box = w.boxes.boxes[0];
    QCOMPARE(box.title, title);
    QCOMPARE(box.icon, QMessageBox::Warning);
    QVERIFY2(box.text.contains(QRegularExpression(place)), qPrintable(box.text));
    for (const QString& fragment : fragments)
        QVERIFY2(box.text.contains(fragment), qPrintable(box.text));
    // The log says the same.
    const QString line = w->log()->lines().constLast();
    // The log line ends with "failed: " followed by the box's whole text.
    QVERIFY2(line.endsWith(QStringLiteral("failed: ") + box.text), qPrintable(line));
}

// Paints of the bar and ticks of a 10 ms timer during the read show that the event loop keeps
// running while the chip work goes on.
void TestProgrammerChip::keepsPaintingDuringRead() {
    sim().setChipType(Type24C512);
    sim().setTiming(100000);
    Window w;
    w->setChipType(Type24C512);
    w->hexView()->setData(randomBytes(0x10000, 10));
    EventCounter paints(w->progressPanel()->bar(), QEvent::Paint);
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    button(w, "readButton")->click();
    ticker.start();
    QVERIFY(w->runner()->isRunning());
    // While the read runs, the progress bar repaints as it moves, timers keep ticking and
    // the hex view scrolls under the wheel.
    QTRY_VERIFY(paints.count >= 3 && ticks >= 10);
    QScrollBar* scroll = w->hexView()->verticalScrollBar();
    const int top = scroll->value();
    // An angle delta of -120 is one wheel notch down, so the scroll bar's value must grow.
    QWheelEvent wheel(QPointF(20, 20), w->hexView()->viewport()->mapToGlobal(QPointF(20, 20)),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(w->hexView()->viewport(), &wheel);
    QVERIFY(scroll->value() > top);
    // Still running, so the paints, ticks and scroll all happened during the read; the read is
    // then cancelled and waited for.
    QVERIFY(w->runner()->isRunning()); // all of it happened during the read
    w->cancelChipWork();
    QVERIFY(w.waitForJob());
}

void TestProgrammerChip::tracePaneShowsTheWire() {
    {
        // Without the trace the pane stays hidden.
        Window w;
        auto* panes = w->findChild<QTabWidget*>(QStringLiteral("panes"));
        QSignalSpy refreshed(w->tracePane(), &TracePane::refreshed);
        QVERIFY(refreshed.isValid());
        QVERIFY(refreshed.wait(10000));
        QVERIFY(!panes->isTabVisible(panes->indexOf(w->tracePane())));
    }
    // With the simulator's trace on, the pane fills after a read and its tab becomes visible.
    sim().setTrace(true);
    Window w;
    auto* panes = w->findChild<QTabWidget*>(QStringLiteral("panes"));
    fillChip(randomBytes(256, 12));
    button(w, "readButton")->click();
    QVERIFY(w.waitForJob());
    // The pane lists what the read put on the wire, after the read.
    QTRY_VERIFY_WITH_TIMEOUT(
        w->tracePane()->toPlainText().contains(QStringLiteral("address 50H, read")), 10000);
    QVERIFY(panes->isTabVisible(panes->indexOf(w->tracePane())));
}

QTEST_MAIN(TestProgrammerChip)
#include "tst_programmer_chip.moc"
