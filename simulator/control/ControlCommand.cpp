// SPDX-License-Identifier: MIT
// The control command's parsing and its output.
#include "ControlCommand.h"

#include "ChipTypes.h"
#include "HexByte.h"
#include "ImageFile.h"
#include "SimControl.h"
#include "StateStore.h"
#include "StatusReport.h"
#include "WireTrace.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanex::sim {

const char controlCommandUsage[] =
    R"(Usage: corvanex-sim [--state-dir DIR] [--device K] COMMAND [ARGUMENTS]

Controls the simulated Corvane adapter that libCorvaneX.so stands in for. Every program
using the library sees the changes at once; plug and unplug reach their notify routine.

Commands:
  status [--json]         the plug, the fitted chip, the LEDs and switches of the
                          evaluation board, the wire timing, the pending faults and
                          the trace; --json: the same as one JSON object for scripts
  plug                    plug the adapter in
  unplug                  pull the adapter out (ends every open connection)
  chip TYPE               fit an erased chip: 24C01 ... 24C4096, or its number 0 ... 12
                          (no standard 24C4096 exists: the simulation gives it 512 KiB,
                          256-byte pages, two address bytes and the three high address
                          bits in the device address, so it answers at 50H ... 57H)
  wp on|off               the chip's write-protect pin: while on, the chip acknowledges
                          data written to it but keeps its contents
  switches HEX            set the eight DIP switches, 00 ... FF (a 0 bit is ON; ON1 is bit 0)
  dump [START [LENGTH]]   hex listing of the chip, 16 bytes a line; START and LENGTH in hex
                          (default: the whole chip)
  load FILE               fill the chip from FILE (a regular file of raw bytes, exactly
                          the chip's size)
  save FILE               save the chip's contents to FILE (raw bytes; FILE is replaced
                          whole, so a failed save leaves it as it was)
  timing off|CLOCK        wire timing of the I2C transfers: off, or a clock from 1 kHz to
                          5 MHz in Hz, kHz or MHz (100k, 400k, 1000k, 1M, 400000); a chip
                          that is writing a page then refuses its address until its
                          write cycle is over, and block writes wait for it
  twr MS                  the chip's write cycle time under wire timing, 0 to 100 ms
                          (default 5; fractions such as 3.5 allowed)
  fail-transfers N        the next N transfers fail (any process; N decimal, 0 cancels)
  fail-open               the next open fails
  short-count N           the next EPP or MEM transfer moves and reports at most N bytes
  nak ADDRESS|off         nobody acknowledges this 7-bit device address (hex), as if its
                          chip were missing, until "nak off" or clear-faults
  nak-byte N|off          the Nth byte of the next write on the wire is not acknowledged
                          (N decimal; 1 is the device address, 2 the first byte after
                          it; a random read begins with a write of its cell address);
                          it waits for a write with N bytes
  clear-faults            cancel the pending faults
  trace on|off            record the wire: every I2C start, byte with its ACK/NAK,
                          repeated start and stop, and each EPP/MEM transfer with its
                          bytes; the last 256 transactions are kept (on starts afresh)
  trace show [N]          list the last N recorded transactions (default: all)
  trace vcd FILE          write the recorded I2C traffic to FILE as a Value Change Dump
                          of SCL and SDA for a logic analyser's I2C decoder
  devices [N]             how many adapters are plugged into the PC, 1 ... 10H (default
                          1); each has its own plug, chip, board, faults and trace. Those
                          added come in plugged (an adapter added back keeps its chip),
                          those taken away are pulled out; without N, the count
  reset                   start over: plugged in, an erased 24C02, switches FF, LEDs 00,
                          EPP RAM zero, timing off, no faults; for device 0 also only
                          one adapter

Options:
  --state-dir DIR         use the state folder DIR; by default $CORVANEX_SIM_STATE_DIR,
                          else corvanex-sim in $XDG_RUNTIME_DIR, else in $XDG_STATE_HOME
                          or ~/.local/state, else /tmp/corvanex-sim-UID; the folder must
                          be yours and closed to other users (mode 0700)
  -d, --device K          the adapter the command is for, 0 ... F (default 0, as
                          parvex-cli --device)
  -h, --help              show this text
  --version               show the version

Numbers in hex may end in H, as the programs write them (dump 10H 20H).
The device index and the count of devices are hex as well.

Exit status: 0 done, 1 the state folder could not be read or written, 2 bad arguments
(nothing changed).
)";

