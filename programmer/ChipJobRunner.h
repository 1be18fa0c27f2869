// SPDX-License-Identifier: MIT
// Runs one ChipJob at a time on a thread of its own, so that the window keeps painting,
// scrolling and taking Cancel while the adapter works. Progress is read from the job's
// atomics on a timer; the outcome comes back through the event queue.
#pragma once

#include "ChipJob.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class QThread;

class ChipJobRunner : public QObject {
    Q_OBJECT
public:
    explicit ChipJobRunner(QObject* parent = nullptr);
    ~ChipJobRunner() override;

    // False (and nothing started) while another job runs.
    bool start(ChipJob job);
    bool isRunning() const { return thread_ != nullptr; }
    const ChipJob& current() const { return job_; }
    // Asks the running job to stop at its next chunk.
    void cancel();
    // Waits for the running job to end (the window closing).
    void waitForEnd();

signals:
    void started(const QString& operation);
    // Bytes done of total, and the seconds since the start.
    void progressed(uint64_t done, uint64_t total, double seconds);
    // The work went on to another stage (ChipJobControl::stage).
    void stageChanged(int stage);
    void finished(const ChipJob& job, const ChipJobOutcome& outcome);

private:
    void poll();
    void finish();

    ChipJob job_;
    std::shared_ptr<ChipJobControl> control_;
    std::shared_ptr<ChipJobOutcome> outcome_;
    QThread* thread_ = nullptr;
    QTimer poll_;
    QElapsedTimer clock_;
    uint64_t lastDone_ = UINT64_MAX;
    uint64_t generation_ = 0;
    int stage_ = -1;
};
