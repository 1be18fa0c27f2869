// SPDX-License-Identifier: MIT
// read, write, verify and erase.
#include "EepromCommands.h"

#include "Listing.h"
#include "Numbers.h"
#include "Transfers.h"

#include <ostream>

namespace parvex::cli {

namespace {

using nlohmann::json;
using Status = TransferOutcome::Status;

// Longer than a page write cycle (5 ms), so a chip still busy with one answers the retry.
constexpr std::chrono::milliseconds chunkRetryPause{10};
// A verify lists this many differences, and --json carries as many.
constexpr size_t differencesShown = 8;
// An Intel HEX file is text of about 2.8 characters per byte; anything far beyond the
// largest chip's share is not an image for it.
constexpr uint64_t maxHexFileSize = 8u << 20;

const corvane::EepromType& chipOf(const Request& r) {
    return corvane::eepromTypes[r.eepromType];
}

std::string range(uint64_t first, uint64_t count) {
    return hexAddress(first, 4) + "-" + hexAddress(first + count - 1, 4);
}

bool progressShown(const Request& r, const Console& c) {
    return c.errIsTerminal && !r.quiet;
}

TransferHooks hooks(Console& c, ProgressBar& bar, uint64_t doneBefore) {
    TransferHooks h;
    h.progress = [&bar, doneBefore](uint64_t done) { bar.update(doneBefore + done); };
    h.stopRequested = c.stopRequested;
    h.pauseBeforeRetry = [&c] {
        if (c.sleep)
            c.sleep(chunkRetryPause);
    };
    return h;
}

// Reads every segment of `image` from the chip into `found` (one buffer each), or, with
// `found` null, writes them; one progress bar over all of them.
void transferSegments(const Request& r, Adapter& adapter, Console& c, const Image& image,
                      const std::string& label, std::vector<std::vector<uint8_t>>* found) {
    const bool write = found == nullptr;
    const std::string verb = write ? "writing" : "reading";
    const uint64_t total = imageByteCount(image);
    ProgressBar bar(c, progressShown(r, c), label, total);
    uint64_t done = 0;
    for (const Segment& s : image) {
        const auto address = static_cast<uint32_t>(s.address);
        const auto length = static_cast<uint32_t>(s.bytes.size());
        TransferOutcome outcome;
        if (write) {
            outcome = writeEeprom(adapter, r.eepromType, address, length, s.bytes.data(),
                                  hooks(c, bar, done));
        } else {
            found->emplace_back(length);
            outcome = readEeprom(adapter, r.eepromType, address, length, found->back().data(),
                                 hooks(c, bar, done));
        }
        done += outcome.done;
        const std::string sofar = std::to_string(done) + " of " + std::to_string(total) + " bytes";
        json details{{"done", done}, {"total", total}};
        if (outcome.status == Status::Stopped)
            throw Failure{exitFailed, "stopped by Ctrl+C after " + verb + " " + sofar, details};
        if (outcome.status == Status::Failed) {
            details["address"] = outcome.failed.address;
            throw Failure{exitFailed,
                          verb + " the " + std::string(chipOf(r).name) + " at " +
                              range(outcome.failed.address, outcome.failed.length) +
                              " failed twice (" + sofar + (write ? " written" : " read") +
                              " before)",
                          details};
        }
    }
}

std::vector<std::vector<uint8_t>> readSegments(const Request& r, Adapter& adapter, Console& c,
                                               const Image& image, const std::string& label) {
    std::vector<std::vector<uint8_t>> found;
    transferSegments(r, adapter, c, image, label, &found);
    return found;
}

// Reads the image's ranges back; on a difference lists the first ones on stdout and fails.
void compareWithChip(const Request& r, Adapter& adapter, Console& c, const Image& image,
                     const std::string& against, json& result) {
    const auto found = readSegments(r, adapter, c, image, "verifying");
    uint64_t count = 0;
    const auto differences = compareImage(image, found, count, differencesShown);
    result["differences"] = count;
    json first = json::array();
    for (const Difference& d : differences)
        first.push_back({{"address", d.address}, {"expected", d.expected}, {"found", d.found}});
    result["first"] = first;
    if (count == 0)
        return;
    if (!r.json) {
        c.out << count << (count == 1 ? " byte differs" : " bytes differ") << "; the first:\n";
        for (const Difference& d : differences)
            c.out << "  " << hexAddress(d.address, 4) << "  expected " << hexByte(d.expected)
                  << "  found " << hexByte(d.found) << '\n';
    }
    throw Failure{exitFailed,
                  "the " + std::string(chipOf(r).name) + " differs from " + against + " in " +
                      std::to_string(count) + (count == 1 ? " byte" : " bytes") +
                      ", the first at " + hexAddress(differences.front().address, 4),
                  result};
}

std::string formatted(FileFormat format, uint32_t start, const std::vector<uint8_t>& bytes) {
    switch (format) {
    case FileFormat::IntelHex:
        return formatIntelHex(start, bytes.data(), bytes.size());
    case FileFormat::Dump:
        return formatDump(start, bytes.data(), bytes.size());
    case FileFormat::Binary:
        break;
    }
    return {bytes.begin(), bytes.end()};
}

json runRead(const Request& r, Adapter& adapter, Console& c, Prepared& p) {
    const Image whole{{r.start, std::vector<uint8_t>(r.length)}};
    std::vector<uint8_t> bytes = std::move(readSegments(r, adapter, c, whole, "reading").front());
    json result{{"command", "read"},
                {"type", chipOf(r).name},
                {"start", r.start},
                {"length", r.length},
                {"format", fileFormatName(p.format)}};
    if (p.output) {
        try {
            p.output->commit(formatted(p.format, r.start, bytes));
        } catch (const FileError& e) {
            throw Failure{exitFailed, e.what()};
        }
        result["file"] = p.output->path();
        if (!r.quiet && !r.json)
            c.err << "Read " << r.length << " bytes of the " << chipOf(r).name << " ("
                  << range(r.start, r.length) << ") into " << p.output->path() << ".\n";
    } else if (r.json) {
        result["data"] = hexBytes(bytes);
    } else {
        const std::string text = formatted(p.format, r.start, bytes);
        c.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    return result;
}

json runWrite(const Request& r, Adapter& adapter, Console& c, Prepared& p) {
    const bool erase = r.command == Command::Erase;
    json result{{"command", erase ? "erase" : "write"},
                {"type", chipOf(r).name},
                {"length", imageByteCount(p.image)}};
    if (erase)
        result["fill"] = r.fill;
    else
        result["file"] = r.file;
    transferSegments(r, adapter, c, p.image, "writing", nullptr);
    result["verified"] = false;
    if (r.verifyAfterWrite) {
        compareWithChip(r, adapter, c, p.image,
                        erase ? "the fill byte " + hexByte(r.fill) + "H" : r.file, result);
        result["verified"] = true;
    }
    if (!r.quiet && !r.json) {
        const std::string chip(chipOf(r).name);
        const char* verified = r.verifyAfterWrite ? " and verified" : "";
        if (erase)
            c.err << "Filled the " << chip << " with " << hexByte(r.fill) << "H" << verified
                  << ".\n";
        else
            c.err << "Wrote " << imageByteCount(p.image) << " bytes of " << r.file << " to the "
                  << chip << verified << ".\n";
    }
    return result;
}

json runVerify(const Request& r, Adapter& adapter, Console& c, Prepared& p) {
    json result{{"command", "verify"},
                {"type", chipOf(r).name},
                {"file", r.file},
                {"length", imageByteCount(p.image)}};
    compareWithChip(r, adapter, c, p.image, r.file, result);
    if (!r.quiet && !r.json)
        c.err << "The " << chipOf(r).name << " matches " << r.file << " ("
              << imageByteCount(p.image) << " bytes).\n";
    return result;
}

Image imageFromFile(const Request& r) {
    const auto& chip = chipOf(r);
    const FileFormat format = r.format.value_or(fileFormatOfName(r.file));
    const auto usage = [](const std::string& message) { return Failure{exitUsage, message}; };
    Image image;
    try {
        if (format == FileFormat::IntelHex) {
            if (r.startGiven)
                throw usage("-s cannot be used with an Intel HEX file: its records carry the "
                            "addresses");
            const auto text = readInputFile(r.file, maxHexFileSize);
            image = parseIntelHex({reinterpret_cast<const char*>(text.data()), text.size()});
        } else {
            const uint64_t room = chip.capacity - r.start;
            auto bytes = readInputFile(r.file, room);
            if (!bytes.empty())
                image.push_back({r.start, std::move(bytes)});
        }
    } catch (const HexFileError& e) {
        throw usage(r.file + ": " + e.what());
    } catch (const FileError& e) {
        throw usage(e.what());
    }
    if (image.empty())
        throw usage(r.file + " holds no data");
    const Segment& last = image.back();
    if (last.end() > chip.capacity)
        throw usage(r.file + " holds data up to " + hexAddress(last.end() - 1, 4) +
                    ", past the end of the " + std::string(chip.name) + " (" +
                    hexAddress(chip.capacity) + " bytes)");
    return image;
}

} // namespace

std::vector<Difference> compareImage(const Image& image,
                                     const std::vector<std::vector<uint8_t>>& found,
                                     uint64_t& count, size_t keep) {
    std::vector<Difference> differences;
    count = 0;
    for (size_t s = 0; s < image.size() && s < found.size(); ++s) {
        const Segment& segment = image[s];
        for (size_t i = 0; i < segment.bytes.size() && i < found[s].size(); ++i) {
            if (segment.bytes[i] == found[s][i])
                continue;
            ++count;
            if (differences.size() < keep)
                differences.push_back({segment.address + i, segment.bytes[i], found[s][i]});
        }
    }
    return differences;
}

Prepared prepareEepromCommand(const Request& r, const Console& c) {
    Prepared p;
    switch (r.command) {
    case Command::Read:
        if (r.file.empty()) {
            p.format = r.format.value_or(c.outIsTerminal ? FileFormat::Dump : FileFormat::Binary);
        } else {
            p.format = r.format.value_or(fileFormatOfName(r.file));
            try {
                p.output = std::make_unique<OutputFile>(r.file);
            } catch (const FileError& e) {
                throw Failure{exitUsage, e.what()};
            }
        }
        break;
    case Command::Write:
    case Command::Verify:
        p.image = imageFromFile(r);
        break;
    case Command::Erase:
        p.image = {{0, std::vector<uint8_t>(chipOf(r).capacity, r.fill)}};
        break;
    default:
        break;
    }
    return p;
}

json runEepromCommand(const Request& r, Adapter& adapter, Console& c, Prepared& p) {
    switch (r.command) {
    case Command::Read:
        return runRead(r, adapter, c, p);
    case Command::Write:
    case Command::Erase:
        return runWrite(r, adapter, c, p);
    default:
        return runVerify(r, adapter, c, p);
    }
}

} // namespace parvex::cli
