// SPDX-License-Identifier: MIT
// The height a text really takes when drawn. QFontMetrics gives the metrics of the font
// asked for, but the characters it lacks (the Chinese ones, in a Latin font) come from
// a fallback font that is often taller, and a line is as tall as the tallest font in it:
// sized from QFontMetrics, a caption loses its underscores and descenders.
#pragma once

#include <QFont>
#include <QString>

namespace TextFit {

// Ascent plus descent of the fonts text is drawn with, in whole pixels; an empty text
// counts as one line of the font itself.
int lineHeight(const QFont& font, const QString& text);

// Height of text broken into lines at wrapWidth pixels, as a word-wrapping label draws it.
int wrappedHeight(const QFont& font, const QString& text, int wrapWidth);

} // namespace TextFit
