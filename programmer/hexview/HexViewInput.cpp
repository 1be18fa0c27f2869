// SPDX-License-Identifier: MIT
// The hex view's keys and mouse: moving, selecting and typing over the bytes.
#include "HexView.h"

#include "HexText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

qsizetype HexView::selectionStart() const {
    // The selection runs from the anchor to the cursor, both bytes included, in either order.
    return m_selecting ? std::min(m_anchor, m_cursor) : m_cursor;
}

qsizetype HexView::selectionLength() const {
    // For example, anchor 5 and cursor 2 give start 2 and length 4 (bytes 2 to 5).
    return m_selecting ? std::abs(m_anchor - m_cursor) + 1 : 0;
}

QByteArray HexView::selectedBytes() const {
    return m_doc->data().mid(selectionStart(), selectionLength());
}

void HexView::setSelection(qsizetype start, qsizetype length) {
    const qsizetype size = m_doc->size();
    // Both values are clamped: with 100 bytes, start 90 and length 20 become length 10. The cursor
    // then ends on byte 99 with the anchor on 90.
    start = std::clamp<qsizetype>(start, 0, size);
    length = std::clamp<qsizetype>(length, 0, size - start);
    // An empty range only places the cursor, which moveCursor then clamps to the last byte.
    if (length == 0) {
        moveCursor(start, false);
        return;
    }
    // The first move drops any old selection and sets the anchor on `start`. The second keeps that
    // anchor and extends to the last byte.
    moveCursor(start, false);
    moveCursor(start + length - 1, true);
}

void HexView::selectAll() {
    // On an empty image the length is 0, so this only puts the cursor at 0.
    setSelection(0, m_doc->size());
}

void HexView::clearSelection() {
    // Moving to the same place without keepAnchor drops the selection. It also ends a half-typed
    // byte and pulls a cursor at size() back onto the last byte.
    moveCursor(m_cursor, false);
}

void HexView::setCursorPosition(qsizetype offset, bool keepAnchor) {
    moveCursor(offset, keepAnchor);
}

void HexView::setActiveColumn(Column column) {
    if (column == m_column)
        return;
    m_column = column;
    // Switching columns ends a half-typed byte and the typing run, so the next keystroke starts a
    // new run with a new key.
    m_nibble = 0;
    m_typingRun = false;
    viewport()->update();
}

bool HexView::goToAddress(qsizetype offset) {
    // Unlike setCursorPosition, which clamps, an offset outside the image is refused; size()
    // itself counts as outside.
    if (offset < 0 || offset >= m_doc->size())
        return false;
    moveCursor(offset, false);
    return true;
}

// Every move of the cursor but typing's comes here: it ends a typing run and a
// half-typed byte, and keeps or drops the selection.
void HexView::moveCursor(qsizetype offset, bool keepAnchor) {
    const qsizetype oldCursor = m_cursor;
    const qsizetype oldStart = selectionStart();
    const qsizetype oldLength = selectionLength();
    // The cursor is at size() only after the last byte was typed, when typeCharacter updated the
    // scroll bars for that place. Leaving it updates them again.
    const bool wasPastEnd = m_cursor == m_doc->size();
    // The range is 0 to the last byte; an empty image gives 0.
    offset = std::clamp<qsizetype>(offset, 0, std::max<qsizetype>(0, m_doc->size() - 1));
    if (keepAnchor && !m_doc->isEmpty()) {
        if (!m_selecting) {
            // The selection starts where the cursor stood before this move, capped at the last
            // byte. An empty image never selects.
            m_anchor = std::min(m_cursor, m_doc->size() - 1);
            m_selecting = true;
        }
    } else {
        m_selecting = false;
        m_anchor = offset;
    }
    m_cursor = offset;
    m_nibble = 0;
    m_typingRun = false;
    if (wasPastEnd)
        updateScrollBars();
    ensureCursorVisible();
    viewport()->update();
    // The old values let emitCursorAndSelection compare before and after.
    emitCursorAndSelection(oldCursor, oldStart, oldLength);
}

