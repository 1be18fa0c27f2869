// SPDX-License-Identifier: MIT
// Probe, scan and register access, each a raw transfer or the engine's scan.
#include "I2cHelpers.h"

#include "Bus.h"
#include "Detect.h"
#include "EepromError.h"
#include "Errors.h"
#include "Work.h"

#include <pybind11/stl.h>

#include <string>
#include <vector>

namespace parvex::py {

namespace pb = pybind11;
using namespace pybind11::literals;

namespace {

// Builds the register byte followed by the data. For example, register 10H with data [1, 2] gives
// b"\x10\x01\x02". Without data, it gives just the register byte, which the read helpers use as
// the write half of a write-then-read. The register range 0 ... 255 is checked first.
pb::bytes registerPrefixed(IntArg reg, pb::handle data = {}) {
    const auto address =
        static_cast<char>(unsignedArgument(reg, "register", 0xFF, "an 8-bit register, 0 ... 255"));
    std::string bytes(1, address);
    if (!data)
        return pb::bytes(bytes);
    // smbus2's callers pass a list of ints.
    if (PyList_Check(data.ptr()) || PyTuple_Check(data.ptr())) {
        // PyBytes_FromObject turns a list or tuple of ints into bytes and fails on any item
        // outside 0 ... 255. The stolen reference is null exactly when Python has set an error,
        // which is rethrown.
        const auto list = pb::reinterpret_steal<pb::object>(PyBytes_FromObject(data.ptr()));
        if (!list)
            throw pb::error_already_set();
        return pb::bytes(bytes + list.cast<std::string>());
    }
    // Any other object must be bytes-like; ByteView reads it in place and names the argument
    // "data" in its errors.
    ByteView view(data, "data");
    bytes.append(reinterpret_cast<const char*>(view.data()), view.size());
    return pb::bytes(bytes);
}

// Wraps a Python int as an IntArg, so a fixed read length can go through the same argument checks
// as a user's.
IntArg intArg(const pb::object& value) {
    return IntArg{value};
}

bool probe(I2c& i2c, IntArg addressArg) {
    const uint8_t address = i2cAddress(addressArg);
    Connection& connection = *i2c.connection();
    Adapter& adapter = connection.use();
    // The 7-bit address shifted left, with the write bit 0. For example, 50H becomes A0H. One byte
    // is sent and nothing is read.
    uint8_t first = static_cast<uint8_t>(address << 1);
    bool answered;
    {
        pb::gil_scoped_release released;
        // The GIL is released only for this one stream call. The adapter was taken from use()
        // while the GIL was held.
        answered = adapter.Corvane_StreamI2C(connection.index(), 1, &first, 0, nullptr);
    }
    // Silence is an answer, unless the adapter went away.
    if (!answered)
        connection.checkPlugged("I2C probe at " + hexAddress(address));
    // When the device stays silent, checkPlugged() either raises, because the adapter is gone or
    // the bus failed, or returns after a reopen. False then means that nothing acknowledged.
    return answered;
}

// Both bounds accept 0 ... 7FH, wider than the 08H ... 77H default. Equal bounds scan one address.
std::vector<uint8_t> scan(I2c& i2c, IntArg firstArg, IntArg lastArg) {
    const auto first = static_cast<uint8_t>(unsignedArgument(firstArg, "first", 0x7F));
    const auto last = static_cast<uint8_t>(unsignedArgument(lastArg, "last", 0x7F));
    if (first > last)
        throw pb::value_error("first must not be above last");
    Connection& connection = *i2c.connection();
    Adapter& adapter = connection.use();
    Work work{pb::none()};
    try {
        pb::gil_scoped_release released;
        return eeprom::scan(adapter, connection.index(), first, last, work.progress());
    } catch (const eeprom::EepromError& error) {
        if (error.cause() == eeprom::Cause::Unplugged) {
            // Removal is raised as NotPlugged in the engine's words, after the connection is
            // marked for reopening at its next use.
            connection.noteLost();
            connection.raiseGone(error.what());
        }
        // The scan has no chip type, so the first of the table stands in for the message.
        work.raise(error, connection, eeprom::chipTypes()[0]);
    }
}

} // namespace

void bindI2cHelpers(pb::module_& m) {
    // Takes the I2c class already registered on the module, so that class must be bound before
    // this runs.
    pb::class_<I2c> i2c = pb::reinterpret_borrow<pb::class_<I2c>>(m.attr("I2c"));
    i2c.def("probe", &probe, "address"_a,
            "True when a device acknowledges the 7-bit ``address``: a start, the address "
            "with the write bit, a stop, as i2cdetect probes (nothing changes on an EEPROM).")
        .def("scan", &scan, "first"_a = 0x08, "last"_a = 0x77,
             "The addresses from ``first`` to ``last`` that acknowledge a probe, as a list; "
             "by default 08H ... 77H, the range i2cdetect scans.")
        .def(
            "read_byte_data",
            [](I2c& self, IntArg address, IntArg reg) {
                // The write sends the register byte, and the read asks for exactly one byte, which
                // is returned as an int.
                const std::string byte =
                    self.transfer(address, {registerPrefixed(reg)}, intArg(pb::int_(1)));
                return static_cast<uint8_t>(byte[0]);
            },
            "address"_a, "register"_a,
            "The byte at ``register`` (writes it, then reads one byte after a repeated "
            "start), as smbus2's read_byte_data.")
        .def(
            "write_byte_data",
            [](I2c& self, IntArg address, IntArg reg, IntArg value) {
                // The value is range-checked as 0 ... 255 before it becomes the one data byte
                // after the register.
                const uint8_t byte = static_cast<uint8_t>(unsignedArgument(value, "value", 0xFF));
                const std::string data(1, static_cast<char>(byte));
                self.write(address, {registerPrefixed(reg, pb::bytes(data))});
            },
            "address"_a, "register"_a, "value"_a,
            "Writes ``value`` (0 ... 255) at ``register``, as smbus2's write_byte_data.")
        .def(
            "read_i2c_block_data",
            [](I2c& self, IntArg address, IntArg reg, IntArg length) {
                // The bytes read become a list of ints, as smbus2's callers expect.
                const std::string bytes = self.transfer(address, {registerPrefixed(reg)}, length);
                return std::vector<uint8_t>(bytes.begin(), bytes.end());
            },
            "address"_a, "register"_a, "length"_a,
            "``length`` bytes from ``register`` as a list of ints, as smbus2's "
            "read_i2c_block_data.")
        .def(
            "write_i2c_block_data",
            [](I2c& self, IntArg address, IntArg reg, BytesLike data) {
                // The raw Python object is passed on, so that registerPrefixed accepts lists of
                // ints as well as bytes-like data.
                self.write(address, {registerPrefixed(reg, data.object)});
            },
            "address"_a, "register"_a, "data"_a,
            "Writes ``data`` (bytes-like, or a list of ints 0 ... 255) from ``register``, "
            "as smbus2's write_i2c_block_data.")
        .def(
            "read_from",
            [](I2c& self, IntArg address, IntArg reg, IntArg length) {
                // The same write-then-read as read_i2c_block_data, but the result stays bytes.
                return self.transfer(address, {registerPrefixed(reg)}, length);
            },
            "address"_a, "register"_a, "length"_a,
            "``length`` bytes from ``register`` as bytes, as pyftdi's read_from.")
        .def(
            "write_to",
            [](I2c& self, IntArg address, IntArg reg, BytesLike data) {
                // Identical to write_i2c_block_data: the register byte followed by the data, in
                // one write.
                self.write(address, {registerPrefixed(reg, data.object)});
            },
            "address"_a, "register"_a, "data"_a,
            "Writes ``data`` from ``register``, as pyftdi's write_to.");
}

} // namespace parvex::py
