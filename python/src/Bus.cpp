// SPDX-License-Identifier: MIT
// Raw I2C and parallel-port transfers. Each call checks its arguments before the
// adapter is touched, runs the library call without the GIL and raises on failure.
#include "Bus.h"

#include "Buffers.h"
#include "Errors.h"

#include <string>
#include <vector>

namespace parvex::py {

namespace pb = pybind11;

namespace {

// Data longer than one raw transfer carries (see maxRawTransfer).
void checkLength(size_t length, const char* argument) {
    // For example, 8193 bytes of data raises a ValueError before the adapter is touched; exactly
    // 8192 passes.
    if (length > maxRawTransfer)
        throw pb::value_error(std::string(argument) + " is " + std::to_string(length) +
                              " bytes; one transfer carries at most " +
                              std::to_string(maxRawTransfer) +
                              " (as one i2c-dev message): " + "split it");
}

uint32_t lengthArgument(IntArg length, const char* argument) {
    // The range text replaces the default "0 ... 8192", so a length of 9000 is refused with the
    // reason attached.
    return unsignedArgument(length, argument, maxRawTransfer,
                            "0 ... " + std::to_string(maxRawTransfer) +
                                " (one transfer, as one i2c-dev message)");
}

} // namespace

uint8_t i2cAddress(IntArg address) {
    // The limit is 0x7F because the address is shifted left by one to make room for the R/W bit.
    return static_cast<uint8_t>(
        unsignedArgument(address, "address", 0x7F, "a 7-bit I2C address, 0 ... 127 (7FH)"));
}

// stream builds the bytes for the wire, runs the library call without the GIL and, on failure,
// probes the device address to choose between Nak and Error.
pb::bytes I2c::stream(const char* what, uint32_t address, const uint8_t* data, size_t size,
                      uint32_t readLength, bool readOnly) {
    Adapter& adapter = connection_->use();
    const uint32_t index = connection_->index();
    // The first byte on the wire is the device address with its R/W bit: a read alone
    // starts with the read bit; a write, or a write followed by a read after a repeated
    // start, with the write bit (the library adds the read address itself).
    std::vector<uint8_t> out;
    out.reserve(size + 1);
    // For example, address 0x50 gives 0xA0 for a write and 0xA1 for a read alone.
    out.push_back(static_cast<uint8_t>(address << 1 | (readOnly ? 1 : 0)));
    out.insert(out.end(), data, data + size);
    // The result bytes are created while the GIL is held; the library fills them after the
    // release, before Python sees them.
    NewBytes in(readLength);
    bool ok;
    {
        pb::gil_scoped_release released;
        // The cast cannot overflow: size is at most 8192, plus the address byte.
        ok = adapter.Corvane_StreamI2C(index, static_cast<uint32_t>(out.size()), out.data(),
                                       readLength, in.data());
    }
    if (ok)
        return in.take();

    const std::string message = std::string(what) + " at " + hexAddress(address) + " failed";
    // The connection is asked first, so an adapter that was pulled out is reported with this
    // message before any probe is sent.
    connection_->checkPlugged(message);
    // The library does not say which byte was refused: the device address alone, sent as
    // i2cdetect sends it (a start, the address, a stop; nothing that changes a device),
    // tells a missing device from a refused byte.
    uint8_t probe = static_cast<uint8_t>(address << 1);
    bool answers;
    {
        pb::gil_scoped_release released;
        // The probe is the address with the write bit and nothing to read.
        answers = adapter.Corvane_StreamI2C(index, 1, &probe, 0, nullptr);
    }
    // No answer to the bare address means no device at all, reported as a Nak on the first byte.
    if (!answers)
        raiseNak(message + ": no device acknowledges " + hexAddress(address), address, 0);
    // After an address that was taken, a read's bytes are the master's to acknowledge: only
    // written bytes can be refused. Nothing to blame on the bus, then, but the library.
    if (size == 0)
        raiseError(message + ": the device acknowledges its address; the library reported "
                             "the failure");
    raiseNak(message + ": the device acknowledges its address but refused a later byte "
                       "(write-protected, busy with a write, or not taking that many bytes)",
             address, std::nullopt);
}

// All arguments are checked, and the buffer is held by ByteView, before stream touches the
// adapter; the view keeps the bytes in place while the GIL is released.
void I2c::write(IntArg address, BytesLike data) {
    const uint8_t device = i2cAddress(address);
    ByteView bytes(data, "data");
    checkLength(bytes.size(), "data");
    stream("I2C write", device, bytes.data(), bytes.size(), 0, false);
}

pb::bytes I2c::read(IntArg address, IntArg length) {
    const uint8_t device = i2cAddress(address);
    return stream("I2C read", device, nullptr, 0, lengthArgument(length, "length"), true);
}

// A write of None, or an empty write with read > 0, becomes a plain read with the read bit set. An
// empty write with read 0 still reaches stream with the write bit: start, address, stop.
pb::bytes I2c::transfer(IntArg address, BytesLike write, IntArg read) {
    const uint8_t device = i2cAddress(address);
    const uint32_t readLength = lengthArgument(read, "read");
    if (write.object.is_none())
        return stream("I2C read", device, nullptr, 0, readLength, true);
    ByteView bytes(write, "write");
    checkLength(bytes.size(), "write");
    if (bytes.size() == 0 && readLength > 0)
        return stream("I2C read", device, nullptr, 0, readLength, true);
    return stream("I2C transfer", device, bytes.data(), bytes.size(), readLength, false);
}

namespace {

using ParallelRead = CorvaneBool (Adapter::*)(uint32_t, uint8_t*, uint32_t*);
using ParallelWrite = CorvaneBool (Adapter::*)(uint32_t, const uint8_t*, uint32_t*);

// The library takes the count to move through moved and writes back how many moved; success needs
// both a true result and every byte moved.
void parallelWrite(Connection& connection, ParallelWrite call, const char* what, BytesLike data) {
    ByteView bytes(data, "data");
    checkLength(bytes.size(), "data");
    Adapter& adapter = connection.use();
    const auto asked = static_cast<uint32_t>(bytes.size());
    uint32_t moved = asked;
    bool ok;
    {
        pb::gil_scoped_release released;
        ok = (adapter.*call)(connection.index(), bytes.data(), &moved);
    }
    if (ok && moved == asked)
        return;
    const std::string message = std::string(what) + " failed";
    connection.checkPlugged(message);
    // The call succeeded but moved fewer bytes, for example "EPP data write: 3 of 4 bytes
    // written".
    if (ok)
        raiseError(std::string(what) + ": " + std::to_string(moved) + " of " +
                   std::to_string(asked) + " bytes written");
    raiseError(message);
}

// length arrives already checked by lengthArgument, so the result bytes are at most 8192.
pb::bytes parallelRead(Connection& connection, ParallelRead call, const char* what,
                       uint32_t length) {
    Adapter& adapter = connection.use();
    NewBytes in(length);
    uint32_t moved = length;
    bool ok;
    {
        pb::gil_scoped_release released;
        ok = (adapter.*call)(connection.index(), in.data(), &moved);
    }
    // On a short read the partly filled bytes object is discarded, and only the error is raised.
    if (ok && moved == length)
        return in.take();
    const std::string message = std::string(what) + " failed";
    connection.checkPlugged(message);
    if (ok)
        raiseError(std::string(what) + ": " + std::to_string(moved) + " of " +
                   std::to_string(length) + " bytes read");
    raiseError(message);
}

uint32_t memAddress(IntArg address) {
    // Only MEM addresses 0 and 1 exist, so any other value is refused with what each one does.
    return unsignedArgument(address, "address", 1, "0 or 1 (0: the LEDs, 1: the switches)");
}

} // namespace

void Mem::write(IntArg addressArg, BytesLike data) {
    const uint32_t address = memAddress(addressArg);
    // The address chooses both the library method, passed as a member pointer, and the wording of
    // its error message.
    parallelWrite(*connection_,
                  address == 0 ? &Adapter::Corvane_MemWriteAddr0 : &Adapter::Corvane_MemWriteAddr1,
                  address == 0 ? "MEM write at address 0" : "MEM write at address 1", data);
}

pb::bytes Mem::read(IntArg addressArg, IntArg length) {
    const uint32_t address = memAddress(addressArg);
    return parallelRead(*connection_,
                        address == 0 ? &Adapter::Corvane_MemReadAddr0
                                     : &Adapter::Corvane_MemReadAddr1,
                        address == 0 ? "MEM read at address 0" : "MEM read at address 1",
                        lengthArgument(length, "length"));
}

void Epp::write(BytesLike data) {
    parallelWrite(*connection_, &Adapter::Corvane_EppWriteData, "EPP data write", data);
}

pb::bytes Epp::read(IntArg length) {
    return parallelRead(*connection_, &Adapter::Corvane_EppReadData, "EPP data read",
                        lengthArgument(length, "length"));
}

void Epp::writeAddress(BytesLike data) {
    parallelWrite(*connection_, &Adapter::Corvane_EppWriteAddr, "EPP address write", data);
}

pb::bytes Epp::readAddress(IntArg length) {
    return parallelRead(*connection_, &Adapter::Corvane_EppReadAddr, "EPP address read",
                        lengthArgument(length, "length"));
}

// No constructor is bound for these classes, so Python code reaches them only through an Adapter's
// i2c, mem and epp attributes.
void bindBus(pb::module_& m) {
    using namespace pybind11::literals;
    pb::class_<I2c>(m, "I2c", "Raw I2C transfers of an adapter (``Adapter.i2c``).")
        .def("write", &I2c::write, "address"_a, "data"_a,
             "write(address, data)\n\nWrites ``data`` to the 7-bit ``address`` in one "
             "transaction: start, address, the bytes, stop.\nRaises Nak when a byte is not "
             "acknowledged, NotPlugged when the adapter is gone.")
        .def("read", &I2c::read, "address"_a, "length"_a,
             "read(address, length) -> bytes\n\nReads ``length`` bytes from the 7-bit "
             "``address``: start, address with the read bit, the bytes, stop. At most 8192 "
             "bytes a call, as one i2c-dev message.")
        .def("transfer", &I2c::transfer, "address"_a, pb::kw_only(), "write"_a = pb::bytes(),
             "read"_a = 0,
             "transfer(address, *, write=b'', read=0) -> bytes\n\nWrites ``write``, then "
             "after a repeated start (no stop between) reads ``read`` bytes, as one "
             "transaction: what an EEPROM's random read needs.");
    pb::class_<Mem>(m, "Mem",
                    "MEM cycles of the evaluation board's parallel port "
                    "(``Adapter.mem``): address 0 latches the LEDs, address 1 "
                    "reads the DIP switches.")
        .def("write", &Mem::write, "address"_a, "data"_a,
             "write(address, data)\n\nWrites the bytes at MEM address 0 or 1.")
        .def("read", &Mem::read, "address"_a, "length"_a,
             "read(address, length) -> bytes\n\nReads ``length`` bytes at MEM address 0 or 1.");
    pb::class_<Epp>(m, "Epp", "EPP cycles of the parallel port (``Adapter.epp``).")
        .def("write", &Epp::write, "data"_a, "write(data)\n\nEPP data write cycles.")
        .def("read", &Epp::read, "length"_a, "read(length) -> bytes\n\nEPP data read cycles.")
        .def("write_address", &Epp::writeAddress, "data"_a,
             "write_address(data)\n\nEPP address write cycles.")
        .def("read_address", &Epp::readAddress, "length"_a,
             "read_address(length) -> bytes\n\nEPP address read cycles.");
}

} // namespace parvex::py
