// SPDX-License-Identifier: MIT
// Random texts, counts and area sizes against the hex conversions, built with the
// address and undefined-behaviour sanitizers: no call may read or write outside the
// areas it is given, and every result must match a plain model of the rules.
#include "HexHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Hex digits in both cases, letters just outside them, blanks and line ends, and three bytes above
// 0x7F, among them the pair the other tests use for a Chinese character.
constexpr char kAlphabet[] = "0123456789abcdefABCDEFgGxX \r\n\xD6\xD0\xFF";

std::string randomText(std::mt19937& rng, size_t length) {
    std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 1); // the NUL included
    std::string text(length, '\0');
    for (char& c : text)
        c = kAlphabet[pick(rng)];
    return text;
}

// Sizes in four bands: tiny, small, around 8190 characters (twice the 4095-byte cap), and anything
// up to 12000.
size_t randomSize(std::mt19937& rng) {
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0:
        return std::uniform_int_distribution<size_t>(0, 8)(rng);
    case 1:
        return std::uniform_int_distribution<size_t>(0, 200)(rng);
    case 2:
        return std::uniform_int_distribution<size_t>(8180, 8200)(rng);
    default:
        return std::uniform_int_distribution<size_t>(0, 12000)(rng);
    }
}

// Counts equal to the size, within three of it, anything up to 20000, or any 32-bit value. For a
// size below 3, a negative offset wraps to a count near 2^32.
uint32_t randomCount(std::mt19937& rng, size_t size) {
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0:
        return static_cast<uint32_t>(size);
    case 1:
        return static_cast<uint32_t>(size + std::uniform_int_distribution<int>(-3, 3)(rng));
    case 2:
        return std::uniform_int_distribution<uint32_t>(0, 20000)(rng);
    default:
        return std::uniform_int_distribution<uint32_t>()(rng);
    }
}

// The model's digit value: 0 to 15 for a hex digit of either case, -1 for anything else, NUL
// included.
int nibble(char c) {
    const char* digits = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        if (c == digits[i] || c == std::toupper(static_cast<unsigned char>(digits[i])))
            return i;
    }
    return -1;
}

} // namespace

// Model: the call looks at seen = min(count, size) characters and writes ceil(seen / 2) bytes, at
// most 4095, over their start. A non-digit or a missing low digit counts 0. When seen is odd and
// below the size, a NUL lands at index seen, and every other character stays.
TEST(HexFuzz, HexStrToBytesStaysInsideItsArea) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 2000; ++round) {
        const size_t size = randomSize(rng);
        const uint32_t count = randomCount(rng, size);
        const std::string text = randomText(rng, size);
        // Exactly the size asked for, so that the sanitizer sees every stray byte.
        std::unique_ptr<char[]> area(new char[size]);
        std::copy(text.begin(), text.end(), area.get());

        HexStrToBytes(std::span<char>(area.get(), size), count);

        const size_t seen = std::min<size_t>(count, size);
        // E.g. size 10, count 7: seen is 7 and n is 4. The bytes come from pairs 0-1, 2-3 and 4-5,
        // and from character 6 with low half 0; a NUL goes to 7, and 8 and 9 stay untouched.
        const size_t n = std::min<size_t>((seen + 1) / 2, 4095);
        for (size_t i = 0; i < n; ++i) {
            const int hi = std::max(0, nibble(text[2 * i]));
            const int lo = 2 * i + 1 < seen ? std::max(0, nibble(text[2 * i + 1])) : 0;
            ASSERT_EQ(static_cast<uint8_t>(area[i]), hi * 16 + lo) << "round " << round;
        }
        for (size_t i = n; i < size; ++i) {
            const char expected = (seen % 2 != 0 && i == seen) ? '\0' : text[i];
            ASSERT_EQ(area[i], expected) << "round " << round << " at " << i;
        }
    }
}

// Model: any non-digit, blanks included, gives 0. Digits accumulate, held at 2^32 so the 64-bit
// sum cannot overflow, and the result is then clamped to 0xFFFFFFFF. Leading zeros add nothing,
// and an empty text gives 0.
TEST(HexFuzz, HexStrToUIntMatchesItsRules) {
    std::mt19937 rng(77);
    for (int round = 0; round < 10000; ++round) {
        const size_t length = std::uniform_int_distribution<size_t>(0, 20)(rng);
        std::string text = randomText(rng, length);
        if (round % 2 == 0) { // mostly digits, often with leading zeros
            for (char& c : text)
                c = "0000123456789abcdefABCDEF"[std::uniform_int_distribution<int>(0, 24)(rng)];
        }
        uint64_t expected = 0;
        bool allDigits = true;
        for (char c : text) {
            if (nibble(c) < 0) {
                allDigits = false;
                break;
            }
            expected = std::min<uint64_t>(expected * 16 + nibble(c), 0x1'0000'0000ull);
        }
        expected = allDigits ? std::min<uint64_t>(expected, 0xFFFFFFFFull) : 0;
        ASSERT_EQ(HexStrToUInt(text), expected) << text;
    }
}

// The output area is drawn between 0 and 3n + 4 characters. Only whole "XX " groups that leave
// room for the terminating NUL are expected; e.g. 9 characters hold (9 - 1) / 3 = 2. With no area,
// the sanitizers alone check that nothing was written.
TEST(HexFuzz, FormatHexBytesStaysInsideItsArea) {
    std::mt19937 rng(4242);
    for (int round = 0; round < 1500; ++round) {
        const size_t n = randomSize(rng);
        std::vector<uint8_t> bytes(n);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(rng());
        const size_t outSize = std::uniform_int_distribution<size_t>(0, 3 * n + 4)(rng);
        std::unique_ptr<char[]> out(new char[outSize]);

        FormatHexBytes(bytes, std::span<char>(out.get(), outSize));

        if (outSize == 0)
            continue;
        const size_t groups = std::min(n, (outSize - 1) / 3);
        std::string expected;
        for (size_t i = 0; i < groups; ++i) {
            char group[4];
            std::snprintf(group, sizeof group, "%02X ", bytes[i]);
            expected += group;
        }
        ASSERT_EQ(std::string(out.get()), expected) << "round " << round;
    }
}
