// SPDX-License-Identifier: MIT
// The manual page and --help agree: every command and option of one is in the other.
#include "CommandLine.h"
#include "CommandTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace parvex::cli {
namespace {

using Names = std::set<std::string>;

// The page as text: font changes gone, "\-" a plain dash.
std::string pageText() {
    std::ifstream in(PARVEX_CLI_MAN_PAGE);
    std::string page{std::istreambuf_iterator<char>(in), {}};
    page = std::regex_replace(page, std::regex(R"(\\f[BIRP])"), "");
    return std::regex_replace(page, std::regex(R"(\\-)"), "-");
}

// The part of the page from `from` (a line) to the next line that starts with `to`.
std::string part(const std::string& page, const std::string& from, const std::string& to) {
    const size_t begin = page.find(from);
    if (begin == std::string::npos)
        return {};
    const size_t end = page.find("\n" + to, begin + from.size());
    return page.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// "-c", "--no-verify": words that look like options.
Names optionWords(const std::string& text) {
    static const std::regex option(
        R"((?:^|[\s\[(|,"])(--?[a-zA-Z][a-zA-Z-]*[a-zA-Z]?)(?=$|[\s\]),.;:|"]))");
    Names found;
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
        found.insert((*it)[1]);
    return found;
}

// What --help lists under "Options:": each option's names; under "Subcommands:" the
// commands.
struct Help {
    std::vector<Names> options;
    Names commands;
};

Help helpOf(const std::vector<std::string>& args) {
    const ParseResult result = parseCommandLine(args);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    Help help;
    std::istringstream in(result.out);
    std::string section;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == ':' && line[0] != ' ')
            section = line;
        std::smatch m;
        if (section == "Options:" && std::regex_search(line, m, std::regex(R"(^  (-\S+))"))) {
            Names names;
            std::stringstream list(m[1]);
            for (std::string name; std::getline(list, name, ',');)
                if (name != "-h" && name != "--help")
                    names.insert(name);
            if (!names.empty())
                help.options.push_back(names);
        }
        if (section == "Subcommands:" && std::regex_search(line, m, std::regex(R"(^  ([a-z]+))")))
            help.commands.insert(m[1]);
    }
    return help;
}

Names allOf(const std::vector<Names>& options) {
    Names all;
    for (const Names& names : options)
        all.insert(names.begin(), names.end());
    return all;
}

// Each command's entry: from its heading in COMMANDS to the next command's heading.
std::map<std::string, std::string> entries(const std::string& commands) {
    std::map<std::string, std::string> found;
    static const std::regex heading(R"(\n\.T[PQ]\n\.B ([a-z]+)[ \n])");
    std::vector<std::pair<std::string, size_t>> starts;
    for (std::sregex_iterator it(commands.begin(), commands.end(), heading), end; it != end; ++it)
        starts.push_back({(*it)[1], static_cast<size_t>(it->position())});
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t end = i + 1 < starts.size() ? starts[i + 1].second : commands.size();
        found[starts[i].first] += commands.substr(starts[i].second, end - starts[i].second);
    }
    return found;
}

TEST(ManPage, NamesEveryCommandOfHelpAndNoOther) {
    const std::string page = pageText();
    ASSERT_FALSE(page.empty()) << PARVEX_CLI_MAN_PAGE;
    const Help global = helpOf({"--help"});
    Names documented;
    for (const auto& [name, text] : entries(part(page, ".SH COMMANDS", ".SH ")))
        documented.insert(name);
    EXPECT_EQ(documented, global.commands);
    Names table;
    for (const CommandEntry& entry : commandTable())
        table.insert(entry.name);
    EXPECT_EQ(global.commands, table);
}

TEST(ManPage, NamesEveryOptionOfHelpAndNoOther) {
    const std::string page = pageText();
    const Names pageOptions = optionWords(page);
    const Help global = helpOf({"--help"});
    const Names globalNames = allOf(global.options);
    Names everyName = globalNames;
    everyName.insert({"-h", "--help"});

    // The global options, in OPTIONS and nowhere else among its headings.
    const std::string options = part(page, ".SH OPTIONS", ".SH ");
    for (const std::string& name : globalNames)
        EXPECT_TRUE(optionWords(options).count(name)) << name << " is not under OPTIONS";
    for (const std::string& word : optionWords(options))
        EXPECT_TRUE(everyName.count(word)) << word << " under OPTIONS is no global option";

    // Each command's options: every name somewhere in the page, one of them in the entry;
    // every option word of the entry the command's own or a global one.
    const auto commandEntries = entries(part(page, ".SH COMMANDS", ".SH "));
    for (const CommandEntry& entry : commandTable()) {
        SCOPED_TRACE(entry.name);
        const Help help = helpOf({entry.name, "--help"});
        const auto documented = commandEntries.find(entry.name);
        ASSERT_NE(documented, commandEntries.end());
        const Names inEntry = optionWords(documented->second);
        for (const Names& names : help.options) {
            bool inItsEntry = false;
            for (const std::string& name : names) {
                EXPECT_TRUE(pageOptions.count(name)) << name << " is not in the page";
                inItsEntry = inItsEntry || inEntry.count(name);
            }
            EXPECT_TRUE(inItsEntry) << *names.begin() << " is not in the entry";
        }
        const Names own = allOf(help.options);
        for (const std::string& word : inEntry)
            EXPECT_TRUE(own.count(word) || everyName.count(word))
                << word << " is in the entry but no option of " << entry.name;
        everyName.insert(own.begin(), own.end());
    }
    // Nothing in the page (examples included) is an option that does not exist.
    for (const std::string& word : pageOptions)
        EXPECT_TRUE(everyName.count(word)) << word << " is in the page but no option";
}

} // namespace
} // namespace parvex::cli
