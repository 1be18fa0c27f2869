// SPDX-License-Identifier: MIT
// The journal's replay (JournalReplay.h). A record carries the file's checksum before
// it, so that one left in the ring from an earlier run of sequence numbers (after a
// damaged record was given up) is never applied onto an image it was not made for.
#include "JournalReplay.h"

#include <algorithm>
#include <utility>

namespace corvanex::sim {

namespace {

void applyRecord(const JournalRecord& record, std::vector<uint8_t>& bytes) {
    for (const ChangedRange& range : record.ranges)
        std::copy(range.bytes.begin(), range.bytes.end(), bytes.begin() + range.offset);
}

// The records from the oldest on while each follows the one before it, in sequence and
// checksum.
std::vector<JournalRecord> unbrokenRun(std::vector<JournalRecord> records) {
    for (size_t i = 1; i < records.size(); ++i)
        if (records[i].sequence != records[i - 1].sequence + 1 ||
            records[i].crcBefore != records[i - 1].crcAfter) {
            records.resize(i);
            break;
        }
    return records;
}

// Bytes written in place before a power loss and never flushed: every record of the
// image the ring still holds, in order, brings them back (the file is flushed before a
// slot is used again). Only after a new boot: in the same one the page cache lost
// nothing, and a checksum that fails is damage to report, not to mend.
bool recoverAfterPowerLoss(ChipJournal& journal, uint64_t imageId, Replay& replay,
                           std::vector<uint8_t>& bytes) {
    std::vector<JournalRecord> records = journal.allRecords(imageId);
    if (std::all_of(records.begin(), records.end(),
                    [](const JournalRecord& r) { return r.boot == currentBoot(); }))
        return false;
    records = unbrokenRun(std::move(records));
    if (records.empty() || records.back().sequence < replay.reached.sequence)
        return false;
    for (const JournalRecord& record : records)
        applyRecord(record, bytes);
    replay.reached = {records.back().sequence, records.back().crcAfter};
    replay.applied = std::move(records);
    return true;
}

} // namespace

std::optional<Replay> replayJournal(ChipJournal& journal, uint64_t imageId, ImagePoint from,
                                    std::vector<uint8_t>& bytes,
                                    const std::function<uint32_t(uint64_t)>& checksumAt) {
    Replay replay{from, {}};
    // From a writer that ended before it wrote its record in place.
    while (auto record = journal.record(imageId, replay.reached.sequence + 1)) {
        if (record->crcBefore != replay.reached.crc)
            break;
        applyRecord(*record, bytes);
        replay.reached = {record->sequence, record->crcAfter};
        replay.applied.push_back(std::move(*record));
    }
    // A record of this image in the next slot that is not the next one is damaged or
    // stale; whatever follows it must never be replayed.
    bool cut = journal.claims(imageId, replay.reached.sequence + 1);
    if (checksumAt(replay.reached.sequence) != replay.reached.crc)
        cut = recoverAfterPowerLoss(journal, imageId, replay, bytes) || cut;
    if (checksumAt(replay.reached.sequence) != replay.reached.crc)
        return std::nullopt;
    if (cut)
        journal.cutAfter(imageId, replay.reached.sequence);
    return replay;
}

} // namespace corvanex::sim
