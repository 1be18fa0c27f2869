// SPDX-License-Identifier: MIT
// The fake i2c-dev and its EEPROM.
#include "FakeI2cDev.h"

#include <algorithm>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>

namespace parvex::i2cdev::testing {

// Every cell starts at 0xFF, like an erased chip, and the memory is exactly the capacity long. The
// type is copied, so the chip keeps its own sizes.
FakeEeprom::FakeEeprom(const corvane::ChipType& type) : memory(type.capacity, 0xFF), type_(type) {}

// While a write cycle runs, each start is refused and counts one down. With writeCycleStarts 2,
// the two starts after a page write get no acknowledge and the third is answered. A read start
// keeps counter_, so reads go on from the address just written or from where the last read
// stopped.
bool FakeEeprom::start(uint8_t device7, bool read) {
    if (busyStarts > 0) {
        --busyStarts;
        return false;
    }
    pending_.clear(); // data before a repeated start is not written
    writing_ = !read;
    if (writing_) {
        // The block is the low blockBits of the device address. With blockBits 3, device 0x53
        // gives block 3.
        block_ = device7 & ((1u << type_.blockBits) - 1);
        addressBytesSeen_ = 0;
        cell_ = 0;
    }
    return true;
}

// The first addressBytes bytes of a write build the cell address, high byte first. The counter is
// set only once the last one arrives. With one address byte, block 2 and cell 0x10, the counter
// becomes 0x210 modulo the capacity.
bool FakeEeprom::write(uint8_t byte) {
    if (addressBytesSeen_ < type_.addressBytes) {
        cell_ = cell_ << 8 | byte;
        if (++addressBytesSeen_ == type_.addressBytes)
            counter_ = (block_ << (8 * type_.addressBytes) | cell_) % type_.capacity;
        return true;
    }
    // Once pending_ holds refuseDataByte bytes, the next data byte is refused and the bytes so far
    // are dropped, so the stop writes nothing. A value of 0 refuses the first data byte.
    if (refuseDataByte >= 0 && pending_.size() == static_cast<size_t>(refuseDataByte)) {
        pending_.clear();
        return false;
    }
    pending_.push_back(byte);
    return true;
}

// Sequential reads wrap from the last cell back to cell 0 of the whole chip.
uint8_t FakeEeprom::read() {
    const uint8_t byte = memory[counter_];
    counter_ = (counter_ + 1) % type_.capacity;
    return byte;
}

// Only a write with data bytes commits. An address-only write or a read changes neither the memory
// nor busyStarts.
void FakeEeprom::stop() {
    if (!writing_ || pending_.empty())
        return;
    // The data goes in from the counter's offset and wraps within its page; the counter itself
    // does not move. With pageSize 64, counter 60 and 6 bytes, cells 60 to 63 of that page are
    // written, then 0 and 1.
    const uint32_t page = counter_ / type_.pageSize * type_.pageSize;
    for (size_t i = 0; i < pending_.size(); ++i)
        memory[page + (counter_ % type_.pageSize + i) % type_.pageSize] = pending_[i];
    pending_.clear();
    ++pageWrites;
    busyStarts = writeCycleStarts;
}

// One shared chip answers at 0x50 through 0x50 plus 2^blockBits minus 1, so every block address
// reaches the same memory. With blockBits 3 that is 0x50 to 0x57. The returned reference lives as
// long as the bus keeps the chip in devices.
FakeEeprom& FakeBus::fitEeprom(int libraryType) {
    const auto& type = corvane::chipTypes()[libraryType];
    auto chip = std::make_shared<FakeEeprom>(type);
    for (uint8_t block = 0; block < (1u << type.blockBits); ++block)
        devices[static_cast<uint8_t>(0x50 | block)] = chip;
    return *chip;
}

namespace {

// "/dev/i2c-3" to 3.
std::optional<int> numberOf(const std::string& path, const std::string& prefix) {
    // The path must begin with the prefix. stoi throws when no digits follow, as in "/dev/i2c-",
    // and ignores text after the digits, so "/dev/i2c-3/name" gives 3.
    if (path.rfind(prefix, 0) != 0)
        return std::nullopt;
    try {
        return std::stoi(path.substr(prefix.size()));
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

// Failures come back as negative errno values. Descriptors count up from 3 and are not reused
// after a close.
int FakeI2cDev::open(const std::string& path) {
    const auto number = numberOf(path, "/dev/i2c-");
    if (!number || !buses.count(*number) || !buses[*number].deviceFile)
        return -ENOENT;
    if (!buses[*number].accessible)
        return -EACCES;
    files_[nextFd_] = *number;
    ++openFiles;
    return nextFd_++;
}

// Closing an unknown or already closed descriptor leaves openFiles as it is.
void FakeI2cDev::close(int fd) {
    if (files_.erase(fd))
        --openFiles;
}

// The result is null for an unknown descriptor, or for a bus whose device file has gone since it
// was opened.
FakeBus* FakeI2cDev::busOf(int fd) {
    const auto file = files_.find(fd);
    if (file == files_.end())
        return nullptr;
    const auto bus = buses.find(file->second);
    return bus == buses.end() || !bus->second.deviceFile ? nullptr : &bus->second;
}

int FakeI2cDev::functionality(int fd, unsigned long& bits) {
    FakeBus* bus = busOf(fd);
    if (!bus)
        return -ENODEV;
    bits = bus->functions;
    return 0;
}

int FakeI2cDev::useAddress(int fd, uint8_t device7, bool force) {
    FakeBus* bus = busOf(fd);
    if (!bus)
        return -ENODEV;
    if (device7 > 0x7F)
        return -EINVAL;
    return bus->claimed.count(device7) && !force ? -EBUSY : 0;
}

// A missing device, or one that refuses the start, fails with the bus's own nakError. A refused
// data byte ends the message there, and that byte still counts in bytesWritten_.
int FakeI2cDev::deliver(FakeBus& bus, i2c_msg& message, bool& anyStarted) {
    const auto device = bus.devices.find(static_cast<uint8_t>(message.addr));
    const bool read = message.flags & I2C_M_RD;
    if (device == bus.devices.end() || !device->second->start(message.addr, read))
        return -bus.nakError;
    anyStarted = true;
    for (uint32_t i = 0; i < message.len; ++i) {
        if (read) {
            message.buf[i] = device->second->read();
        } else {
            ++bytesWritten_;
            if (!device->second->write(message.buf[i]))
                return -bus.nakError;
        }
    }
    return 0;
}

int FakeI2cDev::transfer(int fd, i2c_msg* messages, uint32_t count) {
    FakeBus* bus = busOf(fd);
    if (!bus)
        return -ENODEV;
    // i2c-dev checks the whole request before the bus sees any of it.
    if (count > I2C_RDWR_IOCTL_MAX_MSGS)
        return -EINVAL;
    // Each message length is checked before any is recorded, so a refused request never shows up
    // in transfers.
    for (uint32_t i = 0; i < count; ++i)
        if (messages[i].len > 8192)
            return -EINVAL;
    std::vector<FakeMessage> record;
    for (uint32_t i = 0; i < count; ++i)
        record.push_back({static_cast<uint8_t>(messages[i].addr),
                          (messages[i].flags & I2C_M_RD) != 0, messages[i].len});
    transfers.push_back(record);
    int result = 0;
    bool anyStarted = false;
    // Messages go out in order, and the first failure stops the rest.
    for (uint32_t i = 0; i < count && result == 0; ++i)
        result = deliver(*bus, messages[i], anyStarted);
    // The stop ends the transfer, or the controller sends one after a failure.
    std::set<FakeDevice*> stopped;
    // A chip fitted at several addresses sits in devices once per address. The set stops each
    // device once, so its page is not committed twice.
    for (auto& [address, device] : bus->devices)
        if (stopped.insert(device.get()).second)
            device->stop();
    return result;
}

// A "name" file exists under /sys/bus/i2c/devices for every bus. Under /sys/class/i2c-dev it
// exists only for a bus with a device file. Any other path yields nullopt.
std::optional<std::string> FakeI2cDev::readText(const std::string& path) {
    for (const std::string folder : {"/sys/class/i2c-dev/i2c-", "/sys/bus/i2c/devices/i2c-"}) {
        const auto number = numberOf(path, folder);
        if (!number || !buses.count(*number))
            continue;
        if (folder.find("i2c-dev") != std::string::npos && !buses[*number].deviceFile)
            continue;
        if (path == folder + std::to_string(*number) + "/name")
            return buses[*number].name;
    }
    return std::nullopt;
}

std::vector<std::string> FakeI2cDev::entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& [number, bus] : buses) {
        if (folder == "/sys/bus/i2c/devices") {
            names.push_back("i2c-" + std::to_string(number));
            for (uint8_t claimed : bus.claimed) // the drivers' devices sit beside the buses
                names.push_back(std::to_string(number) + "-00" + std::to_string(claimed));
        } else if (folder == "/sys/class/i2c-dev" && bus.deviceFile) {
            names.push_back("i2c-" + std::to_string(number));
        }
    }
    // The reversal makes callers sort the names themselves rather than rely on the map's ascending
    // order.
    std::reverse(names.begin(), names.end()); // a folder's order is no order
    return names;
}

bool FakeI2cDev::exists(const std::string& path) {
    const auto number = numberOf(path, "/dev/i2c-");
    return number && buses.count(*number) && buses[*number].deviceFile;
}

// Unlike exists, an owner is given for a known bus even when it has no device file.
std::optional<LinuxCalls::Owner> FakeI2cDev::ownerOf(const std::string& path) {
    const auto number = numberOf(path, "/dev/i2c-");
    if (!number || !buses.count(*number))
        return std::nullopt;
    return Owner{buses[*number].group, buses[*number].groupMayUse};
}

uint64_t FakeI2cDev::bytesWritten() const {
    return bytesWritten_;
}

} // namespace parvex::i2cdev::testing
