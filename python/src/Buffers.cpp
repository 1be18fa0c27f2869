// SPDX-License-Identifier: MIT
// Bytes-like arguments and bytes results.
#include "Buffers.h"

#include <string>

namespace parvex::py {

namespace pb = pybind11;

ByteView::ByteView(pb::handle object, const char* argument) {
    // A str has no buffer, so it is refused here with the rest: text is not bytes.
    if (PyObject_GetBuffer(object.ptr(), &view_, PyBUF_SIMPLE) != 0) {
        PyErr_Clear();
        if (PyObject_CheckBuffer(object.ptr()))
            throw pb::type_error(std::string(argument) + " must be a contiguous buffer");
        throw pb::type_error(std::string(argument) +
                             " must be bytes-like (bytes, bytearray or memoryview), not " +
                             Py_TYPE(object.ptr())->tp_name);
    }
}

ByteView::~ByteView() {
    PyBuffer_Release(&view_);
}

NewBytes::NewBytes(size_t size)
    : bytes_(pb::reinterpret_steal<pb::bytes>(
          PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size)))) {
    if (!bytes_)
        throw pb::error_already_set();
}

uint8_t* NewBytes::data() {
    return reinterpret_cast<uint8_t*>(PyBytes_AS_STRING(bytes_.ptr()));
}

} // namespace parvex::py
