// SPDX-License-Identifier: MIT
// The hex view's editing through its keys: hex digits and ASCII overwriting, the typing
// run undone as one step, the modified flag, the changed bytes marked until written, and
// a read-only view that refuses keys.
#include "HexView.h"

#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

// Every test starts with the cursor at 0 in the hex column and an empty undo stack, because init
// builds a new view and loads its data.
class TestHexViewEdit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typesHexDigitsHighNibbleFirst();
    void typesAsciiAfterTab();
    void typingOverSelectionStartsAtItsStart();
    void typingStopsAtTheEnd();
    void typingRunUndoesAsOneStep();
    void undoRedoByKeysAndModifiedFlag();
    void readOnlyRefusesEdits();
    void refusesKeysThatAreNotDigits_data();
    void refusesKeysThatAreNotDigits();
    void documentOverwrites_data();
    void documentOverwrites();
    void documentSetAsModified();
    void changedBytesMarkedUntilWritten();

private:
    HexView* m_view = nullptr;
};

void TestHexViewEdit::init() {
    m_view = new HexView;
    m_view->resize(700, 300);
    QByteArray bytes(64, '\0');
    // Byte i holds the value i, so any byte a test leaves alone can be checked against its own
    // offset.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i);
    m_view->setData(bytes);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    m_view->setFocus();
}

void TestHexViewEdit::cleanup() {
    delete m_view;
    m_view = nullptr;
}

void TestHexViewEdit::typesHexDigitsHighNibbleFirst() {
    QSignalSpy cursor(m_view, &HexView::cursorPositionChanged);
    QVERIFY(cursor.isValid());
    QTest::keyClicks(m_view, "a");
    // The first digit sets the high nibble and keeps the cursor on the byte; only the second moves
    // it on, so one full byte emits cursorPositionChanged once.
    QCOMPARE(quint8(m_view->data().at(0)), quint8(0xA0));
    QCOMPARE(m_view->cursorPosition(), 0);
    QTest::keyClicks(m_view, "B");
    QCOMPARE(quint8(m_view->data().at(0)), quint8(0xAB));
    QCOMPARE(m_view->cursorPosition(), 1);
    QCOMPARE(cursor.count(), 1);
    // After "ab" at 0, the six digits fill bytes 1 to 3, giving ab c0 ff ee, and byte 4 keeps its
    // value 4.
    QTest::keyClicks(m_view, "c0ffee");
    QCOMPARE(m_view->data().mid(0, 4), QByteArray::fromHex("abc0ffee"));
    QCOMPARE(m_view->data().at(4), char(4));
    QVERIFY(m_view->document()->isModified());
}

