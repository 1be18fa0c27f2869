// SPDX-License-Identifier: MIT
// corvanex-sim's command line, read with CLI11 as parvex-cli reads its own: the options
// that choose the state folder and the adapter, and one command with its words. The
// words are checked by the command itself (Actions.cpp), so that a message names the
// word and the rule it broke.
#include "ControlCommand.h"

#include "Actions.h"
#include "Numbers.h"
#include "SimControl.h"
#include "StateStore.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>

namespace corvanex::sim {

// The whole help text, printed by runControlCommand whenever -h or --help appears anywhere on the
// line; CLI11's own help flag is switched off in parse, so this is the only help the tool shows.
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
  -d, --device K          the adapter the command is for, 0 ... F (default 0), as
                          parvex-cli --device takes it
  -h, --help              show this text
  --version               show the version

Numbers are hexadecimal, as in parvex-cli: 1F, 0x1F and 1FH are all 31, and 010 is 10H,
never octal; hex numbers may end in H, as the programs write them (dump 10H 20H). The
device index and the count of devices are hex as well. Counts of transfers, bytes and
transactions (N) are decimal, and so are clocks and times.

Exit status: 0 done, 1 the state folder could not be read or written, 2 bad arguments
(nothing changed).
)";

namespace {

// What parse hands on: stateDir is set only when --state-dir was given, otherwise the default
// folder is chosen later; device is the raw text, which deviceIndex turns into a number, empty
// meaning 0; json is set only by the --json flag of status.
struct Invocation {
    std::optional<std::filesystem::path> stateDir;
    std::string device;
    std::vector<std::string> words; // the command, then its words
    bool json = false;
};

// "-5" is true, while "-", "-x" and "--json" are false; parse uses it so that a leftover negative
// number is not called an unknown option.
bool looksLikeNegativeNumber(const std::string& word) {
    return word.size() > 1 && word[0] == '-' && std::isdigit(static_cast<unsigned char>(word[1]));
}

// CLI11 names an option without its value in words of its own; the tool says what the
// option needs.
std::string missingValue(const std::string& what) {
    // The ParseError text is searched for the option's name; any other message is passed on as
    // CLI11 wrote it.
    if (what.find("--state-dir") != std::string::npos)
        return "--state-dir needs a folder.";
    if (what.find("--device") != std::string::npos)
        return "--device needs a device index.";
    return what;
}

// Each command name is a CLI11 subcommand whose words all land in one shared list; words CLI11
// cannot place come back in remaining() and are sorted below by where they stand relative to the
// command.
Invocation parse(const std::vector<std::string>& args) {
    CLI::App app{"Controls the simulated Corvane adapter.", "corvanex-sim"};
    // With no arguments this removes CLI11's help flag; help is handled before parse is ever
    // called.
    app.set_help_flag(); // the usage text above, asked for before parsing
    app.set_version_flag("--version", "corvanex-sim " PARVEX_VERSION);
    // Zero or one command: none is not a CLI11 error here but the "No command given." refusal
    // further down.
    app.require_subcommand(0, 1);
    // Options anywhere on the line; words CLI11 does not know are the command's to refuse.
    app.fallthrough();
    app.allow_extras();
    std::string stateDir;
    Invocation in;
    // TakeLast: "--device 1 --device 2" uses 2. The folder goes into a plain string, and app.count
    // tells whether it was given at all.
    app.add_option("--state-dir", stateDir)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("-d,--device", in.device)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    std::vector<std::string> arguments;
    // One arguments list serves every command, which works because at most one command can be
    // chosen; only status gets --json.
    for (const std::string& name : commandNames) {
        auto* sub = app.add_subcommand(name);
        sub->add_option("ARGUMENTS", arguments);
        if (name == "status")
            sub->add_flag("--json", in.json);
    }
    try {
        // CLI11's parse of a vector takes its words last first, so the line is handed over
        // reversed.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::CallForVersion&) {
        throw;
    } catch (const CLI::ParseError& e) {
        throw UsageError{missingValue(e.what())};
    }
    const auto chosen = app.get_subcommands();
    const std::string command = chosen.empty() ? std::string() : chosen.front()->get_name();
    // The command's first position on the line; args.end() when no command was given, which places
    // every leftover before it.
    const auto commandAt = std::find(args.begin(), args.end(), command);
    // A negative number is a value the command refuses by its own rule; any other word
    // CLI11 left over before the command is an unknown option or command.
    for (const std::string& extra : app.remaining()) {
        // A leftover word's place is also its first occurrence. "corvanex-sim --bogus plug" gives
        // an unknown option, "frob plug" and "-5 plug" an unknown command; words after the command
        // are appended to its arguments, after those CLI11 gave it.
        const bool beforeCommand =
            command.empty() || std::find(args.begin(), args.end(), extra) < commandAt;
        if (beforeCommand && !extra.empty() && extra[0] == '-' && !looksLikeNegativeNumber(extra))
            throw UsageError{"Unknown option \"" + extra + "\"."};
        if (beforeCommand)
            throw UsageError{"Unknown command \"" + extra + "\"."};
        arguments.push_back(extra);
    }
    // An empty value such as --state-dir "" counts as given and is refused rather than falling
    // back to the default.
    if (app.count("--state-dir")) {
        if (stateDir.empty())
            throw UsageError{"--state-dir needs a folder."};
        in.stateDir = stateDir;
    }
    // Checked only after the leftovers, so an unknown word is reported in preference to a missing
    // command.
    if (command.empty())
        throw UsageError{"No command given."};
    // The command first, then its words, the form runAction takes.
    in.words.push_back(command);
    in.words.insert(in.words.end(), arguments.begin(), arguments.end());
    return in;
}

// No --device means 0; otherwise a hex number up to maxDevices - 1, read by the toolbox as
// parvex-cli reads it, and the message names the range and what was wrong with the text.
uint32_t deviceIndex(const std::string& text) {
    if (text.empty())
        return 0;
    const auto parsed = parvex::toolbox::readNumber(text, maxDevices - 1);
    if (!parsed)
        throw UsageError{"The device index must be a hex number from 0 to " +
                         parvex::toolbox::hexAddress(maxDevices - 1) + ": " +
                         parvex::toolbox::numberMessage("K", text, parsed, maxDevices - 1) + "."};
    return static_cast<uint32_t>(parsed.value);
}

} // namespace

// Help, then parsing, then the device index, then the state folder, then the command; a usage
// error gives 2 with a pointer to --help, NoSuchDevice gives 2 without it, any other exception 1.
// The version and NoSuchDevice are caught ahead of std::exception so they keep their own outcome.
int runControlCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        // Help wins wherever it is asked for, whatever else is wrong on the line.
        if (std::find_if(args.begin(), args.end(), [](const std::string& a) {
                return a == "-h" || a == "--help";
            }) != args.end()) {
            out << controlCommandUsage;
            return 0;
        }
        const Invocation in = parse(args);
        // deviceIndex is an argument of the constructor, so a bad index is refused before the
        // SimControl constructor runs.
        SimControl control(in.stateDir ? *in.stateDir : SimControl::defaultStateDir(),
                           deviceIndex(in.device));
        runAction(in.words, in.json, control, out);
        return 0;
    } catch (const CLI::CallForVersion&) {
        out << "corvanex-sim " PARVEX_VERSION "\n";
        return 0;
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
