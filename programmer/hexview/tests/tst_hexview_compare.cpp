// SPDX-License-Identifier: MIT
// The hex view against a reference image: the count of differing bytes as edits come
// and go, next and previous difference, the reference's value on hover, and what a
// screen reader is told about the view.
#include "HexView.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

// init gives each test function a new view holding image(256) and no reference, which
// noDifferences relies on before it sets one.
class TestHexViewCompare : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void countsDifferences_data();
    void countsDifferences();
    void countFollowsEdits();
    void nextAndPreviousDifference();
    void noDifferences();
    void toolTipGivesTheReferenceValue();
    void accessibleNameAndRole();

private:
    void hover(qsizetype offset);
    HexView* m_view = nullptr;
};

static QByteArray image(qsizetype size) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 13 + 5);
    return bytes;
}

static QByteArray changed(QByteArray bytes, const QList<qsizetype>& offsets) {
    // Inverting every bit makes each listed byte differ from what it was, whatever its value; an
    // offset listed twice would be flipped back.
    for (qsizetype at : offsets)
        bytes[at] = char(~bytes.at(at));
    return bytes;
}

void TestHexViewCompare::init() {
    m_view = new HexView;
    m_view->resize(700, 300);
    m_view->setData(image(256));
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    m_view->setFocus();
}

void TestHexViewCompare::cleanup() {
    delete m_view;
    m_view = nullptr;
}

void TestHexViewCompare::countsDifferences_data() {
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QByteArray>("reference");
    QTest::addColumn<qsizetype>("count");
    QTest::newRow("same") << qsizetype(256) << image(256) << qsizetype(0);
    QTest::newRow("ends and a word's edges")
        << qsizetype(256) << changed(image(256), {0, 7, 8, 255}) << qsizetype(4);
    QTest::newRow("every byte") << qsizetype(256) << changed(image(256), [] {
        QList<qsizetype> all;
        for (int i = 0; i < 256; ++i)
            all << i;
        return all;
    }()) << qsizetype(256);
    // Bytes with no reference byte count as differing: 256 - 200 = 56 bytes past the reference's
    // end plus the flipped byte 3 give 57, while in the longer row the reference bytes past 256,
    // the flipped 299 among them, are not counted.
    QTest::newRow("reference shorter")
        << qsizetype(256) << changed(image(200), {3}) << qsizetype(57);
    QTest::newRow("reference longer")
        << qsizetype(256) << changed(image(300), {299}) << qsizetype(0);
    QTest::newRow("512 KiB, one byte")
        << qsizetype(512 * 1024) << changed(image(512 * 1024), {300001}) << qsizetype(1);
}

void TestHexViewCompare::countsDifferences() {
    QFETCH(qsizetype, size);
    QFETCH(QByteArray, reference);
    QFETCH(qsizetype, count);
    m_view->setData(image(size));
    // The spy is made after setData, so it sees only what setReference emits: one signal when the
    // count becomes nonzero, none when it stays 0.
    QSignalSpy counted(m_view, &HexView::differenceCountChanged);
    QVERIFY(counted.isValid());
    m_view->setReference(reference, "chip");
    QVERIFY(m_view->hasReference());
    QCOMPARE(m_view->differenceCount(), count);
    QCOMPARE(counted.count(), count == 0 ? 0 : 1);
    m_view->clearReference();
    QCOMPARE(m_view->differenceCount(), 0);
    QVERIFY(!m_view->hasReference());
}

