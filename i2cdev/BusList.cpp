// SPDX-License-Identifier: MIT
// Finding the buses under /sys, and naming what they offer.
#include "BusList.h"

#include <algorithm>
#include <linux/i2c.h>

namespace parvex::i2cdev {

namespace {

// i2c-dev lists the buses it made a file for; the I2C core lists every bus, loaded module
// or not.
constexpr const char* busFolders[] = {"/sys/class/i2c-dev", "/sys/bus/i2c/devices"};

// "i2c-12" to 12; anything else (a device such as "0-0050") to nothing.
std::optional<int> numberOfEntry(std::string_view entry) {
    // Only the "i2c-" prefix is checked here. The digits after it go through the same rules as a
    // bus argument, so "i2c-x" or a number past 0xFFFFF is skipped.
    if (entry.substr(0, 4) != "i2c-")
        return std::nullopt;
    return parseBusArgument(entry.substr(4));
}

// Opens the device file just long enough to ask I2C_FUNCS. A file that will not open or will not
// answer gives "unknown", and a bus without I2C_FUNC_I2C counts as SMBus.
std::string kindOf(LinuxCalls& calls, int number) {
    const int fd = calls.open(busPath(number));
    if (fd < 0)
        return "unknown";
    unsigned long bits = 0;
    const bool known = calls.functionality(fd, bits) == 0;
    calls.close(fd);
    if (!known)
        return "unknown";
    return (bits & I2C_FUNC_I2C) ? "i2c" : "smbus";
}

} // namespace

std::optional<int> parseBusArgument(std::string_view text) {
    if (text.substr(0, 9) == "/dev/i2c-")
        text.remove_prefix(9);
    // Up to i2c-tools' own limit, 0xFFFFF.
    if (text.empty() || text.size() > 7)
        return std::nullopt;
    // Seven digits at most keep the sum within int (9999999 at the largest) before the range test.
    // Leading zeros pass, so "007" gives 7.
    int number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number > 0xFFFFF)
        return std::nullopt;
    return number;
}

std::string busPath(int number) {
    return "/dev/i2c-" + std::to_string(number);
}

// The first folder holding a readable name wins, so i2c-dev's name is taken over the I2C core's.
std::string busName(int number, LinuxCalls& calls) {
    for (const char* folder : busFolders)
        if (auto name =
                calls.readText(std::string(folder) + "/i2c-" + std::to_string(number) + "/name"))
            return *name;
    return {};
}

std::vector<LinuxBus> listBuses(LinuxCalls& calls) {
    std::vector<int> numbers;
    for (const char* folder : busFolders)
        for (const std::string& entry : calls.entries(folder))
            if (auto number = numberOfEntry(entry))
                numbers.push_back(*number);
    // Both folders may list the same bus, so the numbers are sorted and made unique. i2c-dev
    // giving i2c-1 and the core giving i2c-1 and i2c-3 end as 1, 3.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::vector<LinuxBus> buses;
    for (int number : numbers) {
        LinuxBus bus;
        bus.number = number;
        bus.name = busName(number, calls);
        bus.deviceFile = calls.exists(busPath(number));
        // A bus without a device file is still listed; it is never opened and its kind is
        // "unknown".
        bus.kind = bus.deviceFile ? kindOf(calls, number) : "unknown";
        buses.push_back(bus);
    }
    return buses;
}

// Puts commas between names and "and" before the last. Three buses read "i2c-0, i2c-1 and i2c-3",
// one bus reads just "i2c-0", and none gives the empty string.
std::string describeBuses(const std::vector<LinuxBus>& buses) {
    std::string text;
    for (size_t i = 0; i < buses.size(); ++i) {
        if (i > 0)
            text += i + 1 == buses.size() ? " and " : ", ";
        text += "i2c-" + std::to_string(buses[i].number);
        if (!buses[i].name.empty())
            text += " (" + buses[i].name + ")";
    }
    return text;
}

std::string describeFunctions(unsigned long bits) {
    struct Named {
        unsigned long bits;
        const char* name;
    };
    static constexpr Named functions[] = {
        {I2C_FUNC_I2C, "I2C"},
        {I2C_FUNC_SMBUS_QUICK, "quick"},
        {I2C_FUNC_SMBUS_BYTE, "byte"},
        {I2C_FUNC_SMBUS_BYTE_DATA, "byte data"},
        {I2C_FUNC_SMBUS_WORD_DATA, "word data"},
        {I2C_FUNC_SMBUS_BLOCK_DATA, "block data"},
        {I2C_FUNC_SMBUS_I2C_BLOCK, "I2C block"},
        {I2C_FUNC_SMBUS_PEC, "PEC"},
        {I2C_FUNC_10BIT_ADDR, "10-bit addresses"},
    };
    std::string text;
    for (const Named& f : functions) {
        // A function counts when every bit of it is there (byte = read and write byte).
        if ((bits & f.bits) != f.bits)
            continue;
        text += (text.empty() ? "" : ", ") + std::string(f.name);
    }
    // When no function matches, the result reads "nothing" rather than an empty string.
    return text.empty() ? "nothing" : text;
}

} // namespace parvex::i2cdev
