// SPDX-License-Identifier: MIT
// parvex.Eeprom: the 24-series chip on an adapter's bus, through the EEPROM engine that
// parvex-cli uses too: chunked reads, page-aligned writes with verify, blank check,
// erase, and detection of the fitted type.
#pragma once

#include "Arguments.h"
#include "Buffers.h"
#include "Connection.h"
#include "Eeprom.h"
#include "Work.h"

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string>

namespace parvex::py {

class EepromObject {
public:
    // A named type is checked against the chip at the first work or the first look at
    // certainty, candidates or reasons; `force` goes on where the chip contradicts it.
    EepromObject(std::shared_ptr<Connection> connection, const std::string& type, bool probeWrite,
                 bool force);

    const eeprom::ChipType& type() const { return *type_; }
    std::string certainty();
    pybind11::list candidates();
    pybind11::list reasons();

    pybind11::bytes read(IntArg start, std::optional<IntArg> length, pybind11::object progress);
    pybind11::dict write(BytesLike data, IntArg start, bool verify, bool changedOnly,
                         pybind11::object progress);
    pybind11::list verify(BytesLike data, IntArg start, pybind11::object progress);
    pybind11::list blankCheck(BytesLike pattern, pybind11::object progress);
    pybind11::dict erase(BytesLike pattern, bool verify, pybind11::object progress);

private:
    template <class Call> auto run(Work& work, Call&& call);
    void checkWritable() const;
    uint32_t startOf(IntArg start) const; // raises ValueError past the end
    // The verdict on a named type, once (reads only).
    void checkType();
    // Raises before any work on a type the chip contradicts, unless forced.
    void requireType();

    std::shared_ptr<Connection> connection_;
    const eeprom::ChipType* type_ = nullptr;
    bool named_ = false;  // a type given rather than detected
    bool checked_ = true; // false for a named type until checkType()
    bool force_ = false;
    bool contradicted_ = false;
    std::string verdict_; // the check's sentence
    std::string certainty_ = "certain";
    std::vector<const eeprom::ChipType*> candidates_;
    std::vector<std::string> reasons_;
};

void bindEeprom(pybind11::module_& module);

} // namespace parvex::py
