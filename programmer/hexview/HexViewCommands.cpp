// SPDX-License-Identifier: MIT
// The hex view's commands: find, go to, the clipboard, undo, and the comparison with a
// reference image.
#include "HexText.h"
#include "HexView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

namespace {

// The MIME type under which copyRaw puts the selected bytes, beside a Latin-1 text copy of the
// same bytes.
const QString kRawMimeType = QStringLiteral("application/octet-stream");

} // namespace

bool HexView::findNext(const QByteArray& bytes, FindFlags flags) {
    const QByteArray& data = m_doc->data();
    if (bytes.isEmpty() || data.isEmpty())
        return false;
    const bool ignoreCase = flags.testFlag(FindIgnoresCase);
    // Past the start of the match shown, so that the next one is found, not it again.
    const qsizetype from = m_selecting ? selectionStart() + 1 : m_cursor;
    // The first pass runs from `from` to the end of the image; only on a miss, and with FindWraps,
    // does a second pass cover the part before `from`.
    qsizetype at = HexText::findForward(data, bytes, from, data.size(), ignoreCase);
    if (at < 0 && flags.testFlag(FindWraps))
        at = HexText::findForward(data, bytes, 0, from, ignoreCase);
    if (at < 0)
        return false;
    // setSelection puts the cursor on the match's last byte and scrolls it into view by way of
    // moveCursor.
    setSelection(at, bytes.size());
    return true;
}

bool HexView::findPrevious(const QByteArray& bytes, FindFlags flags) {
    const QByteArray& data = m_doc->data();
    if (bytes.isEmpty() || data.isEmpty())
        return false;
    const bool ignoreCase = flags.testFlag(FindIgnoresCase);
    // With nothing selected this is the cursor. The first pass looks only in the part ending at
    // this offset; the wrap pass covers the rest up to the end.
    const qsizetype before = selectionStart();
    qsizetype at = HexText::findBackward(data, bytes, 0, before, ignoreCase);
    if (at < 0 && flags.testFlag(FindWraps))
        at = HexText::findBackward(data, bytes, before, data.size(), ignoreCase);
    if (at < 0)
        return false;
    setSelection(at, bytes.size());
    return true;
}

bool HexView::copyAsHex() {
    if (selectionLength() == 0)
        return false;
    QGuiApplication::clipboard()->setText(HexText::toHex(selectedBytes()));
    return true;
}

bool HexView::copyRaw() {
    if (selectionLength() == 0)
        return false;
    const QByteArray bytes = selectedBytes();
    // No delete: QClipboard::setMimeData takes ownership of the QMimeData.
    auto* mime = new QMimeData;
    mime->setData(kRawMimeType, bytes);
    // fromLatin1 maps each byte to the one character of the same value, so no byte is lost in the
    // text form.
    mime->setText(QString::fromLatin1(bytes));
    QGuiApplication::clipboard()->setMimeData(mime);
    return true;
}

HexView::PasteResult HexView::pasteHex() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return pasteHexText(clipboard->text());
}

HexView::PasteResult HexView::pasteHexText(const QString& text) {
    // Every refusal goes through here, so the pasteRefused signal and the returned value always
    // agree.
    const auto refuse = [this](PasteResult result) {
        emit pasteRefused(result);
        return result;
    };
    // Read-only is tested before the text is parsed, so a read-only view answers ReadOnly even for
    // text that is not hex.
    if (m_readOnly)
        return refuse(PasteResult::ReadOnly);
    const std::optional<QByteArray> bytes = HexText::parseHex(text);
    if (!bytes)
        return refuse(PasteResult::NotHex);
    if (bytes->isEmpty())
        return refuse(PasteResult::Empty);
    const qsizetype at = m_selecting ? selectionStart() : m_cursor;
    // Compared with the room left from `at`. For example, with 256 bytes, at 250 and 8 bytes to
    // paste, 8 > 6 is refused. With the cursor at size() after the last byte was typed, the room
    // is 0 and every paste is refused.
    if (bytes->size() > m_doc->size() - at)
        return refuse(PasteResult::PastEnd);
    // m_ownEdit is true only while the document writes, and it is lowered again whatever overwrite
    // returns.
    m_ownEdit = true;
    const bool written = m_doc->overwrite(at, *bytes, tr("Paste"));
    m_ownEdit = false;
    // A write the document refuses is reported as PastEnd as well.
    if (!written)
        return refuse(PasteResult::PastEnd);
    // moveCursor clamps to the last byte and drops the selection. For example, 8 bytes pasted at
    // 248 of 256 put the cursor on 255, not 256.
    moveCursor(at + bytes->size(), false);
    return PasteResult::Pasted;
}

