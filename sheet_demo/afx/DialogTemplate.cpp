// SPDX-License-Identifier: MIT
// Creating controls from a dialog template.
#include "DialogTemplate.h"

#include "CaptionFrame.h"
#include "LongTextBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextOption>
#include <QWidget>

QFont DialogFont(const DialogTemplate& tmpl) {
    QFont font = QApplication::font();
    const QString face = QString::fromUtf8(tmpl.fontFace);
    // Only this face name is replaced by the list of fallback families; any other face keeps the
    // application font's family and only takes the template's point size.
    if (face == QStringLiteral("宋体")) {
        font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                          QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                          QStringLiteral("WenQuanYi Zen Hei"),
                          QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("AR PL UMing CN")});
    }
    font.setPointSize(tmpl.pointSize);
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    // The average width of the 52 Latin letters, rounded, and the character height.
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Rounded half up: if the 52 letters span 364 px, 364 / 26 = 14 and (14 + 1) / 2 = 7 px.
    return {(width / 26 + 1) / 2, fm.height()};
}

namespace {
int mulDiv(int value, int mul, int div) {
    const long long p = static_cast<long long>(value) * mul;
    // The product is taken in 64 bits so large values cannot overflow, and halves round away from
    // zero: mulDiv(5, 7, 4) = (35 + 2) / 4 = 9, mulDiv(-5, 7, 4) = (-35 - 2) / 4 = -9.
    return static_cast<int>((p >= 0 ? p + div / 2 : p - div / 2) / div);
}
} // namespace

QRect MapDialogRect(const QRect& du, DialogBaseUnits units) {
    // With units {7, 16}, a rectangle of 200 x 100 dialog units maps to 200*7/4 = 350 by 100*16/8
    // = 200 pixels.
    return QRect(mulDiv(du.x(), units.x, 4), mulDiv(du.y(), units.y, 8),
                 mulDiv(du.width(), units.x, 4), mulDiv(du.height(), units.y, 8));
}

QSize DialogSizePx(const DialogTemplate& tmpl) {
    // This uses the same font and base units as CreateDialogControls, so the sheet can size its
    // tabs before any page window exists.
    return MapDialogRect(QRect(0, 0, tmpl.cx, tmpl.cy), BaseUnitsOf(DialogFont(tmpl))).size();
}

namespace {

QWidget* createControl(QWidget* window, const ControlTemplate& ct) {
    const QString text = QString::fromUtf8(ct.text);
    switch (ct.kind) {
    case ControlKind::Edit:
        return new QLineEdit(window);
    case ControlKind::MultiEdit: {
        auto* edit = new QPlainTextEdit(window);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        edit->setTabChangesFocus(true);
        LongTextBox::prepare(edit); // the read pages show up to 4095 bytes on one line
        return edit;
    }
    case ControlKind::PushButton:
        return new QPushButton(text, window);
    case ControlKind::GroupBox: {
        // A frame drawn behind the controls it surrounds, never in their way, its caption
        // on the top line as the system draws a group box.
        auto* box = new CaptionFrame(text, window);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    }
    case ControlKind::Label: {
        auto* label = new QLabel(text, window);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case ControlKind::AutoRadio:
        return new QRadioButton(text, window);
    }
    return nullptr;
}

} // namespace

DialogControls CreateDialogControls(QWidget* window, const DialogTemplate& tmpl) {
    const QFont font = DialogFont(tmpl);
    const DialogBaseUnits units = BaseUnitsOf(font);
    window->setFont(font);
    // The window cannot be resized away from the template's size.
    window->setFixedSize(MapDialogRect(QRect(0, 0, tmpl.cx, tmpl.cy), units).size());

    DialogControls controls;
    QWidget* previousStop = nullptr;
    for (const ControlTemplate& ct : tmpl.controls) {
        QWidget* w = createControl(window, ct);
        w->setGeometry(MapDialogRect(QRect(ct.x, ct.y, ct.cx, ct.cy), units));
        // Every control carries its number, labels and frames included. Only controls that are not
        // IDC_STATIC get a name and an entry in byId, so the many static controls never overwrite
        // each other there.
        w->setProperty("controlId", ct.id);
        if (ct.id != IDC_STATIC) {
            w->setObjectName(QStringLiteral("IDC_%1").arg(ct.id));
            controls.byId.insert(ct.id, w);
        }
        // The entry points into tmpl.controls, so it stays valid only while that vector is neither
        // changed nor destroyed.
        controls.inOrder.push_back({&ct, w});
        if (ct.kind == ControlKind::GroupBox)
            w->lower();
        // Each control that can take focus follows the previous one in template order. Controls
        // with no focus, such as labels and group boxes, are left out of the chain.
        if (w->focusPolicy() != Qt::NoFocus) {
            if (previousStop)
                QWidget::setTabOrder(previousStop, w);
            previousStop = w;
        }
    }
    return controls;
}
