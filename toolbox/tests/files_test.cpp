// SPDX-License-Identifier: MIT
// Input files of every kind, and output files: modes as cp and > give them, refusals that
// leave the old file alone, devices written in place, no temporary left by a signal.
#include "Files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace parvex::toolbox {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh directory named by process id and test name, removed before and after the
// test.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("parvex-files-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an earlier run with the same pid and test name left behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string text(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Permission, setuid, setgid and sticky bits, with the file type bits masked off.
    static unsigned mode(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }
    // Nothing but the names given is in the folder: no temporary was left.
    void onlyFiles(std::vector<std::string> names) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_))
            found.push_back(entry.path().filename().string());
        // Both lists are sorted, because directory iteration has no fixed order.
        std::sort(found.begin(), found.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(found, names);
    }
    fs::path dir_;
};

TEST_F(Files, ReadsFilesPipesAndDevicesButNoDirectory) {
    std::ofstream(path("in.bin")) << "abc";
    EXPECT_EQ(readFile(path("in.bin"), 3), (std::vector<uint8_t>{'a', 'b', 'c'}));
    // The second argument is a byte limit, so a 3-byte file with limit 2 is refused.
    EXPECT_THROW(readFile(path("in.bin"), 2), FileError);
    EXPECT_EQ(readFile("/dev/null", 10), std::vector<uint8_t>{});
    try {
        readFile(dir_.string(), 10);
        ADD_FAILURE() << "a directory was read";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("is a directory"), std::string::npos);
    }
    try {
        readFile("/dev/zero", 100); // endless: stopped by the size
        ADD_FAILURE() << "read without end";
    } catch (const FileError& e) {
        // The message names the limit in decimal bytes.
        EXPECT_NE(std::string(e.what()).find("more than the 100 bytes"), std::string::npos);
    }
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ASSERT_EQ(::write(pipeEnds[1], "xyz", 3), 3);
    ::close(pipeEnds[1]);
    // Read through /proc/self/fd, a Linux path to the pipe's read end; the write end is already
    // closed, so the read reaches the end of the data.
    EXPECT_EQ(readFile("/proc/self/fd/" + std::to_string(pipeEnds[0]), 10),
              (std::vector<uint8_t>{'x', 'y', 'z'}));
    ::close(pipeEnds[0]);
    EXPECT_THROW(readFile(path("missing"), 10), FileError);
}

// A FIFO is opened once for reading: a writer already waiting pairs with that open, and
// a second one would lose what it wrote. inotify counts the reader's closes (the opens
// are watched too, so that two closes in a row are not merged into one event).
TEST_F(Files, AFifoIsOpenedOnceAndLosesNothing) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Non-blocking, so draining the events at the end stops once none are left.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, fifo.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
    const std::string payload = "parvex image bytes";
    std::atomic<bool> read{false};
    std::thread writer([&] {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE); // a lost reader: EPIPE here, not the end of the test
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        // Blocks until readFile opens the FIFO for reading.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd >= 0) {
            // The result is not checked; only what the reader got is compared.
            [[maybe_unused]] const ssize_t n = ::write(fd, payload.data(), payload.size());
            ::close(fd);
        }
        // A reader that opened again waits for a writer: let it in, to fail rather than hang.
        while (!read) {
            // With O_NONBLOCK the open fails at once while no reader waits, and the loop retries
            // every millisecond.
            const int late = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (late >= 0)
                ::close(late);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const std::vector<uint8_t> bytes = readFile(fifo, 1000);
    // Set only once readFile has returned, which ends the writer's loop.
    read = true;
    writer.join();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), payload);
    int readerCloses = 0;
    // Aligned so that the cast to inotify_event below is aligned.
    alignas(inotify_event) char events[4096];
    // Ends when the non-blocking read finds no event left.
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
        for (char* at = events; at < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            readerCloses += (event->mask & IN_CLOSE_NOWRITE) != 0;
            // Each event is followed by `len` bytes of name.
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    // One read-only close means readFile opened the FIFO exactly once.
    EXPECT_EQ(readerCloses, 1);
}

