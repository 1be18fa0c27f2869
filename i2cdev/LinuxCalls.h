// SPDX-License-Identifier: MIT
// The few calls into Linux that a bus needs: the device file, its three ioctls, the files
// under /sys that name the buses, and the clock of the acknowledge polling. Behind one
// interface so that tests can stand a fake i2c-dev in the kernel's place.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct i2c_msg;

namespace parvex::i2cdev {

class LinuxCalls {
public:
    virtual ~LinuxCalls() = default;

    // The descriptor of a character device opened for reading and writing, or -errno.
    virtual int open(const std::string& path) = 0;
    virtual void close(int fd) = 0;
    // 0 or -errno: I2C_FUNCS, I2C_SLAVE (I2C_SLAVE_FORCE with `force`), I2C_RDWR.
    virtual int functionality(int fd, unsigned long& bits) = 0;
    virtual int useAddress(int fd, uint8_t device7, bool force) = 0;
    virtual int transfer(int fd, i2c_msg* messages, uint32_t count) = 0;

    // A small text file (under /sys), without its line end; nothing when it cannot be read.
    virtual std::optional<std::string> readText(const std::string& path) = 0;
    // The names in a folder, unsorted; none when it cannot be read.
    virtual std::vector<std::string> entries(const std::string& folder) = 0;
    virtual bool exists(const std::string& path) = 0;
    // The name of the group owning a file, and whether the group may read and write it.
    struct Owner {
        std::string group;
        bool groupMayUse = false;
    };
    virtual std::optional<Owner> ownerOf(const std::string& path) = 0;

    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void pause(std::chrono::microseconds duration) = 0;
};

// The real ones.
LinuxCalls& linuxCalls();

} // namespace parvex::i2cdev
