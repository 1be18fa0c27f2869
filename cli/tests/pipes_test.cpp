// SPDX-License-Identifier: MIT
// The program in pipes and against files as cp and the shell treat them: stdout checked
// to the last byte, '-' for stdin and stdout, devices, modes, and no temporary left by a
// signal; Ctrl+C during the verify after a write.
#include "ProgramRunner.h"

#include "CorvaneX.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <sys/stat.h>
#include <thread>

namespace parvex::cli::testing {
namespace {

namespace fs = std::filesystem;

using Pipes = CliTest;

// Stdin comes from /dev/null and stdout goes to /dev/full, so every write to stdout fails with "No
// space left on device". Each command must report this and fail with status 1; verify fails with
// 2, and --help fails too.
TEST_F(Pipes, AFailedWriteToStdoutIsAFailure) {
    fitChip(CORVANE_24C02, 4);
    struct Row {
        std::vector<std::string> args;
        int status; // 2 for verify: trouble, as cmp says it, not a difference
    } rows[] = {
        {{"read", "-c", "24C02"}, 1},
        {{"read", "-c", "24C02", "-o", "-"}, 1},
        {{"read", "-c", "24C02", "-f", "ihex"}, 1},
        {{"--json", "read", "-c", "24C02", "-n", "4"}, 1},
        {{"scan"}, 1},
        {{"--json", "scan"}, 1},
        {{"get", "50", "0"}, 1},
        {{"--json", "switches"}, 1},
        {{"detect"}, 1},
        {{"verify", "-c", "24C02", "--all", file("other.bin").string()}, 2},
        {{"--help"}, 1},
    };
    // other.bin is 256 zero bytes, the size of a 24C02.
    writeBytes(file("other.bin"), std::vector<uint8_t>(256, 0));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args[0] + " " + row.args.back());
        const ProgramResult result = runCliWith(row.args, "/dev/null", "/dev/full");
        EXPECT_EQ(result.status, row.status);
        EXPECT_NE(result.err.find("cannot write to stdout: No space left on device."),
                  std::string::npos)
            << result.err;
    }
}

