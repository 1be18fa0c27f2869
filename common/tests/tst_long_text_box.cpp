// SPDX-License-Identifier: MIT
// The long-text boxes against plain QPlainTextEdits with the same font: the same text,
// cursor, undo state, lines and pixels after each way their text changes. CTest runs
// them twice, with the deferred first paint on and with PARVEX_LONG_TEXT_DEFER=0.
#include "LongTextBox.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>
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

// A long text set into a box that wraps waits to be laid out, when the switch is on;
// with it off, the first paint lays the whole text out.
bool waits(bool wrap = true) {
    return wrap && LongTextBox::defersFirstPaint();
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
        delete window_; // deletes both boxes, if a test did not
        window_ = nullptr;
        plain_ = box_ = nullptr;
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

    // A long read is drawn before the box lays it out: from a layout of its start alone,
    // which must give the very pixels of the whole layout, whatever the box's size, font
    // and text. A box that does not wrap, or any box with the switch off, lays its text
    // out as usual.
    void longTextIsDrawnBeforeItIsLaidOut_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrap");
        const QString read = readText();
        QTest::newRow("as the programs") << QSize(313, 68) << 12 << read << true;
        QTest::newRow("wide and tall") << QSize(330, 136) << 12 << read << true;
        QTest::newRow("narrow") << QSize(90, 68) << 12 << read << true;
        QTest::newRow("larger font") << QSize(313, 68) << 17 << read << true;
        QTest::newRow("Chinese and long words")
            << QSize(313, 68) << 12
            << QStringLiteral("读取的数据 ") + QString(300, u'A') + u' ' + read << true;
        QTest::newRow("narrow characters")
            << QSize(313, 68) << 12 << QStringLiteral("il. ").repeated(400) + read << true;
        QTest::newRow("just long enough") << QSize(313, 68) << 12 << read.left(1030) << true;
        QTest::newRow("no wrap") << QSize(313, 68) << 12 << read << false;
    }
    void longTextIsDrawnBeforeItIsLaidOut() {
        QFETCH(QSize, size);
        QFETCH(int, pixelSize);
        QFETCH(QString, text);
        QFETCH(bool, wrap);
        QFont font = window_->font();
        font.setPixelSize(pixelSize);
        window_->setFont(font);
        plain_->setFont(box_->font());
        for (QPlainTextEdit* b : {plain_, box_}) {
            b->resize(size);
            b->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        }
        QCoreApplication::processEvents();

        plain_->setPlainText(text);
        LongTextBox::setText(box_, text);
        if (waits(wrap))
            QVERIFY(!laidOut(box_));
        QCOMPARE(box_->toPlainText(), text);
        QCOMPARE(box_->textCursor().position(), 0);
        QCOMPARE(box_->viewport()->grab().toImage(), plain_->viewport()->grab().toImage());
        QCOMPARE(laidOut(box_), !waits(wrap));
        compareBoxes();
    }

    // Whatever needs the lines of a long read right after it was set, before the box
    // laid it out, finds them: keys, the mouse, the wheel, typing, a resize.
    void deferredLinesAreThereWhenAsked_data() {
        QTest::addColumn<QString>("action");
        for (const char* action : {"Ctrl+End", "Page Down", "Down", "click", "wheel",
                                   "scroll bar wheel", "typing", "resize", "grow the font"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }
    void deferredLinesAreThereWhenAsked() {
        QFETCH(QString, action);
        const auto act = [&action](QPlainTextEdit* b) {
            const QPoint inText(150, 30);
            if (action == u"Ctrl+End") {
                QTest::keyClick(b, Qt::Key_End, Qt::ControlModifier);
            } else if (action == u"Page Down") {
                QTest::keyClick(b, Qt::Key_PageDown);
            } else if (action == u"Down") {
                QTest::keyClick(b, Qt::Key_Down);
            } else if (action == u"click") {
                QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, inText);
            } else if (action.endsWith(u"wheel")) {
                QWidget* target = action == u"wheel"
                                      ? b->viewport()
                                      : static_cast<QWidget*>(b->verticalScrollBar());
                QWheelEvent wheel(inText, b->viewport()->mapToGlobal(inText), QPoint(),
                                  QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                  false);
                QApplication::sendEvent(target, &wheel);
            } else if (action == u"typing") {
                QTest::keyClicks(b, QStringLiteral("AB "));
            } else if (action == u"resize") {
                b->resize(250, 90);
            } else {
                QFont larger = b->font();
                larger.setPixelSize(15);
                b->setFont(larger);
            }
        };
        // Over an earlier read, laid out, as a second click of Read finds the box.
        const QString earlier = QString(readText()).replace(0, 2, QStringLiteral("EE"));
        plain_->setPlainText(earlier);
        LongTextBox::setText(box_, earlier);
        QTRY_VERIFY(laidOut(box_));
        plain_->setPlainText(readText());
        LongTextBox::setText(box_, readText());
        if (waits())
            QVERIFY(!laidOut(box_));
        act(plain_);
        act(box_);
        QCOMPARE(box_->textCursor().position(), plain_->textCursor().position());
        QCOMPARE(box_->verticalScrollBar()->value(), plain_->verticalScrollBar()->value());
        QCOMPARE(box_->toPlainText(), plain_->toPlainText());
        compareBoxes();
    }

    // With the focus, the box draws its cursor, so it lays the text out to draw it; and
    // texts set one over another before any was laid out end as the last one.
    void focusedBoxAndTextsInARow() {
        box_->setFocusPolicy(Qt::StrongFocus);
        box_->setFocus();
        QTRY_VERIFY(box_->hasFocus());
        LongTextBox::setText(box_, readText());
        if (waits())
            QVERIFY(!laidOut(box_));
        box_->viewport()->grab();
        QVERIFY(laidOut(box_));
        box_->clearFocus();

        const QString other = QString(readText()).replace(0, 5, QStringLiteral("77 88"));
        for (const QString& text : {readText(), other, QStringLiteral("01 02"), other}) {
            plain_->setPlainText(text);
            LongTextBox::setText(box_, text);
        }
        QCoreApplication::processEvents();
        compareBoxes();
    }

    // The text given back without reading the document is the document's text, through
    // every way it changes after a read.
    void textIsWhatTheBoxHolds() {
        const auto same = [this](const char* after) {
            const QString text = LongTextBox::text(box_);
            if (text != box_->toPlainText())
                QFAIL(qPrintable(QStringLiteral("after %1: %2 characters where the box has %3")
                                     .arg(QLatin1String(after))
                                     .arg(text.size())
                                     .arg(box_->toPlainText().size())));
        };
        same("nothing");
        LongTextBox::setText(box_, readText());
        same("a read");
        QTest::keyClicks(box_, QStringLiteral("AB"));
        same("typing");
        box_->undo();
        same("undo");
        LongTextBox::setText(box_, readText());
        box_->setPlainText(QStringLiteral("12 34"));
        same("setPlainText");
        LongTextBox::setText(box_, QStringLiteral("A1\r\nB2\rC3\u00A0\u2028D4"));
        same("line breaks and a no-break space");
        LongTextBox::setText(box_, readText());
        QTextCursor c(box_->document());
        c.insertText(QStringLiteral("FF "));
        same("an edit through a cursor");
        LongTextBox::setText(box_, readText());
        box_->clear();
        same("clear");
    }

    // A box destroyed, or its window closed, while its text still waits to be laid out:
    // nothing of it is touched once it is going (the sanitizer run checks the calls).
    void boxDestroyedWhileItsTextWaits() {
        LongTextBox::setText(box_, readText());
        if (waits())
            QVERIFY(!laidOut(box_));
        delete box_;
        box_ = nullptr;
        auto* other = new QPlainTextEdit(window_);
        other->setGeometry(340, 0, 313, 68);
        other->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        LongTextBox::prepare(other);
        other->show();
        LongTextBox::setText(other, readText());
        if (waits())
            QVERIFY(!laidOut(other));
        delete window_;
        window_ = nullptr;
        QTest::qWait(50); // past the frame after which the rest would be laid out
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