namespace {

struct UsageError {
    std::string message;
};

std::optional<uint64_t> parseNumber(std::string_view text, int base, uint64_t max) {
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    else if (base == 16 && text.size() > 1 && (text.back() == 'H' || text.back() == 'h'))
        text.remove_suffix(1);
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || value > max)
        return std::nullopt;
    return value;
}

bool endsWith(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size())
        return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) !=
            tail[i])
            return false;
    return true;
}

void expectArguments(const std::vector<std::string>& words, size_t min, size_t max) {
    const size_t given = words.size() - 1;
    if (given < min)
        throw UsageError{"\"" + words[0] + "\" needs " +
                         (min == 1 ? std::string("an argument") : "more arguments") + "."};
    if (given > max)
        throw UsageError{"\"" + words[0] + "\" takes " +
                         (max == 0 ? std::string("no arguments") : "fewer arguments") + "."};
}

void dump(const std::vector<uint8_t>& chip, uint64_t start, uint64_t length, std::ostream& out) {
    int width = 4;
    while ((uint64_t(1) << (4 * width)) < chip.size())
        ++width;
    for (uint64_t line = start; line < start + length; line += 16) {
        const uint64_t end = std::min(line + 16, start + length);
        std::ostringstream text;
        text << std::uppercase << std::hex << std::setfill('0') << std::setw(width) << line << ": ";
        for (uint64_t a = line; a < line + 16; ++a)
            text << (a < end ? hexByte(chip[a]) + " " : "   ");
        text << " |";
        for (uint64_t a = line; a < end; ++a)
            text << (chip[a] >= 0x20 && chip[a] < 0x7F ? static_cast<char>(chip[a]) : '.');
        text << "|\n";
        out << text.str();
    }
}

bool onOff(const std::vector<std::string>& words) {
    if (words[1] != "on" && words[1] != "off")
        throw UsageError{"\"" + words[0] + "\" needs on or off, not \"" + words[1] + "\"."};
    return words[1] == "on";
}

void runTrace(const std::vector<std::string>& words, SimControl& control, std::ostream& out) {
    expectArguments(words, 1, 2);
    const std::string& what = words[1];
    if (what == "on" || what == "off") {
        expectArguments(words, 1, 1);
        control.setTrace(what == "on");
        out << (what == "on" ? "The wire trace is on and starts empty.\n"
                             : "The wire trace is off; what it recorded is kept.\n");
    } else if (what == "show") {
        std::optional<uint64_t> count = 0;
        if (words.size() > 2 && (!(count = parseNumber(words[2], 10, UINT32_MAX)) || *count == 0))
            throw UsageError{"\"trace show\" needs a count of transactions, not \"" + words[2] +
                             "\"."};
        listTrace(control.readTrace(), static_cast<size_t>(*count), out);
    } else if (what == "vcd") {
        if (words.size() != 3)
            throw UsageError{"\"trace vcd\" needs a file name."};
        const WireTrace trace = control.readTrace();
        std::ostringstream text;
        writeVcd(trace, text);
        const std::string vcd = text.str();
        try {
            // Written as a chip image is saved: whole or not at all, never through a link.
            saveImageFile(words[2], std::vector<uint8_t>(vcd.begin(), vcd.end()));
        } catch (const ImageFileRefused& e) {
            throw UsageError{e.what()};
        }
        size_t i2c = 0;
        for (const auto& t : trace.transactions)
            i2c += t.bus == WireBus::I2c;
        out << "Wrote " << i2c << " I2C transaction" << (i2c == 1 ? "" : "s") << " to " << words[2]
            << ".\n";
    } else {
        throw UsageError{"\"trace\" needs on, off, show [N] or vcd FILE, not \"" + what + "\"."};
    }
}

