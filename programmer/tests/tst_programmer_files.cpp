// SPDX-License-Identifier: MIT
// Parvex Programmer's files through its window: each format saved and opened again, a
// file refused, the title and the question before unsaved edits are set aside, recent
// files, a file dropped on the window, Go to and Find, and compare with a file.
#include "FindDialog.h"
#include "GoToDialog.h"
#include "HexView.h"
#include "OperationLog.h"
#include "ProgrammerTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QUrl>
#include <QtTest>

using namespace ProgrammerTest;

// QtTest runs each private slot below as one test, in the order declared; a slot ending in _data
// builds a table of rows, and the slot of the same name without it runs once per row, reading the
// columns with QFETCH.
class TestProgrammerFiles : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test, so every test below shares the simulator it sets up rather
    // than getting one of its own.
    void initTestCase() { useFreshSimulator(); }

    void roundTrip_data();
    void roundTrip();
    void refusesBrokenFile();
    void unsavedEditsAsk_data();
    void unsavedEditsAsk();
    void recentFiles();
    void dropOpensFile();
    void goToAddressByKeys();
    void goToRefuses_data();
    void goToRefuses();
    void findByKeys();
    void compareWithFile_data();
    void compareWithFile();
    void compareLengthsDiffer_data();
    void compareLengthsDiffer();
    void formatByContents_data();
    void formatByContents();
    void openDialogListsEveryImage();
    void refusedPasteSaysWhy_data();
    void refusedPasteSaysWhy();
    void logShowsNewestLine();
    void fillRange_data();
    void fillRange();
};

namespace {

// QVERIFY and QCOMPARE inside this helper return from the helper only; the failure is still
// recorded, but the calling test goes on. Truncate makes a reused scratch name lose any longer
// contents a previous test left.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing file shows up as a failed
    // comparison instead of an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs `answer` on the next modal dialog once it is shown.
void onNextModal(std::function<void(QWidget*)> answer) {
    // The zero-delay timer only fires once an event loop runs, which is the modal dialog's own
    // loop, started by whatever the caller does next; so this must be called before the action
    // that shows the dialog. QTRY_VERIFY polls until the dialog is active, and `answer` is
    // captured by value because this function returns long before it runs.
    QTimer::singleShot(0, qApp, [answer] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        answer(QApplication::activeModalWidget());
    });
}

} // namespace

// The file's extension picks the format. An empty leadIn means raw binary, whose file must equal
// the image byte for byte. The size 1000 is 62 records of 16 plus 8, so the last record is short.
// 0x10010 is 65552 bytes, 16 past 64 KiB, which is beyond what a 16-bit record address alone can
// reach.
void TestProgrammerFiles::roundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("leadIn"); // how the file must begin
    QTest::newRow("binary, a 24C02") << "image.bin" << 256 << QByteArray();
    QTest::newRow("Intel HEX, odd size") << "image.hex" << 1000 << QByteArray(":10000000");
    QTest::newRow("Intel HEX, past 64 KiB") << "big.ihex" << 0x10010 << QByteArray(":10000000");
    QTest::newRow("S-record") << "image.srec" << 2048 << QByteArray("S0");
    QTest::newRow("S-record, .s19") << "image.s19" << 300 << QByteArray("S0");
}

void TestProgrammerFiles::roundTrip() {
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(QByteArray, leadIn);
    const QString path = scratchPath(name);
    // Seeding with the size gives each row different bytes.
    const QByteArray image = randomBytes(size, quint32(size));
    {
        Window w;
        w->hexView()->setData(image, true);
        // Setting data with true must count as an unsaved edit; saving then clears the mark.
        QVERIFY(w->isWindowModified());
        QVERIFY(w->saveFile(path));
        QVERIFY(!w->isWindowModified());
        QVERIFY(w->windowTitle().contains(name));
        QVERIFY(readFile(path).startsWith(leadIn));
        // Only the binary row can be compared whole; the record formats are text, so only their
        // first characters are checked.
        if (leadIn.isEmpty())
            QCOMPARE(readFile(path), image);
        // Saving raises no message box.
        QVERIFY(w.boxes.boxes.isEmpty());
    }
    Window again;
    QVERIFY(again->openFile(path));
    QCOMPARE(again->hexView()->data(), image);
    // The current file is kept as an absolute path, even when opened by a relative one.
    QCOMPARE(again->currentFile(), QFileInfo(path).absoluteFilePath());
    QVERIFY(again->windowTitle().startsWith(name));
    QVERIFY(!again->isWindowModified());
    QVERIFY(again->log()->lines().constLast().contains(name));
}

