// SPDX-License-Identifier: MIT
// Bytes in and bytes out: any object with a contiguous buffer (bytes, bytearray,
// memoryview, array) is read in place, and results are built as bytes without a copy.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>

namespace parvex::py {

// A bytes-like argument as it came, checked by ByteView; "bytes-like" in signatures
// (pybind11's own handle would show as "handle").
struct BytesLike {
    pybind11::handle object;
};

// A read-only view of a bytes-like argument, held for as long as this object lives (a
// bytearray cannot be resized meanwhile, so the bytes stay put while the GIL is released).
class ByteView {
public:
    ByteView(pybind11::handle object, const char* argument);
    ByteView(BytesLike object, const char* argument) : ByteView(object.object, argument) {}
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

namespace pybind11::detail {

template <> struct type_caster<parvex::py::BytesLike> {
    PYBIND11_TYPE_CASTER(parvex::py::BytesLike, const_name("bytes-like"));
    bool load(handle source, bool) {
        value.object = source;
        return true;
    }
    static handle cast(const parvex::py::BytesLike& arg, return_value_policy, handle) {
        return arg.object.inc_ref();
    }
};

} // namespace pybind11::detail