TEST_F(Pipes, DashIsStdinAndStdout) {
    const auto chip = fitChip(CORVANE_24C04, 8);
    // read -o - writes the chip to stdout, and no file named "-"
    const ProgramResult read = runCli({"read", "-c", "24C04", "-o", "-"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(std::vector<uint8_t>(read.out.begin(), read.out.end()), chip);
    // A file named "-" must exist neither in the working directory nor in dir_.
    EXPECT_FALSE(fs::exists("-"));
    EXPECT_FALSE(fs::exists(dir_ / "-"));

    const auto data = randomBytes(512, 77);
    writeBytes(file("data.bin"), data);
    struct Row {
        std::vector<std::string> args;
        fs::path in;
    } rows[] = {
        {{"write", "-c", "24C04", "-"}, file("data.bin")},
        {{"verify", "-c", "24C04", "-"}, file("data.bin")},
        {{"verify", "-c", "24C04", "/dev/stdin"}, file("data.bin")},
        {{"verify", "-c", "24C04", "-f", "bin", "/dev/stdin"}, file("data.bin")},
    };
    // Each row feeds data.bin on stdin. The first row writes it to the chip, and the later rows
    // only verify it, so the chip must hold data after every row.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args[0] + " " + row.args.back());
        const ProgramResult result = runCliWith(row.args, row.in);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(sim().readChip(), data);
    }
    // When the input comes from "-", the message names it "stdin".
    const ProgramResult stdinName = runCliWith({"verify", "-c", "24C04", "-"}, file("data.bin"));
    EXPECT_NE(stdinName.err.find("matches stdin"), std::string::npos) << stdinName.err;

    // Devices as cp writes them: /dev/null takes the bytes, /dev/stdout is our stdout.
    EXPECT_EQ(runCli({"read", "-c", "24C04", "-o", "/dev/null"}).status, 0);
    // The test's stdout is redirected to through-stdout.bin, so writing to /dev/stdout must reach
    // that file, which holds the first 16 bytes of the chip.
    const ProgramResult dev = runCliWith({"read", "-c", "24C04", "-n", "10", "-o", "/dev/stdout"},
                                         "/dev/null", file("through-stdout.bin"));
    EXPECT_EQ(dev.status, 0) << dev.err;
    EXPECT_EQ(readBytes(file("through-stdout.bin")),
              std::vector<uint8_t>(data.begin(), data.begin() + 16));
}

// Replacing an existing output file keeps its 0640 mode, while its contents become the 256 bytes
// of the 24C02.
TEST_F(Pipes, OutputFilesTakeTheModesCpGivesThem) {
    fitChip(CORVANE_24C02, 2);
    writeText(file("group.bin"), "old");
    fs::permissions(file("group.bin"), static_cast<fs::perms>(0640));
    ASSERT_EQ(runCli({"read", "-c", "24C02", "-o", file("group.bin").string()}).status, 0);
    EXPECT_EQ(static_cast<unsigned>(fs::status(file("group.bin")).permissions()), 0640u);
    EXPECT_EQ(fs::file_size(file("group.bin")), 256u);

    // A read-only target is refused with status 2, the message names its mode, and its old
    // contents stay as they were.
    writeText(file("locked.bin"), "keep");
    fs::permissions(file("locked.bin"), static_cast<fs::perms>(0444));
    const ProgramResult locked = runCli({"read", "-c", "24C02", "-o", file("locked.bin").string()});
    EXPECT_EQ(locked.status, 2);
    EXPECT_NE(locked.err.find("read-only (mode 0444)"), std::string::npos) << locked.err;
    EXPECT_EQ(readBytes(file("locked.bin")), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

// A read of the whole 24C512 under slowed timing runs long enough to be signalled while its
// temporary file, whose name starts with "chip.bin.", exists in dir_.
TEST_F(Pipes, NoSignalLeavesATemporaryBehind) {
    fitChip(CORVANE_24C512, 1);
    sim().setTiming(100000); // 5.9 s of wire time for the whole chip
    const fs::path out = file("chip.bin");
    const auto temporaryExists = [&] {
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().rfind("chip.bin.", 0) == 0)
                return true;
        return false;
    };
    struct Row {
        const char* name;
        std::vector<int> signals;
        int endedBy;
    } rows[] = {{"SIGTERM", {SIGTERM}, SIGTERM},
                {"SIGHUP", {SIGHUP}, SIGHUP},
                {"a second Ctrl+C", {SIGINT, SIGINT}, SIGINT}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunningProgram running =
            startCli({"read", "-c", "24C512", "--force", "-o", out.string()}, dir_);
        // The loop waits up to 2000 times 5 ms for the temporary file to appear.
        for (int i = 0; i < 2000 && !temporaryExists(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(temporaryExists());
        // Under way: the library loaded and the first chunk begun, so that a first Ctrl+C
        // waits for the chunk's end.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Signals are sent 50 ms apart. In the last row, the second SIGINT is the one that ends
        // the program by SIGINT.
        for (int signal : row.signals) {
            ::kill(running.pid, signal);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const ProgramResult result = running.wait();
        EXPECT_EQ(result.signal, row.endedBy) << result.err;
        // After any of these signals, neither the temporary file nor chip.bin may remain.
        EXPECT_FALSE(temporaryExists());
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(Pipes, CtrlCDuringTheVerifySaysTheWriteCompleted) {
    fitChip(CORVANE_24C256, 3);
    const auto data = randomBytes(32768, 12);
    writeBytes(file("data.bin"), data);
    // With a write cycle time of 0, the write phase is bounded only by wire time, and the verify
    // afterwards reads the whole chip back slowly enough to be interrupted.
    sim().setWriteCycleTime(0);
    sim().setTiming(100000); // 2.9 s of wire time each way
    RunningProgram running =
        startCli({"--json", "write", "-c", "24C256", "--force", file("data.bin").string()}, dir_);
    // The write is complete once the chip holds the image; the verify reads it back.
    bool written = false;
    // The loop polls every 20 ms, up to 1000 times, until the chip holds the image, which means
    // the write is done and the verify is under way.
    for (int i = 0; i < 1000 && !written; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        written = sim().readChip() == data;
    }
    ASSERT_TRUE(written);
    ::kill(running.pid, SIGINT);
    const ProgramResult result = running.wait();
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("parvex-cli: write: the write completed; stopped by Ctrl+C after "
                              "verifying "),
              std::string::npos)
        << result.err;
    const auto report = nlohmann::json::parse(result.out);
    // The report says the write itself finished (written true) and that the cancel came during
    // verify, with fewer than the 32768 bytes checked.
    EXPECT_EQ(report["phase"], "verify");
    EXPECT_EQ(report["cause"], "cancelled");
    EXPECT_EQ(report["written"], true);
    EXPECT_EQ(report["total"], 32768);
    EXPECT_LT(report["done"].get<int>(), 32768);
}

} // namespace
} // namespace parvex::cli::testing
