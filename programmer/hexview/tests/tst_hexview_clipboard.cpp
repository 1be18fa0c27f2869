// SPDX-License-Identifier: MIT
// Finding, copying and pasting in the hex view: bytes and text found forwards and
// backwards, copies as hex text and as raw bytes, and pastes refused without a change.
#include "HexView.h"

#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

// init and cleanup give every test function and data row a new view; the system clipboard outlives
// them, so each test that reads it first writes to it or copies into it.
class TestHexViewClipboard : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void findNextAndPrevious_data();
    void findNextAndPrevious();
    void findTextIgnoringCase();
    void copyAsHexByKeys();
    void copyRaw();
    void copyWithoutSelection();
    void pasteHex_data();
    void pasteHex();
    void pasteByKeysOverwritesSelection();

private:
    HexView* m_view = nullptr;
};

// "..ABC..abc..ABC" with a one-byte needle at 0 and at the last byte, 48 bytes in all.
static QByteArray sample() {
    // Every byte the replacements leave alone is 0x11, which the copies below expect around the
    // needles; each replace swaps three bytes for three, so the size stays 48.
    QByteArray bytes(48, '\x11');
    bytes[0] = '\x7F';
    bytes[47] = '\x7F';
    bytes.replace(4, 3, "ABC");
    bytes.replace(20, 3, "abc");
    bytes.replace(36, 3, "ABC");
    return bytes;
}

void TestHexViewClipboard::init() {
    m_view = new HexView;
    m_view->resize(700, 300);
    m_view->setData(sample());
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    m_view->setFocus();
}

void TestHexViewClipboard::cleanup() {
    delete m_view;
    m_view = nullptr;
}

void TestHexViewClipboard::findNextAndPrevious_data() {
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("wraps");
    QTest::addColumn<qsizetype>("cursor");
    // Offsets of successive finds; -1 for not found (the selection then stays).
    QTest::addColumn<QList<qsizetype>>("found");
    // Forward from 0 the hits are 4, then 36 because the next search starts past the selection,
    // then 4 again by wrapping; without wrapping the third find fails and the selection stays on
    // 36.
    QTest::newRow("text forward, wrapping")
        << QByteArray("ABC") << true << true << qsizetype(0) << QList<qsizetype>{4, 36, 4};
    QTest::newRow("text forward, not wrapping")
        << QByteArray("ABC") << true << false << qsizetype(0) << QList<qsizetype>{4, 36, -1};
    // Backward from 30 the nearest earlier match is 4; wrapping then goes to the last match, 36,
    // and on to 4, while without wrapping nothing lies before 4.
    QTest::newRow("text backward, wrapping")
        << QByteArray("ABC") << false << true << qsizetype(30) << QList<qsizetype>{4, 36, 4};
    QTest::newRow("text backward, not wrapping")
        << QByteArray("ABC") << false << false << qsizetype(30) << QList<qsizetype>{4, -1};
    // Forward from 0 finds the byte at 0 itself, so a forward search includes the cursor's byte;
    // backward from 47 finds 0, so a backward search starts before the cursor.
    QTest::newRow("byte at both ends")
        << QByteArray("\x7F") << true << true << qsizetype(0) << QList<qsizetype>{0, 47, 0};
    QTest::newRow("byte at both ends, backward")
        << QByteArray("\x7F") << false << false << qsizetype(47) << QList<qsizetype>{0, -1};
    QTest::newRow("not there") << QByteArray("ABD") << true << true << qsizetype(9)
                               << QList<qsizetype>{-1};
    // 49 bytes can never fit in the 48-byte image, so no start offset is tried successfully.
    QTest::newRow("longer than the image")
        << QByteArray(49, '\x11') << true << true << qsizetype(0) << QList<qsizetype>{-1};
}

void TestHexViewClipboard::findNextAndPrevious() {
    QFETCH(QByteArray, needle);
    QFETCH(bool, forward);
    QFETCH(bool, wraps);
    QFETCH(qsizetype, cursor);
    QFETCH(QList<qsizetype>, found);
    m_view->setCursorPosition(cursor);
    const HexView::FindFlags flags = wraps ? HexView::FindWraps : HexView::NoFindFlags;
    // The finds are chained: each one starts from the selection the previous one left.
    for (qsizetype at : found) {
        const qsizetype startBefore = m_view->selectionStart();
        const qsizetype lengthBefore = m_view->selectionLength();
        const bool hit =
            forward ? m_view->findNext(needle, flags) : m_view->findPrevious(needle, flags);
        QCOMPARE(hit, at >= 0);
        if (at < 0) {
            QCOMPARE(m_view->selectionStart(), startBefore);
            QCOMPARE(m_view->selectionLength(), lengthBefore);
        } else {
            QCOMPARE(m_view->selectionStart(), at);
            QCOMPARE(m_view->selectionLength(), needle.size());
            QCOMPARE(m_view->selectedBytes(), needle);
        }
    }
}

