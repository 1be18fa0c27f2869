// SPDX-License-Identifier: MIT
// The compiled part of the parvex package, parvex._parvex; parvex/__init__.py makes
// the package's face from it.
#include "AdapterObject.h"
#include "Bus.h"
#include "EepromObject.h"
#include "EepromTypes.h"
#include "I2cHelpers.h"
#include "ImageFiles.h"
#include "Library.h"
#include "PlugEvents.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

namespace {

// The names of the chip types by their type numbers, from the one table.
pybind11::tuple eepromTypeNames() {
    std::vector<std::string> names;
    for (const corvane::ChipType& type : corvane::chipTypes())
        names.emplace_back(type.name);
    return pybind11::tuple(pybind11::cast(names));
}

} // namespace

PYBIND11_MODULE(_parvex, m) {
    m.doc() = "The compiled core of parvex; use the package parvex.";
    m.attr("__version__") = PARVEX_VERSION;
    m.attr("eeprom_types") = eepromTypeNames();
    parvex::py::bindBus(m);
    parvex::py::bindAdapter(m);
    parvex::py::bindEeprom(m);
    parvex::py::bindImageFiles(m);
    parvex::py::bindI2cHelpers(m);
    m.def("adapters", &parvex::py::openableAdapters,
          "adapters() -> list[int]\n\nThe indexes of the adapters (0 ... 15) that can be "
          "opened now: Adapter(index) opens each.");
    m.def("library_path", &parvex::py::libraryPath,
          "library_path() -> str\n\nThe file the adapter library was loaded from; "
          "'' when it cannot be loaded.");
    m.def("_close_all", &parvex::py::closeAllAdapters,
          "Closes every Adapter of the process; for the test fixture.");
    m.def("_shut_down", &parvex::py::shutDownPlugEvents,
          "Stops the plug callbacks; registered with atexit by the package.");
}