void TestProgrammerFiles::refusesBrokenFile() {
    const QString path = scratchPath(QStringLiteral("broken.hex"));
    // Opening must fail on the one bad checksum, even though the end record after it is whole.
    writeFile(path, ":0400000001020304F1\n:00000001FF\n"); // checksum F1 should be F2
    Window w;
    const QByteArray before = randomBytes(64, 7);
    w->hexView()->setData(before);
    // The refused file leaves the image set before it untouched, raises exactly one warning that
    // names the file, and ends the log with a failure line.
    QVERIFY(!w->openFile(path));
    QCOMPARE(w.boxes.boxes.size(), 1);
    QVERIFY(w.boxes.boxes[0].text.contains(QStringLiteral("broken.hex")));
    QCOMPARE(w.boxes.boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(w->hexView()->data(), before);
    QVERIFY(w->log()->lines().constLast().contains(QStringLiteral("failed")));
}

// Each row pairs the button given to the question about unsaved edits with whether the window then
// closes, and whether the edit reaches the file on disk.
void TestProgrammerFiles::unsavedEditsAsk_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("cancel keeps the window") << int(QMessageBox::Cancel) << false << false;
    QTest::newRow("discard closes") << int(QMessageBox::Discard) << true << false;
    QTest::newRow("save saves, then closes") << int(QMessageBox::Save) << true << true;
}

