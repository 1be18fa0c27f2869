// SPDX-License-Identifier: MIT
// HexTextToBytes on any text and any length, into a TransferBuffer of its own on the
// heap so that a write past its 4096 bytes is caught: exactly the asked bytes are set
// (the valid pairs at their fixed positions in text order, then zeros), the rest of the
// buffer is left alone, and a length the buffer cannot hold is cut to what it holds.
#include "FieldText.h"
#include "FuzzSupport.h"
#include "Module1.h"

#include <algorithm>
#include <memory>
#include <vector>

using Module1::TransferBuffer;
using Module1::TransferBufferSize;

namespace {

constexpr uint8_t untouched = 0xA5;

std::vector<uint8_t> expectedBytes(const QString& text, int32_t count) {
    std::vector<uint8_t> bytes;
    for (int32_t j = 0; j < count; ++j) {
        const qsizetype i = 2 * qsizetype(j);
        const int hi = i < text.size() ? hexDigit(text.at(i).unicode()) : -1;
        const int lo = i + 1 < text.size() ? hexDigit(text.at(i + 1).unicode()) : -1;
        if (hi >= 0 && lo >= 0)
            bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    bytes.resize(count, 0);
    return bytes;
}

// Mostly lengths the handlers use, now and then any 32-bit value.
int32_t lengthFrom(FuzzInput& in) {
    const uint8_t kind = in.byte();
    if (kind < 0xF0)
        return in.u16() % (TransferBufferSize + 1);
    if (kind < 0xF8)
        return TransferBufferSize + 1 + in.byte(); // just past the buffer
    return static_cast<int32_t>(in.u32());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t mode = in.byte();
    const int32_t length = lengthFrom(in);
    const QString text = fieldText(in.rest(), mode & 1);
    const QString before = text;

    auto buffer = std::make_unique<TransferBuffer>();
    buffer->bytes.fill(untouched);
    Module1::HexTextToBytes(text, *buffer, length);

    FUZZ_CHECK(text == before, "the text changed");
    const int32_t count = std::clamp<int32_t>(length, 0, TransferBufferSize);
    const std::vector<uint8_t> expected = expectedBytes(text, count);
    FUZZ_CHECK(std::equal(expected.begin(), expected.end(), buffer->bytes.begin()),
               "length " + std::to_string(length) + ", text " + codeUnits(text) + "gave " +
                   hexDump(std::span(buffer->bytes).first(count)) + "not " + hexDump(expected));
    const auto past = std::span(buffer->bytes).subspan(count);
    FUZZ_CHECK(std::all_of(past.begin(), past.end(), [](uint8_t b) { return b == untouched; }),
               "length " + std::to_string(length) + ": bytes past it were written");
    return 0;
}
