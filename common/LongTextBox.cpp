// SPDX-License-Identifier: MIT
// The document layout behind the long-text boxes.
#include "LongTextBox.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace LongTextBox {

namespace {

// QPlainTextDocumentLayout lays a paragraph out twice when its text changes (once for
// its old size, once anew) and throws the glyphs away after each layout, so that every
// paint of a long paragraph shapes it again. Here a change inside one paragraph leaves
// the paragraph to be laid out when it is next asked for, as the base class already
// does with changes over several paragraphs, and layouts keep their glyphs.
class LazyLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override {
        QTextDocument* doc = document();
        QTextBlock first = doc->findBlock(from);
        const QTextBlock last = doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1));
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            block.layout()->setCacheEnabled(true);
            if (block == last)
                break;
        }
        // The base class's own count of paragraphs is right only when no paragraph came
        // or went; otherwise it must see the change itself.
        if (first.isValid() && first == last && first.isVisible() &&
            doc->blockCount() == blockCount_) {
            first.clearLayout();
            emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
            return;
        }
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        blockCount_ = doc->blockCount();
    }

private:
    int blockCount_ = -1; // as the base class last saw it
};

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
    doc->setDocumentLayout(new LazyLayout(doc));
    doc->setDefaultFont(box->font());
    doc->setDocumentMargin(old->documentMargin());
    doc->setPlainText(old->toPlainText());
    doc->setModified(false);
    // The box takes over wrap settings, undo and read-only state; it deletes its own
    // document, which it is the parent of.
    box->setDocument(doc);
}

void setText(QPlainTextEdit* box, const QString& text) {
    QTextDocument* doc = box->document();
    doc->setPlainText(text);
    doc->setModified(false);
    QTextCursor start(doc);
    box->setTextCursor(start);
}

} // namespace LongTextBox
