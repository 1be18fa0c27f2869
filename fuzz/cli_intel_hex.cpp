// SPDX-License-Identifier: MIT
// parseIntelHex on any text, held in a heap area of exactly its size: either a
// HexFileError naming a line of the text, or an image of sorted, separate, non-empty
// segments that formatIntelHex writes out and parseIntelHex reads back unchanged.
#include "ImageText.h"

using parvex::toolbox::Image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto image = checkedImage(data, size, parvex::toolbox::parseIntelHex);
    if (!image)
        return 0;
    for (const auto& segment : *image) {
        const Image again = parvex::toolbox::parseIntelHex(parvex::toolbox::formatIntelHex(
            segment.address, segment.bytes.data(), segment.bytes.size()));
        FUZZ_CHECK(again.size() == 1 && again[0] == segment,
                   "segment at " + std::to_string(segment.address) + " did not come back");
    }
    return 0;
}
