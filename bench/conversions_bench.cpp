// SPDX-License-Identifier: MIT
// The hex conversions of both programs on their largest input: 4095 bytes, typed as 8190
// characters. Figures in ns per byte of data (per character for the one-character
// routines).
#include "BenchSupport.h"

#include "HexHelpers.h"
#include "Module1.h"

#include <array>
#include <cstring>

using bench::kLargestLength;
using bench::kLargestText;

namespace {

void perByte(benchmark::State& state) {
    // Called after the loop, when iterations() is final; iterations times 4095 bytes gives the
    // throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kLargestLength);
    bench::perUnit(state, "per_byte", kLargestLength);
}

// ns per character, over the 8190 characters of the text.
void perChar(benchmark::State& state) {
    bench::perUnit(state, "per_char", kLargestText);
}

const QString& typedText() {
    // Built once; the hex text is ASCII, so Latin-1 reads it unchanged.
    static const QString text = QString::fromLatin1(bench::hexText());
    return text;
}

} // namespace

// Tabbed demo (Module1).

static void Tabs_HexTextToLong(benchmark::State& state) {
    for (auto _ : state) {
        // The copy is inside the timed loop, so its cost is part of the figure.
        QString text = typedText(); // trimmed in place, as the handlers' copies are
        benchmark::DoNotOptimize(Module1::HexTextToLong(text));
    }
    perByte(state);
}
BENCHMARK(Tabs_HexTextToLong);

static void Tabs_HexTextToBytes(benchmark::State& state) {
    Module1::TransferBuffer buffer;
    for (auto _ : state) {
        // One buffer serves every round; only the last round's result is checked below.
        Module1::HexTextToBytes(typedText(), buffer, kLargestLength);
        benchmark::DoNotOptimize(buffer);
    }
    // pattern(1)[0] is 11, which is typed as "0b", so the first byte must come back as 0x0B.
    if (buffer.bytes[0] != bench::pattern(1)[0])
        bench::fail(state, "HexTextToBytes gave other bytes than typed");
    perByte(state);
}
BENCHMARK(Tabs_HexTextToBytes);

static void Tabs_HexDigitValue(benchmark::State& state) {
    // One-character texts, as the routine takes them.
    std::vector<QString> characters;
    // The one-character strings are built before timing, so only the routine is measured.
    for (QChar c : typedText())
        characters.emplace_back(c);
    for (auto _ : state) {
        for (const QString& c : characters)
            benchmark::DoNotOptimize(Module1::HexDigitValue(c));
    }
    perChar(state);
}
BENCHMARK(Tabs_HexDigitValue);

static void Tabs_ByteToHex(benchmark::State& state) {
    const std::vector<uint8_t> bytes = bench::pattern(kLargestLength);
    for (auto _ : state) {
        // Each of the 4095 bytes is turned into its two-digit text in every round.
        for (uint8_t b : bytes)
            benchmark::DoNotOptimize(Module1::ByteToHex(b));
    }
    perByte(state);
}
BENCHMARK(Tabs_ByteToHex);

// Property-sheet demo (HexHelpers).

static void Sheet_HexCharToNibble(benchmark::State& state) {
    const std::string text = bench::hexText();
    for (auto _ : state) {
        // All 8190 characters, one call each.
        for (char c : text)
            benchmark::DoNotOptimize(HexCharToNibble(c));
    }
    perChar(state);
}
BENCHMARK(Sheet_HexCharToNibble);

static void Sheet_HexStrToBytes(benchmark::State& state) {
    // Converted in place, so each round copies the text in first, as the pages do.
    const std::string text = bench::hexText();
    // 8192 bytes hold the 8190 characters; the copy runs again each round because the conversion
    // overwrites the text with its bytes.
    std::array<char, 8192> area{};
    for (auto _ : state) {
        std::memcpy(area.data(), text.data(), text.size());
        benchmark::DoNotOptimize(HexStrToBytes(area, kLargestText));
        // Forces the in-place writes to happen, so they are not optimized away.
        benchmark::ClobberMemory();
    }
    if (static_cast<uint8_t>(area[0]) != bench::pattern(1)[0])
        bench::fail(state, "HexStrToBytes gave other bytes than typed");
    perByte(state);
}
BENCHMARK(Sheet_HexStrToBytes);

static void Sheet_HexStrToUInt(benchmark::State& state) {
    const std::string text = bench::hexText();
    // The whole 8190-character text in one call; the figure is still per byte of the 4095.
    for (auto _ : state)
        benchmark::DoNotOptimize(HexStrToUInt(text));
    perByte(state);
}
BENCHMARK(Sheet_HexStrToUInt);

static void Sheet_FormatHexBytes(benchmark::State& state) {
    const std::vector<uint8_t> bytes = bench::pattern(kLargestLength);
    // Room for three characters per byte of 4096 bytes; 4095 bytes fill 12285 characters before
    // the terminator.
    std::array<char, 12288> out{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatHexBytes(bytes, out));
        benchmark::ClobberMemory();
    }
    // Two digits and a separator per byte give 12285 characters.
    if (std::strlen(out.data()) != 3 * kLargestLength)
        bench::fail(state, "FormatHexBytes gave a text of another length");
    perByte(state);
}
BENCHMARK(Sheet_FormatHexBytes);
