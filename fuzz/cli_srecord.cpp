// SPDX-License-Identifier: MIT
// parseSRecord on any text, held in a heap area of exactly its size: either an
// ImageFileError naming a line of the text, or an image of sorted, separate, non-empty
// segments that formatSRecord writes out and parseSRecord reads back unchanged (or, past
// the 32-bit addresses S-records can hold, refuses to write).
#include "ImageText.h"

#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto image = checkedImage(data, size, parvex::toolbox::parseSRecord);
    if (!image)
        return 0;
    const bool fits = image->empty() || image->back().end() - 1 <= UINT32_MAX;
    std::string written;
    try {
        written = parvex::toolbox::formatSRecord(*image);
    } catch (const std::invalid_argument&) {
        FUZZ_CHECK(!fits, "an image within 32 bits was refused");
        return 0;
    }
    FUZZ_CHECK(fits, "an image past FFFFFFFFH was written");
    FUZZ_CHECK(parvex::toolbox::parseSRecord(written) == *image,
               "the image written did not come back:\n" + written);
    return 0;
}