void TestProgrammerFiles::unsavedEditsAsk() {
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    const QString path = scratchPath(QStringLiteral("edited.bin"));
    writeFile(path, QByteArray(32, '\0'));
    Window w;
    QVERIFY(w->openFile(path));
    QVERIFY(!w->isWindowModified());
    // Two hex digits typed over the first byte.
    w->hexView()->setFocus();
    // The file holds 32 zero bytes, so typing the digits a and b over the first byte turns it from
    // 0 into 0xAB.
    QTest::keyClicks(w->hexView(), QStringLiteral("ab"));
    QCOMPARE(quint8(w->hexView()->data().at(0)), quint8(0xAB));
    QVERIFY(w->isWindowModified());
    // The title keeps Qt's "[*]" placeholder, which Qt shows as the modified mark.
    QVERIFY(w->windowTitle().contains(QStringLiteral("[*]")));

    // The recorded message box returns this button, so close() takes the row's path without a real
    // dialog.
    w.boxes.answer = QMessageBox::StandardButton(answer);
    // close() returns true only when the window let itself be closed, which is false for Cancel.
    QCOMPARE(w->close(), closes);
    QCOMPARE(w.boxes.boxes.size(), 1);
    QVERIFY(w.boxes.boxes[0].text.contains(QStringLiteral("edited.bin")));
    QCOMPARE(w.boxes.boxes[0].buttons,
             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(w->isVisible(), !closes);
    // Only Save writes 0xAB; Discard and Cancel leave the file's first byte at zero.
    QCOMPARE(quint8(readFile(path).at(0)), saved ? quint8(0xAB) : quint8(0));

    // Undo brings the byte back and the image is as saved again (unless it was saved).
    if (!closes) {
        QTest::keyClick(w->hexView(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(quint8(w->hexView()->data().at(0)), quint8(0));
        QVERIFY(!w->isWindowModified());
    }
}

void TestProgrammerFiles::recentFiles() {
    const QString first = scratchPath(QStringLiteral("first.bin"));
    const QString second = scratchPath(QStringLiteral("second.bin"));
    writeFile(first, QByteArray(16, '\x11'));
    writeFile(second, QByteArray(16, '\x22'));
    Window w;
    QVERIFY(w->openFile(first));
    QVERIFY(w->openFile(second));
    // Newest first, each reachable by its digit.
    const QList<QAction*> entries = w->recentMenu()->actions();
    // At least two entries, because the list outlives each window, and other tests' files may
    // follow.
    QVERIFY(entries.size() >= 2);
    // The "&1 " prefix makes the digit 1 the entry's keyboard mnemonic. Each entry keeps its
    // absolute path in data().
    QVERIFY(entries[0]->text().startsWith(QStringLiteral("&1 ")));
    QCOMPARE(entries[0]->data().toString(), QFileInfo(second).absoluteFilePath());
    QCOMPARE(entries[1]->data().toString(), QFileInfo(first).absoluteFilePath());
    // Opening the older entry moves it to the top of the list.
    entries[1]->trigger();
    QCOMPARE(w->hexView()->data(), QByteArray(16, '\x11'));
    QCOMPARE(w->recentMenu()->actions().at(0)->data().toString(),
             QFileInfo(first).absoluteFilePath());
    // A second window (a new start) sees the same list.
    Window later;
    QCOMPARE(later->recentMenu()->actions().at(0)->data().toString(),
             QFileInfo(first).absoluteFilePath());
}

void TestProgrammerFiles::dropOpensFile() {
    const QString path = scratchPath(QStringLiteral("dropped.hex"));
    const QByteArray image = randomBytes(100, 3);
    {
        // The file is written by a window's own save, so it is a .hex the program itself produces.
        Window saver;
        saver->hexView()->setData(image);
        QVERIFY(saver->saveFile(path));
    }
    Window w;
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = w->rect().center();
    // A drag must be accepted on entry before its drop counts, so both events are sent, enter
    // first.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.window.get(), &drop);
    QCOMPARE(w->hexView()->data(), image);
    QVERIFY(w->windowTitle().startsWith(QStringLiteral("dropped.hex")));

    // Something that is not one local file is not taken.
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/x.bin"))});
    QDragEnterEvent refused(at, Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    // The acceptance flag is cleared first, so the check below fails only if the window itself
    // accepts the web address.
    refused.setAccepted(false);
    QApplication::sendEvent(w.window.get(), &refused);
    QVERIFY(!refused.isAccepted());
}

void TestProgrammerFiles::goToAddressByKeys() {
    Window w;
    w->hexView()->setData(randomBytes(0x800, 5));
    // Ctrl+G only reaches the window's shortcut once it is the active window.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    bool answered = false;
    // Set up before the key, because Ctrl+G opens the dialog modally and keyClick does not return
    // until it closes.
    onNextModal([&answered](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("addressEdit"));
        QVERIFY(edit);
        // The placeholder is shown whole.
        QVERIFY(edit->width() > edit->fontMetrics().horizontalAdvance(edit->placeholderText()) +
                                    2 * edit->fontMetrics().averageCharWidth());
        // A trailing h marks hex, so 1F0h is 496, inside the 0x800-byte image.
        QTest::keyClicks(edit, QStringLiteral("1F0h"));
        QTest::keyClick(edit, Qt::Key_Return);
        answered = true;
    });
    QTest::keyClick(w.window.get(), Qt::Key_G, Qt::ControlModifier);
    QVERIFY(answered);
    QCOMPARE(w->hexView()->cursorPosition(), qsizetype(0x1F0));
}

// An expected value of -1 means the text is refused. An empty problem means no message at all, and
// otherwise the message must contain it. With 0x800 bytes the last address is 7FFH, so "800" is
// one past the end. "010" is read as 16, not 8. A 1 followed by 17 zeros is 16 to the 17th, or 2
// to the 68th, which no 64-bit value holds.
void TestProgrammerFiles::goToRefuses_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qsizetype>("expected"); // -1: refused
    QTest::addColumn<QString>("problem");
    QTest::newRow("plain hex") << "1F0" << qsizetype(0x1F0) << "";
    QTest::newRow("0x form") << "0x7ff" << qsizetype(0x7FF) << "";
    QTest::newRow("leading zero is not octal") << "010" << qsizetype(0x10) << "";
    QTest::newRow("blanks around") << " 20H " << qsizetype(0x20) << "";
    QTest::newRow("past the end") << "800" << qsizetype(-1) << "past the image's end, 7FFH";
    QTest::newRow("not a number") << "12G" << qsizetype(-1) << "not an address";
    QTest::newRow("empty") << "" << qsizetype(-1) << "not an address";
    QTest::newRow("beyond 64 bits")
        << "1" + QString(17, QLatin1Char('0')) << qsizetype(-1) << "not an address";
}

void TestProgrammerFiles::goToRefuses() {
    QFETCH(QString, typed);
    QFETCH(qsizetype, expected);
    QFETCH(QString, problem);
    QString said;
    // parse gets the typed text, the image size, and an out-parameter for the message.
    QCOMPARE(GoToDialog::parse(typed, 0x800, &said), expected);
    QVERIFY2(said.contains(problem), qPrintable(said));
    // A message appears exactly when the text is refused, checked in both directions.
    QCOMPARE(said.isEmpty(), problem.isEmpty());
}

void TestProgrammerFiles::findByKeys() {
    Window w;
    // 1 KiB of zeros, with four bytes at 0x123 and five letters at 0x300, so each pattern occurs
    // once.
    QByteArray image(0x400, '\0');
    image.replace(0x123, 4, "\xDE\xAD\xBE\xEF", 4);
    image.replace(0x300, 5, "Hello");
    w->hexView()->setData(image);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QTest::keyClick(w.window.get(), Qt::Key_F, Qt::ControlModifier);
    // The find dialog is not modal: it is found as a child and waited for with QTRY_VERIFY rather
    // than answered from inside its own loop.
    auto* dialog = w->findChild<FindDialog*>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QTest::keyClicks(dialog->patternEdit(), QStringLiteral("de ad be ef"));
    QTest::keyClick(dialog->patternEdit(), Qt::Key_Return);
    QCOMPARE(w->hexView()->selectionStart(), qsizetype(0x123));
    QCOMPARE(w->hexView()->selectionLength(), qsizetype(4));

    // Text, either case, found backwards from the start (it wraps).
    dialog->textMode()->click();
    dialog->ignoreCase()->click();
    dialog->patternEdit()->clear();
    QTest::keyClicks(dialog->patternEdit(), QStringLiteral("HELLO"));
    dialog->findChild<QPushButton*>(QStringLiteral("findPreviousButton"))->click();
    QCOMPARE(w->hexView()->selectionStart(), qsizetype(0x300));

    // Not there, and not hex: said in the dialog, nothing moved.
    dialog->patternEdit()->clear();
    QTest::keyClicks(dialog->patternEdit(), QStringLiteral("absent"));
    // A failed search returns false, says so in the dialog's label, and leaves the selection where
    // the last hit put it.
    QVERIFY(!dialog->find(true));
    QCOMPARE(dialog->resultLabel()->text(), QStringLiteral("Not found."));
    QCOMPARE(w->hexView()->selectionStart(), qsizetype(0x300));
    dialog->hexMode()->click();
    // In hex mode, letters outside 0 to 9 and A to F are refused before any search.
    dialog->patternEdit()->setText(QStringLiteral("XYZ"));
    QVERIFY(!dialog->find(true));
    QVERIFY(dialog->resultLabel()->text().contains(QStringLiteral("not hex bytes")));

    // F3 finds again what the dialog holds.
    dialog->patternEdit()->setText(QStringLiteral("DEADBEEF"));
    // The pattern is left in the closed dialog, this time without spaces. F3 in the hex view, from
    // position 0, searches for it again.
    dialog->close();
    w->hexView()->setCursorPosition(0);
    w->hexView()->setFocus();
    QTest::keyClick(w->hexView(), Qt::Key_F3);
    QCOMPARE(w->hexView()->selectionStart(), qsizetype(0x123));
}

void TestProgrammerFiles::compareWithFile_data() {
    // Each row lists the file's changed offsets and its size against a 512-byte image.
    QTest::addColumn<QList<int>>("changed"); // offsets changed in the file
    QTest::addColumn<int>("fileSize");
    QTest::newRow("same") << QList<int>{} << 512;
    QTest::newRow("one byte") << QList<int>{0x40} << 512;
    QTest::newRow("first and last") << QList<int>{0, 511} << 512;
    // The image's bytes past the file's end all differ.
    QTest::newRow("shorter file") << QList<int>{5} << 500;
}

void TestProgrammerFiles::compareWithFile() {
    QFETCH(QList<int>, changed);
    QFETCH(int, fileSize);
    const QByteArray image = randomBytes(512, 11);
    QByteArray other = image.left(fileSize);
    for (int offset : changed)
        other[offset] = char(~other[offset]);
    const QString path = scratchPath(QStringLiteral("other.bin"));
    writeFile(path, other);
    Window w;
    w->hexView()->setData(image);
    QVERIFY(w->compareWithFile(path));
    // Changed bytes plus the image bytes past the file's end: "first and last" gives 2 plus 0.
    const int expected = int(changed.size()) + (512 - fileSize);
    QCOMPARE(w->hexView()->differenceCount(), qsizetype(expected));
    QVERIFY2(w->differenceLabel()->text().startsWith(QString::number(expected)),
             qPrintable(w->differenceLabel()->text()));
    QVERIFY(w->log()->lines().constLast().contains(QStringLiteral("other.bin")));
    auto* next = w->findChild<QPushButton*>(QStringLiteral("nextDifferenceButton"));
    // The next-difference button is enabled for every row, even "same", where the count is 0.
    QVERIFY(next && next->isEnabled());
    if (!changed.isEmpty()) {
        // The cursor goes before the first difference. When that is at 0, the cursor sits on 1, so
        // next must land on the second change, 511, rather than stay on the byte under the cursor.
        w->hexView()->setCursorPosition(changed.constFirst() == 0 ? 1 : 0);
        next->click();
        QCOMPARE(w->hexView()->cursorPosition(),
                 qsizetype(changed.size() > 1 && changed[0] == 0 ? changed[1] : changed[0]));
    }
    // An edit that makes a byte equal to the file's takes one off the count.
    if (!changed.isEmpty() && changed[0] != 0) {
        // Writing the file's byte back through the document makes that byte equal again, and the
        // count drops by one, so the count is redone after an edit.
        w->hexView()->document()->overwrite(changed[0], other.mid(changed[0], 1));
        QCOMPARE(w->hexView()->differenceCount(), qsizetype(expected - 1));
    }
    // Ending the compare drops the reference and disables next, so stepping through differences
    // needs a compare first.
    w->findChild<QPushButton*>(QStringLiteral("endCompareButton"))->click();
    QVERIFY(!w->hexView()->hasReference());
    QVERIFY(!next->isEnabled());
}

// Sizes and addresses traced: 600 minus 512 is 88, going on from 0x200, which is 512. 512 minus
// 500 is 12, ending at 0x1F4, which is 500, and those 12 image bytes count as differing. With no
// image, all 16 of the file's bytes go on from 0000H. A 256-byte chip against 100 bytes is 156
// longer, from 0x64, which is 100. Addresses are four hex digits followed by H.
void TestProgrammerFiles::compareLengthsDiffer_data() {
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<int>("otherSize");
    QTest::addColumn<bool>("withChip");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("logged");
    QTest::newRow("file longer")
        << 512 << 600 << false << "0 bytes differ; the lengths differ from 0200H"
        << "other.bin is 88 B longer than the image: it goes on from 0200H";
    QTest::newRow("file shorter") << 512 << 500 << false
                                  << "12 bytes differ; the lengths differ from 01F4H"
                                  << "other.bin is 12 B shorter than the image: it ends at 01F4H";
    QTest::newRow("no image") << 0 << 16 << false << "0 bytes differ; the lengths differ from 0000H"
                              << "other.bin is 16 B longer than the image: it goes on from 0000H";
    QTest::newRow("chip larger")
        << 100 << 256 << true << "0 bytes differ; the lengths differ from 0064H"
        << "the chip is 156 B longer than the image: it goes on from 0064H";
}

void TestProgrammerFiles::compareLengthsDiffer() {
    QFETCH(int, imageSize);
    QFETCH(int, otherSize);
    QFETCH(bool, withChip);
    QFETCH(QString, label);
    QFETCH(QString, logged);
    // Alike as far as both go: only the lengths differ.
    const QByteArray other = randomBytes(otherSize, 17);
    const QByteArray image = randomBytes(imageSize, 17);
    Window w;
    w->hexView()->setData(image);
    if (withChip) {
        // The chip row loads the simulator's chip and compares through a job, which must finish
        // before the label is read.
        sim().writeChip(std::vector<uint8_t>(other.begin(), other.end()));
        w->findChild<QPushButton*>(QStringLiteral("compareChipButton"))->click();
        QVERIFY(w.waitForJob());
    } else {
        const QString path = scratchPath(QStringLiteral("other.bin"));
        writeFile(path, other);
        QVERIFY(w->compareWithFile(path));
    }
    QCOMPARE(w->differenceLabel()->text(), label);
    // The label's tooltip begins with the same sentence the log gets.
    QVERIFY2(w->differenceLabel()->toolTip().startsWith(logged),
             qPrintable(w->differenceLabel()->toolTip()));
    QVERIFY2(w->log()->lines().constLast().contains(logged),
             qPrintable(w->log()->lines().constLast()));
    // A length mismatch is reported only in the label, its tooltip and the log, never in a message
    // box.
    QVERIFY(w.boxes.boxes.isEmpty());
}

void TestProgrammerFiles::formatByContents_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("bytes");
    // An empty value means the log line must not say "by its contents".
    QTest::addColumn<QString>("logged"); // how the log names the format, if by contents
    const QByteArray hex(":0400000001020304F2\n:00000001FF\n");
    const QByteArray srec("S107000001020304EE\nS9030000FC\n");
    const QByteArray four("\x01\x02\x03\x04", 4);
    // These names do not say the format, or, for swapped.hex, name the wrong one, so the format
    // must be taken from the contents. The CRLF row checks that Windows line endings are read too.
    QTest::newRow("Intel HEX named .eep")
        << "board.eep" << hex << four << "Intel HEX by its contents";
    QTest::newRow("Intel HEX with CRLF, .rom")
        << "board.rom" << QByteArray(hex).replace("\n", "\r\n") << four
        << "Intel HEX by its contents";
    QTest::newRow("S-records named .txt")
        << "data.txt" << srec << four << "S-records by its contents";
    QTest::newRow("S-records named .hex")
        << "swapped.hex" << srec << four << "S-records by its contents";
    QTest::newRow("Intel HEX named .hex") << "plain.hex" << hex << four << "";
    // A binary that begins like a record, with a checksum that does not add up.
    const QByteArray colon(":0400000001020304F3\n\xFF\x00", 22);
    // Its checksum fails, so it must open as raw bytes equal to the file itself, not be refused.
    QTest::newRow("binary beginning with a colon") << "colon.bin" << colon << colon << "";
}

void TestProgrammerFiles::formatByContents() {
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, logged);
    const QString path = scratchPath(name);
    writeFile(path, contents);
    Window w;
    QVERIFY(w->openFile(path));
    QCOMPARE(w->hexView()->data(), bytes);
    const QString line = w->log()->lines().constLast();
    QVERIFY2(logged.isEmpty() ? !line.contains(QStringLiteral("by its contents"))
                              : line.contains(logged),
             qPrintable(line));
    // Saved in place in the format it was read in, whatever the name says.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w->hexView()->setFocus();
    // The typed digits overwrite the first byte with 0xEE, and Ctrl+S saves in place with no
    // dialog.
    QTest::keyClicks(w->hexView(), QStringLiteral("ee"));
    QTest::keyClick(w.window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!w->isWindowModified());
    const QByteArray saved = readFile(path);
    // Only for record files do the decoded bytes differ from the file's text. Their saved file
    // must still begin with the same record character, showing the format was kept. A binary's
    // first saved byte is 0xEE itself.
    const bool text = bytes != contents;
    QCOMPARE(saved.left(1), text ? contents.left(1) : QByteArray("\xEE"));
    Window again;
    QVERIFY(again->openFile(path));
    QCOMPARE(quint8(again->hexView()->data().at(0)), quint8(0xEE));
    // Reopening gives 0xEE, then every other byte as before.
    QCOMPARE(again->hexView()->data().mid(1), bytes.mid(1));
}

