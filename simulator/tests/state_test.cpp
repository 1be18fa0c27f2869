// SPDX-License-Identifier: MIT
// The state folder: the chip image lasting across processes and kills, a folder made on
// first use, and damaged or missing files reported, never wiped.
#include "TestSupport.h"

#include "CorvaneX.h"
#include "SimControl.h"
#include "StateStore.h"

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace corvanex::sim::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Names the two files the tests read and damage inside the fixture's temporary folder dir_.
class StateFolderTest : public StateDirTest {
protected:
    fs::path statePath() const { return dir_ / "state"; }
    fs::path chipPath() const { return dir_ / "chip.bin"; }
};

// Files of the first format, whose checksums were CRC-32C: refused with the way out, and
// only reset() starts over. The checksums here are real ones of that format.
struct OldFormatCase {
    // Test name suffix; file is the name, within the folder, of the file replaced by its
    // old-format version.
    const char* name;
    const char* file;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const OldFormatCase& c, std::ostream* out) {
    *out << c.name;
}

class OldFormat : public StateFolderTest, public ::testing::WithParamInterface<OldFormatCase> {};

// Builds a whole state file in the first format, with its checksum line, as bytes ready for
// writeFileBytes.
std::vector<uint8_t> oldStateFile() {
    const std::string text = "corvanex-sim-state 1\nplugged 1\nplug-events 0\ni2c-clock-hz 0\n"
                             "fail-transfers 0\nfail-open 0\nshort-count none\nleds 00\n"
                             "switches FF\nepp-address 00\nepp-ram " +
                             std::string(512, '0') + "\ncrc32c 58F99B75\n";
    return {text.begin(), text.end()};
}

// A chip file in the first format: a fixed header, a body of 256 bytes of 0xFF, then the four
// checksum bytes with the least significant byte first.
std::vector<uint8_t> oldChipFile() {
    std::vector<uint8_t> bytes{'C', 'V', 'X', 'C', 'H', 'I', 'P', '1', 1, 0, 0, 0, 0, 1, 0, 0};
    bytes.resize(bytes.size() + 256, 0xFF);
    for (uint8_t b : {0x9D, 0x26, 0xE0, 0xA3}) // CRC-32C A3E0269DH, little-endian
        bytes.push_back(b);
    return bytes;
}

// Only one file is replaced per case; the other stays in the current format, so the refusal comes
// from the old file alone. The error must mention the earlier version, the reset command and the
// file's path.
TEST_P(OldFormat, IsRefusedWithTheHintToReset) {
    const fs::path path = dir_ / GetParam().file;
    writeFileBytes(path, std::string(GetParam().file) == "state" ? oldStateFile() : oldChipFile());
    const CommandResult status = runControlCommand({"status"});
    EXPECT_EQ(status.exitCode, 1);
    EXPECT_NE(status.err.find("earlier version"), std::string::npos) << status.err;
    EXPECT_NE(status.err.find("corvanex-sim reset"), std::string::npos) << status.err;
    EXPECT_NE(status.err.find(path.string()), std::string::npos) << status.err;
    ASSERT_EQ(runControlCommand({"reset"}).exitCode, 0);
    // Reset starts over with an erased 24C02 image of 256 bytes of 0xFF, the same image a new
    // folder gets.
    EXPECT_EQ(control().readChip(), std::vector<uint8_t>(256, 0xFF));
}

const OldFormatCase oldFormatCases[] = {{"State", "state"}, {"Chip", "chip.bin"}};