QString HexView::pasteResultText(PasteResult result) {
    switch (result) {
    case PasteResult::Pasted:
        return tr("Pasted.");
    case PasteResult::Empty:
        return tr("The clipboard holds no bytes to paste.");
    case PasteResult::NotHex:
        return tr("The clipboard does not hold hex bytes such as \"A1 B2 C3\"; nothing was "
                  "pasted.");
    case PasteResult::PastEnd:
        return tr("The bytes on the clipboard reach past the end of the image; nothing was "
                  "pasted.");
    case PasteResult::ReadOnly:
        return tr("The image cannot be changed while a transfer runs.");
    }
    return {};
}

// While read-only these are no-ops, so the document's history is not touched during a transfer.
void HexView::undo() {
    if (!m_readOnly)
        m_doc->undo();
}

void HexView::redo() {
    if (!m_readOnly)
        m_doc->redo();
}

void HexView::setReference(const QByteArray& reference, const QString& referenceName) {
    // An empty reference therefore never leaves m_hasReference true.
    if (reference.isEmpty()) {
        clearReference();
        return;
    }
    m_reference = reference;
    m_referenceName = referenceName;
    m_hasReference = true;
    recountDifferences();
    viewport()->update();
}

void HexView::clearReference() {
    m_reference.clear();
    m_referenceName.clear();
    m_hasReference = false;
    recountDifferences();
    viewport()->update();
}

// Counts over the whole image and signals only when the count changes. Without a reference the
// count is 0.
void HexView::recountDifferences() {
    const qsizetype count =
        m_hasReference ? HexText::countDifferences(m_doc->data(), m_reference, 0, m_doc->size())
                       : 0;
    if (count == m_differenceCount)
        return;
    m_differenceCount = count;
    emit differenceCountChanged(count);
}

bool HexView::differsAt(qsizetype offset) const {
    // Precondition: offset < the image's size. Every offset at or past the reference's end counts
    // as differing. m_hasReference is not checked here, so callers test it first.
    return offset >= m_reference.size() || m_reference.at(offset) != m_doc->data().at(offset);
}

bool HexView::nextDifference() {
    if (m_differenceCount == 0)
        return false;
    const QByteArray& data = m_doc->data();
    // The search starts after the cursor and wraps to the start, so the byte under the cursor is
    // found only when no other byte differs. For example, with differences at 3 and 10 and the
    // cursor on 10, the first pass finds none and the wrap finds 3.
    qsizetype at = HexText::firstDifference(data, m_reference, m_cursor + 1, data.size());
    if (at < 0)
        at = HexText::firstDifference(data, m_reference, 0, m_cursor + 1);
    if (at < 0)
        return false;
    moveCursor(at, false);
    return true;
}

bool HexView::previousDifference() {
    if (m_differenceCount == 0)
        return false;
    const QByteArray& data = m_doc->data();
    // The mirror of nextDifference: first the part before the cursor, then from the cursor to the
    // end.
    qsizetype at = HexText::lastDifference(data, m_reference, 0, m_cursor);
    if (at < 0)
        at = HexText::lastDifference(data, m_reference, m_cursor, data.size());
    if (at < 0)
        return false;
    moveCursor(at, false);
    return true;
}

QString HexView::toolTipAt(const QPoint& pos) const {
    if (!m_hasReference)
        return {};
    const Hit hit = hitAt(pos);
    if (hit.offset < 0 || !differsAt(hit.offset))
        return {};
    const QString name = m_referenceName.isEmpty() ? tr("the reference") : m_referenceName;
    const QString here = HexText::toHex(m_doc->data().mid(hit.offset, 1));
    // Padded to the address column's width. For example, offset 0x1A with four digits reads
    // "0x001A".
    const QString address =
        QStringLiteral("0x") +
        QString::number(hit.offset, 16).toUpper().rightJustified(m_addressDigits, QLatin1Char('0'));
    // Past the reference's end there is no value to show, so the tooltip names the reference's end
    // instead.
    if (hit.offset >= m_reference.size())
        return tr("%1: %2 here; %3 ends before this byte").arg(address, here, name);
    const QString there = HexText::toHex(m_reference.mid(hit.offset, 1));
    return tr("%1: %2 here, %3 in %4").arg(address, here, there, name);
}