int run(const std::vector<std::string>& words, SimControl& control, std::ostream& out) {
    const std::string& command = words[0];
    if (command == "status") {
        expectArguments(words, 0, 1);
        if (words.size() > 1 && words[1] != "--json")
            throw UsageError{"\"status\" takes only --json, not \"" + words[1] + "\"."};
        const SimStatus status = control.status();
        words.size() > 1 ? printStatusJson(status, control.stateDir(), out)
                         : printStatus(status, control.stateDir(), out);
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
        if (const std::string note = chipLayoutNote(*type); !note.empty())
            out << "Note: " << note << ".\n";
    } else if (command == "switches") {
        expectArguments(words, 1, 1);
        const auto value = parseNumber(words[1], 16, 0xFF);
        if (!value)
            throw UsageError{"The switches must be a hex byte from 00 to FF, not \"" + words[1] +
                             "\"."};
        control.setSwitches(static_cast<uint8_t>(*value));
        out << "The switches are set to " << hexByte(static_cast<unsigned>(*value)) << "H.\n";
    } else if (command == "dump") {
        expectArguments(words, 0, 2);
        std::optional<uint64_t> start = 0, length;
        if (words.size() > 1 && !(start = parseNumber(words[1], 16, UINT32_MAX)))
            throw UsageError{"The start address must be a hex number, not \"" + words[1] + "\"."};
        if (words.size() > 2 && !(length = parseNumber(words[2], 16, UINT32_MAX)))
            throw UsageError{"The length must be a hex number, not \"" + words[2] + "\"."};
        const std::vector<uint8_t> chip = control.readChip();
        if (*start >= chip.size())
            throw UsageError{"The start address is beyond the chip, which holds " +
                             std::to_string(chip.size()) + " bytes."};
        if (!length)
            length = chip.size() - *start;
        if (*length > chip.size() - *start)
            throw UsageError{"The listing would run past the end of the chip, which holds " +
                             std::to_string(chip.size()) + " bytes."};
        dump(chip, *start, *length, out);
    } else if (command == "load") {
        expectArguments(words, 1, 1);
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
        try {
            saveImageFile(words[1], chip);
        } catch (const ImageFileRefused& e) {
            throw UsageError{e.what()};
        }
        out << "Saved " << chip.size() << " bytes of the chip to " << words[1] << ".\n";
    } else if (command == "timing") {
        expectArguments(words, 1, 1);
        std::optional<uint32_t> clock = 0;
        if (words[1] != "off" && !(clock = parseClockHz(words[1])))
            throw UsageError{"The timing must be off or a clock from 1 kHz to 5 MHz (100k, "
                             "400k, 1000k, 1M, 400000), not \"" +
                             words[1] + "\"."};
        control.setTiming(*clock);
        out << (*clock ? "Wire timing is on, I2C at " + std::to_string(*clock) + " Hz.\n"
                       : std::string("Wire timing is off.\n"));
    } else if (command == "twr") {
        expectArguments(words, 1, 1);
        const auto us = parseMilliseconds(words[1]);
        if (!us)
            throw UsageError{"The write cycle time must be from 0 to 100 ms, not \"" + words[1] +
                             "\"."};
        control.setWriteCycleTime(*us);
        out << "The chip's write cycle time is " << words[1]
            << (endsWith(words[1], "ms") ? "" : " ms") << ".\n";
    } else if (command == "wp") {
        expectArguments(words, 1, 1);
        const bool on = onOff(words);
        control.setWriteProtect(on);
        out << (on ? "Write protect is on: the chip keeps its contents.\n"
                   : "Write protect is off.\n");
    } else if (command == "fail-transfers" || command == "short-count") {
        expectArguments(words, 1, 1);
        const auto count = parseNumber(words[1], 10, UINT32_MAX);
        if (!count)
            throw UsageError{"\"" + command + "\" needs a decimal count, not \"" + words[1] +
                             "\"."};
        const auto n = static_cast<uint32_t>(*count);
        if (command == "fail-transfers") {
            control.failNextTransfers(n);
            out << (n ? "The next " + std::to_string(n) + " transfer" + (n == 1 ? "" : "s") +
                            " will fail.\n"
                      : std::string("No transfer will fail.\n"));
        } else {
            control.shortenNextCount(n);
            out << "The next EPP or MEM transfer moves at most " << n << " bytes.\n";
        }
    } else if (command == "fail-open") {
        expectArguments(words, 0, 0);
        control.failNextOpen();
        out << "The next open will fail.\n";
    } else if (command == "nak") {
        expectArguments(words, 1, 1);
        std::optional<uint64_t> address;
        if (words[1] != "off" && !(address = parseNumber(words[1], 16, 0x7F)))
            throw UsageError{"\"nak\" needs a 7-bit device address in hex (00 to 7F) or off, "
                             "not \"" +
                             words[1] + "\"."};
        control.setNakAddress(address ? std::optional<uint8_t>(static_cast<uint8_t>(*address))
                                      : std::nullopt);
        out << (address ? "Device address " + hexByte(static_cast<unsigned>(*address)) +
                              "H will not acknowledge.\n"
                        : std::string("Every device address answers as its device does.\n"));
    } else if (command == "nak-byte") {
        expectArguments(words, 1, 1);
        std::optional<uint64_t> n = 0;
        if (words[1] != "off" && !(n = parseNumber(words[1], 10, UINT32_MAX)))
            throw UsageError{"\"nak-byte\" needs a decimal byte number (1 is the device "
                             "address) or off, not \"" +
                             words[1] + "\"."};
        control.setNakByte(static_cast<uint32_t>(*n));
        out << (*n ? "Byte " + std::to_string(*n) + " of the next write will be refused.\n"
                   : std::string("No byte will be refused.\n"));
    } else if (command == "clear-faults") {
        expectArguments(words, 0, 0);
        control.clearFaults();
        out << "No fault is pending.\n";
    } else if (command == "trace") {
        runTrace(words, control, out);
    } else if (command == "devices") {
        expectArguments(words, 0, 1);
        if (words.size() > 1) {
            const auto count = parseNumber(words[1], 16, maxDevices);
            if (!count || *count == 0)
                throw UsageError{"\"devices\" needs a count of adapters from 1 to " +
                                 hexByte(maxDevices) + "H, not \"" + words[1] + "\"."};
            control.setDeviceCount(static_cast<uint32_t>(*count));
        }
        const uint32_t count = control.deviceCount();
        out << (count == 1 ? std::string("One simulated adapter is plugged in: device 0.\n")
                           : std::to_string(count) +
                                 " simulated adapters are plugged in: "
                                 "devices 0 to " +
                                 std::to_string(count - 1) + ".\n");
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

std::optional<uint64_t> parseHex(std::string_view text, uint64_t max) {
    return parseNumber(text, 16, max);
}

std::optional<uint64_t> parseDecimal(std::string_view text, uint64_t max) {
    return parseNumber(text, 10, max);
}

std::optional<uint32_t> parseClockHz(std::string_view text) {
    if (endsWith(text, "hz"))
        text.remove_suffix(2);
    uint64_t scale = 1;
    if (!text.empty() && (text.back() == 'k' || text.back() == 'K')) {
        scale = 1000;
        text.remove_suffix(1);
    } else if (!text.empty() && text.back() == 'M') {
        scale = 1000000;
        text.remove_suffix(1);
    }
    const auto value = parseNumber(text, 10, 5000000);
    if (!value || *value * scale < 1000 || *value * scale > 5000000)
        return std::nullopt;
    return static_cast<uint32_t>(*value * scale);
}

std::optional<uint32_t> parseMilliseconds(std::string_view text) {
    if (endsWith(text, "ms"))
        text.remove_suffix(2);
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (point != std::string_view::npos && (fraction.empty() || fraction.size() > 3))
        return std::nullopt;
    const auto ms = parseNumber(whole, 10, 100);
    if (!ms)
        return std::nullopt;
    uint64_t us = *ms * 1000;
    if (!fraction.empty()) {
        const auto part = parseNumber(fraction, 10, 999);
        if (!part)
            return std::nullopt;
        uint64_t scaled = *part;
        for (size_t i = fraction.size(); i < 3; ++i)
            scaled *= 10;
        us += scaled;
    }
    if (us > 100000)
        return std::nullopt;
    return static_cast<uint32_t>(us);
}

int runControlCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> stateDir;
    uint32_t device = 0;
    std::vector<std::string> words;
    try {
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "-h" || a == "--help") {
                out << controlCommandUsage;
                return 0;
            }
            if (a == "--version" && words.empty()) {
                out << "corvanex-sim " << PARVEX_VERSION << '\n';
                return 0;
            }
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
            } else if (a == "-d" || a == "--device" || a.rfind("--device=", 0) == 0) {
                std::string index;
                if (a.rfind("--device=", 0) == 0) {
                    index = a.substr(std::strlen("--device="));
                } else {
                    if (i + 1 == args.size())
                        throw UsageError{a + " needs a device index."};
                    index = args[++i];
                }
                const auto k = parseNumber(index, 16, maxDevices - 1);
                if (!k)
                    throw UsageError{"The device index must be a hex number from 0 to " +
                                     hexByte(maxDevices - 1) + "H, not \"" + index + "\"."};
                device = static_cast<uint32_t>(*k);
            } else if (a.size() > 1 && a[0] == '-' && words.empty()) {
                throw UsageError{"Unknown option \"" + a + "\"."};
            } else {
                words.push_back(a);
            }
        }
        if (words.empty())
            throw UsageError{"No command given."};
        SimControl control(
            stateDir ? std::filesystem::path(*stateDir) : SimControl::defaultStateDir(), device);
        return run(words, control, out);
    } catch (const UsageError& e) {
        err << "corvanex-sim: " << e.message << " See \"corvanex-sim --help\".\n";
        return 2;
    } catch (const NoSuchDevice& e) {
        err << "corvanex-sim: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        err << "corvanex-sim: " << e.what() << '\n';
        return 1;
    }
}

} // namespace corvanex::sim
