// SPDX-License-Identifier: MIT
// The chip: each call checks its arguments, runs the engine without the GIL and turns
// the engine's failures into parvex's exceptions.
#include "EepromObject.h"

#include "AdapterObject.h"
#include "Buffers.h"
#include "Detect.h"
#include "Errors.h"
#include "TypePolicy.h"

#include <pybind11/stl.h>

#include <limits>
#include <stdexcept>
#include <utility>

namespace parvex::py {

namespace pb = pybind11;
using namespace pybind11::literals;

namespace {

// Converts the engine's report into the dict that write() and erase() return, with the four keys
// the write docstring names.
pb::dict reportDict(const eeprom::WriteReport& report) {
    return pb::dict("bytes"_a = report.bytes, "pages_written"_a = report.pagesWritten,
                    "pages_unchanged"_a = report.pagesUnchanged, "verified"_a = report.verified);
}

// Wraps the caller's bytes as a one-segment image at `start`. For example, 4 bytes at start 100H
// give one segment {100H, those 4 bytes}. Empty data gives an empty image, so checkWithin has
// nothing to check and the engine gets no segment to write or compare.
eeprom::Image imageOf(BytesLike data, uint32_t start, const char* argument) {
    ByteView bytes(data, argument);
    eeprom::Image image;
    if (bytes.size() > 0)
        image.push_back({start, std::vector<uint8_t>(bytes.data(), bytes.data() + bytes.size())});
    return image;
}

// Blank check and erase repeat the pattern across the whole chip, so an empty pattern is refused
// here as a ValueError rather than passed to the engine.
std::vector<uint8_t> patternOf(BytesLike pattern) {
    ByteView bytes(pattern, "pattern");
    if (bytes.size() == 0)
        throw pb::value_error("the pattern needs at least one byte");
    return {bytes.data(), bytes.data() + bytes.size()};
}

// Addresses within the chip, checked before the type check touches the bus.
void checkSpan(const eeprom::ChipType& type, uint64_t start, uint64_t length) {
    // The engine reports an address range past the chip as std::out_of_range; Python callers get
    // it as ValueError, like the other argument errors.
    try {
        eeprom::checkRange(type, start, length);
    } catch (const std::out_of_range& error) {
        throw pb::value_error(error.what());
    }
}

// Checks every segment against the chip's size; with imageOf's single segment that is one check.
void checkWithin(const eeprom::Image& image, const eeprom::ChipType& type) {
    for (const eeprom::Segment& s : image)
        checkSpan(type, s.address, s.bytes.size());
}

} // namespace

// Takes the adapter through use() while the GIL is still held, so a closed connection raises
// ValueError and a replugged adapter is reopened before the work starts. The chip object is built
// for each call with the current type. The GIL is released only inside the try block, and
// `released` is destroyed before any handler runs, so the handlers hold the GIL again when they
// build Python exceptions. An Unplugged failure marks the connection lost, so the next use()
// reopens it.
template <class Call> auto EepromObject::run(Work& work, Call&& call) {
    Adapter& adapter = connection_->use();
    eeprom::Eeprom chip(adapter, connection_->index(), *type_);
    try {
        pb::gil_scoped_release released;
        return call(chip);
    } catch (const eeprom::EepromError& error) {
        if (error.cause() == eeprom::Cause::Unplugged)
            connection_->noteLost();
        work.raise(error, *connection_, *type_);
    } catch (const std::out_of_range& error) {
        throw pb::value_error(error.what());
    }
}

// A named type is only looked up here, without touching the bus. checked_ is set false so that the
// first look at certainty, candidates or reasons, or the first work, runs checkType().
EepromObject::EepromObject(std::shared_ptr<Connection> connection, const std::string& type,
                           bool probeWrite, bool force)
    : connection_(std::move(connection)), force_(force) {
    if (type != "auto") {
        type_ = eeprom::findChipType(type);
        if (!type_)
            throw pb::value_error("unknown chip type \"" + type + "\": " + eeprom::chipTypeHint() +
                                  ", or \"auto\"");
        checked_ = false;
        named_ = true;
        return;
    }
    // "auto" detects at construction, with the GIL released and no user progress callback. No type
    // is known yet, so a failure is reported with the first chip type of the table.
    Adapter& adapter = connection_->use();
    Work work{pb::none()};
    eeprom::Detection found;
    try {
        pb::gil_scoped_release released;
        found = eeprom::detect(adapter, connection_->index(), {probeWrite}, work.progress());
    } catch (const eeprom::EepromError& error) {
        if (error.cause() == eeprom::Cause::Unplugged)
            connection_->noteLost();
        work.raise(error, *connection_, eeprom::chipTypes()[0]);
    }
    // When the detection names no type, the user must name one. In that case the object is never
    // built.
    if (!found.type)
        raiseError("the fitted chip could not be told: name its type");
    // checked_ keeps its default of true, so checkType() never runs for a detected type. named_
    // stays false, so checkWritable() allows writes only when this certainty is "certain".
    type_ = found.type;
    certainty_ = eeprom::certaintyName(found.certainty);
    candidates_ = found.candidates;
    reasons_ = found.reasons;
}

// Runs at most once per object: checked_ is set only at the end, so a call that raises leaves it
// false, and the next look or work tries the check again.
void EepromObject::checkType() {
    if (checked_)
        return;
    Adapter& adapter = connection_->use();
    Work work{pb::none()}; // hears Ctrl+C; the user's progress is for the work itself
    std::optional<eeprom::TypeVerdict> verdict;
    try {
        pb::gil_scoped_release released;
        verdict = eeprom::checkType(adapter, connection_->index(), *type_, work.progress());
    } catch (const eeprom::EepromError& error) {
        if (error.cause() == eeprom::Cause::Unplugged)
            connection_->noteLost();
        work.raise(error, *connection_, *type_);
    }
    // Confirmed gives "certain". Unproven takes the check's own detection certainty when that
    // detection found this same type, else "unknown". Contradicted sets contradicted_, which makes
    // requireType() refuse work.
    const eeprom::Detection& found = verdict->found;
    switch (verdict->fit) {
    case eeprom::TypeFit::Confirmed:
        certainty_ = "certain";
        break;
    case eeprom::TypeFit::Unproven:
        certainty_ = found.type && *found.type == *type_ ? eeprom::certaintyName(found.certainty)
                                                         : "unknown";
        break;
    case eeprom::TypeFit::Contradicted:
        certainty_ = "contradicted";
        contradicted_ = true;
        break;
    }
    // The verdict's sentence is added after the detection's reasons, so it comes last in
    // reasons(). It is also kept in verdict_ for the message of requireType().
    candidates_ = found.candidates;
    reasons_ = found.reasons;
    reasons_.push_back(verdict->reason);
    verdict_ = verdict->reason;
    checked_ = true;
}

// Every work method calls this after its own argument checks. Bad arguments therefore raise
// ValueError before the type check reads the chip.
void EepromObject::requireType() {
    checkType();
    // Work framed for another type reaches other cells than the user means.
    if (contradicted_ && !force_)
        raiseError(verdict_ + "; name the type fitted, or pass force=True to eeprom() to go on "
                              "all the same");
}

// The certainty property can do bus traffic for a named type, because it runs the check on its
// first look.
std::string EepromObject::certainty() {
    checkType();
    return certainty_;
}

// When the detection ruled out no alternative (an empty candidates_), the list holds just the
// current type.
pb::list EepromObject::candidates() {
    checkType();
    pb::list list;
    for (const auto* type : candidates_.empty() ? std::vector{type_} : candidates_)
        list.append(std::string(type->name));
    return list;
}

// Also runs the type check first, so a named type's reasons include the verdict.
pb::list EepromObject::reasons() {
    checkType();
    pb::list list;
    for (const auto& reason : reasons_)
        list.append(reason);
    return list;
}

// Does not call checkType(). For a named type, named_ passes here and the contradiction is caught
// later by requireType(). write() and erase() call this first, before their arguments are read.
void EepromObject::checkWritable() const {
    // A write framed for the wrong type lands at other addresses than the user meant. A
    // named type is checked by requireType().
    if (!named_ && certainty_ != "certain")
        raiseError("the detection found the " + std::string(type_->name) + " only " + certainty_ +
                   "; name the type, or detect with probe_write=True, to write");
}

// The upper bound is the capacity itself, so start may equal the chip's end. For example, on a
// 256-byte chip start 256 is accepted, and read() then reads 0 bytes by default.
uint32_t EepromObject::startOf(IntArg startArg) const {
    return unsignedArgument(startArg, "start", type_->capacity,
                            "0 ... " + std::to_string(type_->capacity) + " (the end of the " +
                                std::string(type_->name) + ")");
}

// Without a length, it reads to the end of the chip. For example, capacity 256 and start 16 give
// 240 bytes. An explicit length may be any uint32 value here; checkSpan then rejects any span past
// the end.
pb::bytes EepromObject::read(IntArg startArg, std::optional<IntArg> length, pb::object progress) {
    const uint32_t start = startOf(startArg);
    const uint32_t count =
        length ? unsignedArgument(*length, "length", std::numeric_limits<uint32_t>::max())
               : type_->capacity - start;
    checkSpan(*type_, start, count);
    Work work(std::move(progress));
    requireType();
    std::vector<uint8_t> bytes =
        run(work, [&](eeprom::Eeprom& chip) { return chip.read(start, count, work.progress()); });
    return pb::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The order is the writability check, argument checks, range check, type check, and then the bus
// work. A write refused for uncertainty therefore reports that before any argument error.
pb::dict EepromObject::write(BytesLike data, IntArg start, bool verify, bool changedOnly,
                             pb::object progress) {
    checkWritable();
    const eeprom::Image image = imageOf(data, startOf(start), "data");
    checkWithin(image, *type_);
    Work work(std::move(progress));
    requireType();
    const auto report = run(work, [&](eeprom::Eeprom& chip) {
        return chip.write(image, {verify, changedOnly}, work.progress());
    });
    return reportDict(report);
}

// Reads only, so there is no checkWritable(). Each byte where the chip differs becomes an
// (address, expected, found) entry.
pb::list EepromObject::verify(BytesLike data, IntArg start, pb::object progress) {
    const eeprom::Image image = imageOf(data, startOf(start), "data");
    checkWithin(image, *type_);
    Work work(std::move(progress));
    requireType();
    const auto comparison =
        run(work, [&](eeprom::Eeprom& chip) { return chip.verify(image, work.progress()); });
    return differenceList(comparison);
}

// Compares the whole chip with the pattern repeated from address 0. No start or length is taken.
pb::list EepromObject::blankCheck(BytesLike pattern, pb::object progress) {
    const std::vector<uint8_t> bytes = patternOf(pattern);
    Work work(std::move(progress));
    requireType();
    const auto comparison =
        run(work, [&](eeprom::Eeprom& chip) { return chip.blankCheck(bytes, work.progress()); });
    return differenceList(comparison);
}

// changed-only is always off for erase: every page is written with the pattern.
pb::dict EepromObject::erase(BytesLike pattern, bool verify, pb::object progress) {
    checkWritable();
    const std::vector<uint8_t> bytes = patternOf(pattern);
    Work work(std::move(progress));
    requireType();
    const auto report = run(work, [&](eeprom::Eeprom& chip) {
        return chip.erase(bytes, {verify, false}, work.progress());
    });
    return reportDict(report);
}

void bindEeprom(pb::module_& m) {
    pb::class_<EepromObject>(m, "Eeprom",
                             R"(A 24-series EEPROM on the adapter's bus (Adapter.eeprom()).

Reads and writes go in chunks (whole pages for writes, polled for the chip's acknowledge
after each), with the GIL released: other Python threads run meanwhile. Each long call
takes ``progress``, called as ``progress(done, total)`` after each chunk, and stops at the
next chunk on Ctrl+C, raising parvex.Interrupted with how far it got.
Addresses, block bits and address bytes follow the chip type.)")
        .def_property_readonly(
            "type", [](const EepromObject& e) { return std::string(e.type().name); },
            "The chip type, e.g. \"24C256\".")
        .def_property_readonly(
            "size", [](const EepromObject& e) { return e.type().capacity; }, "Bytes.")
        .def_property_readonly(
            "page_size", [](const EepromObject& e) { return e.type().pageSize; },
            "Bytes one page write holds.")
        .def_property_readonly(
            "address_bytes", [](const EepromObject& e) { return e.type().addressBytes; },
            "Cell address bytes after the device address (1 or 2).")
        .def_property_readonly(
            "certainty", &EepromObject::certainty,
            "For \"auto\", how sure the detection is: \"certain\", \"probable\" or "
            "\"unknown\". For a named type, how the chip bears it out (read at the first look "
            "or work): \"certain\" when it confirms the type, \"probable\" or \"unknown\" "
            "when its contents cannot show it, \"contradicted\" when it rules it out.")
        .def_property_readonly("candidates", &EepromObject::candidates,
                               "Every type the detection or the check could not rule out.")
        .def_property_readonly("reasons", &EepromObject::reasons,
                               "How the detection or the check found the type, a sentence each.")
        .def("read", &EepromObject::read, "start"_a = 0, "length"_a = pb::none(), pb::kw_only(),
             "progress"_a = pb::none(),
             "read(start=0, length=None, *, progress=None) -> bytes\n\n``length`` bytes from "
             "``start``; by default to the end of the chip.")
        .def("write", &EepromObject::write, "data"_a, "start"_a = 0, pb::kw_only(),
             "verify"_a = true, "changed_only"_a = false, "progress"_a = pb::none(),
             "write(data, start=0, *, verify=True, changed_only=False, progress=None) -> dict"
             "\n\nWrites ``data`` at ``start``, page by page, then reads it back and raises "
             "VerifyError when it differs. ``changed_only`` reads first and writes only the "
             "pages that differ. Returns {'bytes', 'pages_written', 'pages_unchanged', "
             "'verified'}.")
        .def("verify", &EepromObject::verify, "data"_a, "start"_a = 0, pb::kw_only(),
             "progress"_a = pb::none(),
             "verify(data, start=0, *, progress=None) -> list\n\nEvery byte where the chip "
             "differs from ``data``, as (address, expected, found); empty when equal.")
        .def("blank_check", &EepromObject::blankCheck, "pattern"_a = pb::bytes("\xff", 1),
             pb::kw_only(), "progress"_a = pb::none(),
             "blank_check(pattern=b'\\xff', *, progress=None) -> list\n\nThe bytes of the "
             "whole chip that differ from ``pattern`` repeated from address 0, as (address, "
             "expected, found); empty when the chip is blank.")
        .def("erase", &EepromObject::erase, "pattern"_a = pb::bytes("\xff", 1), pb::kw_only(),
             "verify"_a = true, "progress"_a = pb::none(),
             "erase(pattern=b'\\xff', *, verify=True, progress=None) -> dict\n\nFills the "
             "whole chip with ``pattern`` repeated, as write() does.")
        .def("__repr__", [](const EepromObject& e) {
            // Shows only the chip type, not the adapter or the certainty.
            return "<parvex.Eeprom " + std::string(e.type().name) + ">";
        });

    // Adapter.eeprom(), defined here so that the Adapter knows nothing of the engine.
    pb::object adapterClass = m.attr("Adapter");
    // Added to the already registered Adapter class. pybind11's sibling argument passes along any
    // existing attribute of that name, so overload chaining sees it.
    adapterClass.attr("eeprom") = pb::cpp_function(
        [](AdapterObject& adapter, const std::string& type, bool probeWrite, bool force) {
            // A closed adapter raises ValueError here, before any lookup or detection.
            adapter.connection()->checkOpen();
            // The Eeprom shares the adapter's Connection through the shared_ptr, so closing the
            // adapter also closes the chip's use of it.
            return EepromObject(adapter.connection(), type, probeWrite, force);
        },
        pb::name("eeprom"), pb::is_method(adapterClass),
        pb::sibling(pb::getattr(adapterClass, "eeprom", pb::none())), "type"_a = "auto",
        pb::kw_only(), "probe_write"_a = false, "force"_a = false,
        R"(eeprom(type="auto", *, probe_write=False, force=False) -> Eeprom

The EEPROM on the bus, as a chip of ``type``: "24C01" ... "24C4096", or a maker's part
name for one (AT24C02, 24LC256, M24C64 ...). A named type is checked against the chip,
by reading only, before the first work: where the chip's answers rule the type out
(``certainty`` "contradicted"), read, write, verify, blank_check and erase raise
parvex.Error before the first byte, unless ``force=True``. "auto" finds the fitted type
from how the chip answers, without writing; ``certainty`` says how sure that is, and a
chip found only "probable" or "unknown" (a blank one hides its size; bytes alike across
a size boundary may be a larger chip's) is not written to. With ``probe_write=True`` the
detection may write one byte per size boundary and restore it.)");
}

} // namespace parvex::py