void TestProgrammerFiles::openDialogListsEveryImage() {
    const QString path = scratchPath(QStringLiteral("picked.eep"));
    writeFile(path, ":0400000001020304F2\n:00000001FF\n");
    Window w;
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QStringList filters;
    // The filters are copied out while the dialog is open, and the .eep file is chosen and
    // accepted without a real click.
    onNextModal([&filters, path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        filters = dialog->nameFilters();
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept(); // as the Open button does
    });
    QTest::keyClick(w.window.get(), Qt::Key_O, Qt::ControlModifier);
    QVERIFY(!filters.isEmpty());
    // The first filter alone must cover all five image extensions.
    for (const char* pattern : {"*.bin", "*.eep", "*.hex", "*.srec", "*.s19"})
        QVERIFY2(filters.constFirst().contains(QLatin1String(pattern)),
                 qPrintable(filters.constFirst()));
    // The decoded four bytes show that the picked file was opened, not just that the dialog was
    // shown.
    QCOMPARE(w->hexView()->data(), QByteArray("\x01\x02\x03\x04", 4));
}

void TestProgrammerFiles::refusedPasteSaysWhy_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<qsizetype>("cursor");
    QTest::addColumn<HexView::PasteResult>("refusal");
    // At position 14 of a 16-byte image only two bytes remain, so three pasted bytes run past the
    // end.
    QTest::newRow("not hex") << "hello" << qsizetype(0) << HexView::PasteResult::NotHex;
    QTest::newRow("empty") << "" << qsizetype(0) << HexView::PasteResult::Empty;
    QTest::newRow("past the end") << "01 02 03" << qsizetype(14) << HexView::PasteResult::PastEnd;
}

