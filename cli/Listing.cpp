// SPDX-License-Identifier: MIT
// The scan grid and the progress line.
#include "Listing.h"

#include "Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace parvex::cli {

using toolbox::hexByte;

// A header line of column digits comes first. Rows start at first rounded down to a multiple of
// 16.
std::string formatScanGrid(const std::vector<uint8_t>& answered, uint8_t first, uint8_t last,
                           const std::vector<uint8_t>& claimed) {
    std::string out = "   ";
    for (int column = 0; column < 16; ++column)
        out += "  " + std::string(1, "0123456789ABCDEF"[column]);
    out += '\n';
    for (int row = first & 0xF0; row <= last; row += 16) {
        out += hexByte(static_cast<uint8_t>(row)) + ":";
        for (int column = 0; column < 16; ++column) {
            const int address = row + column;
            // Cells before first are padded with blanks to keep the columns aligned. Cells after
            // last are left out, so the last row may end short.
            if (address < first || address > last) {
                if (address < first)
                    out += "   ";
                continue;
            }
            const auto in = [address](const std::vector<uint8_t>& list) {
                return std::find(list.begin(), list.end(), address) != list.end();
            };
            // An address that answered is shown even if it is also in claimed.
            out += ' ' + (in(answered)  ? hexByte(static_cast<uint8_t>(address))
                          : in(claimed) ? std::string("UU")
                                        : std::string("--"));
        }
        out += '\n';
    }
    return out;
}

// The thresholds are binary, so 1536 prints as "1.5 KiB" and 1023 as "1023 B".
std::string formatSize(double bytes) {
    char text[32];
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%.0f B", bytes);
    else if (bytes < 1024.0 * 1024)
        std::snprintf(text, sizeof text, "%.1f KiB", bytes / 1024);
    else
        std::snprintf(text, sizeof text, "%.1f MiB", bytes / (1024.0 * 1024));
    return text;
}

std::string formatProgress(uint64_t done, uint64_t total, double elapsedSeconds, int barWidth) {
    // done is clamped to total. A total of 0 draws a full bar.
    done = std::min(done, total);
    const int filled =
        total ? static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * barWidth)
              : barWidth;
    std::string out = "[" + std::string(filled, '#') + std::string(barWidth - filled, '.') + "]  ";
    out += formatSize(static_cast<double>(done)) + " of " + formatSize(static_cast<double>(total));
    // With nothing done or no time elapsed there is no rate yet, so placeholders are shown.
    if (done == 0 || elapsedSeconds <= 0)
        return out + "  --  --:-- left";
    const double rate = static_cast<double>(done) / elapsedSeconds;
    // The time left is rounded up to whole seconds. For example, 52 KiB left at 40 KiB/s is 1.3 s,
    // which becomes 2 and prints as "0:02".
    const auto left = static_cast<long long>(std::ceil(static_cast<double>(total - done) / rate));
    char tail[48];
    std::snprintf(tail, sizeof tail, " %lld:%02lld left", left / 60, left % 60);
    return out + "  " + formatSize(rate) + "/s " + tail;
}

} // namespace parvex::cli
