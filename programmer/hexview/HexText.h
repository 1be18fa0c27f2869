// SPDX-License-Identifier: MIT
// Plain functions behind the hex view: bytes to and from hex text, searching, and
// comparing two images, with no widget in them.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace HexText {

// 0..15 for a hex digit in either case, -1 for anything else.
int digitValue(QChar c);

// "A1 B2 C3": upper-case pairs separated by single spaces.
QString toHex(const QByteArray& bytes);

// Bytes from hex text by the toolbox's rule (parseHexBytes), the one parvex-cli takes:
// "A1 B2", "a1b2", "0xA1,0xB2", "a1:b2". Nothing (std::nullopt) for anything else, an
// empty array for blanks only.
std::optional<QByteArray> parseHex(const QString& text);

// The first match of `needle` starting in [from, to) of `haystack`, or -1. With
// ignoreCase, ASCII letters match in either case.
qsizetype findForward(const QByteArray& haystack, const QByteArray& needle, qsizetype from,
                      qsizetype to, bool ignoreCase);
// The last match starting in [from, to), or -1.
qsizetype findBackward(const QByteArray& haystack, const QByteArray& needle, qsizetype from,
                       qsizetype to, bool ignoreCase);

// The offsets of [from, to) where `a` and `b` differ, an offset inside `a` but past the end
// of `b` counting as different. Word at a time: two 512 KiB images take well under a
// millisecond.
qsizetype countDifferences(const QByteArray& a, const QByteArray& b, qsizetype from, qsizetype to);
// The first differing offset in [from, to), or -1; the last one for the backward search.
qsizetype firstDifference(const QByteArray& a, const QByteArray& b, qsizetype from, qsizetype to);
qsizetype lastDifference(const QByteArray& a, const QByteArray& b, qsizetype from, qsizetype to);

} // namespace HexText
