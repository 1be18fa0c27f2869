// SPDX-License-Identifier: MIT
// Image files as the window opens and saves them: binary, Intel HEX and S-record, the
// format chosen by the file's name or the dialog's filter. The formats and the safe
// replacing of a file are the toolbox's; this is only their face towards the window.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace ImageFile {

enum class Format { Binary, IntelHex, SRecord };

// Intel HEX for .hex and .ihex; S-record for .srec, .s19, .s28, .s37, .mot and .s; else
// binary (the toolbox's rule, the same as parvex-cli's).
Format formatOfName(const QString& path);

// Intel HEX or S-record when the file's first line is a whole record of one (its
// checksum right), whatever the name says; else the format of the name.
Format formatOfContent(const QByteArray& head, Format byName);

// The names of the formats: "binary", "Intel HEX", "S-records".
QString formatName(Format format);

// The Save dialog's filters, and the format a chosen filter stands for (none for "all files").
QStringList filters();
std::optional<Format> formatOfFilter(const QString& filter);
// The Open dialogs' filters: every image format first, then each alone, then all files.
QStringList openFilters();

struct Loaded {
    QByteArray bytes;               // from address 0; gaps of a HEX or S-record file are FFH
    QString error;                  // empty when loaded
    Format format = Format::Binary; // as the file was read
};

// Reads the image, in the format its contents show (formatOfContent); refuses anything
// larger than `maxSize` bytes of chip.
Loaded load(const QString& path, qsizetype maxSize);

// Writes the whole image from address 0, replacing the file only when all is written.
// Returns the error, or an empty text.
QString save(const QString& path, const QByteArray& bytes, Format format);

} // namespace ImageFile