TEST_F(Files, NewFilesTakeTheUmaskAndOldFilesKeepTheirMode) {
    struct Row {
        mode_t umask;
        int oldMode; // -1: no file yet
        unsigned expected;
    } rows[] = {{022, -1, 0644},   {077, -1, 0600},   {002, -1, 0664},
                {022, 0640, 0640}, {077, 0666, 0666}, {022, 0600, 0600}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.umask) + " " + std::to_string(row.oldMode));
        const std::string file = path("out.bin");
        fs::remove(file);
        if (row.oldMode >= 0) {
            std::ofstream(file) << "old";
            ::chmod(file.c_str(), static_cast<mode_t>(row.oldMode));
        }
        // Restored after each row, so later rows and tests see the old umask.
        const mode_t before = ::umask(row.umask);
        {
            OutputFile out(file);
            out.commit("new");
        }
        ::umask(before);
        EXPECT_EQ(text(file), "new");
        EXPECT_EQ(mode(file), row.expected);
        onlyFiles({"out.bin"});
    }
    // Private gives 0600 here, whatever the umask is now.
    OutputFile secret(path("state"), OutputFile::Access::Private);
    secret.commit("s");
    EXPECT_EQ(mode(path("state")), 0600u);
}

TEST_F(Files, RefusalsLeaveTheOldFileAlone) {
    std::ofstream(path("ro.bin")) << "keep";
    ::chmod(path("ro.bin").c_str(), 0444);
    try {
        OutputFile out(path("ro.bin"));
        ADD_FAILURE() << "a read-only file was taken";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("read-only (mode 0444)"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(text(path("ro.bin")), "keep");
    EXPECT_THROW(OutputFile(dir_.string()), FileError);
    fs::create_symlink(path("nowhere"), path("dangling"));
    EXPECT_THROW(OutputFile(path("dangling")), FileError);
    EXPECT_THROW(OutputFile(path("no/such/folder/x.bin")), FileError);
    { OutputFile dropped(path("ro.bin.new")); }
    // The OutputFile dropped without commit left no ro.bin.new.
    onlyFiles({"ro.bin", "dangling"});
}

TEST_F(Files, LinksAreFollowedAndDevicesWrittenInPlace) {
    std::ofstream(path("target.bin")) << "old";
    ::chmod(path("target.bin").c_str(), 0640);
    fs::create_symlink(path("target.bin"), path("link.bin"));
    // Written through the link: the target gets the text and keeps 0640.
    OutputFile(path("link.bin")).commit("new");
    EXPECT_TRUE(fs::is_symlink(path("link.bin"))); // the link stays a link
    EXPECT_EQ(text(path("target.bin")), "new");
    EXPECT_EQ(mode(path("target.bin")), 0640u);
    OutputFile("/dev/null").commit("gone");
    try {
        // Writes to /dev/full fail, and the error names the device.
        OutputFile("/dev/full").commit("x");
        ADD_FAILURE() << "a write to a full device succeeded";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos) << e.what();
    }
    // Neither device write left a temporary in the directory.
    onlyFiles({"target.bin", "link.bin"});
}

TEST_F(Files, ASignalLeavesNoTemporaryBehind) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        // The child sets up the handlers and the temporary, tells the parent through the pipe,
        // then waits for the signal.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Handlers are set in the child only, so the test process keeps its own.
            removeTemporariesOnSignals({SIGTERM, SIGHUP, SIGINT});
            OutputFile out(path("out.bin"));
            const char byte = 1;
            (void)!::write(ready[1], &byte, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        // Blocks until the child has written its byte.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1); // the temporary exists now
        ::close(ready[0]);
        // The one entry is the child's temporary.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The handler removes the temporaries, restores the default action and raises the signal
        // again, so the child dies of that same signal.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        // The temporary is gone, and out.bin was never made.
        onlyFiles({});
    }
}

} // namespace
} // namespace parvex::toolbox
