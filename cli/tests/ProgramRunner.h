// SPDX-License-Identifier: MIT
// Running parvex-cli and corvanex-sim as a user would, in a state folder of the test's own.
#pragma once

#include "SimulatedAdapterTest.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace parvex::cli::testing {

struct ProgramResult {
    int status = -1; // exit status; -1 when the program did not exit normally
    int signal = 0;  // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// The folder of the test program, where the build puts both programs and the library.
std::filesystem::path programFolder();

ProgramResult run(const std::filesystem::path& program, const std::vector<std::string>& args);
inline ProgramResult runCli(const std::vector<std::string>& args) {
    return run(programFolder() / "parvex-cli", args);
}
inline ProgramResult runSim(const std::vector<std::string>& args) {
    return run(programFolder() / "corvanex-sim", args);
}
// With stdin from `in` and, when `out` is not empty, stdout into `out` (/dev/full, a file
// of the test's): then ProgramResult::out stays empty.
ProgramResult runCliWith(const std::vector<std::string>& args, const std::filesystem::path& in,
                         const std::filesystem::path& out = {});

// With stdin and stderr on a terminal of its own (raw: bytes as written), as a user at a
// terminal runs it, so that the progress bar is drawn; `err` is what the terminal got.
ProgramResult runCliOnTerminal(const std::vector<std::string>& args);

// Started and left running, its output in files; for the Ctrl+C test.
struct RunningProgram {
    pid_t pid = -1;
    std::filesystem::path out, err;
    ProgramResult wait();
};
RunningProgram startCli(const std::vector<std::string>& args, const std::filesystem::path& dir);

std::vector<uint8_t> readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void writeText(const std::filesystem::path& path, const std::string& text);
using eeprom::testing::randomBytes;

// A fresh simulated adapter (plugged in, an erased 24C02) in a new state folder, named to
// the programs through CORVANEX_SIM_STATE_DIR; files of the test go in the same folder.
class CliTest : public eeprom::testing::SimulatedAdapterTest {
protected:
    std::filesystem::path file(const std::string& name) const { return dir_ / name; }
};

} // namespace parvex::cli::testing
