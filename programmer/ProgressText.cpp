// SPDX-License-Identifier: MIT
// Progress and log texts.
#include "ProgressText.h"

#include <QCoreApplication>

#include <cmath>

namespace ProgressText {

namespace {
// Supplies the "ProgressText" translation context for these free functions, which have no QObject
// tr of their own.
QString tr(const char* text) {
    return QCoreApplication::translate("ProgressText", text);
}
} // namespace

// Whole units show no decimal and others show one. For example, 1023 gives "1023 B", 1024 gives "1
// KiB", 1536 gives "1.5 KiB" and 524288 gives "512 KiB".
QString size(uint64_t bytes) {
    if (bytes < 1024)
        return tr("%1 B").arg(bytes);
    const double kib = bytes / 1024.0;
    if (kib < 1024)
        return tr("%1 KiB").arg(kib, 0, 'f', bytes % 1024 == 0 ? 0 : 1);
    const double mib = kib / 1024.0;
    return tr("%1 MiB").arg(mib, 0, 'f', bytes % (1024 * 1024) == 0 ? 0 : 1);
}

// The rate is done divided by seconds, and the time left is rounded up. For example, 131072 of
// 524288 bytes in 4 s gives "128 KiB of 512 KiB, 32 KiB/s, 12 s left", since ceil(393216 / 32768)
// is 12.
QString progress(uint64_t done, uint64_t total, double seconds) {
    QString text = tr("%1 of %2").arg(size(done), size(total));
    // A rate measured over less than a tenth of a second says little.
    if (done == 0 || seconds < 0.1)
        return text;
    const double rate = done / seconds;
    text += tr(", %1/s").arg(size(static_cast<uint64_t>(rate)));
    if (done < total) {
        const auto left = static_cast<int64_t>(std::ceil((total - done) / rate));
        if (left >= 60)
            text += tr(", %1 min %2 s left").arg(left / 60).arg(left % 60);
        else
            text += tr(", %1 s left").arg(left);
    }
    return text;
}

QString address(uint64_t address) {
    // Pads to at least four upper-case hex digits followed by H, so 0x1A gives "001AH".
    return QStringLiteral("%1H").arg(address, 4, 16, QLatin1Char('0')).toUpper();
}

QString range(uint32_t start, uint32_t length) {
    if (length == 0)
        return QStringLiteral("-");
    // Computes the inclusive last address in 64 bits so that start + length cannot wrap. Both ends
    // widen to five digits past FFFF: start 0 with length 0x20000 gives "00000H-1FFFFH".
    const uint64_t last = uint64_t(start) + length - 1;
    const int width = last > 0xFFFF ? 5 : 4;
    return QStringLiteral("%1H-%2H")
        .arg(start, width, 16, QLatin1Char('0'))
        .arg(last, width, 16, QLatin1Char('0'))
        .toUpper();
}

QString logLine(const QTime& time, const QString& operation, const QString& range,
                const QString& result) {
    // Separates the fields with two spaces and shows the time on a 24-hour clock.
    return QStringLiteral("%1  %2  %3  %4")
        .arg(time.toString(QStringLiteral("HH:mm:ss")), operation, range, result);
}

} // namespace ProgressText
