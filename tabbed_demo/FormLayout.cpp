// Builders of the form's controls at their design places.
#include "FormLayout.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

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
    auto* l = place(new QLabel(caption, parent), name, withTextHeight(r));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setWordWrap(true);
    return l;
}

QLineEdit* textBox(QWidget* parent, const QString& name, const QString& text, QRect r) {
    return place(new QLineEdit(text, parent), name, r);
}

QPlainTextEdit* multiLineBox(QWidget* parent, const QString& name, QRect r) {
    auto* box = place(new QPlainTextEdit(parent), name, r);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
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
    QString text = box->toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void setBoxText(QPlainTextEdit* box, const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box->setPlainText(plain);
}

QString arrayName(const QString& name, int index) {
    return QStringLiteral("%1(%2)").arg(name).arg(index);
}

} // namespace FormLayout
