// SPDX-License-Identifier: MIT
// What the stations of a batch share: the job, the serials (handed out in order, each
// committed to the counter file before it is given), and the log. Thread-safe.
//
// Opening a batch recovers from any earlier run: a last log line cut short is removed,
// and every serial the counter had handed out but the log does not name gets a "void"
// line saying the producer stopped before recording it. A counter file that is missing
// while the log holds serials, or that is behind the log, is refused: going on could
// give a serial twice.
#pragma once

#include "Job.h"
#include "SerialCounter.h"
#include "UnitLog.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace parvex::production {

class Batch {
public:
    // Throws ProductionError.
    Batch(Job job, const std::string& logPath);

    const Job& job() const { return job_; }
    // Lines written by the recovery, for the tool to show.
    const std::vector<std::string>& recoveryNotes() const { return notes_; }

    // The next serial, committed as taken; nothing when the batch is complete.
    std::optional<uint64_t> takeSerial();
    // The serial takeSerial() would give next, if any.
    std::optional<uint64_t> nextSerial() const;
    // Appends and syncs the unit's line.
    void record(const UnitRecord& record);

private:
    void recover();

    Job job_;
    SerialCounter counter_;
    UnitLog log_;
    mutable std::mutex mutex_;
    uint64_t next_ = 0;
    std::vector<std::string> notes_;
};

} // namespace parvex::production
