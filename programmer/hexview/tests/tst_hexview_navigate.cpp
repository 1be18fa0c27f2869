// SPDX-License-Identifier: MIT
// Moving and selecting in the hex view by keys, mouse and wheel, go to address, and the
// drawing of only the rows in view, on a small image and on a 512 KiB one.
#include "HexView.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

// Rows hold 16 bytes, as the Down and Home/End rows below show, and init loads 256 bytes, 16 rows,
// so several checks fall on row edges.
class TestHexViewNavigate : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void keysMoveTheCursor_data();
    void keysMoveTheCursor();
    void shiftKeysSelect_data();
    void shiftKeysSelect();
    void clickPlacesCursorInEitherColumn();
    void dragAndShiftClickSelect();
    void wheelScrolls();
    void goToAddress_data();
    void goToAddress();
    void drawsOnlyTheRowsInView();
    void largeImageScrollsToTheEndWithTheCursor();

private:
    void load(qsizetype size);
    // Clicks and drags aim at the middle of a byte's cell so they land on that byte whatever the
    // font.
    QPoint centre(qsizetype offset, HexView::Column column) const {
        return m_view->byteRect(offset, column).center();
    }
    HexView* m_view = nullptr;
};

void TestHexViewNavigate::load(qsizetype size) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7);
    m_view->setData(bytes);
}

void TestHexViewNavigate::init() {
    m_view = new HexView;
    // Ten rows high, whatever the font: the page keys move by what is in view.
    m_view->resize(800, 200);
    load(256);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    m_view->setFocus();
}

void TestHexViewNavigate::cleanup() {
    delete m_view;
    m_view = nullptr;
}

void TestHexViewNavigate::keysMoveTheCursor_data() {
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<qsizetype>("to");
    // Arrows never leave the image: Left at 0 and Right at 255 stay put, and Up in the first row
    // or Down in the last keeps the cursor where it is instead of going to the nearest byte.
    QTest::newRow("right") << qsizetype(5) << int(Qt::Key_Right) << 0 << qsizetype(6);
    QTest::newRow("left at start") << qsizetype(0) << int(Qt::Key_Left) << 0 << qsizetype(0);
    QTest::newRow("right at end") << qsizetype(255) << int(Qt::Key_Right) << 0 << qsizetype(255);
    QTest::newRow("down") << qsizetype(5) << int(Qt::Key_Down) << 0 << qsizetype(21);
    QTest::newRow("up in first row") << qsizetype(5) << int(Qt::Key_Up) << 0 << qsizetype(5);
    QTest::newRow("down in last row") << qsizetype(250) << int(Qt::Key_Down) << 0 << qsizetype(250);
    // Home and End go to the ends of the cursor's row, 32 and 47 for offset 37; with Control they
    // go to the ends of the image.
    QTest::newRow("home") << qsizetype(37) << int(Qt::Key_Home) << 0 << qsizetype(32);
    QTest::newRow("end") << qsizetype(37) << int(Qt::Key_End) << 0 << qsizetype(47);
    QTest::newRow("ctrl+end") << qsizetype(37) << int(Qt::Key_End) << int(Qt::ControlModifier)
                              << qsizetype(255);
    QTest::newRow("ctrl+home") << qsizetype(37) << int(Qt::Key_Home) << int(Qt::ControlModifier)
                               << qsizetype(0);
    // Page Up with less than a page above does not move the cursor.
    QTest::newRow("page up at start") << qsizetype(3) << int(Qt::Key_PageUp) << 0 << qsizetype(3);
}

