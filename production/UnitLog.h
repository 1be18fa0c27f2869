// SPDX-License-Identifier: MIT
// The batch's log in JSON Lines: one object per unit, appended and synced before the next
// unit starts, so that what the log says was made was made. A restart appends to it.
//
// {"time":"2026-12-17T17:40:12Z","station":"adapter 1","serial":1042,
//  "fields":{"serial":"1042","mac":"02:00:00:00:14:12"},"checksum":"3A1F09C2",
//  "result":"pass","cause":"","duration_ms":812}
//
// result is "pass", "void" (the serial was taken and is not used again: the unit failed,
// or the producer stopped before recording it) or "refused" (no serial taken: the
// fitted chip is not the job's type).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace parvex::production {

struct UnitRecord {
    std::string time; // UTC, ISO 8601
    std::string station;
    std::optional<uint64_t> serial;
    std::vector<std::pair<std::string, std::string>> fields;
    std::optional<uint32_t> checksum; // CRC-32 of the unit's image
    std::string result;               // pass, void, refused
    std::string cause;                // why, for void and refused
    uint64_t durationMs = 0;
};

// "2026-12-17T17:40:12Z" for the current time.
std::string utcNow();

// The line for `record`, without its line end.
std::string logLine(const UnitRecord& record);

class UnitLog {
public:
    // Opens (or creates, 0644) the log for appending, never through a symbolic link.
    // Throws ProductionError.
    explicit UnitLog(std::string path);
    ~UnitLog();
    UnitLog(const UnitLog&) = delete;
    UnitLog& operator=(const UnitLog&) = delete;

    // Serials in the log, and whether a line was cut short (a crash mid-write); such a
    // line is removed, so that the log parses whole again.
    struct Contents {
        std::set<uint64_t> serials;
        bool cutLine = false;
    };
    Contents recover();

    // Appends the line and syncs the file; throws ProductionError.
    void append(const UnitRecord& record);

private:
    std::string path_;
    int fd_ = -1;
};

} // namespace parvex::production
