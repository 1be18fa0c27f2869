// SPDX-License-Identifier: MIT
// The checks of single values on the command line, each throwing BadArgument with a
// message that names the argument and the rule it broke.
#pragma once

#include "CommandLine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace parvex::cli {

struct BadArgument {
    std::string message;
};

uint64_t number(const std::string& what, const std::string& text, uint64_t max);
uint64_t size(const std::string& what, const std::string& text, uint64_t max);
std::vector<uint8_t> byteString(const std::string& what, const std::string& text);
// 08H-77H
uint8_t deviceAddress(const std::string& what, const std::string& text);
// A type or part name; `autoAllowed`: "auto" gives autoChipType.
int chipType(const std::string& text, bool autoAllowed);
// One byte ("5A", "0x5A", "5AH") or a pattern of several ("DEADBEEF", "DE AD BE EF").
std::vector<uint8_t> fillPattern(const std::string& text);
// "bin", "ihex", "srec" and, where a listing may be written, "dump".
std::optional<FileFormat> format(const std::string& text, bool dumpAllowed);

// --bus N or /dev/i2c-N; refused beside --device (`adapterIndex`, as given).
int linuxBus(const std::string& text, const std::string& adapterIndex);
// A Linux bus has no parallel port: epp, mem, leds and switches are refused on one.
void refuseParallelOnBus(const Request& r);

} // namespace parvex::cli
