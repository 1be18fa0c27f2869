// SPDX-License-Identifier: MIT
// Writes: the pages to write (all of the image's, or only those that differ from the
// chip), the page-aligned chunks, and the verify after.
#include "Eeprom.h"

#include "Failures.h"
#include "Numbers.h"
#include "Transfers.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace parvex::eeprom {

namespace {

// Holds the pieces to write and counts them per piece, where a piece is the part of one page that
// one segment covers; adjacent pieces that need writing are merged into one run so each run is
// written as a single stretch.
struct PagePlan {
    Image runs; // what to write, joined where adjacent
    uint64_t pagesWritten = 0;
    uint64_t pagesUnchanged = 0;
};

// The image cut at page boundaries; with `found` (the chip's bytes over the same
// segments) the pieces already right are left out.
PagePlan planPages(const Image& image, const Image* found, uint32_t pageSize) {
    PagePlan plan;
    for (size_t s = 0; s < image.size(); ++s) {
        const Segment& segment = image[s];
        uint64_t a = segment.address;
        // Splits the segment at page boundaries. For example, with pages of 32 and a segment from
        // 1EH to 50H, the pieces are 1EH–20H, 20H–40H and 40H–50H, so a segment that starts
        // mid-page gets a short first piece.
        while (a < segment.end()) {
            const uint64_t b = std::min(segment.end(), (a / pageSize + 1) * pageSize);
            const auto from = segment.bytes.begin() + static_cast<long>(a - segment.address);
            const auto to = segment.bytes.begin() + static_cast<long>(b - segment.address);
            // `found` is indexed by segment number and offset like `image`, so it must cover the
            // same segments at the same addresses; without it, no piece counts as unchanged.
            const bool same = found && std::equal(from, to,
                                                  (*found)[s].bytes.begin() +
                                                      static_cast<long>(a - segment.address));
            if (same) {
                ++plan.pagesUnchanged;
            } else {
                ++plan.pagesWritten;
                // Merges a piece only when it starts where the last run ends; a skipped piece or a
                // gap between segments starts a new run.
                if (!plan.runs.empty() && plan.runs.back().end() == a)
                    plan.runs.back().bytes.insert(plan.runs.back().bytes.end(), from, to);
                else
                    plan.runs.push_back({a, {from, to}});
            }
            a = b;
        }
    }
    return plan;
}

// Reads `differences.front()`, so it needs at least one difference.
std::string verifyMessage(const ChipType& type, const Comparison& c) {
    const uint64_t count = c.differences.size();
    std::string message = "the " + std::string(type.name) + " differs from what was written in " +
                          std::to_string(count) + (count == 1 ? " byte" : " bytes") +
                          ", the first at " + toolbox::hexAddress(c.differences.front().address, 4);
    // Random data on a chip that took none still matches in one byte of 256.
    if (count * 16 >= c.compared * 15 && c.compared >= 16)
        message += "; nearly every byte differs: is the chip write-protected (WP pin high)?";
    return message;
}

} // namespace

// Checks every segment's range before anything is read or written.
WriteReport Eeprom::writeImage(const Image& image, const WriteOptions& options,
                               const Progress& progress) {
    for (const Segment& s : image)
        checkRange(s.address, s.bytes.size());
    WriteReport report;
    report.bytes = toolbox::imageByteCount(image);

    Image before;
    // The chip is read over the image's own segments, so `before` lines up with `image` segment by
    // segment, as `planPages` needs.
    if (options.changedOnly)
        before = readSegments(image, Phase::Read, progress);
    const PagePlan plan = planPages(image, options.changedOnly ? &before : nullptr, type_.pageSize);
    report.pagesWritten = plan.pagesWritten;
    report.pagesUnchanged = plan.pagesUnchanged;

    // Progress counts only the bytes planned for writing, not the whole image, so a write with few
    // changes still runs from 0 to its total.
    const uint64_t total = toolbox::imageByteCount(plan.runs);
    report.bytesWritten = total;
    if (progress.phase)
        progress.phase(Phase::Write);
    if (progress.report)
        progress.report(0, total);
    uint64_t done = 0;
    for (const Segment& run : plan.runs) {
        TransferHooks hooks;
        if (progress.report)
            hooks.progress = [&progress, done, total](uint64_t d) {
                progress.report(done + d, total);
            };
        hooks.stopRequested = progress.cancelled;
        hooks.pauseBeforeRetry = [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); };
        const TransferOutcome outcome =
            writeChunks(adapter_, device_, type_, static_cast<uint32_t>(run.address),
                        static_cast<uint32_t>(run.bytes.size()), run.bytes.data(), hooks);
        // `done + outcome.done` places the stop or failure within the whole write, not just this
        // run.
        if (outcome.status == TransferOutcome::Status::Stopped)
            throw detail::cancelled(type_, Phase::Write, done + outcome.done, total);
        if (outcome.status == TransferOutcome::Status::Failed)
            throw detail::diagnose(adapter_, device_, type_, Phase::Write, outcome.failed,
                                   done + outcome.done, total);
        done += outcome.done;
    }

    // Verify reads back the whole image, including pages skipped as unchanged.
    if (options.verify) {
        Comparison c = verify(image, progress);
        if (!c.matches()) {
            const std::string message = verifyMessage(type_, c);
            throw VerifyError(message, std::move(c));
        }
        report.verified = true;
    }
    return report;
}

} // namespace parvex::eeprom
