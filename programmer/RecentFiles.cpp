// SPDX-License-Identifier: MIT
// Recent files in QSettings.
#include "RecentFiles.h"

#include <QFileInfo>
#include <QSettings>

namespace RecentFiles {

namespace {
// Settings key under which the whole list is stored as one string list.
const QString Key = QStringLiteral("recentFiles");

void store(const QStringList& files) {
    QSettings settings;
    settings.setValue(Key, files);
}
} // namespace

QStringList list() {
    return QSettings().value(Key).toStringList();
}

void add(const QString& path) {
    // Stores the absolute path, so the same file opened by different relative paths stays one
    // entry; removeAll before prepend keeps it listed once. With eight entries already, a new file
    // makes nine and the oldest is dropped.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = list();
    files.removeAll(absolute);
    files.prepend(absolute);
    while (files.size() > MaxCount)
        files.removeLast();
    store(files);
}

void remove(const QString& path) {
    QStringList files = list();
    // Matches the path text exactly as given, with no conversion; an unlisted path leaves the list
    // unchanged, though it is still written back.
    files.removeAll(path);
    store(files);
}

void clear() {
    store({});
}

} // namespace RecentFiles
