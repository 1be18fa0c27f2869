// SPDX-License-Identifier: MIT
// The arguments of read, write, verify, erase and blank, for the command table: each
// command's declaration to CLI11 and the check of its words.
#pragma once

#include "CommandTable.h"

namespace parvex::cli {

void declareRead(CLI::App& command, Words& w, Request& r);
void checkRead(const CLI::App& command, const Words& w, Request& r);
void declareWrite(CLI::App& command, Words& w, Request& r);
void checkWrite(const CLI::App& command, const Words& w, Request& r);
void declareVerify(CLI::App& command, Words& w, Request& r);
void checkVerify(const CLI::App& command, const Words& w, Request& r);
void declareErase(CLI::App& command, Words& w, Request& r);
void checkErase(const CLI::App& command, const Words& w, Request& r);
void declareBlank(CLI::App& command, Words& w, Request& r);
void checkBlank(const CLI::App& command, const Words& w, Request& r);

} // namespace parvex::cli
