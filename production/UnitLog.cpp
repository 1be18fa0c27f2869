// SPDX-License-Identifier: MIT
// Appending to the log with one write and an fsync a line, and reading it back on start.
#include "UnitLog.h"

#include "Files.h"
#include "SerialCounter.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parvex::production {

// The time is to the second; the 20 characters of "YYYY-MM-DDTHH:MM:SSZ" fit the buffer.
std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// ordered_json keeps the keys in the order they are set, so every line reads time, station,
// serial, fields, checksum, result, cause, duration. The serial and the checksum are null when
// absent, as on a refused line.
std::string logLine(const UnitRecord& r) {
    nlohmann::ordered_json line;
    line["time"] = r.time;
    line["station"] = r.station;
    line["serial"] = r.serial ? nlohmann::ordered_json(*r.serial) : nullptr;
    line["fields"] = nlohmann::ordered_json::object();
    for (const auto& [name, value] : r.fields)
        line["fields"][name] = value;
    if (r.checksum) {
        char hex[9];
        // Eight uppercase hex digits, zero-padded: 0x0A1F09C2 prints as 0A1F09C2.
        std::snprintf(hex, sizeof hex, "%08X", *r.checksum);
        line["checksum"] = hex;
    } else {
        line["checksum"] = nullptr;
    }
    line["result"] = r.result;
    line["cause"] = r.cause;
    line["duration_ms"] = r.durationMs;
    // With dump(-1) the object stays on one line, as JSON Lines needs. The replace handler
    // substitutes bytes that are not valid UTF-8, such as those from a date's text, instead of
    // throwing.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

UnitLog::UnitLog(std::string path) : path_(std::move(path)) {
    // With O_APPEND every write lands at the end, and O_NOFOLLOW refuses a symbolic link. The
    // write access is also what lets recover truncate the file.
    fd_ = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0)
        throw ProductionError("cannot open the log " + path_ + ": " + std::strerror(errno));
    struct stat info {};
    // Refuses a directory, a device or a FIFO at the path, closing the descriptor before throwing.
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        throw ProductionError("the log " + path_ + " is not a regular file");
    }
}

UnitLog::~UnitLog() {
    ::close(fd_);
}

// The file is read whole, up to 1 GiB. Every newline-ended line must be a JSON object or the call
// throws. Only unsigned number serials are collected, so null serials, which mark refused units,
// are skipped.
UnitLog::Contents UnitLog::recover() {
    std::vector<uint8_t> bytes;
    try {
        bytes = toolbox::readFile(path_, uint64_t{1} << 30);
    } catch (const toolbox::FileError& e) {
        throw ProductionError(e.what());
    }
    Contents contents;
    // Tracks the offset just past the last complete line, which is where a cut line begins.
    size_t whole = 0; // bytes of complete lines
    for (size_t begin = 0; begin < bytes.size();) {
        const auto end = std::find(bytes.begin() + begin, bytes.end(), '\n');
        if (end == bytes.end())
            break;
        const std::string text(bytes.begin() + begin, end);
        begin = static_cast<size_t>(end - bytes.begin()) + 1;
        whole = begin;
        const auto line = nlohmann::json::parse(text, nullptr, false);
        if (line.is_discarded() || !line.is_object())
            throw ProductionError("the log " + path_ +
                                  " holds a line that is not JSON: " + text.substr(0, 80));
        if (line.contains("serial") && line["serial"].is_number_unsigned())
            contents.serials.insert(line["serial"].get<uint64_t>());
    }
    // For `{"serial":1}\n{"serial":2,"res` the file is cut back to its first line. The serial 2 in
    // the cut text is never added to the set.
    if (whole < bytes.size()) {
        contents.cutLine = true;
        if (::ftruncate(fd_, static_cast<off_t>(whole)) != 0 || ::fsync(fd_) != 0)
            throw ProductionError("cannot cut the broken last line of " + path_ + ": " +
                                  std::strerror(errno));
    }
    return contents;
}

void UnitLog::append(const UnitRecord& record) {
    // The line and its newline go out in a single write, then fsync makes the record durable
    // before the call returns; either failure throws.
    const std::string line = logLine(record) + "\n";
    try {
        toolbox::writeAll(fd_, line.data(), line.size(), path_);
    } catch (const toolbox::FileError& e) {
        throw ProductionError(e.what());
    }
    if (::fsync(fd_) != 0)
        throw ProductionError("cannot sync the log " + path_ + ": " + std::strerror(errno));
}

} // namespace parvex::production
