// SPDX-License-Identifier: MIT
// The recent-files list, kept in the program's settings, newest first.
#pragma once

#include <QStringList>

namespace RecentFiles {

inline constexpr int MaxCount = 8;

QStringList list();
// Puts the file first (once), dropping the oldest beyond MaxCount.
void add(const QString& path);
void remove(const QString& path);
void clear();

} // namespace RecentFiles
