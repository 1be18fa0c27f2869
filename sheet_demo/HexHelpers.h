// SPDX-License-Identifier: MIT
// Hex text to numbers and bytes, and bytes back to hex text. Plain functions on byte
// strings in the program's ANSI code page (936): a Chinese character is two bytes,
// neither of them a digit. No widget in here; the pages convert their field texts
// with AnsiText.h first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// HexStrToBytes builds its bytes in a work area of this size and converts at most one
// byte less, so that a caller's 4096-byte buffer always has room for the result.
inline constexpr uint32_t kHexWorkAreaSize = 4096;
inline constexpr uint32_t kMaxHexBytes = kHexWorkAreaSize - 1;

// '0'-'9', 'A'-'F', 'a'-'f' to 0..15; any other byte to 0.
uint8_t HexCharToNibble(char c);

// Converts the first count characters of the text in area, pair by pair, in place:
// byte i becomes the value of characters 2i and 2i+1. An odd count takes a zero
// character behind the last one (stored there when the area has room). Reads and
// writes only inside area and converts at most kMaxHexBytes bytes. Returns area.data().
char* HexStrToBytes(std::span<char> area, uint32_t count);

// The value of a text of hex digits; 0 for an empty text or one with any byte that
// is not a digit. Leading zeros do not count towards the 8 digits of a 32-bit value;
// a value with more significant digits than that gives FFFFFFFFH.
uint32_t HexStrToUInt(std::string_view text);

// Writes each byte as two upper-case digits and a blank, then a terminating zero.
// Writes only whole groups that fit in out together with the zero. Returns out.data().
char* FormatHexBytes(std::span<const uint8_t> bytes, std::span<char> out);
