// SPDX-License-Identifier: MIT
// The control command's parsing and its output.
#include "ControlCommand.h"

#include "ChipTypes.h"
#include "ImageFile.h"
#include "SimControl.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <optional>
#include <sstream>

namespace corvanex::sim {

// Printed whole for -h or --help. Its exit status line matches runControlCommand: a UsageError
// gives 2 and any other std::exception gives 1.
const char controlCommandUsage[] =
    R"(Usage: corvanex-sim [--state-dir DIR] COMMAND [ARGUMENTS]

Controls the simulated Corvane adapter that libCorvaneX.so stands in for. Every program
using the library sees the changes at once; plug and unplug reach their notify routine.

Commands:
  status                  the plug, the fitted chip, the LEDs and switches of the
                          evaluation board, the wire timing and the pending faults
  plug                    plug the adapter in
  unplug                  pull the adapter out (ends every open connection)
  chip TYPE               fit an erased chip: 24C01 ... 24C4096, or its number 0 ... 12
  switches HEX            set the eight DIP switches, 00 ... FF (a 0 bit is ON; ON1 is bit 0)
  dump [START [LENGTH]]   hex listing of the chip, 16 bytes a line; START and LENGTH in hex
                          (default: the whole chip)
  load FILE               fill the chip from FILE (a regular file of raw bytes, exactly
                          the chip's size)
  save FILE               save the chip's contents to FILE (raw bytes; FILE is replaced
                          whole, so a failed save leaves it as it was)
  timing off|100k|400k    wire timing of the I2C transfers: off, or a 100 kHz or 400 kHz
                          clock with the chip's 5 ms write cycle after each page
  fail-transfers N        the next N transfers fail (any process; N decimal, 0 cancels)
  fail-open               the next open fails
  short-count N           the next EPP or MEM transfer moves and reports at most N bytes
  clear-faults            cancel the pending faults
  reset                   start over: plugged in, an erased 24C02, switches FF, LEDs 00,
                          EPP RAM zero, timing off, no faults

Options:
  --state-dir DIR         use the state folder DIR; by default $CORVANEX_SIM_STATE_DIR,
                          else corvanex-sim in $XDG_RUNTIME_DIR, else in $XDG_STATE_HOME
                          or ~/.local/state, else /tmp/corvanex-sim-UID; the folder must
                          be yours and closed to other users (mode 0700)
  -h, --help              show this text

Exit status: 0 done, 1 the state folder could not be read or written, 2 bad arguments
(nothing changed).
)";

namespace {

// Thrown only for a bad command line. It does not derive from std::exception, so the two catch
// clauses in runControlCommand keep usage mistakes (exit 2) apart from other failures (exit 1).
// run throws it before calling any SimControl setter, which is what lets the usage text promise
// that nothing changed.
struct UsageError {
    std::string message;
};

// Parses the whole string or nothing. In base 16 with max FF, "FF" gives 255 and "100" gives 256,
// which is refused as over max. Leading or trailing characters, a sign, overflow past 64 bits and
// an empty string all give nothing.
std::optional<uint64_t> parseNumber(std::string_view text, int base, uint64_t max) {
    // The prefix is dropped only in base 16 and only when something follows it. "0x" alone stays
    // whole, parses as 0 with "x" left over, and is refused.
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    // Twenty characters is the most a 64-bit value needs in decimal, so longer text is refused
    // before parsing; leading zeros count toward the limit.
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || value > max)
        return std::nullopt;
    return value;
}

// Gives two uppercase hex digits padded with 0, so 10 becomes "0A"; setw only sets a minimum, so a
// value above FFH would print longer.
std::string hexByte(unsigned value) {
    std::ostringstream s;
    s << std::uppercase << std::hex << std::setw(2) << std::setfill('0') << value;
    return s.str();
}

