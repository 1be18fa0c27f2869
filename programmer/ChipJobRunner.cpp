// SPDX-License-Identifier: MIT
// The chip work's thread and its progress.
#include "ChipJobRunner.h"

#include <QThread>

ChipJobRunner::ChipJobRunner(QObject* parent) : QObject(parent) {
    // Ten updates a second are as many as a person reads; the bar costs nothing between.
    poll_.setInterval(100);
    connect(&poll_, &QTimer::timeout, this, &ChipJobRunner::poll);
}

ChipJobRunner::~ChipJobRunner() {
    if (thread_) {
        cancel();
        waitForEnd();
    }
}

bool ChipJobRunner::start(ChipJob job) {
    if (thread_)
        return false;
    job_ = std::move(job);
    control_ = std::make_shared<ChipJobControl>();
    control_->total.store(job_.length);
    outcome_ = std::make_shared<ChipJobOutcome>();
    lastDone_ = UINT64_MAX;
    stage_ = -1;
    // The thread holds its own references, so that nothing it touches can go away under it.
    thread_ = QThread::create([work = job_.work, control = control_, outcome = outcome_] {
        try {
            *outcome = work(*control);
        } catch (const std::exception& e) {
            outcome->status = ChipJobStatus::Failed;
            outcome->result = QString::fromLocal8Bit(e.what());
        }
    });
    // QThread::finished is emitted on the job's thread; the outcome is taken up here.
    // A job already taken up by waitForEnd must not finish the next one: the generation
    // tells them apart.
    const uint64_t generation = ++generation_;
    connect(
        thread_, &QThread::finished, this,
        [this, generation] {
            if (generation == generation_)
                finish();
        },
        Qt::QueuedConnection);
    clock_.start();
    emit started(job_.operation);
    emit progressed(0, job_.length, 0.0);
    thread_->start();
    poll_.start();
    return true;
}

void ChipJobRunner::cancel() {
    if (control_)
        control_->cancelRequested.store(true);
}

void ChipJobRunner::waitForEnd() {
    if (!thread_)
        return;
    thread_->wait();
    finish();
}

void ChipJobRunner::poll() {
    if (!control_)
        return;
    const int stage = control_->stage.load();
    if (stage != stage_) {
        // Each stage counts its bytes afresh, so its rate is measured afresh too.
        stage_ = stage;
        clock_.start();
        lastDone_ = UINT64_MAX;
        emit stageChanged(stage);
    }
    const uint64_t done = control_->done.load(std::memory_order_relaxed);
    if (done == lastDone_)
        return;
    lastDone_ = done;
    emit progressed(done, control_->total.load(std::memory_order_relaxed),
                    clock_.nsecsElapsed() / 1e9);
}

void ChipJobRunner::finish() {
    if (!thread_)
        return; // already taken up by waitForEnd
    poll();
    poll_.stop();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    const ChipJob job = job_;
    const ChipJobOutcome outcome = *outcome_;
    control_.reset();
    outcome_.reset();
    emit finished(job, outcome);
}