INSTANTIATE_TEST_SUITE_P(Files, OldFormat, ::testing::ValuesIn(oldFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 65536 bytes fill a 24C512 written through the library; the save command in another process and a
// direct read must both return exactly those bytes.
TEST_F(StateFolderTest, ChipWrittenByTheLibraryIsWhatAnotherProcessSaves) {
    control().setChipType(CORVANE_24C512);
    const auto image = pattern(65536, 11);
    ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    ASSERT_NE(Corvane_WriteEEPROM(0, CORVANE_24C512, 0, 65536, image.data()), 0);
    const fs::path saved = dir_ / "saved.bin";
    ASSERT_EQ(runControlCommand({"save", saved.string()}).exitCode, 0);
    EXPECT_EQ(readFileBytes(saved), image);
    EXPECT_EQ(control().readChip(), image);
}

// The environment variable points the library at a folder two levels deep that does not exist yet;
// opening device 0 must create it with the default state: plugged, a 24C02, switches 0xFF and an
// erased chip.
TEST_F(StateFolderTest, FolderIsMadeWithTheDefaultStateOnFirstUse) {
    const fs::path fresh = dir_ / "not" / "yet";
    ::setenv("CORVANEX_SIM_STATE_DIR", fresh.c_str(), 1);
    EXPECT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    const SimStatus status = SimControl(fresh).status();
    EXPECT_TRUE(status.plugged);
    EXPECT_EQ(status.chipType, CORVANE_24C02);
    EXPECT_EQ(status.switches, 0xFF);
    EXPECT_EQ(SimControl(fresh).readChip(), std::vector<uint8_t>(256, 0xFF));
}

// A child writing whole images of the chip and of the EPP RAM in a loop, killed at some
// moment after its first whole round: the folder holds one of the whole images, and every
// file still verifies.
TEST_F(StateFolderTest, KillInTheMiddleOfWritesLeavesWholeImages) {
    // A 24C64 holds 8192 bytes, so each image fills the whole chip.
    control().setChipType(CORVANE_24C64);
    const std::vector<std::vector<uint8_t>> chips{pattern(8192, 1), pattern(8192, 2)};
    const std::vector<std::vector<uint8_t>> rams{pattern(256, 3), pattern(256, 4)};
    // Eight kills at different moments: the delay after the first round grows as 3 + 11 * round
    // ms, from 3 ms in round 0 to 80 ms in round 7.
    for (int round = 0; round < 8; ++round) {
        int rounds[2];
        // The pipe lets the child report the end of its first whole round; the parent blocks on
        // reading it.
        ASSERT_EQ(::pipe(rounds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(rounds[0]);
            if (Corvane_OpenDevice(0) == CORVANE_INVALID_HANDLE)
                ::_exit(2);
            // Round i writes chip image i % 2 and then EPP RAM image i % 2, from address 0 through
            // 256 bytes, so consecutive rounds alternate between two known images of each.
            for (unsigned i = 0;; ++i) {
                Corvane_WriteEEPROM(0, CORVANE_24C64, 0, 8192, chips[i % 2].data());
                const uint8_t start = 0;
                uint32_t length = 1;
                Corvane_EppWriteAddr(0, &start, &length);
                length = 256;
                Corvane_EppWriteData(0, rams[i % 2].data(), &length);
                // Only after round 0 does the child write one byte and close its end; if that
                // fails it exits 3, which the parent sees as a short read.
                if (i == 0 && (::write(rounds[1], "w", 1) != 1 || ::close(rounds[1]) != 0))
                    ::_exit(3);
            }
        }
        ::close(rounds[1]);
        // The kill comes after the first whole round, however slow the machine, at a
        // moment that differs from round to round.
        char done = 0;
        // read returns 1 only after the first whole round; if the child exits first, its end of
        // the pipe closes and read returns 0.
        ASSERT_EQ(::read(rounds[0], &done, 1), 1) << "the child ended before a whole round";
        ::close(rounds[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + 11 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The status must show a signal, so the SIGKILL, and not an exit of the child's own, ended
        // it.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself";

        std::vector<uint8_t> chip, ram;
        // A read that throws fails the round instead of ending the whole test.
        ASSERT_NO_THROW(chip = control().readChip());
        ASSERT_NO_THROW(ram = control().readEppRam());
        // Each image must equal one of the two whole patterns, never a mix of both.
        EXPECT_TRUE(chip == chips[0] || chip == chips[1]) << round;
        EXPECT_TRUE(ram == rams[0] || ram == rams[1]) << round;
    }
}

// ---- damaged or missing files ----

enum class Damage { FlipByte, Truncate, Empty, Remove, MakeDirectory };

// words is a substring that the reported error must contain.
struct DamageCase {
    const char* name;
    const char* file; // "state" or "chip.bin"
    Damage damage;
    const char* words; // what the error says
};

const DamageCase damageCases[] = {
    {"StateFlipped", "state", Damage::FlipByte, "corrupt"},
    {"StateTruncated", "state", Damage::Truncate, "corrupt"},
    {"StateEmpty", "state", Damage::Empty, "corrupt"},
    {"StateMissing", "state", Damage::Remove, "missing"},
    {"StateUnreadable", "state", Damage::MakeDirectory, "Cannot read"},
    {"ChipFlipped", "chip.bin", Damage::FlipByte, "corrupt"},
    {"ChipTruncated", "chip.bin", Damage::Truncate, "corrupt"},
    {"ChipMissing", "chip.bin", Damage::Remove, "missing"},
    {"ChipUnreadable", "chip.bin", Damage::MakeDirectory, "Cannot read"},
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

class DamagedFolder : public StateFolderTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    // Reads the file before every kind of damage, so the file must exist. FlipByte toggles bit 2
    // of the middle byte, Truncate drops the last three bytes, and MakeDirectory puts a directory
    // under the same name so the file cannot be read.
    void damage() {
        const fs::path path = dir_ / GetParam().file;
        auto bytes = readFileBytes(path);
        switch (GetParam().damage) {
        case Damage::FlipByte:
            bytes[bytes.size() / 2] ^= 0x04;
            writeFileBytes(path, bytes);
            break;
        case Damage::Truncate:
            bytes.resize(bytes.size() - 3);
            writeFileBytes(path, bytes);
            break;
        case Damage::Empty:
            writeFileBytes(path, {});
            break;
        case Damage::Remove:
            fs::remove(path);
            break;
        case Damage::MakeDirectory:
            fs::remove(path);
            fs::create_directory(path);
            break;
        }
    }
};

// The connection opened before the damage must fail its next transfer, and a new open and a memory
// write must fail too. stderr is captured across all three calls and must hold exactly one line,
// starting with "libCorvaneX: " and containing the case's words.
TEST_P(DamagedFolder, LibraryFailsWithOneLineAndTheChipIsKept) {
    const auto image = pattern(256, 9);
    control().writeChip(image);
    ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    const auto chipBefore = readFileBytes(chipPath());
    damage();
    const auto chipDamaged = readFileBytes(chipPath());

    ::testing::internal::CaptureStderr();
    uint8_t byte = 0;
    const CorvaneBool read = Corvane_ReadI2C(0, 0x50, 0, &byte);
    const CorvaneHandle handle = Corvane_OpenDevice(0);
    uint32_t length = 1;
    const CorvaneBool mem = Corvane_MemWriteAddr0(0, &byte, &length);
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(read, 0) << "the connection made before the damage cannot transfer";
    EXPECT_EQ(handle, CORVANE_INVALID_HANDLE);
    EXPECT_EQ(mem, 0);
    EXPECT_EQ(err.rfind("libCorvaneX: ", 0), 0u) << err;
    EXPECT_NE(err.find(GetParam().words), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line for the same error";
    // The chip file must keep its damaged bytes; when only the state file was damaged, it must
    // also equal the chip file from before the damage.
    EXPECT_EQ(readFileBytes(chipPath()), chipDamaged) << "the library never rewrites the chip";
    if (std::string(GetParam().file) == "state") {
        EXPECT_EQ(readFileBytes(chipPath()), chipBefore);
    }
}

// status and plug both exit with 1 and the SimControl status throws, but none of them rewrites the
// damaged chip. The reset hint is expected for every case except an unreadable file.
TEST_P(DamagedFolder, ControlCommandSaysSoAndOnlyResetStartsOver) {
    control().writeChip(pattern(256, 9));
    damage();
    const auto chipDamaged = readFileBytes(chipPath());
    const CommandResult status = runControlCommand({"status"});
    EXPECT_EQ(status.exitCode, 1);
    EXPECT_NE(status.err.find(GetParam().words), std::string::npos) << status.err;
    if (GetParam().damage != Damage::MakeDirectory) { // not for a file the user may mend
        EXPECT_NE(status.err.find("corvanex-sim reset"), std::string::npos) << status.err;
    }
    EXPECT_EQ(runControlCommand({"plug"}).exitCode, 1);
    EXPECT_THROW(control().status(), SimError);
    EXPECT_EQ(readFileBytes(chipPath()), chipDamaged);

    // The directory standing in for the file is removed first, so reset can write the file again.
    if (GetParam().damage == Damage::MakeDirectory)
        fs::remove(dir_ / GetParam().file);
    ASSERT_EQ(runControlCommand({"reset"}).exitCode, 0);
    EXPECT_EQ(control().readChip(), std::vector<uint8_t>(256, 0xFF));
    EXPECT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFolder, ::testing::ValuesIn(damageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the chip image a process keeps between transfers ----

// Reads the chip image until it may be kept, as a file long unchanged may; at most 5 s
// (a file system that keeps whole seconds takes up to three).
ChipImage settledChip(const fs::path& dir) {
    // Reads at least once, even if the deadline has already passed; a set chip.source marks an
    // image that may be kept, and the last image read is returned whether or not it is kept.
    const auto end = std::chrono::steady_clock::now() + 5s;
    ChipImage chip;
    do {
        StateFolder(dir).readChip(chip);
        if (chip.source)
            break;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return chip;
}

// After the image settles, a byte flipped only in memory survives the next read, showing the
// unchanged file was not read again; once the file changes, the next read replaces all bytes with
// the second image.
TEST_F(StateFolderTest, ChipImageIsKeptOnlyWhileItsFileIsUnchanged) {
    const auto first = pattern(256, 31);
    const auto second = pattern(256, 32);
    control().writeChip(first);
    ChipImage chip = settledChip(dir_);
    ASSERT_TRUE(chip.source) << "an image long unchanged is never kept";
    ASSERT_EQ(chip.bytes, first);

    chip.bytes[0] ^= 0xFF; // seen only in the kept image, never written
    StateFolder(dir_).readChip(chip);
    EXPECT_EQ(chip.bytes[0], first[0] ^ 0xFF) << "an unchanged file is read again";

    control().writeChip(second);
    StateFolder(dir_).readChip(chip);
    EXPECT_EQ(chip.bytes, second);
}

enum class Writer { Control, Command, InPlace };
enum class When { RightAfterARead, AfterItSettled };

struct ChangeCase {
    const char* name;
    Writer writer;
    When when;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

// Another writer changes the chip between two reads of a program that stays open: the
// same size, and often within the same second or clock tick.
class ChipChangedElsewhere : public StateFolderTest,
                             public ::testing::WithParamInterface<ChangeCase> {
protected:
    // Three writers of the same size: SimControl directly, the load command in another process
    // from a temporary file, and an in-place overwrite of chip.bin.
    void change(const std::vector<uint8_t>& image) {
        switch (GetParam().writer) {
        case Writer::Control:
            control().writeChip(image);
            break;
        case Writer::Command: {
            const fs::path file = dir_ / "image.bin";
            writeFileBytes(file, image);
            ASSERT_EQ(runControlCommand({"load", file.string()}).exitCode, 0);
            break;
        }
        case Writer::InPlace: {
            // The same file overwritten, as an editor may: its inode and size stay.
            const fs::path other = dir_ / "other";
            // A second folder is set up by reset and writeChip only to produce a valid chip file,
            // whose bytes are then copied over chipPath().
            SimControl(other).reset();
            SimControl(other).writeChip(image);
            writeFileBytes(chipPath(), readFileBytes(other / "chip.bin"));
            break;
        }
        }
    }
    // Reads all 256 bytes as a 24C02 from address 0; a failed read is reported, and the
    // zero-filled buffer then fails the comparison too.
    std::vector<uint8_t> readThroughTheLibrary() {
        std::vector<uint8_t> back(256);
        EXPECT_NE(Corvane_ReadEEPROM(0, CORVANE_24C02, 0, 256, back.data()), 0);
        return back;
    }
};

// AfterItSettled waits until the image may be kept before opening, so the change must be seen past
// a kept image; RightAfterARead changes the file soon after the first read.
TEST_P(ChipChangedElsewhere, NextReadBringsTheNewBytes) {
    const auto first = pattern(256, 41);
    const auto second = pattern(256, 42);
    control().writeChip(first);
    if (GetParam().when == When::AfterItSettled) {
        ASSERT_TRUE(settledChip(dir_).source);
    }
    ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    ASSERT_EQ(readThroughTheLibrary(), first);

    change(second);
    EXPECT_EQ(readThroughTheLibrary(), second);
    // And back: a file written anew may get the inode number the first one had.
    change(first);
    EXPECT_EQ(readThroughTheLibrary(), first);
}

const ChangeCase changeCases[] = {
    {"ControlRightAfterARead", Writer::Control, When::RightAfterARead},
    {"ControlAfterItSettled", Writer::Control, When::AfterItSettled},
    {"CommandAfterItSettled", Writer::Command, When::AfterItSettled},
    {"InPlaceRightAfterARead", Writer::InPlace, When::RightAfterARead},
    {"InPlaceAfterItSettled", Writer::InPlace, When::AfterItSettled},
};

INSTANTIATE_TEST_SUITE_P(Writers, ChipChangedElsewhere, ::testing::ValuesIn(changeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The library's own write is what it reads next, settled or not.
TEST_F(StateFolderTest, LibraryReadsBackItsOwnWriteAfterTheImageWasKept) {
    // The image is kept and read once; then 16 bytes are written at offset 8, and both a library
    // read and a control read must show them at offsets 8 through 23.
    control().writeChip(pattern(256, 51));
    ASSERT_TRUE(settledChip(dir_).source);
    ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    std::vector<uint8_t> back(256);
    ASSERT_NE(Corvane_ReadEEPROM(0, CORVANE_24C02, 0, 256, back.data()), 0);
    const auto data = pattern(16, 52);
    ASSERT_NE(Corvane_WriteEEPROM(0, CORVANE_24C02, 8, 16, data.data()), 0);
    ASSERT_NE(Corvane_ReadEEPROM(0, CORVANE_24C02, 8, 16, back.data()), 0);
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 16), data);
    const auto chip = control().readChip();
    EXPECT_EQ(std::vector<uint8_t>(chip.begin() + 8, chip.begin() + 24), data);
}

} // namespace
} // namespace corvanex::sim::testing
