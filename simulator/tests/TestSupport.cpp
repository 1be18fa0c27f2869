// SPDX-License-Identifier: MIT
// A temporary state folder per test, and the control command as a child process.
#include "TestSupport.h"

#include "CorvaneX.h"
#include "SimControl.h"
#include "StateStore.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace corvanex::sim::testing {

namespace fs = std::filesystem;

void StateDirTest::SetUp() {
    // mkdtemp replaces the XXXXXX in place, so the folder's name is read back from templ.
    std::string templ = (fs::temp_directory_path() / "corvanex-sim-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    ::setenv("CORVANEX_SIM_STATE_DIR", dir_.c_str(), 1);
    SimControl().reset();
}

void StateDirTest::TearDown() {
    // Clears each device's notify routine before closing it, for every index up to maxDevices,
    // whether or not the test opened it.
    for (uint32_t device = 0; device < maxDevices; ++device) {
        Corvane_SetDeviceNotify(device, nullptr, nullptr);
        Corvane_CloseDevice(device);
    }
    // The error_code overload keeps a folder that cannot be removed from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::vector<uint8_t> readFileBytes(const fs::path& path) {
    // A missing path and an empty file both give an empty vector.
    if (!fs::is_regular_file(path))
        return {};
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void writeFileBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    // trunc replaces the whole file; a failed open or write is not reported.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> pattern(size_t size, unsigned seed) {
    std::vector<uint8_t> bytes(size);
    // Multiplying the seed and adding 1 spreads nearby seeds apart; seed 0 starts at 1, its first
    // step gives 1103527590, and bits 16..23 of that give the first byte C6H.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

CommandResult runControlCommand(const std::vector<std::string>& args, std::chrono::seconds cap) {
    // The command is looked up next to the running test binary; execv passes on this process's
    // environment, state folder variable included.
    const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path() / "corvanex-sim";
    // Output goes to temporary files, not pipes, so a child that writes a lot never blocks while
    // the parent only polls for its end.
    char outName[] = "/tmp/corvanex-sim-out-XXXXXX";
    char errName[] = "/tmp/corvanex-sim-err-XXXXXX";
    const int outFd = ::mkstemp(outName);
    const int errFd = ::mkstemp(errName);
    CommandResult result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + cap;
    pid_t done = 0;
    // Polls every 5 ms; if fork failed the loop is skipped and exitCode stays -1.
    while (pid > 0 && (done = ::waitpid(pid, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // After SIGKILL done is still 0, so the result keeps exit code -1; a child ended by a
            // signal also gives -1.
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (done == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    ::close(outFd);
    ::close(errFd);
    // Read only after the child has ended and both descriptors are closed.
    const auto out = readFileBytes(outName);
    const auto err = readFileBytes(errName);
    result.out.assign(out.begin(), out.end());
    result.err.assign(err.begin(), err.end());
    ::unlink(outName);
    ::unlink(errName);
    return result;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name))
        old_ = old;
    // A null value unsets the variable; name must outlive this object, as only the pointer is
    // kept.
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    // Puts back the earlier value, or unsets the variable if it had none.
    old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_);
}

ChildResult inChild(const std::function<int()>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ::dup2(pipeFds[1], 2);
        // 3 is the exit code when body throws; its message goes to the pipe.
        int code = 3;
        try {
            code = body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        // _exit does not flush stdio, so stderr is flushed first or its text could be lost.
        std::fflush(stderr);
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    ChildResult result;
    char buffer[512];
    ssize_t n;
    // The write end is closed above, so read returns 0 once the child ends; the pipe is drained
    // before waitpid, so a child writing much never blocks on it.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.err.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

int asOtherUser(const std::function<bool()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Supplementary groups and the group go first, as setgid needs the rights setuid gives up;
        // body runs only if all three succeed, otherwise the child exits with 1.
        const bool ok = ::setgroups(0, nullptr) == 0 && ::setgid(otherUid) == 0 &&
                        ::setuid(otherUid) == 0 && body();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status)
                                                                             : -1;
}

} // namespace corvanex::sim::testing
