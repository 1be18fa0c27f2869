// SPDX-License-Identifier: MIT
// Opening the bus, its failures in words, probes, and the stream and single-byte calls.
#include "LinuxI2cAdapter.h"

#include "BusErrors.h"
#include "BusList.h"
#include "Numbers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/i2c.h>

namespace parvex::i2cdev {

using toolbox::hexAddress;

// Does not open the bus; the first call that needs it opens it through open().
LinuxI2cAdapter::LinuxI2cAdapter(int bus, bool force, LinuxCalls& calls)
    : calls_(calls), bus_(bus), force_(force) {}

// Closes the descriptor only when this object still holds one.
LinuxI2cAdapter::~LinuxI2cAdapter() {
    if (fd_ >= 0)
        calls_.close(fd_);
}

std::string LinuxI2cAdapter::path() const {
    return busPath(bus_);
}

// Gives "/dev/i2c-1 (21a0000.i2c)" when /sys names the controller, and the bare path otherwise.
std::string LinuxI2cAdapter::busName() const {
    const std::string name = i2cdev::busName(bus_, calls_);
    return name.empty() ? path() : path() + " (" + name + ")";
}

// succeed clears last_ and fail fills it, each returning the bool the caller passes on. last_
// therefore describes the call that ended in them.
bool LinuxI2cAdapter::succeed() {
    last_ = {};
    return true;
}

bool LinuxI2cAdapter::fail(BusFault fault, int error, uint8_t device7, const std::string& message) {
    last_ = {fault, error, device7, message};
    return false;
}

// Turns an errno from opening or from I2C_FUNCS into a fault and a message that says what to do.
// After the device file was lost, ENOENT or ENODEV is reported as Gone rather than as a bus that
// never existed.
bool LinuxI2cAdapter::openFailed(int error) {
    const std::string file = path();
    if (lost_ && (error == ENOENT || error == ENODEV))
        return fail(BusFault::Gone, error, 0, file + " has gone away");
    if (error == ENOENT || error == ENODEV || error == ENXIO) {
        // For a missing file, the machine's buses are listed to tell apart three cases: no buses
        // at all, buses without device files, and a wrong number.
        const auto buses = listBuses(calls_);
        std::string message = "there is no " + file;
        if (buses.empty())
            message += "; Linux knows no I2C bus on this machine";
        else if (std::none_of(buses.begin(), buses.end(),
                              [](const LinuxBus& b) { return b.deviceFile; }))
            message += "; the buses " + describeBuses(buses) +
                       " have no device files: load the kernel's i2c-dev module "
                       "(sudo modprobe i2c-dev)";
        else
            message += "; the buses here are " + describeBuses(buses);
        return fail(BusFault::NoBus, error, 0, message);
    }
    if (error == EACCES || error == EPERM) {
        std::string message = "no permission to open " + file;
        // The join-the-group hint is given only when the group may read and write the file and is
        // not root. Otherwise the message assumes only root may use it.
        const auto owner = calls_.ownerOf(file);
        if (owner && owner->groupMayUse && owner->group != "root")
            message += ": it belongs to the group " + owner->group +
                       "; join it (sudo adduser $USER " + owner->group + ") and log in again";
        else
            message += ": only root may use it; install i2c-tools, whose udev rule gives the group "
                       "i2c access, then join that group (sudo adduser $USER i2c) and log in "
                       "again";
        return fail(BusFault::NoAccess, error, 0, message);
    }
    if (error == ENOTTY)
        return fail(BusFault::NotSupported, error, 0, file + " is not an I2C bus");
    return fail(BusFault::Other, error, 0,
                "cannot open " + file + ": " + std::strerror(error) + " (" + errnoName(error) +
                    ")");
}

// With a descriptor held, open only checks that the device file still exists; a missing file
// closes the descriptor and sets lost_. Without one, it opens the file and reads the functionality
// bits. It keeps the descriptor, with functions_, only for a bus offering plain I2C.
bool LinuxI2cAdapter::open() {
    if (fd_ >= 0) {
        // A USB bridge pulled out takes its device file with it.
        if (calls_.exists(path()))
            return true;
        calls_.close(fd_);
        fd_ = -1;
        lost_ = true;
        return fail(BusFault::Gone, ENODEV, 0, path() + " has gone away");
    }
    const int fd = calls_.open(path());
    if (fd < 0)
        return openFailed(-fd);
    unsigned long bits = 0;
    if (const int error = calls_.functionality(fd, bits); error < 0) {
        calls_.close(fd);
        return openFailed(-error);
    }
    // The descriptor is closed again; nothing is kept for a bus that cannot make combined I2C_RDWR
    // transfers.
    if (!(bits & I2C_FUNC_I2C)) {
        calls_.close(fd);
        return fail(BusFault::NotSupported, 0, 0,
                    busName() + " offers " + describeFunctions(bits) +
                        " but not plain I2C transfers, which EEPROMs need (a write, a "
                        "repeated start and a read of any length); choose another bus");
    }
    fd_ = fd;
    functions_ = bits;
    lost_ = false;
    return succeed();
}

CorvaneHandle LinuxI2cAdapter::Corvane_OpenDevice(uint32_t) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The handle given back is the descriptor itself.
    return open() ? fd_ : CORVANE_INVALID_HANDLE;
}

