// SPDX-License-Identifier: MIT
// Checking integer arguments.
#include "Arguments.h"

namespace parvex::py {

namespace pb = pybind11;

uint32_t unsignedArgument(IntArg value, const char* name, uint32_t max, const std::string& range) {
    PyObject* object = value.object.ptr();
    // bool is checked first because it is a subclass of int and passes PyIndex_Check; __index__
    // objects such as numpy integers pass.
    if (PyBool_Check(object) || !PyIndex_Check(object))
        throw pb::type_error(std::string(name) + " must be an int, not " +
                             Py_TYPE(object)->tp_name);
    const auto number = pb::reinterpret_steal<pb::object>(PyNumber_Index(object));
    if (!number)
        throw pb::error_already_set();
    int overflow = 0;
    // Values beyond long long set overflow instead of raising, so they fall through to the
    // ValueError below.
    const long long n = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (n == -1 && PyErr_Occurred())
        throw pb::error_already_set();
    // For example, with max 127, the value 128 raises "address must be a 7-bit I2C address, 0 ...
    // 127 (7FH), not 128".
    if (overflow == 0 && n >= 0 && static_cast<unsigned long long>(n) <= max)
        return static_cast<uint32_t>(n);
    throw pb::value_error(std::string(name) + " must be " +
                          (range.empty() ? "0 ... " + std::to_string(max) : range) + ", not " +
                          pb::str(number).cast<std::string>());
}

} // namespace parvex::py
