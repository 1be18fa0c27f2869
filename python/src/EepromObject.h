// SPDX-License-Identifier: MIT
// parvex.Eeprom: the 24-series chip on an adapter's bus, through the EEPROM engine that
// parvex-cli uses too: chunked reads, page-aligned writes with verify, blank check,
// erase, and detection of the fitted type.
#pragma once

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
    EepromObject(std::shared_ptr<Connection> connection, const std::string& type, bool probeWrite);

    const eeprom::ChipType& type() const { return *type_; }
    std::string certainty() const { return certainty_; }
    pybind11::list candidates() const;
    pybind11::list reasons() const;

    pybind11::bytes read(uint32_t start, std::optional<uint32_t> length, pybind11::object progress);
    pybind11::dict write(pybind11::handle data, uint32_t start, bool verify, bool changedOnly,
                         pybind11::object progress);
    pybind11::list verify(pybind11::handle data, uint32_t start, pybind11::object progress);
    pybind11::list blankCheck(pybind11::handle pattern, pybind11::object progress);
    pybind11::dict erase(pybind11::handle pattern, bool verify, pybind11::object progress);

private:
    template <class Call> auto run(Work& work, Call&& call);
    void checkWritable() const;

    std::shared_ptr<Connection> connection_;
    const eeprom::ChipType* type_ = nullptr;
    std::string certainty_ = "certain";
    std::vector<const eeprom::ChipType*> candidates_;
    std::vector<std::string> reasons_;
};

void bindEeprom(pybind11::module_& module);

} // namespace parvex::py
