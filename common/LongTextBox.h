// SPDX-License-Identifier: MIT
// Several-line boxes that show a long paragraph, such as the 12,285 characters of a
// 4095-byte read on one line, without holding up the window.
#pragma once

#include <QString>

class QPlainTextEdit;

namespace LongTextBox {

// Call once, right after making the box. Each paragraph changed is laid out once, when it
// is next needed (drawn, or the cursor placed), and its glyphs are kept for the paints
// after; plain text is drawn without shaping or kerning, which the hex digits and the
// Latin and Chinese text typed here do not need. The text itself is never changed.
void prepare(QPlainTextEdit* box);

// Whether a long text set by setText is first drawn from a layout of its start alone,
// before the whole of it is laid out (on unless PARVEX_LONG_TEXT_DEFER=0).
bool defersFirstPaint();

// What QPlainTextEdit::setPlainText does (cursor at the start, no undo history, not
// modified), in a single edit, so that a prepared box lays the new text out only once.
void setText(QPlainTextEdit* box, const QString& text);

// What QPlainTextEdit::toPlainText gives, read from the document only when it changed
// since the last call (or since setText gave it a text, which is then that text itself).
QString text(const QPlainTextEdit* box);

} // namespace LongTextBox