// Counts the arguments after the command word, which must be present as words[0];
// runControlCommand calls run only when at least one word was given. For example, "chip" alone
// gives "needs an argument".
void expectArguments(const std::vector<std::string>& words, size_t min, size_t max) {
    const size_t given = words.size() - 1;
    if (given < min)
        throw UsageError{"\"" + words[0] + "\" needs " +
                         (min == 1 ? std::string("an argument") : "more arguments") + "."};
    if (given > max)
        throw UsageError{"\"" + words[0] + "\" takes " +
                         (max == 0 ? std::string("no arguments") : "fewer arguments") + "."};
}

// Formats one status() snapshot, taking the chip's name and page size from the type table.
void printStatus(const SimControl& control, std::ostream& out) {
    const SimStatus s = control.status();
    const ChipType& chip = chipType(s.chipType);
    out << "State folder:  " << control.stateDir().string() << '\n';
    out << "Adapter:       " << (s.plugged ? "plugged in" : "pulled out") << '\n';
    out << "Chip:          " << chip.name << ", " << s.chipCapacity << " bytes, page "
        << chip.pageSize << " bytes (type " << s.chipType << ")\n";
    out << "LEDs " << hexByte(s.leds) << "H:      ";
    // For example, LEDs 7FH leave only bit 7 clear, so LED1 shows lit and the other seven dark.
    for (int i = 0; i < 8; ++i) // LED1 is bit 7; a 0 bit lights it
        out << (i ? "  " : "") << "LED" << i + 1 << ((s.leds >> (7 - i)) & 1 ? " ( )" : " (*)");
    out << "\n               (*) lit, ( ) dark\n";
    out << "Switches " << hexByte(s.switches) << "H:  ";
    // For example, switches FEH clear only bit 0, so ON1 shows [x] and the rest [ ].
    for (int i = 0; i < 8; ++i) // ON1 is bit 0; a 0 bit is ON
        out << (i ? "  " : "") << "ON" << i + 1 << ((s.switches >> i) & 1 ? " [ ]" : " [x]");
    out << "\n               [x] ON, [ ] OFF\n";
    out << "Wire timing:   ";
    if (s.i2cClockHz == 0)
        out << "off\n";
    else
        out << "I2C at " << s.i2cClockHz / 1000 << " kHz, 5 ms write cycle after each page\n";
    std::vector<std::string> faults;
    // Singular and plural follow the count: 1 gives "the next 1 transfer fails" and 3 gives "the
    // next 3 transfers fail".
    if (s.failTransfers > 0)
        faults.push_back("the next " + std::to_string(s.failTransfers) + " transfer" +
                         (s.failTransfers == 1 ? "" : "s") + " fail" +
                         (s.failTransfers == 1 ? "s" : ""));
    if (s.failNextOpen)
        faults.push_back("the next open fails");
    if (s.shortCount)
        faults.push_back("the next EPP/MEM transfer moves at most " +
                         std::to_string(*s.shortCount) + " bytes");
    out << "Faults:        ";
    // With no faults pending, "none" is printed and the loop adds nothing.
    if (faults.empty())
        out << "none";
    for (size_t i = 0; i < faults.size(); ++i)
        out << (i ? "; " : "") << faults[i];
    out << '\n';
    out << "EPP address:   " << hexByte(s.eppAddress) << "H\n";
    out << "Plug events:   " << s.plugEvents << '\n';
}

