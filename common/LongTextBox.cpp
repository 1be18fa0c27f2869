// SPDX-License-Identifier: MIT
// The document layout behind the long-text boxes.
#include "LongTextBox.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace LongTextBox {

// The deferred first paint (LazyLayout's deferred_, paintStart and the const_casts that
// end the wait) leans on QPlainTextDocumentLayout's internals. What it buys, measured
// with a 4095-byte read in the programs' read box: 0.8 ms instead of about 1.9 ms from
// the click to the text on the screen, the full layout a frame later. The switch:
// PARVEX_LONG_TEXT_DEFER=0 draws every text from its full layout (the tests run in both
// positions); should a toolkit upgrade break the deferral, the "1" below made "0" turns
// it off for good.
bool defersFirstPaint() {
    static const bool on =
        qEnvironmentVariable("PARVEX_LONG_TEXT_DEFER", QStringLiteral("1")) != u"0";
    return on;
}

namespace {

// A text set in one paragraph at least this long is drawn first from a layout of its
// start alone: laying out the whole of a 4095-byte read (12,285 characters) takes
// several times longer than the call that read it.
constexpr int kLongParagraph = 1024;
// The rest of such a paragraph is laid out this long after, one frame, once the text
// is on the screen, unless something needs its lines sooner.
constexpr std::chrono::milliseconds kRestAfter{16};
// Lines drawn from the start of a paragraph end at least this many characters before
// the part laid out ends, so that no break among them depends on what follows.
constexpr int kBreakContext = 32;

// QPlainTextDocumentLayout lays a paragraph out twice when its text changes (once for
// its old size, once anew) and throws the glyphs away after each layout, so that every
// paint of a long paragraph shapes it again. Here a change inside one paragraph leaves
// the paragraph to be laid out when it is next asked for, as the base class already
// does with changes over several paragraphs, and layouts keep their glyphs.
//
// A long text set by setText is not laid out at all at first: the box's first paint
// draws the lines in view from a layout of the text's start, which gives the same
// lines, and the whole paragraph is laid out a frame later, or as soon as anything
// asks for its geometry (a click, a key, the scroll bar, the cursor, a resize).
class LazyLayout : public QPlainTextDocumentLayout {
public:
    LazyLayout(QTextDocument* doc, QPlainTextEdit* box) : QPlainTextDocumentLayout(doc), box_(box) {
        rest_.setSingleShot(true);
        rest_.setInterval(kRestAfter);
        QObject::connect(&rest_, &QTimer::timeout, this, [this] { layOutRest(); });
        QObject::connect(doc, &QTextDocument::contentsChange, this, [this] {
            if (!settingText_)
                textKnown_ = false;
        });
    }

    void setText(const QString& text);
    // The document's plain text, read again only after it changed: the programs read
    // every box at each click, and a long text costs a copy and a pass to read.
    QString plainText() const {
        if (!textKnown_) {
            text_ = document()->toPlainText();
            textKnown_ = true;
        }
        return text_;
    }

    QRectF blockBoundingRect(const QTextBlock& block) const override {
        if (deferred_ && block == document()->firstBlock()) {
            // While setText places the cursor, the lines are not needed: its position is
            // the start, whose rectangle the box can do without.
            if (settingText_)
                return QRectF(0., 0., box_->viewport()->width(),
                              std::max(1, block.lineCount()) * lineSpacing());
            const_cast<LazyLayout*>(this)->layOutRest();
        }
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }

    QSizeF documentSize() const override {
        if (deferred_ && !settingText_)
            const_cast<LazyLayout*>(this)->layOutRest();
        return QPlainTextDocumentLayout::documentSize();
    }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qreal lineSpacing() const { return QFontMetricsF(document()->defaultFont()).lineSpacing(); }
    void setDeferred(bool deferred);
    // A text waits in the box, which still shows this document.
    bool waitsInBox() const { return deferred_ && box_->document() == document(); }
    void layOutRest();
    bool paintStart(const QPaintEvent& event);

