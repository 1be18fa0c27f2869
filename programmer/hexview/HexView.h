// SPDX-License-Identifier: MIT
// A hex editor widget: an address column, sixteen bytes in hex and the same bytes as
// ASCII per row, overwrite editing in either column, selection, find, copy and paste,
// and the bytes that differ from a reference image highlighted. Only the rows in view
// are drawn, so a large image costs no more per frame than a small one.
//
// Keys: arrows, Page Up/Down, Home/End (row), Ctrl+Home/End (image), with Shift to
// select; Tab switches between the hex and ASCII columns (Ctrl+Tab and Ctrl+Shift+Tab
// move the focus on); hex digits (hex column) or printable ASCII (ASCII column)
// overwrite at the cursor, the high nibble first; the standard Undo, Redo, Copy (as hex
// text), Paste (hex text) and Select All keys.
#pragma once

#include "HexDocument.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QString>

class HexView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kBytesPerRow = 16;

    enum class Column { Hex, Ascii };
    enum FindFlag {
        NoFindFlags = 0,
        // At the end (or start) of the image, go on from the other end.
        FindWraps = 1,
        // ASCII letters match in either case.
        FindIgnoresCase = 2,
    };
    Q_DECLARE_FLAGS(FindFlags, FindFlag)

    enum class PasteResult {
        Pasted,
        Empty,    // nothing to paste
        NotHex,   // the text is not hex bytes ("A1 B2", "a1b2", "0xA1,0xB2")
        PastEnd,  // more bytes than there are from the cursor to the end
        ReadOnly, // the view is read-only
    };
    Q_ENUM(PasteResult)

    explicit HexView(QWidget* parent = nullptr);
    ~HexView() override;

    // The view starts with a document of its own (owned by the view). setDocument shows
    // another one instead; the view does not take ownership. Never null.
    void setDocument(HexDocument* document);
    HexDocument* document() const { return m_doc; }
    // Shortcuts to the document's.
    void setData(const QByteArray& bytes, bool modified = false);
    const QByteArray& data() const;

    // While read-only (a transfer runs), nothing edits the bytes through the view; moving,
    // selecting, finding and copying still work.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // The byte under the cursor, 0..size(); size() only right after typing the last byte.
    qsizetype cursorPosition() const { return m_cursor; }
    // Moves the cursor (clamped to the image) and scrolls it into view; with keepAnchor
    // the selection then runs from the anchor to the cursor, both bytes included.
    void setCursorPosition(qsizetype offset, bool keepAnchor = false);
    Column activeColumn() const { return m_column; }
    void setActiveColumn(Column column);

    // The selection: `length` bytes from `start`; length 0 when nothing is selected.
    qsizetype selectionStart() const;
    qsizetype selectionLength() const;
    QByteArray selectedBytes() const;
    // Selects [start, start + length) (clamped), the cursor on its last byte.
    void setSelection(qsizetype start, qsizetype length);
    void selectAll();
    void clearSelection();

    // Moves the cursor to `offset` and shows it; false (nothing moved) when outside.
    bool goToAddress(qsizetype offset);

    // Finds `bytes` after the selection's start (or from the cursor when nothing is
    // selected), or before it, and selects the match. False, and nothing moved, when
    // there is none; FindWraps goes on from the other end of the image.
    bool findNext(const QByteArray& bytes, FindFlags flags = FindWraps);
    bool findPrevious(const QByteArray& bytes, FindFlags flags = FindWraps);

    // Copies the selection: as hex text "A1 B2 C3", or raw (application/octet-stream,
    // and as Latin-1 text). False when nothing is selected.
    bool copyAsHex();
    bool copyRaw();
    // Overwrites from the cursor (or the selection's start) with the clipboard's hex
    // text, or with `text`; anything but Pasted changes nothing and is also signalled
    // by pasteRefused.
    PasteResult pasteHex();
    PasteResult pasteHexText(const QString& text);
    // A sentence for the user about a refused paste.
    static QString pasteResultText(PasteResult result);
    // How Tab and Ctrl+Tab work here, for the window to say.
    static QString keysHint();
    // The byte under the cursor and its row, as a screen reader reads them (the view's
    // accessible description follows it).
    QString cursorRowText() const;

    void undo();
    void redo();

    // Compares against `reference` (a file or the chip): the bytes that differ are
    // highlighted, and the tooltip over one gives the reference's value, naming it
    // `referenceName`. Bytes past the reference's end differ. An empty reference ends the
    // comparison. The count follows every edit.
    void setReference(const QByteArray& reference, const QString& referenceName = {});
    void clearReference();
    bool hasReference() const { return m_hasReference; }
    const QByteArray& reference() const { return m_reference; }
    const QString& referenceName() const { return m_referenceName; }
    qsizetype differenceCount() const { return m_differenceCount; }
    // Moves the cursor to the next (previous) differing byte, wrapping at the ends; false
    // when none differs.
    bool nextDifference();
    bool previousDifference();

    // Where byte `offset` is drawn in the column, in viewport coordinates (it may lie
    // outside the viewport when scrolled away).
    QRect byteRect(qsizetype offset, Column column) const;

    QSize sizeHint() const override;

    // The view's font: fixed pitch, a Latin face where there is one, ligatures off.
    static QFont hexFont();

    // For tests and benchmarks: the rows the last paint drew.
    int rowsPaintedLastTime() const { return m_rowsPainted; }

signals:
    void cursorPositionChanged(qsizetype offset);
    void selectionChanged(qsizetype start, qsizetype length);
    void differenceCountChanged(qsizetype count);
    void readOnlyChanged(bool readOnly);
    void pasteRefused(HexView::PasteResult result);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A point of the viewport as a byte: -1 for none (an empty image).
    struct Hit {
        qsizetype offset = -1;
        Column column = Column::Hex;
        int nibble = 0;
    };
    void connectDocument();
    void updateAccessibleText();
    void onBytesChanged(qsizetype offset, qsizetype length);
    void onDataReset();
    void updateMetrics();
    void updateScrollBars();
    void ensureCursorVisible();
    void moveCursor(qsizetype offset, bool keepAnchor);
    void emitCursorAndSelection(qsizetype oldCursor, qsizetype oldStart, qsizetype oldLength);
    bool typeCharacter(const QString& text);
    bool handleNavigationKey(QKeyEvent* event);
    Hit hitAt(const QPoint& pos) const;
    void recountDifferences();
    bool differsAt(qsizetype offset) const;
    QString toolTipAt(const QPoint& pos) const;
    void paintRow(class QPainter& painter, qsizetype row, int y);
    qreal hexCellLeft(int column) const;
    int visibleRows() const;
    qsizetype rowCount() const;

    HexDocument* m_doc = nullptr;
    HexDocument* m_ownDoc = nullptr;
    bool m_readOnly = false;
    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    bool m_selecting = false;
    int m_nibble = 0;
    Column m_column = Column::Hex;
    bool m_ownEdit = false;
    int m_typingKey = 0;
    bool m_typingRun = false;

    QByteArray m_reference;
    QString m_referenceName;
    bool m_hasReference = false;
    qsizetype m_differenceCount = 0;

    // Layout, in logical pixels, from the font.
    qreal m_charWidth = 0;
    int m_lineHeight = 0;
    int m_ascent = 0;
    int m_addressDigits = 4;
    qreal m_hexLeft = 0;
    qreal m_asciiLeft = 0;
    int m_contentWidth = 0;

    int m_rowsPainted = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(HexView::FindFlags)
