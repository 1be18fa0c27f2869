// SPDX-License-Identifier: MIT
// Long work for Python: the engine's progress and cancel callbacks run on the thread that
// released the GIL, take it back for a moment to call the user's progress function and
// to let Python run its signal handlers (Ctrl+C), and remember an exception raised there,
// which stops the work at the next chunk and is raised when it has stopped.
#pragma once

#include "Connection.h"
#include "Eeprom.h"

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

namespace parvex::py {

class Work {
public:
    // `progress` is None or a callable taking (done, total).
    explicit Work(pybind11::object progress);
    ~Work();
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

    const eeprom::Progress& progress() const { return progress_; }

    // With the GIL held, after the engine threw: raises what fits. A stop by Ctrl+C
    // becomes parvex.Interrupted naming how far the work got; an exception of the user's
    // progress function is raised as it was; the engine's causes become parvex's errors.
    [[noreturn]] void raise(const eeprom::EepromError& error, const Connection& connection,
                            const eeprom::ChipType& type);

private:
    bool stopRequested(); // without the GIL

    pybind11::object callback_;
    eeprom::Progress progress_;
    PyObject* type_ = nullptr; // the exception that stopped the work
    PyObject* value_ = nullptr;
    PyObject* traceback_ = nullptr;
    eeprom::Phase phase_ = eeprom::Phase::Read;
};

// The differences as Python sees them: [(address, expected, found), ...].
pybind11::list differenceList(const eeprom::Comparison& comparison);

} // namespace parvex::py
