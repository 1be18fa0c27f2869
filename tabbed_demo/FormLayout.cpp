// SPDX-License-Identifier: MIT
// Builders of the form's controls at their design places.
#include "FormLayout.h"

#include "CaptionFrame.h"
#include "LineEnds.h"
#include "LongTextBox.h"
#include "TextFit.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <limits>

namespace FormLayout {

namespace {

// Height of the tab strip in the design, where the frames' tops are counted from.
constexpr int TabStripTwips = 360;

// Design heights below two lines of this are one-line captions.
constexpr int MinTextHeight = 16;

int px(int t) {
    return (t + TwipsPerPixel / 2) / TwipsPerPixel;
}

// The form's font, which every control takes.
QFont formFont() {
    QFont f;
    f.setPixelSize(FontPixelSize);
    return f;
}

// A design height too low for the text as the installed fonts draw it grows to its
// height; wrapWidth > 0 for a caption that breaks into lines.
QRect withTextHeight(QRect r, const QFont& font, const QString& text, int wrapWidth = 0) {
    const int needed = wrapWidth > 0 ? TextFit::wrappedHeight(font, text, wrapWidth)
                                     : TextFit::lineHeight(font, text);
    r.setHeight(std::max(r.height(), needed));
    return r;
}

// A strip whose tabs are as tall as the design's strip, or as the text of the tallest
// caption with a little room where that is taller.
class DesignStrip : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override {
        QSize size = QTabBar::tabSizeHint(index);
        size.setHeight(height(index));
        return size;
    }
    QSize minimumTabSizeHint(int index) const override {
        QSize size = QTabBar::minimumTabSizeHint(index);
        size.setHeight(height(index));
        return size;
    }

private:
    int height(int index) const {
        return std::max(px(TabStripTwips), TextFit::lineHeight(font(), tabText(index)) + 4);
    }
};

class DesignTabs : public QTabWidget {
public:
    explicit DesignTabs(QWidget* parent) : QTabWidget(parent) { setTabBar(new DesignStrip(this)); }
};

template <typename Control> Control* place(Control* c, const QString& name, QRect r) {
    c->setObjectName(name);
    c->setGeometry(r);
    return c;
}

} // namespace

QRect twips(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

QRect onTabPage(int left, int top, int width, int height) {
    return twips(left, top - TabStripTwips, width, height);
}

QTabWidget* tabContainer(QWidget* parent, const QString& name, QRect r) {
    return place(new DesignTabs(parent), name, r);
}

QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption, QRect r) {
    // The caption on the frame's top line, where the design's children expect it.
    return place(new CaptionFrame(caption, parent), name, r);
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption, QRect r) {
    // A one-line caption keeps to one line and gets the width its text needs here,
    // which may be more than the design's narrower font took; longer ones wrap.
    // When even the room up to the frame's edge is too narrow, the text is condensed.
    const bool oneLine = r.height() < 2 * MinTextHeight;
    QFont f = formFont();
    int stretch = 100;
    if (oneLine) {
        int needed = QFontMetrics(f).horizontalAdvance(caption) + 2;
        const int room = parent->width() - r.left() - 3;
        while (stretch > 70 && room > 0 && needed > room) {
            stretch -= 2;
            f.setStretch(stretch);
            needed = QFontMetrics(f).horizontalAdvance(caption) + 2;
        }
        r.setWidth(std::max(r.width(), std::min(needed, room)));
    }
    if (stretch < 100)
        f.setStretch(stretch);
    auto* l = place(new QLabel(caption, parent), name,
                    withTextHeight(r, f, caption, oneLine ? 0 : r.width()));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setWordWrap(!oneLine);
    if (stretch < 100)
        l->setFont(f);
    return l;
}

QLabel* wrappedLabel(QWidget* parent, const QString& name, const QString& caption, QRect r) {
    auto* l =
        place(new QLabel(caption, parent), name, withTextHeight(r, formFont(), caption, r.width()));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setWordWrap(true);
    return l;
}

QLineEdit* textBox(QWidget* parent, const QString& name, const QString& text, QRect r) {
    auto* box = place(new QLineEdit(text, parent), name, r);
    // The form's text boxes have no character limit; the toolkit's own stops at 32767,
    // which would cut a length typed with many leading zeros.
    box->setMaxLength(std::numeric_limits<int>::max());
    return box;
}

QPlainTextEdit* multiLineBox(QWidget* parent, const QString& name, QRect r) {
    auto* box = place(new QPlainTextEdit(parent), name, r);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab and Shift+Tab move on to the next control, as in every other box of the form;
    // a tab character typed into the data would only spoil a byte pair.
    box->setTabChangesFocus(true);
    // Reads show up to 4096 bytes as one line of 12,288 characters.
    LongTextBox::prepare(box);
    return box;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, QRect r) {
    auto* b = place(new QPushButton(caption, parent), name, r);
    b->setAutoDefault(false);
    return b;
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, QRect r) {
    return place(new QCheckBox(caption, parent), name, withTextHeight(r, formFont(), caption));
}

QRadioButton* option(QWidget* parent, const QString& name, const QString& caption, QRect r) {
    return place(new QRadioButton(caption, parent), name, withTextHeight(r, formFont(), caption));
}

QString boxText(const QPlainTextEdit* box) {
    return LineEnds::toCrLf(LongTextBox::text(box));
}

void setBoxText(QPlainTextEdit* box, const QString& text) {
    LongTextBox::setText(box, LineEnds::fromCrLf(text));
}

QString arrayName(const QString& name, int index) {
    return QStringLiteral("%1(%2)").arg(name).arg(index);
}

} // namespace FormLayout
