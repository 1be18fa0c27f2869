// SPDX-License-Identifier: MIT
// Checksums of bytes.
#include "Checksums.h"

#include <QCoreApplication>

#include <zlib.h>

namespace Checksums {

// crc32_z with 0 as the running value starts a fresh CRC; each byte is added as unsigned, so 0xFF
// adds 255, and byteSum wraps past 2^32.
Sums of(const QByteArray& bytes) {
    Sums sums;
    sums.crc32 = uint32_t(
        crc32_z(0, reinterpret_cast<const Bytef*>(bytes.constData()), size_t(bytes.size())));
    for (char b : bytes)
        sums.byteSum += uchar(b);
    return sums;
}

// Both values are uppercase hex with an H after; the CRC is padded to eight digits and the sum to
// at least four.
QString text(const Sums& sums) {
    return QCoreApplication::translate("Checksums", "CRC-32 %1H, sum %2H")
        .arg(QStringLiteral("%1").arg(sums.crc32, 8, 16, QLatin1Char('0')).toUpper(),
             QStringLiteral("%1").arg(sums.byteSum, 4, 16, QLatin1Char('0')).toUpper());
}

} // namespace Checksums