// lost_ is left as it is, so a later open after the file vanished still reports Gone.
void LinuxI2cAdapter::Corvane_CloseDevice(uint32_t) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0)
        calls_.close(fd_);
    fd_ = -1;
}

// Always refuses, recording NotSupported and returning false.
CorvaneBool LinuxI2cAdapter::Corvane_SetDeviceNotify(uint32_t, const char*, CorvaneNotifyRoutine) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return fail(BusFault::NotSupported, 0, 0, busName() + " sends no plug events");
}

// Sets the address by I2C_SLAVE, or by I2C_SLAVE_FORCE when forced. EBUSY there means a kernel
// driver holds the address and is reported as Claimed; any other number goes through the errno
// table.
bool LinuxI2cAdapter::useAddress(uint8_t device7) {
    const int error = calls_.useAddress(fd_, device7, force_);
    if (error == 0)
        return true;
    if (-error == EBUSY)
        return fail(BusFault::Claimed, EBUSY, device7,
                    hexAddress(device7) + " on " + busName() +
                        " is in use by a kernel driver; it is left alone unless forced "
                        "(--force), which may upset the driver");
    return fail(transferErrno(-error).fault, -error, device7,
                "the address " + hexAddress(device7) + " on " + busName() + ": " +
                    transferErrno(-error).words);
}

// Opens on demand, then sets each distinct address once, so a claimed address is caught before
// anything goes on the wire. The messages go in groups of at most maxMessages per I2C_RDWR. A
// failing group stops the rest, while earlier groups have already been carried out.
bool LinuxI2cAdapter::send(std::vector<i2c_msg>& messages) {
    if (!open())
        return false;
    for (size_t i = 0; i < messages.size(); ++i) {
        const auto device7 = static_cast<uint8_t>(messages[i].addr);
        // Looks back over the earlier messages so that an address used twice, such as a write then
        // a read, is set only once.
        const bool seen = std::any_of(messages.begin(), messages.begin() + static_cast<long>(i),
                                      [&](const i2c_msg& m) { return m.addr == messages[i].addr; });
        if (!seen && !useAddress(device7))
            return false;
    }
    for (size_t first = 0; first < messages.size(); first += maxMessages) {
        const auto count =
            static_cast<uint32_t>(std::min<size_t>(maxMessages, messages.size() - first));
        if (const int error = calls_.transfer(fd_, messages.data() + first, count); error < 0) {
            const auto device7 = static_cast<uint8_t>(messages[first].addr);
            const ErrnoMeaning meaning = transferErrno(-error);
            // A Gone fault drops the descriptor and sets lost_, so the next open reports the loss.
            if (meaning.fault == BusFault::Gone) {
                calls_.close(fd_);
                fd_ = -1;
                lost_ = true;
            }
            return fail(meaning.fault, -error, device7,
                        "the transfer to " + hexAddress(device7) + " on " + busName() +
                            " failed: " + meaning.words);
        }
    }
    return succeed();
}