    QPlainTextEdit* box_;
    QTimer rest_;
    int blockCount_ = -1;      // as the base class last saw it
    bool settingText_ = false; // inside setText
    bool deferred_ = false;    // the one paragraph is drawn from its start until laid out
    mutable QString text_;     // the document's plain text when textKnown_
    mutable bool textKnown_ = false;
};

void LazyLayout::setText(const QString& text) {
    QTextDocument* doc = document();
    // A new text is shown from its top, as setPlainText shows it. Moving there now
    // costs nothing: the old text is laid out already.
    const QTextCursor cursor = box_->textCursor();
    if (cursor.position() != 0 || cursor.hasSelection())
        box_->setTextCursor(QTextCursor(doc));
    if (box_->verticalScrollBar()->value() != 0)
        box_->verticalScrollBar()->setValue(0);
    if (box_->horizontalScrollBar()->value() != 0)
        box_->horizontalScrollBar()->setValue(0);

    settingText_ = true;
    const bool wasEmpty = doc->isEmpty();
    if (wasEmpty)
        box_->setTextCursor(QTextCursor()); // a null cursor is not carried along by the text
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false); // drops the history, as setPlainText does
    // The new text goes after the old, which then goes: a cursor at the start stays
    // there (an insertion at its place would carry it to the end), so the box need not
    // place it again, which would lay the whole text out at once.
    QTextCursor edit(doc);
    edit.beginEditBlock();
    edit.movePosition(QTextCursor::End);
    const int oldEnd = edit.position();
    edit.insertText(text);
    edit.setPosition(0);
    edit.setPosition(oldEnd, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    edit.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
    if (wasEmpty)
        box_->setTextCursor(QTextCursor(doc));
    settingText_ = false;
    // The document gives back what it was given, unless a line break or a character it
    // turns into something else (a no-break space, a separator) is in it.
    textKnown_ = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::Nbsp || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
    });
    text_ = textKnown_ ? text : QString();
}

void LazyLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    QTextDocument* doc = document();
    QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1));
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        block.layout()->setCacheEnabled(true);
        if (block == last)
            break;
    }
    const bool sameBlocks = doc->blockCount() == blockCount_;
    // A long text set in place of one paragraph waits to be laid out. Its scroll bars
    // stay as they were until then, as they do when the base class waits for a paint.
    // A box that does not wrap, or whose scroll bar may come with the text, would show
    // other lines once it is all laid out: those are laid out as usual.
    setDeferred(defersFirstPaint() && settingText_ && sameBlocks && doc->blockCount() == 1 &&
                doc->firstBlock().length() > kLongParagraph &&
                doc->defaultTextOption().wrapMode() != QTextOption::NoWrap &&
                (box_->verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded ||
                 box_->verticalScrollBar()->isVisible()));
    // The base class's own count of paragraphs is right only when no paragraph came
    // or went; otherwise it must see the change itself.
    if (deferred_ || (first.isValid() && first == last && first.isVisible() && sameBlocks)) {
        first.clearLayout();
        requestUpdate();
        return;
    }
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    blockCount_ = doc->blockCount();
}

void LazyLayout::layOutRest() {
    if (!deferred_)
        return;
    setDeferred(false);
    QPlainTextDocumentLayout::blockBoundingRect(document()->firstBlock());
    // The scroll bars were last set for the old text, whose lines may have numbered the
    // same; and the lines now laid out are drawn over those drawn from the start.
    emit documentSizeChanged(QPlainTextDocumentLayout::documentSize());
    requestUpdate();
}

// While a text waits, the box, its viewport and its scroll bars are watched: for the
// first paint, and for the user's hand, before which the rest is laid out.
void LazyLayout::setDeferred(bool deferred) {
    if (deferred)
        rest_.start(); // a frame after the newest text
    else
        rest_.stop();
    if (deferred == deferred_)
        return;
    deferred_ = deferred;
    for (QObject* watched : std::initializer_list<QObject*>{
             box_, box_->viewport(), box_->verticalScrollBar(), box_->horizontalScrollBar()}) {
        if (deferred)
            watched->installEventFilter(this);
        else
            watched->removeEventFilter(this);
    }
}

bool LazyLayout::eventFilter(QObject* watched, QEvent* event) {
    // Only the events below touch the box, and only while it shows this document: others
    // come even while the box is being destroyed, when it is a box no more.
    switch (event->type()) {
    case QEvent::Paint:
        if (!waitsInBox())
            return false;
        if (watched == box_->viewport() && paintStart(static_cast<const QPaintEvent&>(*event)))
            return true;
        layOutRest(); // and the box paints as it always does
        break;
    // The user's hand on the box or its scroll bars: a scroll must find the whole range,
    // a key or a click the lines.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::FocusIn:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        if (waitsInBox())
            layOutRest();
        break;
    default:
        break;
    }
    return false;
}