void TestHexViewCompare::countFollowsEdits() {
    m_view->setReference(changed(image(256), {16, 40}));
    QCOMPARE(m_view->differenceCount(), 2);
    // Typing the reference's value in makes the byte the same again.
    m_view->goToAddress(16);
    // Two hex digits fill byte 16 with the reference's value, the inverse of the image byte, so
    // that byte matches again and only 40 differs.
    QTest::keyClicks(m_view, QString::asprintf("%02X", quint8(~image(256).at(16))));
    QCOMPARE(m_view->differenceCount(), 1);
    // A new difference elsewhere, then undo both.
    m_view->goToAddress(100);
    // EE is typed unless the byte already holds EE, so byte 100 is sure to change and start
    // differing from the reference.
    QTest::keyClicks(m_view, quint8(image(256).at(100)) == 0xEE ? "11" : "EE");
    QCOMPARE(m_view->differenceCount(), 2);
    // The typing at 16 and at 100 are separate undo steps, split by the move between them; undoing
    // both returns byte 16 to differing and byte 100 to matching, so the count is back at 2.
    m_view->undo();
    m_view->undo();
    QCOMPARE(m_view->differenceCount(), 2);
    // Loading another image compares it against the same reference.
    m_view->setData(changed(image(256), {16, 40}));
    QCOMPARE(m_view->differenceCount(), 0);
}

void TestHexViewCompare::nextAndPreviousDifference() {
    m_view->setReference(changed(image(256), {5, 130, 131, 250}));
    m_view->setCursorPosition(0);
    QList<qsizetype> forward;
    for (int i = 0; i < 5; ++i) {
        // Forward from 0 visits 5, 130, 131 and 250, then wraps to 5; backward from 131 skips the
        // cursor's own byte, giving 130 and 5, then wraps to 250 and 131.
        QVERIFY(m_view->nextDifference());
        forward << m_view->cursorPosition();
    }
    QCOMPARE(forward, (QList<qsizetype>{5, 130, 131, 250, 5}));
    m_view->setCursorPosition(131);
    QList<qsizetype> backward;
    for (int i = 0; i < 4; ++i) {
        QVERIFY(m_view->previousDifference());
        backward << m_view->cursorPosition();
    }
    QCOMPARE(backward, (QList<qsizetype>{130, 5, 250, 131}));
    // The one difference, from itself, is found again.
    m_view->setReference(changed(image(256), {77}));
    m_view->setCursorPosition(77);
    QVERIFY(m_view->nextDifference());
    QCOMPARE(m_view->cursorPosition(), 77);
}

void TestHexViewCompare::noDifferences() {
    m_view->setCursorPosition(9);
    QVERIFY(!m_view->nextDifference());
    m_view->setReference(image(256));
    QVERIFY(!m_view->nextDifference());
    QVERIFY(!m_view->previousDifference());
    QCOMPARE(m_view->cursorPosition(), 9);
}

void TestHexViewCompare::hover(qsizetype offset) {
    // A ToolTip help event at the centre of the byte's hex cell, sent to the viewport, stands for
    // the mouse resting there.
    const QPoint at = m_view->byteRect(offset, HexView::Column::Hex).center();
    QHelpEvent help(QEvent::ToolTip, at, m_view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(m_view->viewport(), &help);
}

void TestHexViewCompare::toolTipGivesTheReferenceValue() {
    QByteArray reference = image(250);
    reference[0x42] = char(0xC2);
    m_view->setReference(reference, "chip.bin");
    // The view's own byte in upper-case hex with no leading zero added, as the expected tooltip
    // text shows it.
    const QString here = QString::number(quint8(image(256).at(0x42)), 16).toUpper();
    hover(0x42);
    // Tooltips show and hide through events, so the QTRY checks wait for them instead of reading
    // at once.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("0x0042: %1 here, C2 in chip.bin").arg(here));
    // Past the reference's end, the tooltip says so.
    hover(252);
    QTRY_VERIFY(QToolTip::text().contains("chip.bin ends before this byte"));
    // A byte that is the same has no tooltip.
    hover(0x43);
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestHexViewCompare::accessibleNameAndRole() {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m_view);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Hex view"));
    QVERIFY(!iface->text(QAccessible::Description).isEmpty());
    QVERIFY(iface->role() != QAccessible::NoRole);
}

QTEST_MAIN(TestHexViewCompare)
#include "tst_hexview_compare.moc"