// Splits a read into messages of at most maxMessageLength bytes, filling consecutive parts of out.
// The do-while adds one message even for length 0: a read of zero bytes.
void LinuxI2cAdapter::appendReads(std::vector<i2c_msg>& messages, uint8_t device7, uint8_t* out,
                                  uint32_t length) {
    uint32_t done = 0;
    do {
        const uint32_t part = std::min(maxMessageLength, length - done);
        messages.push_back({device7, I2C_M_RD, static_cast<uint16_t>(part), out + done});
        done += part;
    } while (done < length);
}

bool LinuxI2cAdapter::canSendAddressAlone() const {
    // A controller that cannot send a message of no bytes does not offer SMBus quick.
    return functions_ & I2C_FUNC_SMBUS_QUICK;
}

// A read fetches one byte into a local that is then dropped. A write sends the address with no
// data, a length of 0.
bool LinuxI2cAdapter::touch(uint8_t device7, bool read) {
    uint8_t byte = 0;
    std::vector<i2c_msg> message{
        {device7, static_cast<uint16_t>(read ? I2C_M_RD : 0), static_cast<uint16_t>(read), &byte}};
    return send(message);
}

// Silent means only a missing acknowledge. A claimed address gives Claimed before anything is
// sent, and any other fault, such as a gone bus, gives Failed.
ProbeAnswer LinuxI2cAdapter::probe(uint8_t device7) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (device7 > 0x7F) {
        fail(BusFault::NotSupported, EINVAL, device7,
             hexAddress(device7) + " is not a 7-bit address");
        return ProbeAnswer::Failed;
    }
    // Opens first, so a missing bus is Failed with the open's own message in last_.
    if (!open())
        return ProbeAnswer::Failed;
    // As i2cdetect probes by default: a read where a quick write could upset a chip
    // (30H-37H, 50H-5FH: EEPROMs among them), a zero-length write elsewhere.
    const bool read = (device7 >= 0x30 && device7 <= 0x37) ||
                      (device7 >= 0x50 && device7 <= 0x5F) || !canSendAddressAlone();
    if (touch(device7, read))
        return ProbeAnswer::Acknowledged;
    if (last_.fault == BusFault::Claimed)
        return ProbeAnswer::Claimed;
    return last_.fault == BusFault::NoAcknowledge ? ProbeAnswer::Silent : ProbeAnswer::Failed;
}

CorvaneBool LinuxI2cAdapter::Corvane_StreamI2C(uint32_t, uint32_t writeLength,
                                               const uint8_t* writeBuffer, uint32_t readLength,
                                               uint8_t* readBuffer) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // With nothing to write and nothing to read, the call succeeds without touching the bus, not
    // even to open it.
    if (writeLength == 0 && readLength == 0)
        return succeed();
    if (writeLength == 0)
        return fail(BusFault::NotSupported, EINVAL, 0,
                    "a read on " + busName() + " needs a device address first");
    // The first byte is the 8-bit address with the read/write bit. 0xA1 gives device 0x50 and a
    // read; 0xA0 gives the same device and a write of the bytes after it.
    const auto device7 = static_cast<uint8_t>(writeBuffer[0] >> 1);
    const bool readBit = writeBuffer[0] & 1;
    if (readBit && writeLength > 1)
        return fail(BusFault::NotSupported, EINVAL, device7,
                    "a first byte with the read bit set takes no bytes to write after it");
    // writeLength counts the address byte and is at least 1 here, so the subtraction cannot wrap.
    if (writeLength - 1 > maxMessageLength)
        return fail(BusFault::NotSupported, EINVAL, device7,
                    "a write of more than 8192 bytes in one message, the kernel's limit");
    std::vector<uint8_t> out(writeBuffer + 1, writeBuffer + writeLength);
    std::vector<i2c_msg> messages;
    // With the read bit set, only reads follow. With it clear, one write of the remaining bytes
    // goes first, then reads joined by a repeated start when readLength is above 0.
    if (readBit) {
        if (readLength == 0)
            messages.push_back({device7, I2C_M_RD, 0, out.data()});
        else
            appendReads(messages, device7, readBuffer, readLength);
    } else {
        messages.push_back({device7, 0, static_cast<uint16_t>(out.size()), out.data()});
        if (readLength > 0)
            appendReads(messages, device7, readBuffer, readLength);
    }
    return send(messages);
}

