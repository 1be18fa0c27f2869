// SPDX-License-Identifier: MIT
// The messages of `transfer` in i2ctransfer's syntax: "w1@50 64 r8", "w11H@50 42 FF-".
#pragma once

#include "CommandLine.h"

#include <string>
#include <vector>

namespace parvex::cli {

// Each message is {r|w}LENGTH[@DEVICE]; one without @DEVICE goes to the device of the
// message before it. A write message is followed by its LENGTH bytes, the last of which
// may end in a suffix that fills the message to its end: = the same byte, + counting up,
// - counting down (wrapping at FFH and 00H). Numbers follow parvex-cli's rule
// (hexadecimal); a filled write whose LENGTH reads differently in decimal, as
// i2ctransfer reads it, is refused rather than guessed. Fills r.bytes (the 8-bit address
// first) and r.readLength; what the library's one write-then-read cannot make is
// refused, and so are i2ctransfer's p suffix and r? length, which it cannot make either.
// On a Linux bus (r.bus) the messages go to r.messages as given, up to i2c-dev's 42.
// Throws BadArgument.
void transferMessages(Request& r, const std::vector<std::string>& words);

} // namespace parvex::cli
