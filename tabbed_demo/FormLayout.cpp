// SPDX-License-Identifier: MIT
// Builders of the form's controls at their design places.
#include "FormLayout.h"

#include "LineEnds.h"
#include "LongTextBox.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <limits>

namespace FormLayout {

namespace {

// Height of the tab strip in the design, where the frames' tops are counted from.
constexpr int TabStripTwips = 360;

// Text drawn at the form's size needs this many pixels; shorter design heights clip it.
constexpr int MinTextHeight = 16;

int px(int t) {
    return (t + TwipsPerPixel / 2) / TwipsPerPixel;
}

QRect withTextHeight(QRect r) {
    r.setHeight(std::max(r.height(), MinTextHeight));
    return r;
}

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

QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption, QRect r) {
    return place(new QGroupBox(caption, parent), name, r);
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption, QRect r) {
    // A one-line caption keeps to one line and gets the width its text needs here,
    // which may be more than the design's narrower font took; longer ones wrap.
    // When even the room up to the frame's edge is too narrow, the text is condensed.
    const bool oneLine = r.height() < 2 * MinTextHeight;
    QFont f;
    f.setPixelSize(FontPixelSize);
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
    auto* l = place(new QLabel(caption, parent), name, withTextHeight(r));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setWordWrap(!oneLine);
    if (stretch < 100) {
        f.setStretch(stretch);
        l->setFont(f);
    }
    return l;
}

QLabel* wrappedLabel(QWidget* parent, const QString& name, const QString& caption, QRect r) {
    auto* l = place(new QLabel(caption, parent), name, r);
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
    return place(new QCheckBox(caption, parent), name, withTextHeight(r));
}

QRadioButton* option(QWidget* parent, const QString& name, const QString& caption, QRect r) {
    return place(new QRadioButton(caption, parent), name, withTextHeight(r));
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
