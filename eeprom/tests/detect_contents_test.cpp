// SPDX-License-Identifier: MIT
// Detection against contents made to fool it, on every type: halves alike, a ramp
// 00..FF, repeated blocks, a copy of the first page at every power of two, erased,
// uniform, random. Whatever the contents, the fitted type is never ruled out and
// "certain" is never wrong; where bytes alike across a boundary could be a wrap, the
// detection says "probable"; a probe write settles every case and restores the chip.
#include "Detect.h"
#include "SimulatedChip.h"
#include "TypePolicy.h"

#include <algorithm>
#include <functional>

namespace parvex::eeprom::testing {
namespace {

struct Contents {
    const char* name;
    // The chip's bytes, from random bytes of its size.
    std::function<void(std::vector<uint8_t>& bytes, const ChipType& type)> make;
    // The span the contents repeat with (0: nothing repeats): the chip reads as the
    // smallest of its framing that holds this span.
    std::function<uint32_t(const ChipType& type)> repeatsEvery;
};

const Contents table[] = {
    {"random", [](auto&, const ChipType&) {}, [](const ChipType& t) { return t.capacity; }},
    {"halves alike",
     [](auto& b, const ChipType&) {
         std::copy(b.begin(), b.begin() + b.size() / 2, b.begin() + b.size() / 2);
     },
     [](const ChipType& t) { return t.capacity / 2; }},
    {"ramp 00..FF",
     [](auto& b, const ChipType&) {
         for (size_t i = 0; i < b.size(); ++i)
             b[i] = static_cast<uint8_t>(i);
     },
     [](const ChipType& t) { return std::min<uint32_t>(t.capacity, 256); }},
    {"repeated blocks of 40H",
     [](auto& b, const ChipType&) {
         for (size_t i = 0x40; i < b.size(); ++i)
             b[i] = b[i % 0x40];
     },
     [](const ChipType&) { return 0; }},
    // A two-byte chip whose bytes repeat every 31 could pass for one that takes one byte.
    {"repeated blocks of 31",
     [](auto& b, const ChipType&) {
         for (size_t i = 31; i < b.size(); ++i)
             b[i] = b[i % 31];
     },
     [](const ChipType&) { return 0; }},
    {"first page at every power of two",
     [](auto& b, const ChipType& t) {
         for (size_t at = t.pageSize; at < b.size(); at *= 2)
             std::copy(b.begin(), b.begin() + t.pageSize, b.begin() + at);
     },
     [](const ChipType& t) { return t.capacity; }},
    {"erased", [](auto& b, const ChipType&) { std::fill(b.begin(), b.end(), 0xFF); },
     [](const ChipType&) { return 0; }},
    {"uniform 5AH", [](auto& b, const ChipType&) { std::fill(b.begin(), b.end(), 0x5A); },
     [](const ChipType&) { return 0; }},
};

void PrintTo(const Contents& contents, std::ostream* out) {
    *out << contents.name;
}

class DetectContents : public SimulatedChip, public ::testing::WithParamInterface<Contents> {};

bool among(const std::vector<const ChipType*>& types, const ChipType& type) {
    return std::any_of(types.begin(), types.end(), [&](const ChipType* t) { return *t == type; });
}

// The types of the same block bits and width, smallest first.
std::vector<const ChipType*> framing(const ChipType& type) {
    std::vector<const ChipType*> types;
    for (const ChipType& t : chipTypes())
        if (t.blockBits == type.blockBits && t.addressBytes == type.addressBytes)
            types.push_back(&t);
    return types;
}

TEST_P(DetectContents, NeverCertainAndWrongAndAProbeSettlesIt) {
    const Contents& contents = GetParam();
    for (const ChipType& type : chipTypes()) {
        SCOPED_TRACE(std::string(type.name) + ", " + contents.name);
        fit(type);
        auto bytes = randomBytes(type.capacity, 4000 + type.libraryType);
        contents.make(bytes, type);
        sim().writeChip(bytes);

        const Detection d = detect(*adapter_, 0);
        ASSERT_NE(d.type, nullptr);
        EXPECT_TRUE(among(d.candidates, type)) << "the fitted type ruled out";
        if (d.certainty == Certainty::Certain) {
            EXPECT_EQ(d.type->name, type.name);
            EXPECT_EQ(d.candidates.size(), 1u);
        } else {
            EXPECT_GT(d.candidates.size(), 1u);
        }
        EXPECT_FALSE(d.probed);
        // What the contents let reading see: the smallest type of the framing that holds
        // the span they repeat with, certain only when no larger one is left.
        // (A one-byte chip's halves are compared whole: contents that repeat within them
        // show nothing.)
        const uint32_t span = contents.repeatsEvery(type);
        if (span && (type.addressBytes == 2 || span >= 128)) {
            const auto types = framing(type);
            const ChipType* seen = *std::find_if(
                types.begin(), types.end(), [&](const ChipType* t) { return t->capacity >= span; });
            EXPECT_EQ(d.type->name, seen->name);
            EXPECT_EQ(d.certainty, seen == types.back() ? Certainty::Certain : Certainty::Probable);
        }
        // The type given is never refused for what the contents cannot show.
        EXPECT_NE(checkType(*adapter_, 0, type).fit, TypeFit::Contradicted);
        EXPECT_EQ(sim().readChip(), bytes) << "read only";

        DetectOptions probe;
        probe.probeWrite = true;
        const Detection p = detect(*adapter_, 0, probe);
        ASSERT_NE(p.type, nullptr);
        EXPECT_EQ(p.type->name, type.name);
        EXPECT_EQ(p.certainty, Certainty::Certain);
        EXPECT_EQ(p.probed, d.certainty != Certainty::Certain);
        EXPECT_EQ(sim().readChip(), bytes) << "the probe bytes were restored";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DetectContents, ::testing::ValuesIn(table),
                         [](const ::testing::TestParamInfo<Contents>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

} // namespace
} // namespace parvex::eeprom::testing
