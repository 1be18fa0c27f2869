// SPDX-License-Identifier: MIT
// The words of the progress line and of the log pane, as plain functions: sizes, rates,
// times left, address ranges and log lines.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace ProgressText {

// 512 B, 1.5 KiB, 64 KiB, 2.0 MiB.
QString size(uint64_t bytes);

// "12 KiB of 64 KiB, 3.1 KiB/s, 17 s left"; rate and time left only once they can be told.
QString progress(uint64_t done, uint64_t total, double seconds);

// "01F0H": four digits at least, more where the address needs them.
QString address(uint64_t address);

// "0000H-00FFH"; the empty range reads "-".
QString range(uint32_t start, uint32_t length);

// One log line: "12:03:44  Read  0000H-00FFH  done, 256 bytes".
QString logLine(const QTime& time, const QString& operation, const QString& range,
                const QString& result);

} // namespace ProgressText
