// SPDX-License-Identifier: MIT
// Serials and the log of a batch, and the recovery of a run that ended without warning.
#include "Batch.h"

namespace parvex::production {

// counter_ can read job_.counterPath after the move because job_ is declared, and so built, first;
// recover() runs here so no serial is handed out before the log and counter agree.
Batch::Batch(Job job, const std::string& logPath)
    : job_(std::move(job)), counter_(job_.counterPath), log_(logPath) {
    recover();
}

void Batch::recover() {
    const auto logged = log_.recover();
    if (logged.cutLine)
        notes_.push_back("the log's last line was cut short by a crash; it was removed");
    const auto stored = counter_.read();
    // Without a counter file the batch starts at the first serial, but only if the log names no
    // serial; otherwise serials would be given twice.
    if (!stored) {
        if (!logged.serials.empty())
            throw ProductionError("the counter file " + counter_.path() +
                                  " is missing, but the log already holds serials up to " +
                                  std::to_string(*logged.serials.rbegin()) +
                                  ": restore the counter file rather than give serials twice");
        next_ = job_.first;
        return;
    }
    next_ = *stored;
    // next_ must be first + k × step, at most one step past the last serial, which means the batch
    // is complete; with first 100 and step 10, 130 passes and 135 is refused.
    if (next_ < job_.first || (next_ - job_.first) % job_.step != 0 ||
        next_ > job_.lastSerial() + job_.step)
        throw ProductionError("the counter file " + counter_.path() + " says next " +
                              std::to_string(next_) + ", which is not a serial of this job");
    // A log serial at or above next_ means the counter file is behind the log.
    if (!logged.serials.empty() && *logged.serials.rbegin() >= next_)
        throw ProductionError("the counter file " + counter_.path() + " says next " +
                              std::to_string(next_) + ", but the log already holds serial " +
                              std::to_string(*logged.serials.rbegin()) +
                              ": the counter file is older than the log");
    // Each serial below next_ that the log lacks was taken but never recorded: with first 100,
    // step 10, next_ 130 and only 100 logged, 110 and 120 get void lines.
    for (uint64_t serial = job_.first; serial < next_; serial += job_.step) {
        if (logged.serials.count(serial))
            continue;
        UnitRecord line;
        line.time = utcNow();
        line.station = "restart";
        line.serial = serial;
        line.result = "void";
        line.cause = "interrupted: the serial was taken, then the producer stopped before "
                     "recording the unit";
        log_.append(line);
        notes_.push_back("serial " + std::to_string(serial) +
                         " was taken before the last run stopped and never recorded: void");
    }
}

// The counter file holds serial + step before next_ moves or the serial is returned, so a crash
// after this line voids the serial on restart rather than giving it again.
std::optional<uint64_t> Batch::takeSerial() {
    std::lock_guard lock(mutex_);
    if (next_ > job_.lastSerial())
        return std::nullopt;
    const uint64_t serial = next_;
    counter_.commit(serial + job_.step);
    next_ = serial + job_.step;
    return serial;
}

std::optional<uint64_t> Batch::nextSerial() const {
    std::lock_guard lock(mutex_);
    if (next_ > job_.lastSerial())
        return std::nullopt;
    return next_;
}

// The lock keeps appends from several stations from interleaving in the log.
void Batch::record(const UnitRecord& record) {
    std::lock_guard lock(mutex_);
    log_.append(record);
}

} // namespace parvex::production