void TestProgrammerFiles::refusedPasteSaysWhy() {
    QFETCH(QString, clipboard);
    QFETCH(qsizetype, cursor);
    QFETCH(HexView::PasteResult, refusal);
    Window w;
    const QByteArray image = randomBytes(16, 23);
    w->hexView()->setData(image);
    w->hexView()->setCursorPosition(cursor);
    QGuiApplication::clipboard()->setText(clipboard);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w->hexView()->setFocus();
    QTest::keyClick(w->hexView(), Qt::Key_V, Qt::ControlModifier);
    // A refused paste leaves the image as it was. The status bar shows HexView's own text for that
    // refusal, so the message and the enum stay in step.
    QCOMPARE(w->hexView()->data(), image);
    QCOMPARE(w->statusBar()->currentMessage(), HexView::pasteResultText(refusal));
}

void TestProgrammerFiles::logShowsNewestLine() {
    const QString path = scratchPath(QStringLiteral("again.bin"));
    writeFile(path, QByteArray(16, '\x5A'));
    Window w;
    w->hexView()->setData(QByteArray(32, '\0'));
    // With 31 compares in all, the log far outgrows its pane.
    QVERIFY(w->compareWithFile(path));
    // Far more operations than the pane has lines, some while the window is out of
    // sight (a long session in the background): the newest line is in view after.
    w->hide();
    for (int i = 0; i < 30; ++i)
        QVERIFY(w->compareWithFile(path));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QScrollBar* scroll = w->log()->verticalScrollBar();
    // A maximum above zero proves the lines overflow, so the check after it is not passing by
    // default.
    QVERIFY(scroll->maximum() > 0);
    QCOMPARE(scroll->value(), scroll->maximum());
}

