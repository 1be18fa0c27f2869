// SPDX-License-Identifier: MIT
// CRC-32C: slicing-by-8 tables, or the SSE4.2 instruction when the processor has it.
#include "Crc32.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace corvanex::sim {
namespace {

// Because the polynomial is reflected, the register shifts right and its low bit decides whether
// the polynomial is folded in.
constexpr uint32_t polynomial = 0x82F63B78; // reflected Castagnoli

using Tables = std::array<std::array<uint32_t, 256>, 8>;

// Row 0 holds the CRC of each single byte, worked bit by bit; row s holds the effect of that byte
// followed by s zero bytes, made by feeding row s-1 one more zero byte.
constexpr Tables makeTables() {
    Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ polynomial : c >> 1;
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (int s = 1; s < 8; ++s)
            t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    return t;
}

// Built at compile time, so no call pays for the tables.
constexpr Tables tables = makeTables();

uint32_t softwareCrc(const unsigned char* p, size_t n, uint32_t c) {
    // Slicing by eight: the register is folded into the word's first four bytes, and each byte is
    // looked up in the row for the number of bytes that follow it, so the first byte uses
    // tables[7] and the last tables[0].
    while (n >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        word ^= c;
        c = tables[7][word & 0xFF] ^ tables[6][(word >> 8) & 0xFF] ^
            tables[5][(word >> 16) & 0xFF] ^ tables[4][(word >> 24) & 0xFF] ^
            tables[3][(word >> 32) & 0xFF] ^ tables[2][(word >> 40) & 0xFF] ^
            tables[1][(word >> 48) & 0xFF] ^ tables[0][word >> 56];
        p += 8;
        n -= 8;
    }
    // The last 0 to 7 bytes go one at a time through row 0.
    while (n--)
        c = (c >> 8) ^ tables[0][(c ^ *p++) & 0xFF];
    return c;
}

// Appending n zero bytes changes the CRC register linearly; as a table per byte of the
// register it combines the registers of blocks computed side by side.
struct ZeroShift {
    std::array<std::array<uint32_t, 256>, 4> table;

    // Builds the 32-by-32 bit matrix for `bytes` zero bytes by squaring and multiplying over the
    // bits of the bit count, then spreads it over four byte tables so that applying it costs four
    // lookups.
    explicit ZeroShift(size_t bytes) {
        using Operator = std::array<uint32_t, 32>; // image of each bit of the register
        const auto apply = [](const Operator& op, uint32_t v) {
            uint32_t r = 0;
            for (int i = 0; v; ++i, v >>= 1)
                if (v & 1)
                    r ^= op[i];
            return r;
        };
        const auto compose = [&](const Operator& a, const Operator& b) {
            Operator r;
            for (int i = 0; i < 32; ++i)
                r[i] = apply(a, b[i]);
            return r;
        };
        Operator power; // one zero bit
        // One zero bit: bit 0 leaves the register and brings in the polynomial, and every other
        // bit moves down one place.
        power[0] = polynomial;
        for (int i = 1; i < 32; ++i)
            power[i] = 1u << (i - 1);
        Operator result;
        for (int i = 0; i < 32; ++i)
            result[i] = 1u << i;
        // For 8192 bytes the count is 65536 bits, a single set bit, so the result is the one-bit
        // operator squared sixteen times.
        for (uint64_t bits = uint64_t(bytes) * 8; bits; bits >>= 1) {
            if (bits & 1)
                result = compose(power, result);
            power = compose(power, power);
        }
        for (int k = 0; k < 4; ++k)
            for (uint32_t b = 0; b < 256; ++b)
                table[k][b] = apply(result, b << (8 * k));
    }
    uint32_t operator()(uint32_t c) const {
        return table[0][c & 0xFF] ^ table[1][(c >> 8) & 0xFF] ^ table[2][(c >> 16) & 0xFF] ^
               table[3][c >> 24];
    }
};

#if defined(__x86_64__)
// Three blocks at a time: the instruction's latency is three cycles, so one chain alone
// would leave two thirds of its throughput unused.
__attribute__((target("sse4.2"))) uint32_t hardwareCrc(const unsigned char* p, size_t n,
                                                       uint32_t c) {
    // Built once, at the first call, and shared by every later call.
    constexpr size_t lane = 8192;
    static const ZeroShift shiftLane(lane);
    uint64_t c0 = c;
    while (n >= 3 * lane) {
        // The second and third lanes start from a zero register; by linearity their CRCs can be
        // added to the shifted first one.
        uint64_t c1 = 0, c2 = 0;
        for (const unsigned char* end = p + lane; p < end; p += 8) {
            uint64_t w0, w1, w2;
            std::memcpy(&w0, p, 8);
            std::memcpy(&w1, p + lane, 8);
            std::memcpy(&w2, p + 2 * lane, 8);
            c0 = _mm_crc32_u64(c0, w0);
            c1 = _mm_crc32_u64(c1, w1);
            c2 = _mm_crc32_u64(c2, w2);
        }
        // The first lane's register is carried across the second lane and combined with it, then
        // across the third, which gives the register after all 3 × 8192 bytes.
        c0 = shiftLane(shiftLane(static_cast<uint32_t>(c0)) ^ static_cast<uint32_t>(c1)) ^
             static_cast<uint32_t>(c2);
        // The inner loop already moved p past the first lane.
        p += 2 * lane;
        n -= 3 * lane;
    }
    while (n >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        c0 = _mm_crc32_u64(c0, word);
        p += 8;
        n -= 8;
    }
    c = static_cast<uint32_t>(c0);
    while (n--)
        c = _mm_crc32_u8(c, *p++);
    return c;
}

bool haveHardwareCrc() {
    static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse4.2") != 0;
    }();
    return have;
}
#endif

} // namespace

// The inversions turn a finished CRC back into a register and back again, so crc32c(b, n,
// crc32c(a, m)) equals the CRC of a followed by b, and the default 0 starts from the all-ones
// register.
uint32_t crc32cPortable(const void* data, size_t size, uint32_t crc) {
    return ~softwareCrc(static_cast<const unsigned char*>(data), size, ~crc);
}

uint32_t crc32c(const void* data, size_t size, uint32_t crc) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t c = ~crc;
#if defined(__x86_64__)
    // The instruction and the tables give the same result, so the choice only changes the speed.
    if (haveHardwareCrc())
        return ~hardwareCrc(p, size, c);
#endif
    return ~softwareCrc(p, size, c);
}

} // namespace corvanex::sim