void TestHexViewClipboard::findTextIgnoringCase() {
    // Case-sensitive, "abc" matches only at 20, so the second search fails and leaves the
    // selection there; the case-blind search from 20 then finds the upper-case run at 36, and
    // backward from 36 stops at 20 before reaching 4.
    QVERIFY(m_view->findNext("abc", HexView::NoFindFlags));
    QCOMPARE(m_view->selectionStart(), 20);
    QVERIFY(!m_view->findNext("abc", HexView::NoFindFlags));
    QVERIFY(m_view->findNext("abc", HexView::FindIgnoresCase));
    QCOMPARE(m_view->selectionStart(), 36);
    QVERIFY(m_view->findPrevious("aBc", HexView::FindIgnoresCase));
    QCOMPARE(m_view->selectionStart(), 20);
}

void TestHexViewClipboard::copyAsHexByKeys() {
    // The anchor byte counts, so four presses from 3 select offsets 3 to 7: 0x11, the three bytes
    // of "ABC" and 0x11, copied as upper-case pairs with single spaces.
    m_view->setCursorPosition(3);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(m_view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keySequence(m_view, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("11 41 42 43 11"));
}

void TestHexViewClipboard::copyRaw() {
    // Offsets 45 to 47 end on the last byte; the raw copy puts them under application/octet-stream
    // and, read as Latin-1, as plain text.
    m_view->setSelection(45, 3);
    QVERIFY(m_view->copyRaw());
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    QCOMPARE(mime->data("application/octet-stream"), QByteArray("\x11\x11\x7F"));
    QCOMPARE(mime->text(), QString::fromLatin1("\x11\x11\x7F"));
}

void TestHexViewClipboard::copyWithoutSelection() {
    QGuiApplication::clipboard()->setText("untouched");
    QVERIFY(!m_view->copyAsHex());
    QVERIFY(!m_view->copyRaw());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

void TestHexViewClipboard::pasteHex_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("at");
    QTest::addColumn<HexView::PasteResult>("result");
    QTest::addColumn<QByteArray>("written");
    using R = HexView::PasteResult;
    QTest::newRow("spaced") << "A1 B2 C3" << qsizetype(8) << R::Pasted
                            << QByteArray::fromHex("a1b2c3");
    QTest::newRow("run together, lower case")
        << "a1b2c3" << qsizetype(8) << R::Pasted << QByteArray::fromHex("a1b2c3");
    QTest::newRow("0x and commas, line ends")
        << "0xA1,0xb2,\r\n0xC3" << qsizetype(8) << R::Pasted << QByteArray::fromHex("a1b2c3");
    // Three bytes from 45 end at 47, the last offset; a fourth would need offset 48, so that paste
    // is refused as PastEnd and none of its bytes is written.
    QTest::newRow("up to the last byte")
        << "01 02 03" << qsizetype(45) << R::Pasted << QByteArray::fromHex("010203");
    QTest::newRow("one past the end")
        << "01 02 03 04" << qsizetype(45) << R::PastEnd << QByteArray();
    QTest::newRow("odd digit") << "A1 B" << qsizetype(8) << R::NotHex << QByteArray();
    QTest::newRow("words") << "hello" << qsizetype(8) << R::NotHex << QByteArray();
    QTest::newRow("digit glued to text") << "A1zz" << qsizetype(8) << R::NotHex << QByteArray();
    QTest::newRow("blank") << "  \n" << qsizetype(8) << R::Empty << QByteArray();
}

void TestHexViewClipboard::pasteHex() {
    QFETCH(QString, text);
    QFETCH(qsizetype, at);
    QFETCH(HexView::PasteResult, result);
    QFETCH(QByteArray, written);
    QSignalSpy refused(m_view, &HexView::pasteRefused);
    QVERIFY(refused.isValid());
    m_view->setCursorPosition(at);
    QGuiApplication::clipboard()->setText(text);
    QCOMPARE(m_view->pasteHex(), result);
    // Refused rows have an empty written, so replace changes nothing and the expected data stays
    // the untouched sample.
    QByteArray expected = sample();
    expected.replace(at, written.size(), written);
    QCOMPARE(m_view->data(), expected);
    QCOMPARE(refused.count(), result == HexView::PasteResult::Pasted ? 0 : 1);
    if (result != HexView::PasteResult::Pasted) {
        QCOMPARE(refused.first().at(0).value<HexView::PasteResult>(), result);
        QVERIFY(!HexView::pasteResultText(result).isEmpty());
        QVERIFY(!m_view->document()->isModified());
    } else {
        // One step undoes the whole paste.
        m_view->undo();
        QCOMPARE(m_view->data(), sample());
    }
}

void TestHexViewClipboard::pasteByKeysOverwritesSelection() {
    // A two-byte paste over a three-byte selection overwrites from its start and leaves the third
    // byte: "abc" becomes "XYc", the cursor lands just past the pasted bytes at 22 and the
    // selection is gone.
    m_view->setSelection(20, 3);
    QGuiApplication::clipboard()->setText("58 59");
    QTest::keySequence(m_view, QKeySequence::Paste);
    QCOMPARE(m_view->data().mid(20, 3), QByteArray("XYc"));
    QCOMPARE(m_view->cursorPosition(), 22);
    QCOMPARE(m_view->selectionLength(), 0);
    // With no selection the paste starts at the cursor, 22, covering the 'c' and the 0x11 after
    // it.
    QGuiApplication::clipboard()->setText("7A 7A");
    QTest::keySequence(m_view, QKeySequence::Paste);
    QCOMPARE(m_view->data().mid(20, 4), QByteArray("XYzz"));
}

QTEST_MAIN(TestHexViewClipboard)
#include "tst_hexview_clipboard.moc"
