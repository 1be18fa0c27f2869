// SPDX-License-Identifier: MIT
// What every fuzz target shares: a reader that takes numbers and bytes off the front of
// the input, and the check that stops a run when a result breaks a conversion's rules.
// A failed check aborts under libFuzzer (FuzzAbort.cpp) and becomes a test failure when
// the inputs are replayed as unit tests (regressions/ReplayTest.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

[[noreturn]] void fuzzCheckFailed(const char* file, int line, const char* condition,
                                  const std::string& detail);

// detail is evaluated only when the check fails.
#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzCheckFailed(__FILE__, __LINE__, #condition, (detail));                             \
    } while (0)

// Takes values off the front of the input; past its end every value is 0.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t remaining() const { return size_ - pos_; }
    bool empty() const { return pos_ == size_; }

    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
    uint32_t u32() { return u16() | uint32_t(u16()) << 16; }

    // Everything that is left.
    std::span<const uint8_t> rest() {
        const std::span<const uint8_t> all(data_ + pos_, size_ - pos_);
        pos_ = size_;
        return all;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// "0A FF" for a failure message.
std::string hexDump(std::span<const uint8_t> bytes, size_t limit = 64);
inline std::string hexDump(std::span<const char> chars, size_t limit = 64) {
    return hexDump(std::span(reinterpret_cast<const uint8_t*>(chars.data()), chars.size()), limit);
}
