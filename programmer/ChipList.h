// SPDX-License-Identifier: MIT
// The chip types as the window lists them, in Qt's strings: the 13 types of the one table
// (EepromTypes.h), each with a few of the part names people know it by.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace ChipList {

int count();
QString name(int type);      // "24C02"
uint32_t capacity(int type); // bytes
uint32_t pageSize(int type); // bytes
// The table's common part names of the type, each one the engine takes for it.
QStringList aliases(int type);
// "24C02 (256 B: AT24C02, 24LC02B, M24C02)"
QString label(int type);
// The type a name or part name stands for (any case), or -1.
int find(const QString& nameOrAlias);

} // namespace ChipList
