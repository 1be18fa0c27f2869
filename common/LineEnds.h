// SPDX-License-Identifier: MIT
// Line ends between the programs' texts, which end lines with CR LF as the text boxes of
// the programs they stand for do, and the several-line boxes, which hold LF.
#pragma once

#include <QString>

namespace LineEnds {

// The usual text, hex digits on one line, has no line end to turn; looking for one is
// much quicker than the replacing.
inline QString toCrLf(QString text) {
    if (text.contains(u'\n'))
        text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

inline QString fromCrLf(QString text) {
    if (text.contains(u'\r'))
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace LineEnds
