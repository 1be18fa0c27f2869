// SPDX-License-Identifier: MIT
// Measuring drawn text with the toolkit's own line layout, fallback fonts included.
#include "TextFit.h"

#include <QFontMetrics>
#include <QTextLayout>

#include <cmath>

namespace TextFit {

int lineHeight(const QFont& font, const QString& text) {
    if (text.isEmpty())
        return QFontMetrics(font).height();
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setNumColumns(static_cast<int>(text.size()));
    layout.endLayout();
    return static_cast<int>(std::ceil(line.ascent() + line.descent()));
}

int wrappedHeight(const QFont& font, const QString& text, int wrapWidth) {
    const QRect r = QFontMetrics(font).boundingRect(
        QRect(0, 0, wrapWidth, 1 << 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return r.height();
}

} // namespace TextFit