bool HexView::event(QEvent* event) {
    // Tab switches between the columns here rather than moving the focus on; Ctrl+Tab
    // and Ctrl+Shift+Tab still leave the view.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // Ctrl+Tab moves the focus forward. Ctrl+Shift+Tab, which may arrive as Backtab or as Tab
        // with Shift, moves it back.
        if (tab && (key->modifiers() & Qt::ControlModifier)) {
            focusNextPrevChild(key->key() == Qt::Key_Tab &&
                               !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        // Handled in event() because QWidget::event takes Tab and Backtab for focus changes before
        // keyPressEvent would see them.
        if (tab) {
            setActiveColumn(m_column == Column::Hex ? Column::Ascii : Column::Hex);
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The editing keys belong to the view while it has the focus, as in a line edit.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver these keys to keyPressEvent instead of firing a
        // shortcut. This includes plain printable characters, so single-key shortcuts cannot take
        // typed digits or letters.
        if (key == QKeySequence::Copy || key == QKeySequence::Paste || key == QKeySequence::Undo ||
            key == QKeySequence::Redo || key == QKeySequence::SelectAll ||
            (!key->text().isEmpty() && key->text().at(0).isPrint() &&
             !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool HexView::handleNavigationKey(QKeyEvent* event) {
    // The first offset of the cursor's row; for example, cursor 0x23 gives 0x20.
    const qsizetype row = m_cursor - m_cursor % kBytesPerRow;
    const qsizetype page = qsizetype(visibleRows()) * kBytesPerRow;
    const qsizetype last = std::max<qsizetype>(0, m_doc->size() - 1);
    struct Move {
        QKeySequence::StandardKey plain;
        QKeySequence::StandardKey extend;
        qsizetype target;
    };
    // Targets may lie outside the image here; the code below and moveCursor bring them back in.
    const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, m_cursor + 1},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, m_cursor - 1},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, m_cursor + kBytesPerRow},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine,
         m_cursor - kBytesPerRow},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, m_cursor + page},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, m_cursor - page},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, row},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, row + kBytesPerRow - 1},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, 0},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, last},
    };
    for (const Move& move : moves) {
        const bool extend = event->matches(move.extend);
        if (!extend && !event->matches(move.plain))
            continue;
        // Up or down past either end stays in the column rather than jumping sideways.
        qsizetype target = move.target;
        if (target < 0)
            target = move.plain == QKeySequence::MoveToPreviousChar ? 0 : m_cursor % kBytesPerRow;
        if (target > last && (move.plain == QKeySequence::MoveToNextLine ||
                              move.plain == QKeySequence::MoveToNextPage)) {
            // Goes back whole rows until the target is inside the image. For example, with last
            // byte 0x37, cursor 0x05 and a page of 0x100: the target is 0x105, back is 13, and the
            // result is 0x35, the same column on the last row. The max with the cursor means Down
            // never moves backwards.
            const qsizetype back = (target - last + kBytesPerRow - 1) / kBytesPerRow;
            target = std::max(target - back * kBytesPerRow, m_cursor);
        }
        // A page key scrolls by a page too, so the cursor keeps its place on the screen.
        if (move.plain == QKeySequence::MoveToNextPage)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + visibleRows());
        if (move.plain == QKeySequence::MoveToPreviousPage)
            verticalScrollBar()->setValue(verticalScrollBar()->value() - visibleRows());
        moveCursor(target, extend);
        return true;
    }
    return false;
}

