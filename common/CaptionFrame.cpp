// SPDX-License-Identifier: MIT
// Drawing a frame with its caption on the top line.
#include "CaptionFrame.h"

#include "TextFit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace {
// The caption starts this far in from the frame's left edge, with a little background
// on either side that keeps the line off the text.
constexpr int CaptionIndent = 6;
constexpr int CaptionPadding = 2;
} // namespace

CaptionFrame::CaptionFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

QRect CaptionFrame::captionRect() const {
    if (title().isEmpty())
        return {};
    const int width = QFontMetrics(font()).horizontalAdvance(title()) + 2 * CaptionPadding;
    return QRect(CaptionIndent, 0, width, TextFit::lineHeight(font(), title()));
}

int CaptionFrame::topLine() const {
    return TextFit::lineHeight(font(), title()) / 2;
}

void CaptionFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(palette().color(QPalette::Mid));
    const qreal top = topLine() + 0.5;
    p.drawRoundedRect(QRectF(0.5, top, width() - 1, height() - top - 0.5), 2, 2);
    const QRect caption = captionRect();
    if (caption.isEmpty())
        return;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(caption, palette().brush(QPalette::Window));
    // Laid out from the caption's top, the text's tallest font sets the baseline; nothing
    // clips it to a height reckoned from the frame's font alone.
    style()->drawItemText(&p, caption.adjusted(CaptionPadding, 0, -CaptionPadding, 0),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                          palette(), isEnabled(), title(), QPalette::WindowText);
}
