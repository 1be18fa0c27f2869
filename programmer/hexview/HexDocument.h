// SPDX-License-Identifier: MIT
// The bytes a hex view shows and edits: a fixed-size image (edits overwrite, never insert),
// its undo history, and whether it differs from what was last saved or loaded.
#pragma once

#include <QByteArray>
#include <QObject>

class QUndoStack;

class HexDocument : public QObject {
    Q_OBJECT
public:
    explicit HexDocument(QObject* parent = nullptr);
    ~HexDocument() override;

    // Replaces every byte and clears the undo history. The document is then unmodified,
    // unless `modified` says the bytes are not yet saved anywhere (a chip just read).
    void setData(const QByteArray& bytes, bool modified = false);
    const QByteArray& data() const { return m_bytes; }
    qsizetype size() const { return m_bytes.size(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    quint8 byteAt(qsizetype offset) const { return quint8(m_bytes.at(offset)); }

    // Overwrites bytes from `offset` as one undoable step; refuses (false, nothing changed)
    // anything that would reach past the end or a negative offset. `text` names the step
    // in the undo history. Steps given the same non-zero `mergeKey` one after the other,
    // each touching or following the bytes of the one before, undo as one (a typing run).
    bool overwrite(qsizetype offset, const QByteArray& bytes, const QString& text = {},
                   int mergeKey = 0);

    // The undo history, for the window's Undo and Redo actions (QUndoStack::createUndoAction).
    QUndoStack* undoStack() const { return m_undo; }
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;

    // Modified: edited since setData or setClean, or set modified by setData.
    bool isModified() const;
    // Marks the current bytes as saved (after Save or Write to chip).
    void setClean();

    // Whether byte `offset` differs from the bytes as last set or written to the chip
    // (the changes not yet on the chip); how many do.
    bool isChanged(qsizetype offset) const;
    qsizetype changedCount() const;
    // The chip now holds the bytes: no byte counts as changed.
    void setWritten();

signals:
    // Bytes [offset, offset + length) changed, by an edit, an undo or a redo.
    void bytesChanged(qsizetype offset, qsizetype length);
    // Every byte replaced by setData (the size may differ).
    void dataReset();
    void modifiedChanged(bool modified);
    // The bytes counted as changed are the current ones again (after setWritten).
    void writtenChanged();

private:
    friend class HexOverwriteCommand;
    void apply(qsizetype offset, const QByteArray& bytes);
    void updateModified();

    QByteArray m_bytes;
    QByteArray m_written; // as set, or as last written to the chip
    QUndoStack* m_undo;
    bool m_forcedModified = false;
    bool m_modified = false;
};