void HexView::keyPressEvent(QKeyEvent* event) {
    // Navigation is tried first, so arrow and page keys never reach the typing branch.
    if (handleNavigationKey(event))
        return;
    if (event == QKeySequence::Copy) {
        copyAsHex();
    } else if (event == QKeySequence::Paste) {
        pasteHex();
    } else if (event == QKeySequence::Undo) {
        undo();
    } else if (event == QKeySequence::Redo) {
        redo();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (!event->text().isEmpty() &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
               event->text().at(0).isPrint()) {
        if (!typeCharacter(event->text()))
            QApplication::beep();
    } else {
        // Other keys go to the base class and are left as it decides, rather than accepted here.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Overwrites at the cursor: a hex digit sets the next nibble, an ASCII character the
// whole byte. A selection is typed over from its start.
bool HexView::typeCharacter(const QString& text) {
    // Text longer than one character, such as a composed input, is refused.
    if (m_readOnly || m_doc->isEmpty() || text.size() != 1)
        return false;
    const QChar ch = text.at(0);
    if (m_selecting) {
        // A selection collapses to its start, which also resets the nibble and the typing run.
        // Only the byte at its start is overwritten; the rest of the selection is left unchanged.
        moveCursor(selectionStart(), false);
    }
    // Reached when the cursor stands at size() after the last byte; typing then beeps.
    if (m_cursor >= m_doc->size())
        return false;
    const quint8 old = m_doc->byteAt(m_cursor);
    quint8 byte;
    if (m_column == Column::Hex) {
        const int value = HexText::digitValue(ch);
        if (value < 0)
            return false;
        // For example, old 0x3C: 'A' as the high nibble gives 0xAC, then '5' as the low nibble
        // gives 0xA5.
        byte = m_nibble == 0 ? quint8(value << 4 | (old & 0x0F)) : quint8((old & 0xF0) | value);
    } else {
        // isPrint also admits letters outside ASCII, such as Latin-1 letters; only 0x20 to 0x7E
        // are written.
        if (ch.unicode() < 0x20 || ch.unicode() >= 0x7F)
            return false;
        byte = quint8(ch.unicode());
    }
    // One key per run: every keystroke until the next cursor move or column switch passes the same
    // m_typingKey to overwrite.
    if (!m_typingRun) {
        ++m_typingKey;
        m_typingRun = true;
    }
    m_ownEdit = true;
    const bool written =
        m_doc->overwrite(m_cursor, QByteArray(1, char(byte)), tr("Typing"), m_typingKey);
    m_ownEdit = false;
    if (!written)
        return false;
    const qsizetype oldCursor = m_cursor;
    // After the high nibble the cursor stays on the byte; a low nibble or an ASCII character moves
    // it on. This may bring it to size().
    if (m_column == Column::Hex && m_nibble == 0) {
        m_nibble = 1;
    } else {
        m_nibble = 0;
        ++m_cursor;
        if (m_cursor == m_doc->size())
            updateScrollBars();
        ensureCursorVisible();
    }
    viewport()->update();
    // Only cursorPositionChanged is emitted here; a dropped selection was already reported by the
    // moveCursor above.
    if (m_cursor != oldCursor)
        emit cursorPositionChanged(m_cursor);
    return true;
}

HexView::Hit HexView::hitAt(const QPoint& pos) const {
    Hit hit;
    if (m_doc->isEmpty())
        return hit;
    // x in content coordinates, so a horizontally scrolled view still maps onto the right cells.
    const qreal x = pos.x() + horizontalScrollBar()->value();
    // Above the view is the row before the first shown, so that a drag there scrolls up.
    const qsizetype row = std::max<qsizetype>(0, verticalScrollBar()->value() +
                                                     (pos.y() < 0 ? -1 : pos.y() / m_lineHeight));
    int column = 0;
    // The space one character wide to the left of the ASCII column already counts as ASCII. The
    // column index is clamped to 0 to 15.
    if (x >= m_asciiLeft - m_charWidth) {
        hit.column = Column::Ascii;
        column = int(std::clamp<qreal>((x - m_asciiLeft) / m_charWidth, 0, kBytesPerRow - 1));
    } else {
        // The byte whose two digits and following space hold x.
        for (int c = kBytesPerRow - 1; c >= 0; --c) {
            // The rightmost cell starting at or left of x wins. The c == 0 case takes in points
            // left of the first cell, such as over the address column.
            if (x >= hexCellLeft(c) || c == 0) {
                column = c;
                hit.nibble = x >= hexCellLeft(c) + m_charWidth ? 1 : 0;
                break;
            }
        }
    }
    // Points past the last byte, including rows below it, map to the last byte with the high
    // nibble.
    hit.offset = std::min(row * kBytesPerRow + column, m_doc->size() - 1);
    if (hit.offset != row * kBytesPerRow + column)
        hit.nibble = 0;
    return hit;
}

void HexView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const Hit hit = hitAt(event->position().toPoint());
    if (hit.offset < 0)
        return;
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    // A Shift-click extends the selection and keeps the active column.
    if (!extend && hit.column != m_column)
        setActiveColumn(hit.column);
    moveCursor(hit.offset, extend);
    // Set after moveCursor, which resets the nibble to 0. A click on a byte's second digit makes
    // the next hex digit set the low nibble.
    if (!extend && hit.column == Column::Hex)
        m_nibble = hit.nibble;
}

void HexView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    const Hit hit = hitAt(event->position().toPoint());
    // Dragging to another byte selects from the byte pressed; above or below the view
    // it scrolls by way of ensureCursorVisible.
    if (hit.offset >= 0 && (hit.offset != m_cursor || m_selecting))
        moveCursor(hit.offset, true);
}

void HexView::mouseReleaseEvent(QMouseEvent* event) {
    // The press and the moves did the work; the release ends the drag and nothing more.
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QAbstractScrollArea::mouseReleaseEvent(event);
}
