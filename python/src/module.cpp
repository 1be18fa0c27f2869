// SPDX-License-Identifier: MIT
// The compiled part of the parvex package, parvex._parvex; parvex/__init__.py makes
// the package's face from it.
#include "AdapterObject.h"
#include "Bus.h"
#include "EepromObject.h"
#include "I2cHelpers.h"
#include "ImageFiles.h"
#include "Library.h"
#include "PlugEvents.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <vector>

namespace {

// The yardstick of i2c.transfer's cost (bench/python): the same stream call `count` times
// from C++, without Python; seconds a call.
double timeStream(uint32_t index, uint8_t address, pybind11::bytes write, uint32_t read,
                  uint32_t count) {
    Adapter& adapter = parvex::py::library();
    const std::string bytes = write;
    std::vector<uint8_t> out{static_cast<uint8_t>(address << 1)};
    out.insert(out.end(), bytes.begin(), bytes.end());
    std::vector<uint8_t> in(read);
    pybind11::gil_scoped_release released;
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < count; ++i)
        adapter.Corvane_StreamI2C(index, static_cast<uint32_t>(out.size()), out.data(), read,
                                  in.data());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() / count;
}

} // namespace

PYBIND11_MODULE(_parvex, m) {
    m.doc() = "The compiled core of parvex; use the package parvex.";
    m.attr("__version__") = PARVEX_VERSION;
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
    m.def("_time_stream", &timeStream,
          "Seconds one library stream call takes, made from C++; for the benchmark.");
    m.def("_shut_down", &parvex::py::shutDownPlugEvents,
          "Stops the plug callbacks; registered with atexit by the package.");
}
