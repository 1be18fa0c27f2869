// SPDX-License-Identifier: MIT
// Loading and saving chip images (binary, Intel HEX, S-records) through the toolbox.
#pragma once

#include <pybind11/pybind11.h>

namespace parvex::py {

void bindImageFiles(pybind11::module_& module);

} // namespace parvex::py
