// SPDX-License-Identifier: MIT
// corvanex-sim load and save with files that are not what they should be: devices,
// FIFOs, folders, links, the wrong size; and a save that replaces a backup whole.
#include "TestSupport.h"

#include "SimControl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanex::sim::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The shapes the path handed to the command can take. Every kind but DevZero is built at one name
// inside the test's state folder, and Missing leaves nothing there.
enum class Kind { Missing, Regular, Folder, Fifo, LinkToRegular, DevZero };

struct ImageCase {
    // Used both as the printed parameter and as the generated test name, so each row's name must
    // be unique and a valid identifier.
    const char* name;
    const char* command; // "load" or "save"
    Kind kind;
    // Read only for Regular and LinkToRegular; the other kinds ignore it.
    size_t size; // of a regular file
    int exitCode;
    // A substring the command's stderr must contain. An empty one matches any output, since find
    // of an empty string returns 0.
    const char* message;
};

void PrintTo(const ImageCase& c, std::ostream* out) {
    *out << c.name;
}

class ImageFile : public StateDirTest, public ::testing::WithParamInterface<ImageCase> {
protected:
    // The file the command is given, made as the case says; `other` is a regular file
    // a link points to.
    std::string makeFile() {
        const ImageCase& c = GetParam();
        const fs::path file = dir_ / "image.bin";
        switch (c.kind) {
        case Kind::Missing:
            break;
        case Kind::Regular:
            // Seed 71 differs from the chip's seed 70, so a successful load shows up as the chip
            // becoming pattern(256, 71).
            writeFileBytes(file, pattern(c.size, 71));
            break;
        case Kind::Folder:
            fs::create_directory(file);
            break;
        case Kind::Fifo:
            EXPECT_EQ(::mkfifo(file.c_str(), 0600), 0);
            break;
        case Kind::LinkToRegular:
            // The bytes go to other.bin and image.bin is a link to it. The test later compares
            // other.bin with its earlier bytes, which catches a command that wrote through the
            // link.
            writeFileBytes(other(), pattern(c.size, 71));
            fs::create_symlink(other(), file);
            break;
        case Kind::DevZero:
            // Returned before anything is created, so the device node is used as it is and nothing
            // appears in the state folder.
            return "/dev/zero";
        }
        return file.string();
    }
    fs::path other() const { return dir_ / "other.bin"; }
};

TEST_P(ImageFile, CommandTakesOnlyWhatItShould) {
    const ImageCase& c = GetParam();
    const auto chipBefore = pattern(256, 70);
    control().writeChip(chipBefore);
    const std::string file = makeFile();
    // Read after makeFile, so for LinkToRegular it holds the link target's fresh bytes.
    const auto otherBefore = readFileBytes(other());
    // A save gives a new file the mode the umask leaves and keeps an existing one's.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat before {};
    // lstat reports the path itself, not a link's target. For Missing the expected mode is what
    // the umask leaves of 0666; for example, umask 022 gives 0644. The value is compared only
    // after a successful save.
    const mode_t savedMode =
        ::lstat(file.c_str(), &before) == 0 ? before.st_mode & 07777 : 0666 & ~mask;

    const CommandResult result = runControlCommand({c.command, file}, 20s);
    // A command that runs past the 20-second limit comes back with exit code -1, as the failure
    // text says.
    EXPECT_EQ(result.exitCode, c.exitCode) << "-1: it hung\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("libCorvaneX"), std::string::npos) << result.err;

    const std::string command = c.command;
    // Only a successful load may change the chip. A failed load and every save must leave the
    // bytes seeded with 70 as they were.
    if (command == "load" && c.exitCode == 0) {
        EXPECT_EQ(control().readChip(), pattern(256, 71));
    } else {
        EXPECT_EQ(control().readChip(), chipBefore) << "the chip changed";
    }
    if (command == "save" && c.exitCode == 0) {
        // The file is replaced whole: for SaveOverBackup the 100-byte file must now hold exactly
        // the chip's 256 bytes.
        EXPECT_EQ(readFileBytes(file), chipBefore);
        struct stat st {};
        // lstat, so a link left at the path would fail the S_ISREG check.
        ASSERT_EQ(::lstat(file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, savedMode);
    }
    EXPECT_EQ(readFileBytes(other()), otherBefore) << "written through the link";
    // Runs for every case, failures included: no name in the state folder may contain ".tmp" once
    // the command has finished.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << entry.path() << " left behind";
}

// Each row gives a name, the command, the kind, the size, the expected exit code and an expected
// stderr substring. A 255- or 257-byte file fails against the 256 bytes of the fitted chip. A save
// onto a link is refused even though the link's target is a regular file.
const ImageCase imageCases[] = {
    {"LoadExactSize", "load", Kind::Regular, 256, 0, ""},
    {"LoadShorter", "load", Kind::Regular, 255, 2, "has 255 bytes, but the fitted 24C02 holds 256"},
    {"LoadLonger", "load", Kind::Regular, 257, 2, "has 257 bytes"},
    {"LoadFolder", "load", Kind::Folder, 0, 2, "not a regular file"},
    {"LoadFifo", "load", Kind::Fifo, 0, 2, "not a regular file"},
    {"LoadDevZero", "load", Kind::DevZero, 0, 2, "not a regular file"},
    {"LoadThroughLink", "load", Kind::LinkToRegular, 256, 0, ""},
    {"SaveNew", "save", Kind::Missing, 0, 0, ""},
    {"SaveOverBackup", "save", Kind::Regular, 100, 0, ""},
    {"SaveOverFolder", "save", Kind::Folder, 0, 2, "not a regular file"},
    {"SaveOverFifo", "save", Kind::Fifo, 0, 2, "not a regular file"},
    {"SaveOverLink", "save", Kind::LinkToRegular, 100, 2, "symbolic link"},
};

INSTANTIATE_TEST_SUITE_P(Files, ImageFile, ::testing::ValuesIn(imageCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvanex::sim::testing
