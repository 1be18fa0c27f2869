// SPDX-License-Identifier: MIT
// Field texts to and from the program's ANSI code page (936, GBK), so that lengths
// and hex conversions count bytes as the pages' byte strings do.
#pragma once

#include <QString>

#include <string>
#include <string_view>

// A character that GBK cannot hold becomes '?', as the system's own conversion does.
std::string ToAnsi(const QString& text);
// A byte sequence that is not GBK becomes '?'.
QString FromAnsi(std::string_view bytes);
