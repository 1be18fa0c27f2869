// SPDX-License-Identifier: MIT
// The exception classes live in Python (parvex/errors.py), where their attributes and
// docstrings are plain to read; this file only builds and raises them.
#include "Errors.h"

#include "Library.h"

#include <cstdio>

namespace parvex::py {

namespace {

pb::object errorClass(const char* name) {
    return pb::module_::import("parvex.errors").attr(name);
}

[[noreturn]] void raise(pb::object error) {
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw pb::error_already_set();
}

} // namespace

std::string hexAddress(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*XH", digits, value);
    return text;
}

void raiseError(const std::string& message) {
    raise(errorClass("Error")(message));
}

void raiseError(const std::string& message, int code) {
    raise(errorClass("Error")(message, code));
}

void raiseBusNotThere(const std::string& message) {
    raise(errorClass("NotPlugged")(message));
}

void raiseLibraryNotFound(const std::string& message) {
    raise(errorClass("LibraryNotFound")(message));
}

void raiseNotPlugged(uint32_t index, const std::string& what) {
    // A library that tells why (a state folder open to other users) has its words shown.
    const std::string reason = lastLibraryFailure();
    raise(errorClass("NotPlugged")(what + ": adapter " + std::to_string(index) +
                                   (reason.empty() ? " is not plugged in (or cannot be opened)"
                                                   : " cannot be opened: " + reason)));
}

void raiseNak(const std::string& message, uint32_t address, std::optional<uint32_t> byteIndex) {
    pb::object index = byteIndex ? pb::object(pb::int_(*byteIndex)) : pb::object(pb::none());
    raise(errorClass("Nak")(message, address, index));
}

void raiseVerifyError(const std::string& message, pb::list differences) {
    raise(errorClass("VerifyError")(message, differences));
}

void raiseInterrupted(const std::string& message, uint64_t done, uint64_t total,
                      const std::string& phase) {
    raise(errorClass("Interrupted")(message, done, total, phase));
}

} // namespace parvex::py
