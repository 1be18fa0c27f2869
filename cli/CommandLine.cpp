// SPDX-License-Identifier: MIT
// Argument parsing with CLI11: the global options here, each command's arguments from
// the command table; every value is taken as text and checked, so that a message names
// the argument and the rule it broke.
#include "CommandLine.h"

#include "CommandChecks.h"
#include "CommandTable.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

namespace parvex::cli {

namespace {

const std::string numbersFooter =
    "Numbers are hexadecimal: 1F, 0x1F and 1FH are all 31, and a leading 0 is never octal "
    "(010 is 10H). Sizes (-n) also take a decimal count of KiB or MiB: 4k, 1M.";

// The options before (or after) any command. A new one is one more line here: the check
// of the words before the command asks CLI11 which options exist.
void declareGlobalOptions(CLI::App& app, Words& w, Request& r) {
    app.set_version_flag("--version", "parvex-cli " PARVEX_VERSION);
    app.add_flag("--json", r.json, "print one JSON object for scripts");
    app.add_flag("-q,--quiet", r.quiet, "no progress bar and no messages but errors");
    app.add_option("--device", w.adapterIndex,
                   "the adapter's index when several are plugged in, hexadecimal as every "
                   "number (default 0)");
    app.add_option("--bus", w.bus,
                   "a Linux I2C bus instead of the adapter: N or /dev/i2c-N (see buses)");
}

void checkGlobalOptions(const Words& w, Request& r) {
    if (!w.adapterIndex.empty())
        r.adapterIndex = static_cast<uint32_t>(number("--device", w.adapterIndex, 0xFF));
    if (!w.bus.empty())
        r.bus = linuxBus(w.bus, w.adapterIndex);
}

// Exit status 2 with the message on stderr, and with --json anywhere on the line also as
// the one JSON object every command prints.
void refuse(ParseResult& result, const std::vector<std::string>& args, const std::string& command,
            std::string message, bool pointToHelp) {
    if (!message.empty() && message.back() == '.')
        message.pop_back();
    result.exitStatus = 2;
    result.err = "parvex-cli: " + (command.empty() ? "" : command + ": ") + message + ".\n";
    if (pointToHelp)
        result.err += "Run \"parvex-cli --help\" for the commands and options.\n";
    if (std::find(args.begin(), args.end(), "--json") != args.end()) {
        nlohmann::json report{{"error", message}, {"status", 2}};
        if (!command.empty())
            report["command"] = command;
        result.out = report.dump() + "\n";
    }
}

// CLI11 would only say that a command is missing: the words before the command are
// checked here, to name the option or command it did not know. Empty when all is well.
std::string unknownWordBeforeCommand(const CLI::App& app, const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word.size() > 1 && word[0] == '-') {
            const size_t equals = word.find('=');
            const CLI::Option* option = app.get_option_no_throw(word.substr(0, equals));
            if (!option)
                return "unknown option \"" + word + "\" before the command";
            if (word == "--help" || word == "-h" || word == "--version")
                return {};
            if (option->get_items_expected_max() > 0 && equals == std::string::npos)
                ++i; // its value
            continue;
        }
        const auto& table = commandTable();
        const bool known = std::any_of(table.begin(), table.end(),
                                       [&](const CommandEntry& e) { return word == e.name; });
        return known ? std::string() : "unknown command \"" + word + "\"";
    }
    return {};
}

} // namespace

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    CLI::App app{"Drives the Corvane USB I2C and parallel-port adapter from the command line.",
                 "parvex-cli"};
    app.require_subcommand(1, 1);
    app.fallthrough();
    app.footer(numbersFooter);
    Request r;
    Words w;
    declareGlobalOptions(app, w, r);
    for (const CommandEntry& entry : commandTable())
        entry.declare(*app.add_subcommand(entry.name, entry.help), w, r);

    ParseResult result;
    if (const std::string unknown = unknownWordBeforeCommand(app, args); !unknown.empty()) {
        refuse(result, args, {}, unknown, true);
        return result;
    }
    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        std::ostringstream out, err;
        const int code = app.exit(e, out, err);
        result.out = out.str();
        if (code != 0) {
            const auto parsed = app.get_subcommands();
            refuse(result, args, parsed.empty() ? std::string() : parsed.front()->get_name(),
                   e.what(), true);
        }
        return result;
    }

    const CLI::App& command = *app.get_subcommands().front();
    const auto& table = commandTable();
    const auto entry = std::find_if(table.begin(), table.end(), [&](const CommandEntry& e) {
        return command.get_name() == e.name;
    });
    try {
        r.command = entry->command;
        if (r.command != Command::Produce) // produce takes lists: its own check reads them
            checkGlobalOptions(w, r);
        entry->check(command, w, r);
        if (r.bus)
            refuseParallelOnBus(r);
    } catch (const BadArgument& e) {
        refuse(result, args, command.get_name(), e.message, false);
        return result;
    }
    result.request = r;
    return result;
}

} // namespace parvex::cli
