// SPDX-License-Identifier: MIT
// Child processes with their output in files.
#include "ProgramRunner.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace parvex::cli::testing {

namespace fs = std::filesystem;

namespace {

// A missing or unreadable file gives an empty string rather than an error.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The child opens all three files before redirecting anything, exits with 126 if any of them fails
// to open, and with 127 if execv fails. stdin defaults to /dev/null, so a program waiting for
// input sees end of file. The parent gets -1 when fork fails.
pid_t spawn(const fs::path& program, const std::vector<std::string>& args, const fs::path& out,
            const fs::path& err, const fs::path& in = "/dev/null") {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int nullFd = ::open(in.c_str(), O_RDONLY);
        if (outFd < 0 || errFd < 0 || nullFd < 0)
            ::_exit(126);
        ::dup2(nullFd, 0);
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        // argv[0] is the program path; the c_str pointers stay valid in the child until execv
        // replaces it.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

} // namespace

// Linux only: the program under test is expected beside the running test binary.
fs::path programFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

ProgramResult RunningProgram::wait() {
    ProgramResult result;
    int status = 0;
    // An exit fills status and a signal fills signal; when waitpid fails, neither is set.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status))
            result.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
    }
    // The output files are read and removed whatever the outcome of waitpid.
    result.out = readText(out);
    result.err = readText(err);
    fs::remove(out);
    fs::remove(err);
    return result;
}

// Does not wait; the caller must call wait() to reap the child and collect its output.
RunningProgram startCli(const std::vector<std::string>& args, const fs::path& dir) {
    RunningProgram running;
    running.out = dir / "stdout.txt";
    running.err = dir / "stderr.txt";
    running.pid = spawn(programFolder() / "parvex-cli", args, running.out, running.err);
    return running;
}

ProgramResult run(const fs::path& program, const std::vector<std::string>& args) {
    // Output files go to CORVANEX_SIM_STATE_DIR when it is set, otherwise to the system temporary
    // folder.
    const char* state = std::getenv("CORVANEX_SIM_STATE_DIR");
    const fs::path dir = state ? fs::path(state) : fs::temp_directory_path();
    RunningProgram running;
    running.out = dir / "run-stdout.txt";
    running.err = dir / "run-stderr.txt";
    running.pid = spawn(program, args, running.out, running.err);
    return running.wait();
}

ProgramResult runCliWith(const std::vector<std::string>& args, const fs::path& in,
                         const fs::path& out) {
    const char* state = std::getenv("CORVANEX_SIM_STATE_DIR");
    const fs::path dir = state ? fs::path(state) : fs::temp_directory_path();
    RunningProgram running;
    // When out is given, stdout stays in that file for the caller and result.out is left empty;
    // only an exit status is recorded, never a signal.
    running.out = out.empty() ? dir / "run-stdout.txt" : out;
    running.err = dir / "run-stderr.txt";
    running.pid = spawn(programFolder() / "parvex-cli", args, running.out, running.err, in);
    ProgramResult result;
    int status = 0;
    if (::waitpid(running.pid, &status, 0) == running.pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    if (out.empty()) {
        result.out = readText(running.out);
        fs::remove(running.out);
    }
    result.err = readText(running.err);
    fs::remove(running.err);
    return result;
}

// stdin and stderr go to a pseudo-terminal, so the program sees a terminal on stderr and draws its
// live lines there, while stdout goes to a file and does not count as a terminal. Raw mode keeps
// the bytes as written, with no echo and no newline translation.
ProgramResult runCliOnTerminal(const std::vector<std::string>& args) {
    const char* state = std::getenv("CORVANEX_SIM_STATE_DIR");
    const fs::path out = (state ? fs::path(state) : fs::temp_directory_path()) / "run-stdout.txt";
    const fs::path program = programFolder() / "parvex-cli";
    struct termios raw {};
    ::cfmakeraw(&raw);
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, &raw, nullptr);
    if (pid == 0) {
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (outFd < 0)
            ::_exit(126);
        ::dup2(outFd, 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ProgramResult result;
    // If forkpty fails, an empty result is returned.
    if (pid < 0)
        return result;
    // Until the program's end closes the terminal (EIO on Linux).
    char buffer[4096];
    // The loop stops at end of file or at any error other than EINTR; everything read from the
    // terminal becomes result.err.
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        result.err.append(buffer, static_cast<size_t>(n));
    }
    ::close(terminal);
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.out = readText(out);
    fs::remove(out);
    return result;
}

std::vector<uint8_t> readBytes(const fs::path& path) {
    const std::string text = readText(path);
    return {text.begin(), text.end()};
}

// The file is truncated first, so it holds exactly these bytes.
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Copies the text byte for byte, with no newline conversion.
void writeText(const fs::path& path, const std::string& text) {
    writeBytes(path, {text.begin(), text.end()});
}

} // namespace parvex::cli::testing
