// SPDX-License-Identifier: MIT
// The hex view: its document, layout and painting. Keys and mouse are in
// HexViewInput.cpp; find, clipboard and comparison in HexViewCommands.cpp.
#include "HexView.h"

#include <QFontDatabase>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";
// Characters from a row's start to byte `column`'s first digit in the hex column: three
// per byte, and one more past the eighth, which splits the row into halves.
int hexCharIndex(int column) {
    return column * 3 + (column >= 8 ? 1 : 0);
}
constexpr int kHexChars = HexView::kBytesPerRow * 3; // the last byte's space is the split's
constexpr int kGap = 2;                              // characters between the columns

} // namespace

HexView::HexView(QWidget* parent) : QAbstractScrollArea(parent) {
    m_ownDoc = new HexDocument(this);
    m_doc = m_ownDoc;
    connectDocument();
    setFont(hexFont());
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    // Every pixel of the viewport is painted by paintEvent.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(tr("Hex view"));
    connect(this, &HexView::cursorPositionChanged, this, &HexView::updateAccessibleText);
    updateMetrics();
    updateAccessibleText();
}

QFont HexView::hexFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Latin fixed-pitch faces before the desktop's: under a Chinese locale that is a CJK
    // face, whose 0 looks like O. Every column needs the same advance, and no shaping:
    // "<=>" in the ASCII column is three bytes, not one arrow.
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("Noto Mono"), font.family()});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    return font;
}

HexView::~HexView() {
    // The document may outlive the view, and ours goes with the children after this.
    disconnect(m_doc, nullptr, this, nullptr);
}

void HexView::setDocument(HexDocument* document) {
    if (!document)
        document = m_ownDoc;
    if (document == m_doc)
        return;
    disconnect(m_doc, nullptr, this, nullptr);
    m_doc = document;
    connectDocument();
    onDataReset();
}

void HexView::connectDocument() {
    connect(m_doc, &HexDocument::bytesChanged, this, &HexView::onBytesChanged);
    connect(m_doc, &HexDocument::bytesChanged, this, &HexView::updateAccessibleText);
    connect(m_doc, &HexDocument::dataReset, this, &HexView::updateAccessibleText);
    connect(m_doc, &HexDocument::writtenChanged, viewport(), qOverload<>(&QWidget::update));
    connect(m_doc, &HexDocument::dataReset, this, &HexView::onDataReset);
    // A document owned elsewhere may go first.
    if (m_doc != m_ownDoc)
        connect(m_doc, &QObject::destroyed, this, [this] {
            m_doc = m_ownDoc;
            onDataReset();
        });
}

void HexView::setData(const QByteArray& bytes, bool modified) {
    m_doc->setData(bytes, modified);
}

const QByteArray& HexView::data() const {
    return m_doc->data();
}

void HexView::setReadOnly(bool readOnly) {
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    m_typingRun = false;
    viewport()->update();
    emit readOnlyChanged(readOnly);
}

void HexView::onDataReset() {
    const qsizetype oldCursor = m_cursor;
    const qsizetype oldStart = selectionStart();
    const qsizetype oldLength = selectionLength();
    m_cursor = m_anchor = 0;
    m_selecting = false;
    m_nibble = 0;
    m_typingRun = false;
    updateMetrics();
    verticalScrollBar()->setValue(0);
    recountDifferences();
    viewport()->update();
    emitCursorAndSelection(oldCursor, oldStart, oldLength);
}

void HexView::onBytesChanged(qsizetype offset, qsizetype length) {
    recountDifferences();
    viewport()->update();
    if (m_ownEdit)
        return;
    // An undo, a redo or another view's edit: show where it happened.
    m_typingRun = false;
    m_nibble = 0;
    const qsizetype oldCursor = m_cursor;
    const qsizetype oldStart = selectionStart();
    const qsizetype oldLength = selectionLength();
    m_selecting = false;
    m_cursor = m_anchor =
        std::clamp<qsizetype>(offset, 0, std::max<qsizetype>(0, m_doc->size() - 1));
    Q_UNUSED(length);
    ensureCursorVisible();
    emitCursorAndSelection(oldCursor, oldStart, oldLength);
}

QString HexView::keysHint() {
    return tr("Tab switches between the hex and ASCII columns; Ctrl+Tab moves on to the next "
              "control, Ctrl+Shift+Tab back.");
}

