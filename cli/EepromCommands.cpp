// SPDX-License-Identifier: MIT
// read, write, verify, erase, blank and detect.
#include "EepromCommands.h"

#include "ChipCheck.h"
#include "Eeprom.h"
#include "Numbers.h"

#include <unistd.h>

#include <ostream>

namespace parvex::cli {

namespace {

using eeprom::Eeprom;
using nlohmann::json;
using toolbox::hexAddress;
using toolbox::hexByte;
using toolbox::Image;

// A verify lists this many differences unless --all, and --json carries as many.
constexpr size_t differencesShown = 8;

// The span is inclusive, ending at first + count - 1. For example, first 0x100 with count 0x20
// ends at 0x11F. A count of 0 has no last address, so callers pass at least 1.
std::string range(uint64_t first, uint64_t count) {
    return hexAddress(first, 4) + "-" + hexAddress(first + count - 1, 4);
}

// Human summaries go to stderr only when neither quiet nor json is set. In JSON mode the result
// object is the only report.
bool talks(const Request& r) {
    return !r.quiet && !r.json;
}

// An empty name or "-" means the standard streams. For a read this sends the data to stdout
// instead of a file.
bool isStdio(const std::string& file) {
    return file.empty() || file == "-";
}

// Only "-" is renamed, so that messages say "stdin" rather than a bare dash.
std::string nameOf(const std::string& file) {
    return file == "-" ? "stdin" : file;
}

// The differences as JSON (the first few, or all) and, for people, as lines on stdout.
void reportDifferences(const Request& r, Console& c, const eeprom::Comparison& comparison,
                       json& result) {
    // The JSON fields are filled even when nothing differs. A passing verify or blank check
    // therefore still carries differences 0 and empty lists.
    const auto& d = comparison.differences;
    // The list is capped at differencesShown unless all differences were asked for. For example,
    // 20 differences give 8 entries, while the count field still says 20.
    const size_t shown = r.allDifferences ? d.size() : std::min(d.size(), differencesShown);
    result["differences"] = d.size();
    json first = json::array();
    for (size_t i = 0; i < shown; ++i)
        first.push_back(
            {{"address", d[i].address}, {"expected", d[i].expected}, {"found", d[i].found}});
    // The key tells a JSON reader whether the list is complete ("all") or cut short ("first").
    result[r.allDifferences ? "all" : "first"] = first;
    json ranges = json::array();
    for (const eeprom::Range& run : comparison.ranges)
        ranges.push_back({{"first", run.first}, {"count", run.count}});
    result["ranges"] = ranges;
    // Human lines are printed only outside JSON mode and only when something differs. A match
    // prints nothing here.
    if (d.empty() || r.json)
        return;
    c.out << d.size() << (d.size() == 1 ? " byte differs" : " bytes differ")
          << (r.allDifferences ? ":\n" : "; the first:\n");
    for (size_t i = 0; i < shown; ++i)
        c.out << "  " << hexAddress(d[i].address, 4) << "  expected " << hexByte(d[i].expected)
              << "  found " << hexByte(d[i].found) << '\n';
    // The runs of differing bytes are listed only when all differences were asked for. A one-byte
    // run prints as a single address instead of a span.
    if (r.allDifferences) {
        c.out << comparison.ranges.size()
              << (comparison.ranges.size() == 1 ? " range:" : " ranges:");
        for (const eeprom::Range& run : comparison.ranges)
            c.out << ' '
                  << (run.count == 1 ? hexAddress(run.first, 4) : range(run.first, run.count));
        c.out << '\n';
    }
}

// Called only when the comparison does not match, because front() needs at least one difference.
// The JSON result is taken by value and travels inside the Failure.
Failure differs(const eeprom::ChipType& chip, const std::string& against,
                const eeprom::Comparison& comparison, json result) {
    const uint64_t count = comparison.differences.size();
    return Failure{exitDiffers,
                   "the " + std::string(chip.name) + " differs from " + against + " in " +
                       std::to_string(count) + (count == 1 ? " byte" : " bytes") +
                       ", the first at " + hexAddress(comparison.differences.front().address, 4),
                   result, true};
}

// Only the last segment is checked, relying on an Image being sorted. end() is one past the last
// byte, so capacity 0x8000 accepts an end of 0x8000 and rejects 0x8001. The caller picks the exit
// status.
void checkFits(const Request& r, const Image& image, const eeprom::ChipType& chip, int status) {
    const toolbox::Segment& last = image.back();
    if (last.end() > chip.capacity)
        throw Failure{status, nameOf(r.file) + " holds data up to " +
                                  hexAddress(last.end() - 1, 4) + ", past the end of the " +
                                  std::string(chip.name) + ", whose last address is " +
                                  hexAddress(chip.capacity - 1, 4)};
}

Image imageFromFile(const Request& r) {
    // An explicit format wins. Without one, stdin is taken as binary and a file is judged by its
    // name.
    const FileFormat format =
        r.format.value_or(r.file == "-" ? FileFormat::Binary : toolbox::fileFormatOfName(r.file));
    const auto usage = [](const std::string& message) { return Failure{exitUsage, message}; };
    const bool text = format == FileFormat::IntelHex || format == FileFormat::SRecord;
    // A start offset only places a binary image. Text formats carry their own addresses, so -s is
    // refused for them.
    if (text && r.startGiven)
        throw usage(std::string("-s cannot be used with an ") +
                    (format == FileFormat::IntelHex ? "Intel HEX" : "S-record") +
                    " file: its records carry the addresses");
    // With the chip type known, a binary file is limited to the room from START to the chip's end.
    // For example, capacity 0x2000 and START 0x100 give 0x1F00 bytes. With auto detection the
    // limit is only UINT32_MAX.
    uint64_t room = UINT32_MAX;
    if (!text && r.eepromType != autoChipType)
        room = eeprom::chipTypes()[static_cast<size_t>(r.eepromType)].capacity - r.start;
    // Text images are larger than the bytes they describe, so they get a flat 64 MiB read cap
    // instead of the chip's room.
    constexpr uint64_t maxTextSize = 64u << 20;
    Image image;
    try {
        const auto bytes =
            r.file == "-" ? toolbox::readStream(STDIN_FILENO, "stdin", text ? maxTextSize : room)
                          : toolbox::readFile(r.file, text ? maxTextSize : room);
        // r.start is handed to parseImage together with the format and the bytes.
        image = toolbox::parseImage(format, bytes, r.start);
    } catch (const toolbox::ImageFileError& e) {
        // Parse errors get the file name in front. File errors are passed on as their own message.
        throw usage(nameOf(r.file) + ": " + e.what());
    } catch (const toolbox::FileError& e) {
        throw usage(e.what());
    }
    // A file that parses to no segments is refused. An Intel HEX file holding only its end-of-file
    // record is one example.
    if (image.empty())
        throw usage(nameOf(r.file) + " holds no data");
    // The fit is checked here only when the type was given. With auto detection it waits until the
    // chip is known, in runWrite and in the verify case.
    if (r.eepromType != autoChipType)
        checkFits(r, image, eeprom::chipTypes()[static_cast<size_t>(r.eepromType)], exitUsage);
    return image;
}

json runRead(const Request& r, Eeprom& chip, Console& c, Prepared& p, ProgressBar& bar) {
    const auto& type = chip.type();
    if (r.start >= type.capacity) // known only now with -c auto
        throw Failure{exitFailed, "START " + hexAddress(r.start) + " is past the end of the " +
                                      std::string(type.name) + ", whose last address is " +
                                      hexAddress(type.capacity - 1, 4)};
    // Without LENGTH the read runs to the end of the chip. For example, capacity 0x8000 and START
    // 0x7000 read 0x1000 bytes.
    const uint32_t length = r.lengthGiven ? r.length : type.capacity - r.start;
    // The sum is widened to 64 bits so that START + LENGTH cannot wrap around in 32 bits and slip
    // past the check.
    if (r.lengthGiven && uint64_t(r.start) + length > type.capacity)
        throw Failure{exitUsage, "LENGTH " + hexAddress(length) + " from START " +
                                     hexAddress(r.start) + " runs past the end of the " +
                                     std::string(type.name) + ", whose last address is " +
                                     hexAddress(type.capacity - 1, 4)};
    const std::vector<uint8_t> bytes = underBar(bar, [&](const eeprom::Progress& progress) {
        return chip.read(r.start, length, progress);
    });
    json result{{"command", "read"},
                {"type", type.name},
                {"start", r.start},
                {"length", length},
                {"format", toolbox::fileFormatName(p.format)}};
    // The bytes are formatted once into the chosen format. The same text then goes to the output
    // file or to stdout.
    const std::string text = toolbox::formatImage(p.format, {{r.start, bytes}});
    if (p.output) {
        // commit runs only after the whole read has returned, so a failed read never reaches the
        // named file.
        try {
            p.output->commit(text);
        } catch (const toolbox::FileError& e) {
            throw Failure{exitFailed, e.what()};
        }
        result["file"] = p.output->path();
        if (talks(r))
            c.err << "Read " << length << " bytes of the " << type.name << " ("
                  << range(r.start, length) << ") into " << p.output->path() << ".\n";
    } else if (r.json) {
        // JSON mode without a file puts the data in the result as hex. stdout then holds nothing
        // but the JSON.
        result["data"] = toolbox::hexBytes(bytes);
    } else {
        // write() with an explicit size sends binary data, zero bytes included, unchanged.
        c.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    return result;
}

json runWrite(const Request& r, Eeprom& chip, Console& c, Prepared& p, ProgressBar& bar) {
    const auto& type = chip.type();
    // Erase reuses the write path. Its image is the fill pattern produced by chip.filled for the
    // detected type.
    const bool erase = r.command == Command::Erase;
    const Image image = erase ? chip.filled(r.fill) : p.image;
    // The file image is checked again against the resolved type, since with auto detection the
    // capacity was unknown when the file was read.
    if (!erase)
        checkFits(r, image, type, exitFailed);
    json result{{"command", erase ? "erase" : "write"},
                {"type", type.name},
                {"length", toolbox::imageByteCount(image)}};
    if (erase)
        result["fill"] = r.fill;
    else
        result["file"] = r.file;
    eeprom::WriteOptions options;
    options.verify = r.verifyAfterWrite;
    options.changedOnly = r.changedOnly;
    eeprom::WriteReport report;
    try {
        report = underBar(bar, [&](const eeprom::Progress& progress) {
            return chip.write(image, options, progress);
        });
    } catch (const eeprom::VerifyError& e) {
        result["written"] = true;
        reportDifferences(r, c, e.comparison(), result);
        throw failureOf(e, c, result);
    } catch (const eeprom::EepromError& e) {
        // Stopped or failed during the verify: the chip holds the whole image already.
        result["written"] = e.phase() == eeprom::Phase::Verify;
        Failure f = failureOf(e, c, result);
        if (e.phase() == eeprom::Phase::Verify)
            f.message = "the write completed; " + f.message;
        throw f;
    }
    result["written"] = true;
    result["verified"] = report.verified;
    result["pagesWritten"] = report.pagesWritten;
    result["bytesWritten"] = report.bytesWritten;
    // pagesUnchanged is reported only when unchanged pages were skipped.
    if (r.changedOnly)
        result["pagesUnchanged"] = report.pagesUnchanged;
    if (talks(r)) {
        const std::string name(type.name);
        const char* verified = report.verified ? " and verified" : "";
        // The "H" suffix is added only for a one-byte pattern, matching the hex-byte notation used
        // elsewhere.
        if (erase)
            c.err << "Filled the " << name << " with " << toolbox::hexBytes(r.fill)
                  << (r.fill.size() == 1 ? "H" : "") << verified << ".\n";
        else
            c.err << "Wrote " << report.bytesWritten << " bytes of " << nameOf(r.file)
                  << (r.changedOnly ? " (of " + std::to_string(report.bytes) + ")" : "")
                  << " to the " << name << verified << ".\n";
        if (r.changedOnly)
            c.err << report.pagesWritten << (report.pagesWritten == 1 ? " page" : " pages")
                  << " written, " << report.pagesUnchanged << " already right.\n";
    }
    return result;
}

} // namespace

// Runs before the adapter is touched, so an unreadable image or an unwritable output path fails
// before any transfer.
Prepared prepareEepromCommand(const Request& r, const Console& c) {
    Prepared p;
    switch (r.command) {
    case Command::Read:
        if (isStdio(r.file)) {
            // A read to stdout defaults to a dump on a terminal and to raw binary when piped.
            p.format = r.format.value_or(c.outIsTerminal ? FileFormat::Dump : FileFormat::Binary);
        } else {
            p.format = r.format.value_or(toolbox::fileFormatOfName(r.file));
            try {
                // The output file is created now, so a bad path is refused before the chip is
                // read.
                p.output = std::make_unique<toolbox::OutputFile>(r.file);
            } catch (const toolbox::FileError& e) {
                throw Failure{exitUsage, e.what()};
            }
        }
        break;
    case Command::Write:
    case Command::Verify:
        p.image = imageFromFile(r);
        break;
    // Erase, blank and detect need nothing prepared.
    default:
        break;
    }
    return p;
}

json runEepromCommand(const Request& r, Adapter& adapter, Console& c, Prepared& p) {
    // Detect is handled before a chip type is resolved or an Eeprom is built.
    if (r.command == Command::Detect)
        return runDetect(r, adapter, c);
    const eeprom::ChipType& type = chipForWork(r, adapter, c);
    Eeprom chip(adapter, r.adapterIndex, type);
    // The progress bar is drawn only when stderr is a terminal and output is not quiet.
    ProgressBar bar(c, c.errIsTerminal && !r.quiet);
    switch (r.command) {
    case Command::Read:
        return runRead(r, chip, c, p, bar);
    case Command::Verify: {
        // The image is checked again against the resolved type, with the failed status rather than
        // the usage status.
        checkFits(r, p.image, type, exitFailed);
        json result{{"command", "verify"},
                    {"type", type.name},
                    {"file", r.file},
                    {"length", toolbox::imageByteCount(p.image)}};
        const eeprom::Comparison comparison = underBar(
            bar, [&](const eeprom::Progress& progress) { return chip.verify(p.image, progress); });
        // The differences are recorded first, so the Failure thrown on a mismatch carries the full
        // report.
        reportDifferences(r, c, comparison, result);
        if (!comparison.matches())
            throw differs(type, nameOf(r.file), comparison, result);
        if (talks(r))
            c.err << "The " << type.name << " matches " << nameOf(r.file) << " ("
                  << toolbox::imageByteCount(p.image) << " bytes).\n";
        return result;
    }
    case Command::Blank: {
        // The hex form of the pattern is prepared for the closing human message.
        const std::string pattern = toolbox::hexBytes(r.fill);
        json result{{"command", "blank"}, {"type", type.name}, {"fill", r.fill}};
        const eeprom::Comparison comparison = underBar(bar, [&](const eeprom::Progress& progress) {
            return chip.blankCheck(r.fill, progress);
        });
        result["blank"] = comparison.matches();
        reportDifferences(r, c, comparison, result);
        if (!comparison.matches()) {
            // The message names the first differing byte, plus the count of all of them.
            const eeprom::Difference& d = comparison.differences.front();
            throw Failure{exitDiffers,
                          "the " + std::string(type.name) +
                              " is not blank: " + hexAddress(d.address, 4) + " holds " +
                              hexByte(d.found) + "H, not " + hexByte(d.expected) + "H (" +
                              std::to_string(comparison.differences.size()) + " bytes differ)",
                          result, true};
        }
        if (talks(r))
            c.err << "The " << type.name << " is blank (all " << pattern
                  << (r.fill.size() == 1 ? "H" : "") << ").\n";
        return result;
    }
    // Write and Erase both arrive here. runWrite tells them apart by r.command.
    default:
        return runWrite(r, chip, c, p, bar);
    }
}

} // namespace parvex::cli
