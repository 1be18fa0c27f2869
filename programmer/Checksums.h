// SPDX-License-Identifier: MIT
// The checksums the window shows for the image or its selection: zlib's CRC-32 (the one
// of zip, PNG and most programmers) and the 32-bit sum of the bytes.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace Checksums {

struct Sums {
    uint32_t crc32 = 0;
    uint32_t byteSum = 0;
};

Sums of(const QByteArray& bytes);

// "CRC-32 CBF43926H, sum 01DDH".
QString text(const Sums& sums);

} // namespace Checksums