QString HexView::cursorRowText() const {
    if (m_doc->isEmpty())
        return tr("No bytes.");
    const qsizetype at = std::min(m_cursor, m_doc->size() - 1);
    const qsizetype row = at - at % kBytesPerRow;
    const QByteArray bytes = m_doc->data().mid(row, kBytesPerRow);
    QString hex;
    QString ascii;
    for (char b : bytes) {
        hex += QStringLiteral("%1 ").arg(quint8(b), 2, 16, QLatin1Char('0'));
        ascii += (quint8(b) >= 0x20 && quint8(b) < 0x7F) ? QLatin1Char(b) : QLatin1Char('.');
    }
    const auto address = [this](qsizetype offset) {
        return QString::number(offset, 16).toUpper().rightJustified(m_addressDigits, '0');
    };
    return tr("Address %1H: %2H. Row %3H: %4, \"%5\".")
        .arg(address(at),
             QStringLiteral("%1").arg(m_doc->byteAt(at), 2, 16, QLatin1Char('0')).toUpper(),
             address(row), hex.trimmed().toUpper(), ascii);
}

void HexView::updateAccessibleText() {
    // The description, not the name: a screen reader says the name ("Hex view") on focus
    // and the description after it, and says the description again when it changes.
    setAccessibleDescription(cursorRowText() + QLatin1Char(' ') + keysHint());
}

void HexView::emitCursorAndSelection(qsizetype oldCursor, qsizetype oldStart, qsizetype oldLength) {
    if (m_cursor != oldCursor)
        emit cursorPositionChanged(m_cursor);
    if (selectionStart() != oldStart || selectionLength() != oldLength)
        emit selectionChanged(selectionStart(), selectionLength());
}

void HexView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        updateMetrics();
    QAbstractScrollArea::changeEvent(event);
}

void HexView::updateMetrics() {
    const QFontMetricsF fm(font());
    m_charWidth = fm.horizontalAdvance(QLatin1Char('0'));
    m_lineHeight = int(std::ceil(fm.height()));
    m_ascent = int(std::ceil(fm.ascent()));
    // Enough digits for the last address, in pairs, at least four.
    const qsizetype last = std::max<qsizetype>(0, m_doc->size() - 1);
    int digits = 4;
    while (digits < 16 && (quint64(last) >> (4 * digits)) != 0)
        digits += 2;
    m_addressDigits = digits;
    const qreal margin = m_charWidth / 2;
    m_hexLeft = margin + (m_addressDigits + kGap) * m_charWidth;
    m_asciiLeft = m_hexLeft + (kHexChars + kGap - 1) * m_charWidth;
    m_contentWidth = int(std::ceil(m_asciiLeft + (kBytesPerRow * m_charWidth) + margin));
    updateScrollBars();
    viewport()->update();
}

QSize HexView::sizeHint() const {
    // Every column and sixteen rows, without a horizontal scroll bar.
    const int frame = 2 * frameWidth();
    return QSize(m_contentWidth + verticalScrollBar()->sizeHint().width() + frame,
                 16 * m_lineHeight + frame);
}

int HexView::visibleRows() const {
    return std::max(1, viewport()->height() / m_lineHeight);
}

qsizetype HexView::rowCount() const {
    // The cursor past the last byte, after typing it, may sit on a row of its own.
    const qsizetype cells = m_doc->size() + (m_cursor == m_doc->size() && m_cursor > 0 ? 1 : 0);
    return (cells + kBytesPerRow - 1) / kBytesPerRow;
}

void HexView::updateScrollBars() {
    const qsizetype rows = rowCount();
    const int page = visibleRows();
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, int(std::max<qsizetype>(0, rows - page)));
    v->setPageStep(page);
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, m_contentWidth - viewport()->width()));
    h->setPageStep(viewport()->width());
    h->setSingleStep(int(std::ceil(m_charWidth)));
}

void HexView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void HexView::ensureCursorVisible() {
    const qsizetype row = m_cursor / kBytesPerRow;
    QScrollBar* v = verticalScrollBar();
    if (row < v->value())
        v->setValue(int(row));
    else if (row >= v->value() + visibleRows())
        v->setValue(int(row - visibleRows() + 1));
}

qreal HexView::hexCellLeft(int column) const {
    return m_hexLeft + hexCharIndex(column) * m_charWidth;
}

QRect HexView::byteRect(qsizetype offset, Column column) const {
    const int c = int(offset % kBytesPerRow);
    const qsizetype row = offset / kBytesPerRow - verticalScrollBar()->value();
    const qreal left = column == Column::Hex ? hexCellLeft(c) : m_asciiLeft + c * m_charWidth;
    const qreal width = column == Column::Hex ? 2 * m_charWidth : m_charWidth;
    return QRectF(left - horizontalScrollBar()->value(), qreal(row) * m_lineHeight, width,
                  m_lineHeight)
        .toAlignedRect();
}

void HexView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().base());
    painter.setFont(font());
    painter.translate(-horizontalScrollBar()->value(), 0);

    const qsizetype first = verticalScrollBar()->value();
    const qsizetype rows = rowCount();
    // Only the rows that meet the area to repaint; the rest of the image costs nothing.
    const int top = std::max(0, area.top() / m_lineHeight);
    const int bottom = area.bottom() / m_lineHeight;
    int painted = 0;
    for (int i = top; i <= bottom && first + i < rows; ++i, ++painted)
        paintRow(painter, first + i, i * m_lineHeight);
    m_rowsPainted = painted;
}