void TestHexViewNavigate::keysMoveTheCursor() {
    QFETCH(qsizetype, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(qsizetype, to);
    m_view->setCursorPosition(from);
    QTest::keyClick(m_view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_view->cursorPosition(), to);
    QCOMPARE(m_view->selectionLength(), 0);
}

void TestHexViewNavigate::shiftKeysSelect_data() {
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<qsizetype>("length");
    // The anchor byte is part of the selection: two Right presses from 5 give 5 to 7, three bytes;
    // Left gives 4 to 5; Down gives 5 to 21, 17 bytes; End from 18 runs to 31, the row's last
    // byte, 14 bytes.
    QTest::newRow("two right") << qsizetype(5) << int(Qt::Key_Right) << 2 << qsizetype(5)
                               << qsizetype(3);
    QTest::newRow("left") << qsizetype(5) << int(Qt::Key_Left) << 1 << qsizetype(4) << qsizetype(2);
    QTest::newRow("down") << qsizetype(5) << int(Qt::Key_Down) << 1 << qsizetype(5)
                          << qsizetype(17);
    QTest::newRow("end of row") << qsizetype(18) << int(Qt::Key_End) << 1 << qsizetype(18)
                                << qsizetype(14);
}

void TestHexViewNavigate::shiftKeysSelect() {
    QFETCH(qsizetype, from);
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(qsizetype, start);
    QFETCH(qsizetype, length);
    m_view->setCursorPosition(from);
    QSignalSpy selection(m_view, &HexView::selectionChanged);
    QVERIFY(selection.isValid());
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(m_view, Qt::Key(key), Qt::ShiftModifier);
    QCOMPARE(m_view->selectionStart(), start);
    QCOMPARE(m_view->selectionLength(), length);
    // selectionChanged fires once per press, and its second argument is the selection's length.
    QCOMPARE(selection.count(), presses);
    QCOMPARE(selection.last().at(1).value<qsizetype>(), length);
    // A move without Shift drops the selection.
    QTest::keyClick(m_view, Qt::Key_Right);
    QCOMPARE(m_view->selectionLength(), 0);
}

void TestHexViewNavigate::clickPlacesCursorInEitherColumn() {
    // A click in the ASCII column both moves the cursor and makes that column active, so the next
    // key is taken as a character.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, centre(37, HexView::Column::Ascii));
    QCOMPARE(m_view->cursorPosition(), 37);
    QCOMPARE(m_view->activeColumn(), HexView::Column::Ascii);
    QTest::keyClicks(m_view, "Z");
    QCOMPARE(m_view->data().at(37), 'Z');
    // The second digit of a byte: typing there sets its low nibble.
    const QRect cell = m_view->byteRect(50, HexView::Column::Hex);
    // Two pixels in from the cell's right edge falls on the byte's second digit.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {},
                      QPoint(cell.right() - 2, cell.center().y()));
    QCOMPARE(m_view->cursorPosition(), 50);
    QCOMPARE(m_view->activeColumn(), HexView::Column::Hex);
    const char before = m_view->data().at(50);
    QTest::keyClicks(m_view, "9");
    QCOMPARE(m_view->data().at(50), char((before & 0xF0) | 0x9));
}

void TestHexViewNavigate::dragAndShiftClickSelect() {
    QWidget* port = m_view->viewport();
    // The drag runs from 20 through 25 to 40 and the selection covers both ends, 21 bytes; the
    // anchor at 20 is kept for the Shift+click, which from 3 gives 3 to 20, 18 bytes, across
    // columns.
    QTest::mousePress(port, Qt::LeftButton, {}, centre(20, HexView::Column::Hex));
    QTest::mouseMove(port, centre(25, HexView::Column::Hex));
    QTest::mouseMove(port, centre(40, HexView::Column::Hex));
    QTest::mouseRelease(port, Qt::LeftButton, {}, centre(40, HexView::Column::Hex));
    QCOMPARE(m_view->selectionStart(), 20);
    QCOMPARE(m_view->selectionLength(), 21);
    // Shift+click moves the far end from the same anchor, here before it.
    QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, centre(3, HexView::Column::Ascii));
    QCOMPARE(m_view->selectionStart(), 3);
    QCOMPARE(m_view->selectionLength(), 18);
    QCOMPARE(m_view->selectedBytes(), m_view->data().mid(3, 18));
    // A plain click ends the selection.
    QTest::mouseClick(port, Qt::LeftButton, {}, centre(9, HexView::Column::Hex));
    QCOMPARE(m_view->selectionLength(), 0);
    QCOMPARE(m_view->cursorPosition(), 9);
}

void TestHexViewNavigate::wheelScrolls() {
    // 4096 bytes make 256 rows, far more than fit, so the view can scroll; a wheel delta of -120
    // scrolls down and +120 back to the top.
    load(4096);
    QScrollBar* bar = m_view->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    const QPoint at = m_view->viewport()->rect().center();
    QWheelEvent down(at, m_view->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view->viewport(), &down);
    QVERIFY(bar->value() > 0);
    const int scrolled = bar->value();
    // The wheel scroll repaints later, so the check waits for a paint with rows in it.
    QTRY_VERIFY(m_view->rowsPaintedLastTime() > 0);
    // The cursor stays where it was; only the view moved.
    QCOMPARE(m_view->cursorPosition(), 0);
    QWheelEvent up(at, m_view->viewport()->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view->viewport(), &up);
    QCOMPARE(bar->value(), 0);
    QVERIFY(scrolled > 0);
}