// Draws the lines in view of the deferred paragraph from a layout of its start, as the
// box would draw them: the same font, options, width and place. Only for the box as
// setText leaves it (at the top, no selection); with the focus, the cursor must be
// drawn, and so the whole paragraph is laid out.
bool LazyLayout::paintStart(const QPaintEvent& event) {
    const QTextDocument* doc = document();
    const QTextBlock block = doc->firstBlock();
    const QTextOption option = doc->defaultTextOption();
    if (block.layout()->lineCount() > 0 || doc->blockCount() != 1 || box_->hasFocus() ||
        box_->isRightToLeft() || box_->verticalScrollBar()->value() != 0 ||
        box_->horizontalScrollBar()->value() != 0 || box_->textCursor().hasSelection() ||
        (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators))
        return false;

    const QWidget* viewport = box_->viewport();
    const qreal margin = doc->documentMargin();
    // The box gives its document the width of its viewport.
    const qreal width = viewport->width() - 2 * margin;
    const QString text = block.text();
    const QFont font = doc->defaultFont();
    const QFontMetricsF metrics(font);
    const int linesInView = int(std::ceil(viewport->height() / metrics.lineSpacing())) + 2;
    const int perLine = int(std::ceil(width / std::max(metrics.averageCharWidth(), qreal(1))));
    // A little more than the lines in view hold, at the font's average width; a text of
    // narrower characters takes another try with twice as much.
    qsizetype length = std::min<qsizetype>(text.size(), qsizetype(linesInView) * perLine * 3 / 2);

    // Lines are taken from the start only when their breaks cannot depend on the part not
    // laid out: when a line ends, with room to spare, before the laid-out part does.
    for (;;) {
        QTextLayout start(text.left(length), font, paintDevice());
        start.setTextOption(option);
        start.setCacheEnabled(true); // the glyphs of the layout serve the drawing
        start.beginLayout();
        qreal y = 0;
        int inView = 0;
        bool settled = length == text.size();
        for (QTextLine line = start.createLine(); line.isValid(); line = start.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            line.setPosition(QPointF(margin, y));
            y += line.height();
            if (line.leading() < 0)
                y += std::ceil(line.leading());
            if (margin + line.y() < viewport->height()) {
                ++inView;
            } else if (line.textStart() + line.textLength() + kBreakContext <= length) {
                settled = true;
                break;
            }
        }
        start.endLayout();
        if (settled) {
            QPainter painter(box_->viewport());
            // As the box clips: its right margin stays clean.
            const QPointF offset(0., margin);
            QRect clip = event.rect();
            const qreal widest = QPlainTextDocumentLayout::documentSize().width();
            clip.setRight(std::min(clip.right(), int(std::max(qreal(viewport->width()), widest) -
                                                     margin + box_->cursorWidth())));
            painter.setClipRect(clip);
            painter.setPen(box_->palette().text().color());
            for (int i = 0; i < inView && i < start.lineCount(); ++i)
                start.lineAt(i).draw(&painter, offset);
            return true;
        }
        length = std::min(text.size(), 2 * length); // the whole text, at worst, settles it
    }
}

} // namespace

void prepare(QPlainTextEdit* box) {
    // Only these two properties are set, so that the box still takes the face and size
    // of its window.
    QFont font;
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    box->setFont(font);

    const QTextDocument* old = box->document();
    auto* doc = new QTextDocument(box);
    doc->setDocumentLayout(new LazyLayout(doc, box));
    doc->setDefaultFont(box->font());
    doc->setDocumentMargin(old->documentMargin());
    doc->setPlainText(old->toPlainText());
    doc->setModified(false);
    // The box takes over wrap settings, undo and read-only state; it deletes its own
    // document, which it is the parent of.
    box->setDocument(doc);
}

QString text(const QPlainTextEdit* box) {
    if (const auto* layout = dynamic_cast<const LazyLayout*>(box->document()->documentLayout()))
        return layout->plainText();
    return box->toPlainText();
}

void setText(QPlainTextEdit* box, const QString& text) {
    if (auto* layout = dynamic_cast<LazyLayout*>(box->document()->documentLayout()))
        layout->setText(text);
    else
        box->setPlainText(text);
}

} // namespace LongTextBox
