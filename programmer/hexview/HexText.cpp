// SPDX-License-Identifier: MIT
// Hex text, searching and comparing for the hex view.
#include "HexText.h"

#include "Numbers.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace HexText {

// ASCII digits only; fullwidth or other Unicode digits give -1.
int digitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

namespace {

// Folds ASCII letters only; bytes at or above 0x80 compare unchanged.
char foldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// The caller must make sure needle.size() bytes can be read from `at`.
bool matchesAt(const char* at, const QByteArray& needle, bool ignoreCase) {
    if (!ignoreCase)
        return std::memcmp(at, needle.constData(), size_t(needle.size())) == 0;
    for (qsizetype i = 0; i < needle.size(); ++i)
        if (foldCase(at[i]) != foldCase(needle.at(i)))
            return false;
    return true;
}

uint64_t load64(const char* p) {
    uint64_t v;
    // memcpy reads an unaligned word; byte order does not matter, since words are only compared or
    // checked for zero bytes.
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One bit per byte of `x` that is not zero.
int nonZeroBytes(uint64_t x) {
    // The shifts total seven, so bit 0 of each byte ends up as the OR of that byte's own eight
    // bits and nothing from a higher byte reaches it. Example: a byte 0x80 becomes 0x88, then
    // 0xAA, then 0xFF, so its bit 0 is set and it counts.
    x |= x >> 4;
    x |= x >> 2;
    x |= x >> 1;
    return std::popcount(x & 0x0101010101010101ull);
}

// The part of [from, to) that both images hold; what lies past b's end all differs.
qsizetype sharedEnd(const QByteArray& a, const QByteArray& b, qsizetype to) {
    return std::min({to, a.size(), b.size()});
}

} // namespace

QString toHex(const QByteArray& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    if (bytes.isEmpty())
        return {};
    // Three characters per byte less the trailing space: three bytes give eight characters, "A1 B2
    // C3", the separators already in place.
    QString out(bytes.size() * 3 - 1, QLatin1Char(' '));
    QChar* o = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = quint8(bytes.at(i));
        o[i * 3] = QLatin1Char(digits[b >> 4]);
        o[i * 3 + 1] = QLatin1Char(digits[b & 0xF]);
    }
    return out;
}

std::optional<QByteArray> parseHex(const QString& text) {
    // Outside Latin-1 nothing is a digit or a separator: such text stays refused.
    const std::string latin1 = text.toStdString();
    const auto bytes = parvex::toolbox::parseHexBytes(latin1);
    if (!bytes)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
}

qsizetype findForward(const QByteArray& haystack, const QByteArray& needle, qsizetype from,
                      qsizetype to, bool ignoreCase) {
    if (needle.isEmpty())
        return -1;
    from = std::max<qsizetype>(from, 0);
    // Limits starts to where the whole needle fits: a haystack of 10 and a needle of 3 allow
    // starts 0 to 7; a needle longer than the haystack makes `to` zero or less and nothing
    // matches.
    to = std::min(to, haystack.size() - needle.size() + 1);
    if (!ignoreCase) {
        // memchr-driven search of the library, bounded to the window asked for.
        const qsizetype at = haystack.indexOf(needle, from);
        return (at >= 0 && at < to) ? at : -1;
    }
    for (qsizetype i = from; i < to; ++i)
        if (matchesAt(haystack.constData() + i, needle, true))
            return i;
    return -1;
}

qsizetype findBackward(const QByteArray& haystack, const QByteArray& needle, qsizetype from,
                       qsizetype to, bool ignoreCase) {
    if (needle.isEmpty())
        return -1;
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, haystack.size() - needle.size() + 1);
    for (qsizetype i = to - 1; i >= from; --i)
        if (matchesAt(haystack.constData() + i, needle, ignoreCase))
            return i;
    return -1;
}

qsizetype countDifferences(const QByteArray& a, const QByteArray& b, qsizetype from, qsizetype to) {
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, a.size());
    if (from >= to)
        return 0;
    // Offsets in [shared, to) lie past b's end and count without comparing. Example: a of 20
    // bytes, b of 12, range [0, 20): count starts at 8, then one word compares 0 to 7 and single
    // bytes 8 to 11.
    const qsizetype shared = std::max(from, sharedEnd(a, b, to));
    const char* pa = a.constData();
    const char* pb = b.constData();
    qsizetype count = to - shared;
    qsizetype i = from;
    for (; i + 8 <= shared; i += 8)
        count += nonZeroBytes(load64(pa + i) ^ load64(pb + i));
    for (; i < shared; ++i)
        count += pa[i] != pb[i];
    return count;
}

qsizetype firstDifference(const QByteArray& a, const QByteArray& b, qsizetype from, qsizetype to) {
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, a.size());
    const qsizetype shared = sharedEnd(a, b, to);
    const char* pa = a.constData();
    const char* pb = b.constData();
    qsizetype i = from;
    for (; i + 8 <= shared; i += 8)
        if (load64(pa + i) != load64(pb + i))
            break;
    for (; i < shared; ++i)
        if (pa[i] != pb[i])
            return i;
    // With the shared part equal, i is at max(from, shared): the first offset past b's end, which
    // differs, if it is still in range.
    return i < to ? i : -1;
}

qsizetype lastDifference(const QByteArray& a, const QByteArray& b, qsizetype from, qsizetype to) {
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, a.size());
    if (from >= to)
        return -1;
    const qsizetype shared = sharedEnd(a, b, to);
    // When a reaches past b inside the range, its last offset is past b's end and so differs.
    if (to > std::max(shared, from))
        return to - 1;
    const char* pa = a.constData();
    const char* pb = b.constData();
    qsizetype i = shared;
    // Words are taken ending at i, walking down from shared; a differing word hands over to the
    // byte loop, which finds the last differing byte in it.
    for (; i - 8 >= from; i -= 8)
        if (load64(pa + i - 8) != load64(pb + i - 8))
            break;
    for (; i > from; --i)
        if (pa[i - 1] != pb[i - 1])
            return i - 1;
    return -1;
}

} // namespace HexText
