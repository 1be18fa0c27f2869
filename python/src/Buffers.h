// SPDX-License-Identifier: MIT
// Bytes in and bytes out: any object with a contiguous buffer (bytes, bytearray,
// memoryview, array) is read in place, and results are built as bytes without a copy.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>

namespace parvex::py {

// A read-only view of a bytes-like argument, held for as long as this object lives (a
// bytearray cannot be resized meanwhile, so the bytes stay put while the GIL is released).
class ByteView {
public:
    ByteView(pybind11::handle object, const char* argument);
    ~ByteView();
    ByteView(const ByteView&) = delete;
    ByteView& operator=(const ByteView&) = delete;

    const uint8_t* data() const { return static_cast<const uint8_t*>(view_.buf); }
    size_t size() const { return static_cast<size_t>(view_.len); }

private:
    Py_buffer view_{};
};

// A new bytes object of `size` bytes, to be filled through data() before it is handed
// to Python (filling needs no GIL: nobody else sees it yet).
class NewBytes {
public:
    explicit NewBytes(size_t size);
    uint8_t* data();
    pybind11::bytes take() { return std::move(bytes_); }

private:
    pybind11::bytes bytes_;
};

} // namespace parvex::py
