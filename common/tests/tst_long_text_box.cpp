// SPDX-License-Identifier: MIT
// The long-text boxes against plain QPlainTextEdits with the same font: the same text,
// cursor, undo state, lines and pixels after each way their text changes.
#include "LongTextBox.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

namespace {

// The bytes of a 4095-byte read as the programs show them.
QString readText() {
    static const char16_t digits[] = u"0123456789ABCDEF";
    QString text;
    for (int i = 0; i < 4095; ++i) {
        const auto b = static_cast<uint8_t>(i * 37 + 11);
        text += QChar(digits[b >> 4]);
        text += QChar(digits[b & 15]);
        text += u' ';
    }
    return text;
}

// Lines as the box lays them out, block by block; a block not laid out yet counts -1.
QList<int> layoutLines(const QPlainTextEdit* box) {
    QList<int> lines;
    for (QTextBlock b = box->document()->firstBlock(); b.isValid(); b = b.next())
        lines << (b.layout()->lineCount() > 0 ? b.layout()->lineCount() : -1);
    return lines;
}

bool laidOut(const QPlainTextEdit* box) {
    return box->document()->firstBlock().layout()->lineCount() > 0;
}

} // namespace

class LongTextBoxTest : public QObject {
    Q_OBJECT

    // Side by side in one window: a plain box with the prepared box's font, and the
    // prepared box. Neither has the focus, so no cursor is drawn in either.
    QWidget* window_ = nullptr;
    QPlainTextEdit* plain_ = nullptr;
    QPlainTextEdit* box_ = nullptr;

    // What the box shows first (drawn from the start of a long text alone), then, once
    // the rest is laid out, everything else.
    void compareBoxes() {
        QCOMPARE(box_->viewport()->grab().toImage(), plain_->viewport()->grab().toImage());
        QTRY_VERIFY(laidOut(box_));
        QCOMPARE(box_->toPlainText(), plain_->toPlainText());
        QCOMPARE(box_->textCursor().position(), plain_->textCursor().position());
        QCOMPARE(box_->document()->isUndoAvailable(), plain_->document()->isUndoAvailable());
        QCOMPARE(box_->document()->isModified(), plain_->document()->isModified());
        QCOMPARE(box_->verticalScrollBar()->value(), plain_->verticalScrollBar()->value());
        QCOMPARE(box_->verticalScrollBar()->maximum(), plain_->verticalScrollBar()->maximum());
        QCOMPARE(layoutLines(box_), layoutLines(plain_));
        QCOMPARE(box_->viewport()->grab().toImage(), plain_->viewport()->grab().toImage());
    }

private slots:
    void init() {
        window_ = new QWidget;
        QFont font = window_->font();
        font.setPixelSize(12);
        window_->setFont(font);
        window_->resize(680, 140);
        plain_ = new QPlainTextEdit(window_);
        box_ = new QPlainTextEdit(window_);
        int left = 0;
        for (QPlainTextEdit* b : {plain_, box_}) {
            b->setGeometry(left, 0, 313, 68);
            b->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            b->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            b->setFocusPolicy(Qt::NoFocus);
            left += 340;
        }
        LongTextBox::prepare(box_);
        plain_->setFont(box_->font());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }
    void cleanup() {
        delete window_;
        window_ = nullptr;
    }

    void preparedBoxKeepsItsSettingsAndTakesTheWindowFont() {
        QCOMPARE(box_->font().styleStrategy(), QFont::PreferNoShaping);
        QVERIFY(!box_->font().kerning());
        QCOMPARE(box_->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(box_->document()->defaultTextOption().wrapMode(),
                 plain_->document()->defaultTextOption().wrapMode());
        QVERIFY(box_->document()->isUndoRedoEnabled());
        QCOMPARE(box_->document()->defaultFont(), box_->font());

        QFont larger = window_->font();
        larger.setPixelSize(16);
        window_->setFont(larger);
        QCOMPARE(box_->font().pixelSize(), 16);
        QCOMPARE(box_->font().styleStrategy(), QFont::PreferNoShaping);
        QCOMPARE(box_->document()->defaultFont().pixelSize(), 16);
    }

    void setTextIsSetPlainText_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("text");
        const QString read = readText();
        QTest::newRow("read into empty") << QString() << read;
        QTest::newRow("read over read")
            << read << QString(read).replace(0, 2, QStringLiteral("FF"));
        QTest::newRow("short over read") << read << QStringLiteral("00 05 10 AB FF ");
        QTest::newRow("empty over read") << read << QString();
        QTest::newRow("lines over read") << read << QStringLiteral("A1\nB2\n\nC3 ");
        QTest::newRow("read over lines") << QStringLiteral("A1\nB2\nC3") << read;
        QTest::newRow("Chinese") << QString() << QStringLiteral("读取 00 FF 数据");
    }
    void setTextIsSetPlainText() {
        QFETCH(QString, before);
        QFETCH(QString, text);
        plain_->setPlainText(before);
        LongTextBox::setText(box_, before);
        QCoreApplication::processEvents();
        // Scrolled away from the top, as a user may leave a box before the next read.
        plain_->verticalScrollBar()->setValue(plain_->verticalScrollBar()->maximum());
        box_->verticalScrollBar()->setValue(box_->verticalScrollBar()->maximum());

        plain_->setPlainText(text);
        LongTextBox::setText(box_, text);
        QCoreApplication::processEvents();
        QCOMPARE(box_->toPlainText(), text);
        compareBoxes();
    }

    // Typing into a long line, and breaking it into paragraphs, lays the box out as a
    // plain box, as does undoing it all.
    void editsAfterARead() {
        plain_->setPlainText(readText());
        LongTextBox::setText(box_, readText());
        QCoreApplication::processEvents();
        for (QPlainTextEdit* b : {plain_, box_}) {
            QTextCursor c = b->textCursor();
            c.setPosition(3 * 100);
            b->setTextCursor(c);
            QTest::keyClicks(b, QStringLiteral("AB CD "));
            QTest::keyClick(b, Qt::Key_Return);
            QTest::keyClick(b, Qt::Key_Backspace);
            QTest::keyClick(b, Qt::Key_Backspace);
            QTest::keyClick(b, Qt::Key_Return);
            QTest::keyClicks(b, QStringLiteral("EF"));
        }
        QCoreApplication::processEvents();
        compareBoxes();
        QCOMPARE(box_->document()->blockCount(), 2);

        for (QPlainTextEdit* b : {plain_, box_}) {
            while (b->document()->isUndoAvailable())
                b->undo();
        }
        QCoreApplication::processEvents();
        QCOMPARE(box_->toPlainText(), readText());
        compareBoxes();
    }

    // The box can be read, selected and scrolled to its end before it was ever drawn.
    void hiddenBoxAnswersBeforeItIsDrawn() {
        box_->hide();
        LongTextBox::setText(box_, readText());
        QTextCursor c = box_->textCursor();
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        QCOMPARE(c.selectedText(), readText());
        QVERIFY(box_->cursorRect(c).isValid());
        box_->show();
        plain_->setPlainText(readText());
        QCoreApplication::processEvents();
        compareBoxes();
    }
};

QTEST_MAIN(LongTextBoxTest)
#include "tst_long_text_box.moc"