// An empty selection fills the whole image. "12 34" repeats 8 times over 16 bytes. Three bytes
// from offset 1 take AB, CD, AB: the last repeat of the pattern is cut short. The "0x" and comma
// form is accepted too, and "zz" leaves the image alone.
void TestProgrammerFiles::fillRange_data() {
    QTest::addColumn<int>("selectFrom"); // -1: nothing selected, the whole image
    QTest::addColumn<int>("selectCount");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("expected");
    QByteArray some(16, '\0');
    some.replace(4, 4, QByteArray(4, char(0xA5)));
    QTest::newRow("selection, one byte") << 4 << 4 << "A5" << some;
    QTest::newRow("whole image, two bytes")
        << -1 << 0 << "12 34" << QByteArray::fromHex("12341234123412341234123412341234");
    QByteArray odd(16, '\0');
    odd.replace(1, 3, QByteArray::fromHex("ABCDAB"));
    QTest::newRow("pattern cut at the end") << 1 << 3 << "0xAB,0xCD" << odd;
    QTest::newRow("not hex") << 0 << 2 << "zz" << QByteArray(16, '\0');
}

void TestProgrammerFiles::fillRange() {
    QFETCH(int, selectFrom);
    QFETCH(int, selectCount);
    QFETCH(QString, typed);
    QFETCH(QByteArray, expected);
    Window w;
    w->hexView()->setData(QByteArray(16, '\0'));
    w->hexView()->setFocus();
    if (selectFrom >= 0) {
        w->hexView()->setCursorPosition(selectFrom);
        // From the cursor, each shift-right extends the selection by one byte, so selectCount
        // minus 1 presses cover selectCount bytes: from 4, three presses cover 4 to 7.
        for (int i = 1; i < selectCount; ++i)
            QTest::keyClick(w->hexView(), Qt::Key_Right, Qt::ShiftModifier);
    }
    bool answered = false;
    onNextModal([&answered, typed](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>();
        QVERIFY(edit);
        // The fill dialog starts with FF in its edit.
        QCOMPARE(edit->text(), QStringLiteral("FF")); // the erased byte to start with
        edit->clear();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        answered = true;
    });
    w->actions().fill->trigger();
    QVERIFY(answered);
    QCOMPARE(w->hexView()->data(), expected);
    // A refused pattern changes nothing and reports "not hex bytes" in the status bar, so there is
    // nothing to undo.
    if (expected == QByteArray(16, '\0')) {
        QVERIFY2(w->statusBar()->currentMessage().contains(QStringLiteral("not hex bytes")),
                 qPrintable(w->statusBar()->currentMessage()));
        return;
    }
    QVERIFY(w->isWindowModified());
    // One step undoes it.
    QTest::keyClick(w->hexView(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->hexView()->data(), QByteArray(16, '\0'));
}

// QTEST_MAIN supplies main, with an application object, and runs the slots in order. The class is
// declared in this .cpp, so its moc output is included after it.
QTEST_MAIN(TestProgrammerFiles)
#include "tst_programmer_files.moc"