void dump(const std::vector<uint8_t>& chip, uint64_t start, uint64_t length, std::ostream& out) {
    // The address column has at least four hex digits and grows until 16^width reaches the chip
    // size. A 256-byte chip keeps 4; 131072 bytes (20000H) gives 5, because 10000H is smaller and
    // 100000H is not.
    int width = 4;
    while ((uint64_t(1) << (4 * width)) < chip.size())
        ++width;
    // Lines start at START itself, not at a multiple of 16, so "dump 8 20" lists 8H-17H and then
    // 18H-27H. A length of 0 prints nothing.
    for (uint64_t line = start; line < start + length; line += 16) {
        const uint64_t end = std::min(line + 16, start + length);
        std::ostringstream text;
        text << std::uppercase << std::hex << std::setfill('0') << std::setw(width) << line << ": ";
        // Each missing byte on a short last line becomes three spaces, so the character column
        // still lines up.
        for (uint64_t a = line; a < line + 16; ++a)
            text << (a < end ? hexByte(chip[a]) + " " : "   ");
        text << " |";
        // Bytes 20H to 7EH print as themselves and every other byte as '.'.
        for (uint64_t a = line; a < end; ++a)
            text << (chip[a] >= 0x20 && chip[a] < 0x7F ? static_cast<char>(chip[a]) : '.');
        text << "|\n";
        out << text.str();
    }
}

// Dispatches on the command word. Each branch checks its argument count, then parses, and throws
// UsageError before touching the simulator. It returns 0 when the branch completes; exceptions
// from SimControl pass up to runControlCommand.
int run(const std::vector<std::string>& words, SimControl& control, std::ostream& out) {
    const std::string& command = words[0];
    if (command == "status") {
        expectArguments(words, 0, 0);
        printStatus(control, out);
    } else if (command == "plug" || command == "unplug") {
        expectArguments(words, 0, 0);
        command == "plug" ? control.plug() : control.unplug();
        out << (command == "plug" ? "The adapter is plugged in.\n"
                                  : "The adapter is pulled out.\n");
    } else if (command == "chip") {
        expectArguments(words, 1, 1);
        const auto type = parseChipType(words[1]);
        if (!type)
            throw UsageError{"Unknown chip type \"" + words[1] +
                             "\": use 24C01 ... 24C4096 or a number from 0 to 12."};
        control.setChipType(*type);
        out << "Fitted an erased " << chipType(*type).name << ".\n";
    } else if (command == "switches") {
        expectArguments(words, 1, 1);
        const auto value = parseNumber(words[1], 16, 0xFF);
        if (!value)
            throw UsageError{"The switches must be a hex byte from 00 to FF, not \"" + words[1] +
                             "\"."};
        control.setSwitches(static_cast<uint8_t>(*value));
    } else if (command == "dump") {
        expectArguments(words, 0, 2);
        // start defaults to 0 and length to none; the assignment inside each condition below both
        // parses and stores the value.
        std::optional<uint64_t> start = 0, length;
        if (words.size() > 1 && !(start = parseNumber(words[1], 16, UINT32_MAX)))
            throw UsageError{"The start address must be a hex number, not \"" + words[1] + "\"."};
        if (words.size() > 2 && !(length = parseNumber(words[2], 16, UINT32_MAX)))
            throw UsageError{"The length must be a hex number, not \"" + words[2] + "\"."};
        const std::vector<uint8_t> chip = control.readChip();
        // This is checked before the subtractions below, so chip.size() - *start cannot wrap
        // around.
        if (*start >= chip.size())
            throw UsageError{"The start address is beyond the chip, which holds " +
                             std::to_string(chip.size()) + " bytes."};
        if (!length)
            length = chip.size() - *start;
        // On a 256-byte chip with start F0H and length 20H, only 10H bytes remain, so the command
        // is refused rather than shortened.
        if (*length > chip.size() - *start)
            throw UsageError{"The listing would run past the end of the chip, which holds " +
                             std::to_string(chip.size()) + " bytes."};
        dump(chip, *start, *length, out);
    } else if (command == "load") {
        expectArguments(words, 1, 1);
        // The image has to fit the fitted chip, so its capacity and name are read first. If
        // readImageFile refuses the file, that becomes a usage error with exit 2 and the chip is
        // not written.
        const SimStatus status = control.status();
        std::vector<uint8_t> image;
        try {
            image = readImageFile(words[1], status.chipCapacity,
                                  std::string(chipType(status.chipType).name));
        } catch (const ImageFileRefused& e) {
            throw UsageError{e.what()};
        }
        control.writeChip(image);
        out << "Loaded " << image.size() << " bytes into the chip.\n";
    } else if (command == "save") {
        expectArguments(words, 1, 1);
        const std::vector<uint8_t> chip = control.readChip();
        // A refused save exits with 2; other std::exception failures while saving reach the outer
        // handler and exit with 1.
        try {
            saveImageFile(words[1], chip);
        } catch (const ImageFileRefused& e) {
            throw UsageError{e.what()};
        }
        out << "Saved " << chip.size() << " bytes of the chip to " << words[1] << ".\n";
    } else if (command == "timing") {
        expectArguments(words, 1, 1);
        uint32_t clock;
        // Only these three exact words are accepted, so "100K" or "100000" is refused.
        if (words[1] == "off")
            clock = 0;
        else if (words[1] == "100k")
            clock = 100000;
        else if (words[1] == "400k")
            clock = 400000;
        else
            throw UsageError{"The timing must be off, 100k or 400k, not \"" + words[1] + "\"."};
        control.setTiming(clock);
    } else if (command == "fail-transfers" || command == "short-count") {
        expectArguments(words, 1, 1);
        // Counts are decimal only, from 0 to 4294967295; a 0x prefix fails, since parseNumber
        // strips it only in base 16.
        const auto count = parseNumber(words[1], 10, UINT32_MAX);
        if (!count)
            throw UsageError{"\"" + command + "\" needs a decimal count, not \"" + words[1] +
                             "\"."};
        command == "fail-transfers" ? control.failNextTransfers(static_cast<uint32_t>(*count))
                                    : control.shortenNextCount(static_cast<uint32_t>(*count));
    } else if (command == "fail-open") {
        expectArguments(words, 0, 0);
        control.failNextOpen();
    } else if (command == "clear-faults") {
        expectArguments(words, 0, 0);
        control.clearFaults();
    } else if (command == "reset") {
        expectArguments(words, 0, 0);
        control.reset();
        out << "Started over: plugged in, an erased 24C02.\n";
    } else {
        throw UsageError{"Unknown command \"" + command + "\"."};
    }
    return 0;
}

} // namespace

