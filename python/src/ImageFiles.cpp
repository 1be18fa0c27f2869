// SPDX-License-Identifier: MIT
// Image files through the toolbox, as parvex-cli reads and writes them: binary, Intel
// HEX and S-records, written whole or not at all. parvex/image.py is the face of these.
#include "ImageFiles.h"

#include "Buffers.h"
#include "Files.h"
#include "Image.h"

#include <pybind11/stl.h>

#include <optional>
#include <string>

namespace parvex::py {

namespace pb = pybind11;
using namespace pybind11::literals;

namespace {

toolbox::FileFormat formatOf(const std::string& path, const std::optional<std::string>& name) {
    if (!name)
        return toolbox::fileFormatOfName(path);
    const auto format = toolbox::parseFileFormat(*name);
    if (!format || *format == toolbox::FileFormat::Dump)
        throw pb::value_error("unknown image format \"" + *name +
                              "\": \"bin\", \"ihex\" or \"srec\"");
    return *format;
}

// The toolbox's errors name the file and the line; they become parvex.Error, as any
// other failure of the package. OSError would lose the line of a malformed record.
template <class Call> auto guarded(Call&& call) {
    try {
        return call();
    } catch (const toolbox::FileError& error) {
        PyErr_SetString(pb::module_::import("parvex.errors").attr("Error").ptr(), error.what());
    } catch (const toolbox::ImageFileError& error) {
        PyErr_SetString(pb::module_::import("parvex.errors").attr("Error").ptr(), error.what());
    } catch (const std::invalid_argument& error) {
        PyErr_SetString(PyExc_ValueError, error.what());
    }
    throw pb::error_already_set();
}

pb::list load(const std::string& path, std::optional<std::string> format) {
    const toolbox::FileFormat kind = formatOf(path, format);
    const toolbox::Image image = guarded([&] {
        pb::gil_scoped_release released;
        return toolbox::loadImage(path, kind);
    });
    pb::list segments;
    for (const auto& segment : image)
        segments.append(pb::make_tuple(
            segment.address,
            pb::bytes(reinterpret_cast<const char*>(segment.bytes.data()), segment.bytes.size())));
    return segments;
}

void save(const std::string& path, pb::handle data, uint64_t start,
          std::optional<std::string> format) {
    const toolbox::FileFormat kind = formatOf(path, format);
    ByteView bytes(data, "data");
    toolbox::Image image;
    if (bytes.size() > 0)
        image.push_back({start, std::vector<uint8_t>(bytes.data(), bytes.data() + bytes.size())});
    guarded([&] {
        pb::gil_scoped_release released;
        toolbox::saveImage(path, kind, image);
        return 0;
    });
}

} // namespace

void bindImageFiles(pb::module_& m) {
    m.def("_image_load", &load, "path"_a, "format"_a = pb::none(),
          "The segments of an image file: [(address, bytes), ...].");
    m.def("_image_save", &save, "path"_a, "data"_a, "start"_a = 0, "format"_a = pb::none(),
          "Writes ``data`` at ``start`` to an image file.");
}

} // namespace parvex::py
