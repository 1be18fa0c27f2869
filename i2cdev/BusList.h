// SPDX-License-Identifier: MIT
// The Linux I2C buses of this machine, named as `i2cdetect -l` names them, and the bus
// argument of the tools: a number N or the device file /dev/i2c-N.
#pragma once

#include "LinuxCalls.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvex::i2cdev {

struct LinuxBus {
    int number = 0;
    std::string name;        // the controller's name from /sys ("21a0000.i2c")
    std::string kind;        // "i2c", "smbus", or "unknown" when its file cannot be opened
    bool deviceFile = false; // /dev/i2c-N exists (the i2c-dev module is loaded)
};

// Every bus the kernel knows, by number. Opens each device file to tell I2C from SMBus.
std::vector<LinuxBus> listBuses(LinuxCalls& calls = linuxCalls());

// "1" or "/dev/i2c-1" (decimal, as in the file name) to 1; nothing for anything else.
std::optional<int> parseBusArgument(std::string_view text);

// "/dev/i2c-1"
std::string busPath(int number);

// The controller's name, "" when /sys does not give it.
std::string busName(int number, LinuxCalls& calls = linuxCalls());

// For messages: "i2c-0 (21a0000.i2c) and i2c-3 (1e78a100.i2c-bus)".
std::string describeBuses(const std::vector<LinuxBus>& buses);

// The bus's functionality bits in words: "quick, byte, byte data, word data".
std::string describeFunctions(unsigned long bits);

} // namespace parvex::i2cdev