void TestHexViewNavigate::goToAddress_data() {
    QTest::addColumn<qsizetype>("address");
    QTest::addColumn<bool>("moved");
    QTest::newRow("first") << qsizetype(0) << true;
    QTest::newRow("middle") << qsizetype(0x9A) << true;
    QTest::newRow("last") << qsizetype(255) << true;
    // 256 is one past the last offset and -1 is before the first; both are refused and the cursor
    // stays at 17.
    QTest::newRow("one past") << qsizetype(256) << false;
    QTest::newRow("negative") << qsizetype(-1) << false;
}

void TestHexViewNavigate::goToAddress() {
    QFETCH(qsizetype, address);
    QFETCH(bool, moved);
    m_view->setCursorPosition(17);
    QCOMPARE(m_view->goToAddress(address), moved);
    QCOMPARE(m_view->cursorPosition(), moved ? address : 17);
    // The byte gone to is in view.
    QVERIFY(m_view->viewport()->rect().contains(
        m_view->byteRect(m_view->cursorPosition(), HexView::Column::Hex)));
}

void TestHexViewNavigate::drawsOnlyTheRowsInView() {
    // Byte 16 starts the second row, so the gap between its top and byte 0's is one row height.
    const int rowHeight = m_view->byteRect(16, HexView::Column::Hex).top() -
                          m_view->byteRect(0, HexView::Column::Hex).top();
    QVERIFY(rowHeight > 0);
    // A rounded-up division, so a row only partly in view counts: a 195-pixel viewport with
    // 19-pixel rows gives (195 + 18) / 19 = 11.
    const int inView = (m_view->viewport()->height() + rowHeight - 1) / rowHeight;
    // A small image draws all its rows; a large one no more than a small one does.
    load(64);
    m_view->viewport()->repaint();
    QCOMPARE(m_view->rowsPaintedLastTime(), 4);
    load(512 * 1024);
    m_view->viewport()->repaint();
    // A 512 KiB image draws a screenful, inView or one less depending on how the last row falls,
    // never all of its 32768 rows.
    QVERIFY(m_view->rowsPaintedLastTime() <= inView);
    QVERIFY(m_view->rowsPaintedLastTime() >= inView - 1);
    m_view->goToAddress(300000);
    m_view->viewport()->repaint();
    QVERIFY(m_view->rowsPaintedLastTime() <= inView);
    // Repainting one byte's rectangle draws its row alone.
    m_view->viewport()->repaint(
        m_view->byteRect(300000, HexView::Column::Hex).adjusted(1, 1, -1, -1));
    QCOMPARE(m_view->rowsPaintedLastTime(), 1);
}

void TestHexViewNavigate::largeImageScrollsToTheEndWithTheCursor() {
    const qsizetype size = 512 * 1024;
    load(size);
    QSignalSpy cursor(m_view, &HexView::cursorPositionChanged);
    QVERIFY(cursor.isValid());
    QTest::keyClick(m_view, Qt::Key_End, Qt::ControlModifier);
    // Control+End goes to the last byte, 524287, and scrolls the bar to its maximum so that byte's
    // cell is in view.
    QCOMPARE(m_view->cursorPosition(), size - 1);
    QCOMPARE(cursor.last().at(0).value<qsizetype>(), size - 1);
    QScrollBar* bar = m_view->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(m_view->viewport()->rect().contains(m_view->byteRect(size - 1, HexView::Column::Hex)));
    // Page Up and Page Down move by what is in view, and the view follows the cursor.
    QTest::keyClick(m_view, Qt::Key_PageUp);
    // Page Up moves back whole rows, a multiple of 16 bytes and at least eight rows for the
    // ten-row viewport; Page Down then moves forward by the same page and lands back on the last
    // byte.
    const qsizetype page = size - 1 - m_view->cursorPosition();
    QVERIFY(page >= 16 * 8);
    QCOMPARE(page % 16, 0);
    QVERIFY(m_view->viewport()->rect().contains(
        m_view->byteRect(m_view->cursorPosition(), HexView::Column::Hex)));
    QTest::keyClick(m_view, Qt::Key_PageDown);
    QCOMPARE(m_view->cursorPosition(), size - 1);
    QTest::keyClick(m_view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(m_view->cursorPosition(), 0);
}

QTEST_MAIN(TestHexViewNavigate)
#include "tst_hexview_navigate.moc"