// Splits the arguments into options and command words, then opens the state folder and runs the
// command. Help returns at once wherever it appears, even after the command, unless an earlier
// argument was already refused.
int runControlCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> stateDir;
    std::vector<std::string> words;
    try {
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "-h" || a == "--help") {
                out << controlCommandUsage;
                return 0;
            }
            // Accepts both "--state-dir DIR" and "--state-dir=DIR" anywhere on the line, even
            // after the command. If given twice, the later one wins, and an empty folder is
            // refused in either form.
            if (a == "--state-dir" || a.rfind("--state-dir=", 0) == 0) {
                std::string dir;
                if (a == "--state-dir") {
                    if (i + 1 == args.size())
                        throw UsageError{"--state-dir needs a folder."};
                    dir = args[++i];
                } else {
                    dir = a.substr(std::strlen("--state-dir="));
                }
                if (dir.empty())
                    throw UsageError{"--state-dir needs a folder."};
                stateDir = dir;
            } else if (a.size() > 1 && a[0] == '-' && words.empty()) {
                throw UsageError{"Unknown option \"" + a + "\"."};
            } else {
                words.push_back(a);
            }
        }
        if (words.empty())
            throw UsageError{"No command given."};
        // The state folder is opened only after the whole line has been split, so a bad option or
        // a missing command never reaches it. If opening throws a std::exception, the exit status
        // is 1.
        SimControl control(stateDir ? std::filesystem::path(*stateDir)
                                    : SimControl::defaultStateDir());
        return run(words, control, out);
    } catch (const UsageError& e) {
        err << "corvanex-sim: " << e.message << " See \"corvanex-sim --help\".\n";
        return 2;
    } catch (const std::exception& e) {
        err << "corvanex-sim: " << e.what() << '\n';
        return 1;
    }
}

} // namespace corvanex::sim
