// SPDX-License-Identifier: MIT
// Conversions between Qt's Unicode texts and GBK byte strings through iconv.
#include "AnsiText.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <utility>

namespace {

// Runs one iconv conversion; on a character it cannot convert it writes '?' (in the
// target encoding, ASCII in both directions) and skips `skip(in)` input bytes.
template <typename Skip>
std::string convert(const char* to, const char* from, std::string_view input, Skip skip) {
    std::string output;
    iconv_t cd = iconv_open(to, from);
    // Checked at start (AnsiCodePageProblem): losing it later must not pass for an
    // empty field.
    if (cd == reinterpret_cast<iconv_t>(-1))
        qFatal("%s: iconv cannot convert from %s to %s",
               qPrintable(QCoreApplication::applicationName()), from, to);
    output.resize(input.size() * 2 + 16);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    size_t outUsed = 0;
    while (inLeft > 0) {
        char* out = output.data() + outUsed;
        size_t outLeft = output.size() - outUsed;
        const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        outUsed = output.size() - outLeft;
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            output.resize(output.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: one unconvertible (or truncated) character.
        if (output.size() - outUsed < 1)
            output.resize(output.size() * 2);
        output[outUsed++] = '?';
        const size_t n = std::min(inLeft, skip(static_cast<unsigned char>(*in), inLeft));
        in += n;
        inLeft -= n;
    }
    iconv_close(cd);
    output.resize(outUsed);
    return output;
}

// Bytes of one UTF-8 character from its lead byte.
size_t utf8Length(unsigned char lead, size_t) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// A GBK lead byte with a trail byte behind it counts two; else the one byte.
size_t gbkLength(unsigned char lead, size_t left) {
    return lead >= 0x81 && left >= 2 ? 2 : 1;
}

// GBK, like UTF-8, keeps the ASCII bytes as they are: a text of them alone, such as the
// hex digits of every transfer, needs no conversion (each iconv_open costs more than
// the whole text).
bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

QString AnsiCodePageProblem(const char* codePage) {
    for (const auto& [to, from] : {std::pair{codePage, "UTF-8"}, std::pair{"UTF-8", codePage}}) {
        iconv_t cd = iconv_open(to, from);
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            const int error = errno;
            return QStringLiteral(
                       "无法在 Unicode 与代码页 %1 之间转换文字（iconv 不支持从 %2 到 %3 "
                       "的转换：%4）。请安装系统的字符集转换模块（gconv）后再启动。")
                .arg(QString::fromLatin1(codePage), QString::fromLatin1(from),
                     QString::fromLatin1(to), QString::fromLocal8Bit(std::strerror(error)));
        }
        iconv_close(cd);
    }
    return {};
}

std::string ToAnsi(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string_view bytes(utf8.constData(), static_cast<size_t>(utf8.size()));
    if (isAscii(bytes))
        return std::string(bytes);
    return convert(kAnsiCodePage, "UTF-8", bytes, utf8Length);
}

QString FromAnsi(std::string_view bytes) {
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const std::string utf8 = convert("UTF-8", kAnsiCodePage, bytes, gbkLength);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

qsizetype AnsiPrefixFitting(QStringView text, size_t maxBytes) {
    // The bytes of a prefix never shrink as it grows, so the longest prefix that fits is
    // found by halving: a few conversions even for a pasted page of text.
    const auto fits = [text, maxBytes](qsizetype n) {
        return ToAnsi(text.left(n).toString()).size() <= maxBytes;
    };
    qsizetype lo = 0; // fits
    qsizetype hi = text.size();
    if (fits(hi))
        return hi;
    while (hi - lo > 1) { // hi does not fit
        const qsizetype mid = lo + (hi - lo) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    if (lo > 0 && lo < text.size() && text[lo - 1].isHighSurrogate() && text[lo].isLowSurrogate())
        --lo;
    return lo;
}
