// SPDX-License-Identifier: MIT
// The hex view's document and its one kind of undoable step, an overwrite.
#include "HexDocument.h"

#include <QUndoCommand>
#include <QUndoStack>

// Holds the bytes before and after, so that undo and redo are copies, never recomputed.
class HexOverwriteCommand : public QUndoCommand {
public:
    // `before` is the bytes the edit replaces and `after` the new ones; both have the same length,
    // so the image size never changes.
    HexOverwriteCommand(HexDocument* doc, qsizetype offset, QByteArray before, QByteArray after,
                        const QString& text, int mergeKey)
        : QUndoCommand(text), m_doc(doc), m_offset(offset), m_before(std::move(before)),
          m_after(std::move(after)), m_mergeKey(mergeKey) {}

    void undo() override { m_doc->apply(m_offset, m_before); }
    // QUndoStack::push calls redo, so pushing this command is what first applies the edit.
    void redo() override { m_doc->apply(m_offset, m_after); }
    // Key 0 returns -1 and never merges; every non-zero key shares id 1, so the stack offers
    // neighbours to mergeWith, which then compares the keys themselves.
    int id() const override { return m_mergeKey == 0 ? -1 : 1; }

    // A typing run: the same key, and the new bytes start inside or right after these.
    bool mergeWith(const QUndoCommand* other) override {
        // The stack only offers commands with the same id, and only this class returns 1.
        const auto* next = static_cast<const HexOverwriteCommand*>(other);
        if (next->m_mergeKey != m_mergeKey || next->m_offset < m_offset ||
            next->m_offset > m_offset + m_after.size())
            return false;
        const qsizetype at = next->m_offset - m_offset;
        // Example: this step covers offsets 10 and 11, the next writes one byte at 12: at = 2,
        // grow = 2 + 1 - 2 = 1, so before gains that byte's old value and after grows to three
        // bytes. One byte written at 11 instead gives grow = 0 and is replaced in place, since our
        // before already holds 11's original.
        const qsizetype grow = std::max<qsizetype>(0, at + next->m_after.size() - m_after.size());
        // The bytes it overwrote beyond ours were untouched by us: take them as they were.
        m_before.append(next->m_before.right(grow));
        m_after.resize(m_after.size() + grow);
        m_after.replace(at, next->m_after.size(), next->m_after);
        return true;
    }

private:
    HexDocument* m_doc;
    qsizetype m_offset;
    QByteArray m_before;
    QByteArray m_after;
    int m_mergeKey;
};

HexDocument::HexDocument(QObject* parent) : QObject(parent), m_undo(new QUndoStack(this)) {
    // Undoing back to the saved point, or redoing away from it, changes the modified state without
    // any edit call here.
    connect(m_undo, &QUndoStack::cleanChanged, this, &HexDocument::updateModified);
}

HexDocument::~HexDocument() = default;

void HexDocument::setData(const QByteArray& bytes, bool modified) {
    m_bytes = bytes;
    // Resetting m_written too means no byte counts as changed right after new data is set;
    // setClean on the cleared stack marks this as the saved point.
    m_written = bytes;
    m_undo->clear();
    m_undo->setClean();
    m_forcedModified = modified;
    emit dataReset();
    updateModified();
}

bool HexDocument::overwrite(qsizetype offset, const QByteArray& bytes, const QString& text,
                            int mergeKey) {
    // Written as a subtraction so offset + size cannot overflow; an offset equal to the size
    // passes only with no bytes.
    if (offset < 0 || offset > m_bytes.size() || bytes.size() > m_bytes.size() - offset)
        return false;
    // An empty overwrite succeeds but leaves no step in the history.
    if (bytes.isEmpty())
        return true;
    m_undo->push(new HexOverwriteCommand(this, offset, m_bytes.mid(offset, bytes.size()), bytes,
                                         text.isEmpty() ? tr("Edit") : text, mergeKey));
    return true;
}

void HexDocument::undo() {
    m_undo->undo();
}
void HexDocument::redo() {
    m_undo->redo();
}
bool HexDocument::canUndo() const {
    return m_undo->canUndo();
}
bool HexDocument::canRedo() const {
    return m_undo->canRedo();
}

bool HexDocument::isModified() const {
    return m_modified;
}

// Also drops the flag from setData, so a chip just read counts as saved once saved.
void HexDocument::setClean() {
    m_forcedModified = false;
    m_undo->setClean();
    updateModified();
}

void HexDocument::apply(qsizetype offset, const QByteArray& bytes) {
    // Same-length replace, so the image keeps its size and m_written stays aligned with it.
    m_bytes.replace(offset, bytes.size(), bytes);
    emit bytesChanged(offset, bytes.size());
    updateModified();
}

void HexDocument::updateModified() {
    // Emits only on a real change, so repeated edits after the first send no further signal.
    const bool modified = m_forcedModified || !m_undo->isClean();
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

bool HexDocument::isChanged(qsizetype offset) const {
    return offset >= 0 && offset < m_bytes.size() && m_bytes.at(offset) != m_written.at(offset);
}

qsizetype HexDocument::changedCount() const {
    qsizetype count = 0;
    for (qsizetype i = 0; i < m_bytes.size(); ++i)
        count += m_bytes.at(i) != m_written.at(i) ? 1 : 0;
    return count;
}

void HexDocument::setWritten() {
    // Undo history is untouched: undoing after this makes bytes differ from the chip again.
    m_written = m_bytes;
    emit writtenChanged();
}