void TestHexViewEdit::typesAsciiAfterTab() {
    QTest::keyClick(m_view, Qt::Key_Right);
    // Tab switches to the ASCII column at the same byte, 1; each typed character then fills one
    // byte, space included, leaving the cursor at 5.
    QTest::keyClick(m_view, Qt::Key_Tab);
    QCOMPARE(m_view->activeColumn(), HexView::Column::Ascii);
    QTest::keyClicks(m_view, "Hi 7");
    QCOMPARE(m_view->data().mid(1, 4), QByteArray("Hi 7"));
    QCOMPARE(m_view->cursorPosition(), 5);
    QTest::keyClick(m_view, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(m_view->activeColumn(), HexView::Column::Hex);
    QTest::keyClicks(m_view, "ff");
    QCOMPARE(quint8(m_view->data().at(5)), quint8(0xFF));
}

void TestHexViewEdit::typingOverSelectionStartsAtItsStart() {
    m_view->setCursorPosition(10);
    // The anchor stays at 10 and the cursor goes to 8, and both ends count, so the selection is 8
    // to 10, three bytes; typing replaces only byte 8 and leaves 09 and 0a.
    QTest::keyClick(m_view, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(m_view, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(m_view->selectionStart(), 8);
    QCOMPARE(m_view->selectionLength(), 3);
    QTest::keyClicks(m_view, "11");
    QCOMPARE(m_view->data().mid(8, 3), QByteArray::fromHex("11090a"));
    QCOMPARE(m_view->selectionLength(), 0);
    QCOMPARE(m_view->cursorPosition(), 9);
}

void TestHexViewEdit::typingStopsAtTheEnd() {
    QTest::keyClick(m_view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(m_view->cursorPosition(), 63);
    // "12" fills byte 63 and leaves the cursor at 64, one past the last byte; "34" then has no
    // byte to write, and the image never grows.
    QTest::keyClicks(m_view, "1234");
    QCOMPARE(m_view->data().size(), 64);
    QCOMPARE(quint8(m_view->data().at(63)), quint8(0x12));
    QCOMPARE(m_view->data().at(62), char(62));
    QCOMPARE(m_view->cursorPosition(), 64);
    // A key moves the cursor back onto the image.
    QTest::keyClick(m_view, Qt::Key_Left);
    QCOMPARE(m_view->cursorPosition(), 63);
}

void TestHexViewEdit::typingRunUndoesAsOneStep() {
    const QByteArray before = m_view->data();
    QTest::keyClicks(m_view, "deadbeef");
    // All eight digits form one undo step because they are typed in an unbroken run.
    QCOMPARE(m_view->document()->undoStack()->count(), 1);
    // Moving away ends the run: what is typed next is a step of its own.
    QTest::keyClick(m_view, Qt::Key_Down);
    QTest::keyClicks(m_view, "77");
    QCOMPARE(m_view->document()->undoStack()->count(), 2);
    // Each undo puts the cursor back where its step began: 20 for the second, 0 for the first,
    // which also returns the document to clean.
    m_view->undo();
    QCOMPARE(m_view->data().mid(0, 4), QByteArray::fromHex("deadbeef"));
    QCOMPARE(m_view->data().at(20), char(20));
    QCOMPARE(m_view->cursorPosition(), 20);
    m_view->undo();
    QCOMPARE(m_view->data(), before);
    QCOMPARE(m_view->cursorPosition(), 0);
    QVERIFY(!m_view->document()->isModified());
}

void TestHexViewEdit::undoRedoByKeysAndModifiedFlag() {
    QSignalSpy modified(m_view->document(), &HexDocument::modifiedChanged);
    QVERIFY(modified.isValid());
    // In the ASCII column "xy" writes bytes 0 and 1; modifiedChanged fires only when the state
    // flips, once with true for both keys and again with false when undo reaches the clean state.
    QTest::keyClick(m_view, Qt::Key_Tab);
    QTest::keyClicks(m_view, "xy");
    QCOMPARE(modified.count(), 1);
    QCOMPARE(modified.last().at(0).toBool(), true);
    QTest::keySequence(m_view, QKeySequence::Undo);
    QCOMPARE(m_view->data().mid(0, 2), QByteArray::fromHex("0001"));
    QCOMPARE(modified.last().at(0).toBool(), false);
    QTest::keySequence(m_view, QKeySequence::Redo);
    QCOMPARE(m_view->data().mid(0, 2), QByteArray("xy"));
    QVERIFY(m_view->document()->isModified());
    m_view->document()->setClean();
    QVERIFY(!m_view->document()->isModified());
    // Undoing past the saved state is a change again.
    m_view->undo();
    QVERIFY(m_view->document()->isModified());
}

void TestHexViewEdit::readOnlyRefusesEdits() {
    QSignalSpy readOnly(m_view, &HexView::readOnlyChanged);
    QVERIFY(readOnly.isValid());
    // Typing "ff" before going read-only leaves an undo step the shortcut could take and moves the
    // cursor to 1, so the refused undo and the later Down from 1 to 17 can be checked.
    QTest::keyClicks(m_view, "ff");
    m_view->setReadOnly(true);
    QCOMPARE(readOnly.count(), 1);
    const QByteArray before = m_view->data();
    QTest::keyClicks(m_view, "12");
    QTest::keySequence(m_view, QKeySequence::Undo);
    QCOMPARE(m_view->pasteHexText("01 02"), HexView::PasteResult::ReadOnly);
    QCOMPARE(m_view->data(), before);
    // Moving still works.
    QTest::keyClick(m_view, Qt::Key_Down);
    QCOMPARE(m_view->cursorPosition(), 17);
    m_view->setReadOnly(false);
    QTest::keyClicks(m_view, "12");
    QCOMPARE(quint8(m_view->data().at(17)), quint8(0x12));
}

void TestHexViewEdit::refusesKeysThatAreNotDigits_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("ascii");
    // In the hex column only 0-9 and a-f are digits; the ASCII column takes ASCII characters only,
    // so é is refused there.
    QTest::newRow("letter past f") << "g" << false;
    QTest::newRow("punctuation") << "-" << false;
    QTest::newRow("space") << " " << false;
    QTest::newRow("not ASCII") << QStringLiteral("\u00e9") << true;
}

void TestHexViewEdit::refusesKeysThatAreNotDigits() {
    QFETCH(QString, keys);
    QFETCH(bool, ascii);
    if (ascii)
        m_view->setActiveColumn(HexView::Column::Ascii);
    const QByteArray before = m_view->data();
    // keyClicks takes Latin-1 alone; a key with its text reaches the view as typed.
    for (QChar ch : keys)
        QTest::sendKeyEvent(QTest::Click, m_view, Qt::Key(ch.toUpper().unicode()), QString(ch),
                            Qt::NoModifier);
    QCOMPARE(m_view->data(), before);
    QCOMPARE(m_view->cursorPosition(), 0);
    QVERIFY(!m_view->document()->isModified());
}

void TestHexViewEdit::documentOverwrites_data() {
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("written");
    // The document is 64 bytes: three bytes fit from 61 up to 63, but from 62 they would need
    // offset 64, and 100 bytes from 1 would reach offset 100; an overwrite that does not fit whole
    // is refused.
    QTest::newRow("inside") << qsizetype(10) << QByteArray("abc") << true;
    QTest::newRow("up to the end") << qsizetype(61) << QByteArray("abc") << true;
    QTest::newRow("one past the end") << qsizetype(62) << QByteArray("abc") << false;
    QTest::newRow("at the end") << qsizetype(64) << QByteArray("a") << false;
    QTest::newRow("negative") << qsizetype(-1) << QByteArray("a") << false;
    QTest::newRow("far past, size overflowing") << qsizetype(1) << QByteArray(100, 'a') << false;
}

void TestHexViewEdit::documentOverwrites() {
    QFETCH(qsizetype, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, written);
    HexDocument* doc = m_view->document();
    QSignalSpy changed(doc, &HexDocument::bytesChanged);
    QVERIFY(changed.isValid());
    const QByteArray before = doc->data();
    QCOMPARE(doc->overwrite(offset, bytes), written);
    // Written or not, an overwrite never changes the size, and a refused one neither signals nor
    // adds an undo step.
    QCOMPARE(doc->size(), before.size());
    QCOMPARE(changed.count(), written ? 1 : 0);
    QCOMPARE(doc->canUndo(), written);
    if (written) {
        QCOMPARE(doc->data().mid(offset, bytes.size()), bytes);
        // Edits by others than the view show where they happened.
        QCOMPARE(m_view->cursorPosition(), offset);
        doc->undo();
    }
    QCOMPARE(doc->data(), before);
}

void TestHexViewEdit::documentSetAsModified() {
    HexDocument* doc = m_view->document();
    QSignalSpy modified(doc, &HexDocument::modifiedChanged);
    QVERIFY(modified.isValid());
    // A chip just read is not saved anywhere yet.
    doc->setData(QByteArray(32, 'x'), true);
    QVERIFY(doc->isModified());
    QCOMPARE(modified.count(), 1);
    QVERIFY(!doc->canUndo());
    QCOMPARE(m_view->cursorPosition(), 0);
    QTest::keyClicks(m_view, "00");
    // Undo returns to the state setData left, which was never clean, so the document stays
    // modified until setClean, making two signals in all.
    m_view->undo();
    QVERIFY(doc->isModified());
    doc->setClean();
    QVERIFY(!doc->isModified());
    QCOMPARE(modified.count(), 2);
}

void TestHexViewEdit::changedBytesMarkedUntilWritten() {
    HexDocument* doc = m_view->document();
    QTest::keyClicks(m_view, "ab"); // byte 0; the cursor moves on to byte 1
    // A byte counts as changed while it differs from the bytes last written, as the undo and
    // setWritten steps below show, not merely because it was edited.
    QVERIFY(doc->isChanged(0));
    QCOMPARE(doc->changedCount(), 1);
    // The mark is drawn: a bar in the link colour along the top of the byte's cell.
    const auto barShown = [this] {
        // Only one pixel is sampled: the top edge of byte 0's hex cell at its horizontal centre,
        // read from a grab of the viewport.
        const QImage image = m_view->viewport()->grab().toImage();
        const QRect cell = m_view->byteRect(0, HexView::Column::Hex);
        return image.pixelColor(cell.center().x(), cell.top()) ==
               m_view->palette().color(QPalette::Link);
    };
    QVERIFY(barShown());
    // Typed back to what it was, by undo: no longer changed.
    QTest::keyClick(m_view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(doc->changedCount(), 0);
    QVERIFY(!barShown());
    // Written: the bytes as they are now count as unchanged.
    QTest::keyClicks(m_view, "ab");
    QSignalSpy written(doc, &HexDocument::writtenChanged);
    QVERIFY(written.isValid());
    doc->setWritten();
    QCOMPARE(written.count(), 1);
    QVERIFY(!doc->isChanged(0));
    QVERIFY(!barShown());
    // A new image starts with nothing changed.
    QTest::keyClicks(m_view, "cd");
    QCOMPARE(doc->changedCount(), 1);
    m_view->setData(QByteArray(16, '\0'));
    QCOMPARE(doc->changedCount(), 0);
}

QTEST_MAIN(TestHexViewEdit)
#include "tst_hexview_edit.moc"