void HexView::paintRow(QPainter& painter, qsizetype row, int y) {
    const QPalette& pal = palette();
    const qsizetype start = row * kBytesPerRow;
    const int count = int(std::clamp<qsizetype>(m_doc->size() - start, 0, kBytesPerRow));
    const char* bytes = m_doc->data().constData() + start;

    // Backgrounds: differing bytes, then the selection over them.
    const qsizetype selStart = selectionStart();
    const qsizetype selEnd = selStart + selectionLength();
    QColor selection = pal.color(QPalette::Highlight);
    selection.setAlpha(96);
    const QColor difference(255, 170, 80, 160);
    const QColor changed = pal.color(QPalette::Link);
    for (int c = 0; c < count; ++c) {
        const qsizetype offset = start + c;
        const bool differs = m_hasReference && differsAt(offset);
        const bool selected = offset >= selStart && offset < selEnd;
        const QRectF hexCell(hexCellLeft(c), y, 2 * m_charWidth, m_lineHeight);
        const QRectF asciiCell(m_asciiLeft + c * m_charWidth, y, m_charWidth, m_lineHeight);
        // Edited and not yet on the chip: a bar over the byte, apart from the cursor's
        // line under it and the backgrounds.
        if (m_doc->isChanged(offset)) {
            painter.fillRect(QRectF(hexCell.left(), y, hexCell.width(), 2), changed);
            painter.fillRect(QRectF(asciiCell.left(), y, asciiCell.width(), 2), changed);
        }
        if (!differs && !selected)
            continue;
        if (differs) {
            painter.fillRect(hexCell, difference);
            painter.fillRect(asciiCell, difference);
        }
        if (selected) {
            // A run of selected bytes is one band: the cell reaches to the next byte's
            // digits when that byte is selected too.
            const bool joined = c + 1 < count && offset + 1 < selEnd;
            painter.fillRect(
                joined ? hexCell.adjusted(0, 0, hexCellLeft(c + 1) - hexCell.right(), 0) : hexCell,
                selection);
            painter.fillRect(asciiCell, selection);
        }
    }

    // The cursor: a frame in the column that types, a line under the byte in the other.
    if (m_cursor >= start && m_cursor < start + kBytesPerRow) {
        const int c = int(m_cursor - start);
        const QColor ink = hasFocus() && !m_readOnly ? pal.color(QPalette::Text)
                                                     : pal.color(QPalette::PlaceholderText);
        const QRectF hexDigit(
            hexCellLeft(c) + (m_column == Column::Hex ? m_nibble : 0) * m_charWidth, y,
            m_column == Column::Hex ? m_charWidth : 2 * m_charWidth, m_lineHeight);
        const QRectF asciiCell(m_asciiLeft + c * m_charWidth, y, m_charWidth, m_lineHeight);
        const QRectF active = m_column == Column::Hex ? hexDigit : asciiCell;
        const QRectF other = m_column == Column::Hex ? asciiCell : hexDigit;
        painter.setPen(QPen(ink, 1));
        painter.drawRect(active.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.fillRect(QRectF(other.left(), other.bottom() - 2, other.width(), 2), ink);
    }

    // The text: one string per column, so a row is three drawText calls.
    QChar address[16];
    for (int i = 0; i < m_addressDigits; ++i)
        address[i] =
            QLatin1Char(kDigits[(quint64(start) >> (4 * (m_addressDigits - 1 - i))) & 0xF]);
    QChar hex[kHexChars];
    QChar ascii[kBytesPerRow];
    std::fill(std::begin(hex), std::end(hex), QLatin1Char(' '));
    for (int c = 0; c < count; ++c) {
        const auto b = quint8(bytes[c]);
        hex[hexCharIndex(c)] = QLatin1Char(kDigits[b >> 4]);
        hex[hexCharIndex(c) + 1] = QLatin1Char(kDigits[b & 0xF]);
        ascii[c] = (b >= 0x20 && b < 0x7F) ? QLatin1Char(char(b)) : QLatin1Char('.');
    }
    const int baseline = y + m_ascent;
    painter.setPen(pal.color(QPalette::PlaceholderText));
    painter.drawText(QPointF(m_charWidth / 2, baseline), QString(address, m_addressDigits));
    painter.setPen(pal.color(QPalette::Text));
    if (count > 0) {
        painter.drawText(QPointF(m_hexLeft, baseline), QString(hex, hexCharIndex(count - 1) + 2));
        painter.drawText(QPointF(m_asciiLeft, baseline), QString(ascii, count));
    }
}

bool HexView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
