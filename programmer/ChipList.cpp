// SPDX-License-Identifier: MIT
// The window's chip list over the engine's type table.
#include "ChipList.h"
#include "ProgressText.h"

#include "ChipTypes.h"

namespace ChipList {

namespace ee = parvex::eeprom;

namespace {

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

QStringList aliases(int index) {
    // Parts from the makers' catalogues; the 4 Mbit type has no common part.
    static const char* const parts[][3] = {
        {"AT24C01", "24LC01B", "M24C01"},   {"AT24C02", "24LC02B", "M24C02"},
        {"AT24C04", "24LC04B", "M24C04"},   {"AT24C08", "24LC08B", "M24C08"},
        {"AT24C16", "24LC16B", "M24C16"},   {"AT24C32", "24LC32A", "M24C32"},
        {"AT24C64", "24LC64", "M24C64"},    {"AT24C128", "24LC128", "24AA128"},
        {"AT24C256", "24LC256", "24AA256"}, {"AT24C512", "24LC512", "CAT24C512"},
        {"AT24CM01", nullptr, nullptr},     {"AT24CM02", nullptr, nullptr},
        {nullptr, nullptr, nullptr},
    };
    QStringList list;
    for (const char* part : parts[qBound(0, index, count() - 1)])
        if (part)
            list << QString::fromLatin1(part);
    return list;
}

QString label(int index) {
    const QString size = ProgressText::size(capacity(index));
    const QStringList parts = aliases(index);
    if (parts.isEmpty())
        return QStringLiteral("%1 (%2)").arg(name(index), size);
    return QStringLiteral("%1 (%2: %3)").arg(name(index), size, parts.join(QStringLiteral(", ")));
}

int find(const QString& nameOrAlias) {
    const ee::ChipType* found = ee::findChipType(nameOrAlias.trimmed().toStdString());
    return found ? int(found->libraryType) : -1;
}

} // namespace ChipList
