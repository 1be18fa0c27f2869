// SPDX-License-Identifier: MIT
// Field texts to and from the program's ANSI code page (936, GBK), so that lengths
// and hex conversions count bytes as the pages' byte strings do.
#pragma once

#include <QString>

#include <string>
#include <string_view>

// The code page of the pages' byte strings, as iconv names it.
inline constexpr const char* kAnsiCodePage = "GBK";

// Empty when iconv converts texts both ways between Unicode and codePage; otherwise a
// message for the user that says what is missing. Without the conversion every field
// would read as empty, so the program refuses to start instead.
QString AnsiCodePageProblem(const char* codePage = kAnsiCodePage);

// A character that GBK cannot hold becomes '?', as the system's own conversion does.
std::string ToAnsi(const QString& text);
// A byte sequence that is not GBK becomes '?'.
QString FromAnsi(std::string_view bytes);

// How many of the first characters of text (UTF-16 units, a surrogate pair never split)
// fit in maxBytes bytes of GBK.
qsizetype AnsiPrefixFitting(QStringView text, size_t maxBytes);
