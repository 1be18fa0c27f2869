// SPDX-License-Identifier: MIT
// Progress, Ctrl+C and errors of the engine's long work.
#include "Work.h"

#include "Errors.h"
#include "Failures.h"

namespace parvex::py {

namespace pb = pybind11;

Work::Work(pb::object progress) : callback_(std::move(progress)) {
    if (!callback_.is_none() && !PyCallable_Check(callback_.ptr()))
        throw pb::type_error("progress must be callable as progress(done, total), or None");
    progress_.phase = [this](eeprom::Phase phase) { phase_ = phase; };
    if (!callback_.is_none())
        progress_.report = [this](uint64_t done, uint64_t total) {
            pb::gil_scoped_acquire gil;
            if (type_)
                return;
            try {
                callback_(done, total);
            } catch (pb::error_already_set& error) {
                error.restore();
                PyErr_Fetch(&type_, &value_, &traceback_);
            }
        };
    progress_.cancelled = [this] { return stopRequested(); };
}

Work::~Work() {
    // Destroyed with the GIL held: the Python objects are released here.
    Py_XDECREF(type_);
    Py_XDECREF(value_);
    Py_XDECREF(traceback_);
}

bool Work::stopRequested() {
    pb::gil_scoped_acquire gil;
    // Runs the handlers of signals that came meanwhile: Ctrl+C raises KeyboardInterrupt
    // here, in the main thread, as it would between two lines of a script.
    if (!type_ && PyErr_CheckSignals() != 0)
        PyErr_Fetch(&type_, &value_, &traceback_);
    return type_ != nullptr;
}

void Work::raise(const eeprom::EepromError& error, const Connection& connection,
                 const eeprom::ChipType& type) {
    using eeprom::Cause;
    const uint32_t device7 =
        eeprom::detail::deviceAddressOf(type, static_cast<uint32_t>(error.address()));
    const std::string phase = eeprom::phaseName(error.phase());
    if (error.cause() == Cause::Cancelled && type_ &&
        !PyErr_GivenExceptionMatches(type_, PyExc_KeyboardInterrupt)) {
        // The user's progress function failed: its own exception, as it was raised.
        PyErr_Restore(type_, value_, traceback_);
        type_ = value_ = traceback_ = nullptr;
        throw pb::error_already_set();
    }
    switch (error.cause()) {
    case Cause::Cancelled:
        raiseInterrupted(phase + " stopped by Ctrl+C after " + std::to_string(error.done()) +
                             " of " + std::to_string(error.total()) + " bytes",
                         error.done(), error.total(), phase);
    case Cause::Unplugged:
        connection.raiseGone(error.what());
    case Cause::NoDevice:
        raiseNak(error.what(), device7, 0);
    case Cause::DataNak:
        raiseNak(error.what(), device7, std::nullopt);
    case Cause::Mismatch:
        if (auto* verify = dynamic_cast<const eeprom::VerifyError*>(&error))
            raiseVerifyError(error.what(), differenceList(verify->comparison()));
        break;
    case Cause::LibraryError:
        break;
    }
    raiseError(error.what());
}

pb::list differenceList(const eeprom::Comparison& comparison) {
    pb::list list;
    for (const auto& d : comparison.differences)
        list.append(pb::make_tuple(d.address, d.expected, d.found));
    return list;
}

} // namespace parvex::py
