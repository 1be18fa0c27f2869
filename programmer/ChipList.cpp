// SPDX-License-Identifier: MIT
// The window's chip list over the engine's type table.
#include "ChipList.h"
#include "ProgressText.h"

#include "ChipTypes.h"

namespace ChipList {

namespace ee = parvex::eeprom;

namespace {

// Clamps the index into the table, so -1 gives the first type and an index past the end gives the
// last, instead of reading outside it.
const ee::ChipType& type(int index) {
    return ee::chipTypes()[size_t(qBound(0, index, count() - 1))];
}

} // namespace

int count() {
    return int(ee::chipTypes().size());
}

QString name(int index) {
    const std::string_view n = type(index).name;
    return QString::fromLatin1(n.data(), qsizetype(n.size()));
}

uint32_t capacity(int index) {
    return type(index).capacity;
}

uint32_t pageSize(int index) {
    return type(index).pageSize;
}

// Empty entries of the type's parts array are skipped, so a type with fewer part names gives a
// shorter list.
QStringList aliases(int index) {
    QStringList list;
    for (std::string_view part : type(index).parts)
        if (!part.empty())
            list << QString::fromLatin1(part.data(), qsizetype(part.size()));
    return list;
}

// With no part names the parentheses hold only the size, as in "name (size)".
QString label(int index) {
    const QString size = ProgressText::size(capacity(index));
    const QStringList parts = aliases(index);
    if (parts.isEmpty())
        return QStringLiteral("%1 (%2)").arg(name(index), size);
    return QStringLiteral("%1 (%2: %3)").arg(name(index), size, parts.join(QStringLiteral(", ")));
}

// Spaces around the text are trimmed before the lookup; the found type's libraryType is the number
// the other functions here take as a type.
int find(const QString& nameOrAlias) {
    const ee::ChipType* found = ee::findChipType(nameOrAlias.trimmed().toStdString());
    return found ? int(found->libraryType) : -1;
}

} // namespace ChipList
