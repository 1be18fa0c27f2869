// SPDX-License-Identifier: MIT
// Image files through the toolbox.
#include "ImageFile.h"

#include "Image.h"

#include <QCoreApplication>

namespace ImageFile {

namespace tb = parvex::toolbox;

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ImageFile", text);
}

tb::FileFormat toolboxFormat(Format format) {
    switch (format) {
    case Format::IntelHex:
        return tb::FileFormat::IntelHex;
    case Format::SRecord:
        return tb::FileFormat::SRecord;
    case Format::Binary:
        break;
    }
    return tb::FileFormat::Binary;
}

} // namespace

Format formatOfName(const QString& path) {
    switch (tb::fileFormatOfName(path.toStdString())) {
    case tb::FileFormat::IntelHex:
        return Format::IntelHex;
    case tb::FileFormat::SRecord:
        return Format::SRecord;
    default:
        return Format::Binary;
    }
}

QStringList filters() {
    // In the order of Format, then all files.
    return {tr("Binary images (*.bin *.rom *.eep)"), tr("Intel HEX (*.hex *.ihex)"),
            tr("S-records (*.srec *.s19 *.s28 *.s37 *.mot)"), tr("All files (*)")};
}

std::optional<Format> formatOfFilter(const QString& filter) {
    const int index = int(filters().indexOf(filter));
    if (index < 0 || index > int(Format::SRecord))
        return std::nullopt;
    return static_cast<Format>(index);
}

Loaded load(const QString& path, qsizetype maxSize) {
    tb::Image image;
    try {
        image = tb::loadImage(path.toStdString(), toolboxFormat(formatOfName(path)), 0,
                              uint64_t(maxSize));
    } catch (const std::exception& e) {
        return {{}, QString::fromStdString(e.what())};
    }
    if (image.empty())
        return {{}, tr("the file holds no bytes")};
    const uint64_t end = image.back().end();
    if (end > uint64_t(maxSize))
        return {{},
                tr("its bytes reach to %1H, past the largest chip's end (%2H)")
                    .arg(QString::number(end - 1, 16).toUpper(),
                         QString::number(maxSize - 1, 16).toUpper())};
    // Gaps between the records of a text file read as an erased chip reads.
    QByteArray bytes(qsizetype(end), char(0xFF));
    for (const tb::Segment& segment : image)
        std::copy(segment.bytes.begin(), segment.bytes.end(),
                  bytes.begin() + qsizetype(segment.address));
    return {bytes, {}};
}

QString save(const QString& path, const QByteArray& bytes, Format format) {
    tb::Image image;
    if (!bytes.isEmpty())
        image.push_back({0, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    try {
        tb::saveImage(path.toStdString(), toolboxFormat(format), image);
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

} // namespace ImageFile
