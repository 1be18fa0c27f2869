// SPDX-License-Identifier: MIT
// What the harnesses of the image file parsers check alike: the text held in a heap area
// of exactly its size, and either an ImageFileError naming one of its lines or an image
// of sorted, separate, non-empty segments.
#pragma once

#include "FuzzSupport.h"
#include "Image.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

// The image `parse` makes of the input, checked; nothing when it refused the text.
template <class Parse>
std::optional<parvex::toolbox::Image> checkedImage(const uint8_t* data, size_t size, Parse parse) {
    const auto area = std::make_unique<char[]>(size);
    std::copy_n(data, size, area.get());
    const std::string_view text(area.get(), size);
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;

    parvex::toolbox::Image image;
    try {
        image = parse(text);
    } catch (const parvex::toolbox::ImageFileError& e) {
        FUZZ_CHECK(e.line() >= 1 && e.line() <= lines + 1,
                   "line " + std::to_string(e.line()) + " of " + std::to_string(lines));
        return std::nullopt;
    }
    for (size_t i = 0; i < image.size(); ++i) {
        FUZZ_CHECK(!image[i].bytes.empty(), "an empty segment");
        FUZZ_CHECK(i == 0 || image[i - 1].end() < image[i].address,
                   "segments touch or overlap at " + std::to_string(image[i].address));
    }
    return image;
}
