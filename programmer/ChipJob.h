// SPDX-License-Identifier: MIT
// One piece of chip work (read, write, verify, erase, blank check, detect) as the window
// hands it to a thread of its own: what it is, and what it reports back.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

// What the work sees of the window while it runs: where to put its progress, and
// whether Cancel was pressed. Both are plain atomics, so the work never waits on the
// user-interface thread and the window reads them at its own pace.
struct ChipJobControl {
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> total{0};
    std::atomic<bool> cancelRequested{false};
    // The stage of work with several (write, then verify), -1 before the first; the
    // bytes count afresh in each.
    std::atomic<int> stage{-1};

    void progress(uint64_t bytesDone, uint64_t bytesTotal) {
        total.store(bytesTotal, std::memory_order_relaxed);
        done.store(bytesDone, std::memory_order_relaxed);
    }
    bool cancelled() const { return cancelRequested.load(std::memory_order_relaxed); }
};

// TypeContradicted: the fitted chip's answers rule the chosen type out, so the work did
// not start; the window asks whether to go on all the same.
enum class ChipJobStatus { Done, Failed, Cancelled, TypeContradicted };

struct ChipJobOutcome {
    ChipJobStatus status = ChipJobStatus::Failed;
    // For the log and, on a failure, the message box: what happened and where.
    QString result;
    // A read's bytes (the whole range, or what was read before it stopped).
    QByteArray data;
    // Byte count or address the work wants the window to know (differences, first
    // non-blank byte, detected type), -1 when none.
    int64_t value = -1;
    // A write read back and found equal: only then is the image safe on the chip.
    bool verified = false;
    // The type check's word when the chip could neither confirm nor rule out the type.
    QString typeNote;
};

// The work itself, run on the job's thread.
using ChipWork = std::function<ChipJobOutcome(ChipJobControl&)>;

struct ChipJob {
    enum class Kind { Read, Write, Verify, Erase, BlankCheck, Detect, CompareWithChip };
    Kind kind = Kind::Read;
    QString operation; // "Read", "Write", ... as the log shows it
    uint32_t start = 0;
    uint32_t length = 0;
    ChipWork work;
    // The same work without the type check before it, for going on when the user says so
    // after the check contradicted the type; empty when `work` checks nothing.
    ChipWork unchecked;
};
