// SPDX-License-Identifier: MIT
// parseIntelHex on any text, held in a heap area of exactly its size: either a
// HexFileError naming a line of the text, or an image of sorted, separate, non-empty
// segments that formatIntelHex writes out and parseIntelHex reads back unchanged.
#include "FuzzSupport.h"
#include "Image.h"

#include <algorithm>
#include <memory>

using parvex::toolbox::HexFileError;
using parvex::toolbox::Image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto area = std::make_unique<char[]>(size);
    std::copy_n(data, size, area.get());
    const std::string_view text(area.get(), size);
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;

    Image image;
    try {
        image = parvex::toolbox::parseIntelHex(text);
    } catch (const HexFileError& e) {
        FUZZ_CHECK(e.line() >= 1 && e.line() <= lines + 1,
                   "line " + std::to_string(e.line()) + " of " + std::to_string(lines));
        return 0;
    }
    for (size_t i = 0; i < image.size(); ++i) {
        FUZZ_CHECK(!image[i].bytes.empty(), "an empty segment");
        FUZZ_CHECK(i == 0 || image[i - 1].end() < image[i].address,
                   "segments touch or overlap at " + std::to_string(image[i].address));
    }
    for (const auto& segment : image) {
        const Image again = parvex::toolbox::parseIntelHex(parvex::toolbox::formatIntelHex(
            segment.address, segment.bytes.data(), segment.bytes.size()));
        FUZZ_CHECK(again.size() == 1 && again[0] == segment,
                   "segment at " + std::to_string(segment.address) + " did not come back");
    }
    return 0;
}
