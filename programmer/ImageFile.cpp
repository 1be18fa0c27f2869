// SPDX-License-Identifier: MIT
// Image files through the toolbox.
#include "ImageFile.h"

#include "Image.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cctype>

namespace ImageFile {

namespace tb = parvex::toolbox;

namespace {

// Looks text up in the "ImageFile" translation context.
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

// Any name the toolbox does not recognise as Intel HEX or S-records counts as binary.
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

namespace {

// The bytes of a record's hex digits; none when a character is not a hex digit or the
// digits are odd in number.
std::optional<QByteArray> recordBytes(const QByteArray& digits) {
    if (digits.isEmpty() || digits.size() % 2 != 0)
        return std::nullopt;
    // fromHex skips characters that are not hex digits, so the byte count and the isxdigit pass
    // are both needed to refuse a line such as "0G".
    const QByteArray bytes = QByteArray::fromHex(digits);
    if (bytes.size() * 2 != digits.size() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(uchar(c)); }))
        return std::nullopt;
    return bytes;
}

// The sum of the bytes modulo 256.
int sum(const QByteArray& bytes) {
    int total = 0;
    for (char b : bytes)
        total += uchar(b);
    return total & 0xFF;
}

// ":LLAAAATT<data>CC", the bytes summing to 0.
bool isIntelHexRecord(const QByteArray& line) {
    if (!line.startsWith(':'))
        return false;
    const auto bytes = recordBytes(line.mid(1));
    // The bytes are the length LL, two address bytes, the type, LL data bytes and the checksum, so
    // size = LL + 5. Example ":00000001FF" gives 00 00 00 01 FF: the size is 5 = 0 + 5, and the
    // sum 100H & FFH is 0.
    return bytes && bytes->size() >= 5 && uchar(bytes->at(0)) + 5 == bytes->size() &&
           sum(*bytes) == 0;
}

// "St<count><address><data><checksum>", the bytes after the type summing to FFH.
bool isSRecord(const QByteArray& line) {
    if (line.size() < 4 || line[0] != 'S' || line[1] < '0' || line[1] > '9')
        return false;
    const auto bytes = recordBytes(line.mid(2));
    // The count byte covers the address, data and checksum, so size = count + 1. Example
    // "S9030000FC" gives 03 00 00 FC: the size is 4 = 3 + 1, and 03H + FCH = FFH.
    return bytes && bytes->size() >= 3 && uchar(bytes->at(0)) + 1 == bytes->size() &&
           sum(*bytes) == 0xFF;
}

} // namespace

Format formatOfContent(const QByteArray& head, Format byName) {
    // Only the first line of the head is tested; the outer trim drops leading blank lines, and the
    // inner one drops a trailing \r.
    const QByteArray line = head.trimmed().split('\n').value(0).trimmed();
    if (isIntelHexRecord(line))
        return Format::IntelHex;
    if (isSRecord(line))
        return Format::SRecord;
    // Content only moves the choice to a record format; if the first line is not a valid record,
    // the name's format stands.
    return byName;
}

QString formatName(Format format) {
    switch (format) {
    case Format::IntelHex:
        return tr("Intel HEX");
    case Format::SRecord:
        return tr("S-records");
    case Format::Binary:
        break;
    }
    return tr("binary");
}

// One combined entry comes first, followed by the per-format filters.
QStringList openFilters() {
    return QStringList{tr("All images (*.bin *.rom *.eep *.hex *.ihex *.srec *.s19 *.s28 *.s37 "
                          "*.mot *.s)")} +
           filters();
}

QStringList filters() {
    // In the order of Format, then all files.
    return {tr("Binary images (*.bin *.rom *.eep)"), tr("Intel HEX (*.hex *.ihex)"),
            tr("S-records (*.srec *.s19 *.s28 *.s37 *.mot)"), tr("All files (*)")};
}

std::optional<Format> formatOfFilter(const QString& filter) {
    // The filter's index is cast straight to Format, so filters() must keep Format's order. "All
    // files" falls past SRecord and gives no format.
    const int index = int(filters().indexOf(filter));
    if (index < 0 || index > int(Format::SRecord))
        return std::nullopt;
    return static_cast<Format>(index);
}

Loaded load(const QString& path, qsizetype maxSize) {
    // The first line tells the format; a record line is at most 520 characters.
    QFile file(path);
    // A file that cannot be opened leaves the head empty, so the name alone decides the format.
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(1024) : QByteArray();
    file.close();
    const Format format = formatOfContent(head, formatOfName(path));
    tb::Image image;
    try {
        // maxSize is handed to the toolbox loader, and whatever it throws becomes the load's error
        // text.
        image = tb::loadImage(path.toStdString(), toolboxFormat(format), 0, uint64_t(maxSize));
    } catch (const std::exception& e) {
        return {{}, QString::fromStdString(e.what())};
    }
    if (image.empty())
        return {{}, tr("the file holds no bytes")};
    // The last segment's end is taken as the image's end. With maxSize 8000H and an end of 8010H,
    // the message reads "reach to 800FH, past the largest chip's end (7FFFH)".
    const uint64_t end = image.back().end();
    if (end > uint64_t(maxSize))
        return {{},
                tr("its bytes reach to %1H, past the largest chip's end (%2H)")
                    .arg(QString::number(end - 1, 16).toUpper(),
                         QString::number(maxSize - 1, 16).toUpper())};
    // Gaps between the records of a text file read as an erased chip reads.
    QByteArray bytes(qsizetype(end), char(0xFF));
    // Each segment is copied in at its own address over the FFH fill: with segments at 0-FH and
    // 20H-2FH, bytes 10H-1FH stay FFH.
    for (const tb::Segment& segment : image)
        std::copy(segment.bytes.begin(), segment.bytes.end(),
                  bytes.begin() + qsizetype(segment.address));
    return {bytes, {}, format};
}

// The whole array is saved as one segment at address 0, and an empty array saves an empty image.
// Toolbox exceptions come back as text, and success returns an empty string.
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