// Each message is checked as it is converted, and a bad one fails the whole call before anything
// is sent. The i2c_msg entries point into each Message's bytes, so the reads land there.
bool LinuxI2cAdapter::transferMessages(std::vector<Message>& messages) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (messages.empty() || messages.size() > maxMessages)
        return fail(BusFault::NotSupported, EINVAL, 0,
                    "a transfer on " + busName() + " takes 1 to 42 messages");
    std::vector<i2c_msg> wire;
    for (Message& m : messages) {
        if (m.device7 > 0x7F || m.bytes.size() > maxMessageLength)
            return fail(BusFault::NotSupported, EINVAL, m.device7,
                        "a message to " + hexAddress(m.device7) +
                            " of more than 8192 bytes, the kernel's limit, or to no 7-bit "
                            "address");
        wire.push_back({m.device7, static_cast<uint16_t>(m.read ? I2C_M_RD : 0),
                        static_cast<uint16_t>(m.bytes.size()), m.bytes.data()});
    }
    return send(wire);
}

// One transfer: a write of the cell address, then a one-byte read after a repeated start.
CorvaneBool LinuxI2cAdapter::Corvane_ReadI2C(uint32_t, uint8_t deviceAddress, uint8_t cellAddress,
                                             uint8_t* outByte) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (deviceAddress > 0x7F)
        return fail(BusFault::NotSupported, EINVAL, deviceAddress,
                    hexAddress(deviceAddress) + " is not a 7-bit address");
    std::vector<i2c_msg> messages{{deviceAddress, 0, 1, &cellAddress},
                                  {deviceAddress, I2C_M_RD, 1, outByte}};
    return send(messages);
}

// The write is followed by acknowledge polling, so the call returns only once the chip has
// finished its write cycle or the timeout has passed.
CorvaneBool LinuxI2cAdapter::Corvane_WriteI2C(uint32_t, uint8_t deviceAddress, uint8_t cellAddress,
                                              uint8_t byte) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (deviceAddress > 0x7F)
        return fail(BusFault::NotSupported, EINVAL, deviceAddress,
                    hexAddress(deviceAddress) + " is not a 7-bit address");
    uint8_t bytes[2] = {cellAddress, byte};
    std::vector<i2c_msg> message{{deviceAddress, 0, 2, bytes}};
    return send(message) && awaitAcknowledge(deviceAddress);
}

// Every parallel-port call ends here: any length pointer given is set to 0, and NotSupported is
// recorded.
bool LinuxI2cAdapter::noParallelPort(uint32_t* length) {
    if (length)
        *length = 0;
    return fail(BusFault::NotSupported, 0, 0, busName() + " has no parallel port (EPP, MEM)");
}

// Like each Epp and Mem call below, this takes the lock so that last_ is written under it.
CorvaneBool LinuxI2cAdapter::Corvane_EppReadData(uint32_t, uint8_t*, uint32_t* length) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return noParallelPort(length);
}
CorvaneBool LinuxI2cAdapter::Corvane_EppWriteData(uint32_t, const uint8_t*, uint32_t* length) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return noParallelPort(length);
}
CorvaneBool LinuxI2cAdapter::Corvane_EppReadAddr(uint32_t, uint8_t*, uint32_t* length) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return noParallelPort(length);
}
CorvaneBool LinuxI2cAdapter::Corvane_EppWriteAddr(uint32_t, const uint8_t*, uint32_t* length) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return noParallelPort(length);
}
CorvaneBool LinuxI2cAdapter::Corvane_MemReadAddr0(uint32_t, uint8_t*, uint32_t* length) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return noParallelPort(length);
}
CorvaneBool LinuxI2cAdapter::Corvane_MemWriteAddr0(uint32_t, const uint8_t*, uint32_t* length) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return noParallelPort(length);
}
CorvaneBool LinuxI2cAdapter::Corvane_MemReadAddr1(uint32_t, uint8_t*, uint32_t* length) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return noParallelPort(length);
}
CorvaneBool LinuxI2cAdapter::Corvane_MemWriteAddr1(uint32_t, const uint8_t*, uint32_t* length) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return noParallelPort(length);
}

} // namespace parvex::i2cdev
