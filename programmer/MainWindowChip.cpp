// SPDX-License-Identifier: MIT
// The chip work the window starts, and what it does with the outcome: the hex view, the
// log, a message box for a failure, compare against the chip.
#include "MainWindow.h"

#include "ChipJobRunner.h"
#include "ChipList.h"
#include "ChipWorks.h"
#include "DeviceConnection.h"
#include "HexView.h"
#include "MessageBoxGate.h"
#include "OperationLog.h"
#include "ProgressPanel.h"
#include "ProgressText.h"
#include "TracePane.h"

#include <QCheckBox>
#include <QStatusBar>

bool MainWindow::startJob(ChipJob job) {
    // Refuses while a job runs or the connection is closed. The connection is marked busy before
    // the start and unmarked if the start fails, so a refused start leaves nothing marked busy. On
    // success, jobFinished later clears the mark.
    if (runner_->isRunning() || !connection_.isOpen())
        return false;
    connection_.setBusy(true);
    if (!runner_->start(std::move(job))) {
        connection_.setBusy(false);
        return false;
    }
    // Run only after a start that succeeded, to disable the chip actions and make the hex view
    // read-only.
    updateState();
    return true;
}

bool MainWindow::startCheckedJob(ChipJob job) {
    // The chip is asked on the job's thread whether it is of the chosen type; the question
    // that may follow is asked here, when the outcome comes back.
    job.unchecked = job.work;
    job.work = ChipWorks::checkedFirst(connection_.adapter(), connection_.deviceIndex(), chipType(),
                                       job.unchecked);
    return startJob(std::move(job));
}

void MainWindow::typeContradicted(const ChipJob& job, const QString& found) {
    const QString chosen = ChipList::name(chipType());
    // The log records the refusal before the question is asked, so it is kept whatever the answer.
    log_->add(job.operation, ProgressText::range(job.start, job.length),
              tr("not started: the fitted chip answers like %1, not a %2").arg(found, chosen));
    QString harm;
    switch (job.kind) {
    case ChipJob::Kind::Write:
        harm = tr("Writing it as a %1 may change bytes at other addresses than the image's.");
        break;
    case ChipJob::Kind::Erase:
        harm = tr("Erasing it as a %1 may leave part of it unerased.");
        break;
    // Read, CompareWithChip and any other kind share the reading warning.
    default:
        harm = tr("Reading it as a %1 may give bytes from other addresses, or repeated ones.");
        break;
    }
    const auto answer = showMessageBox(
        this,
        tr("The fitted chip answers like %1, not a %2 as chosen.").arg(found, chosen) +
            QLatin1Char(' ') + harm.arg(chosen) + QLatin1Char(' ') +
            tr("Go on as a %1 all the same?").arg(chosen),
        tr("Chip type"), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Only Yes restarts, and only when unchecked work was kept. The copy runs that work directly
    // and clears unchecked, so the type is not checked a second time.
    if (answer != QMessageBox::Yes || !job.unchecked)
        return;
    ChipJob again = job;
    again.work = job.unchecked;
    again.unchecked = {};
    log_->add(job.operation, ProgressText::range(job.start, job.length),
              tr("started as a %1 at the user's word").arg(chosen));
    startJob(std::move(again));
}

bool MainWindow::readChip() {
    // A read replaces the image, so unsaved edits are offered for saving first. The read covers
    // the chosen type's whole capacity from address 0.
    if (!maySetAside())
        return false;
    const int type = chipType();
    const uint32_t size = ChipList::capacity(type);
    return startCheckedJob(
        {ChipJob::Kind::Read, tr("Read"), 0, size,
         ChipWorks::read(connection_.adapter(), connection_.deviceIndex(), type, 0, size)});
}

QByteArray MainWindow::imageForChip(QString* refusal) const {
    const QByteArray& image = hexView_->data();
    const uint32_t capacity = ChipList::capacity(chipType());
    // On a refusal, *refusal is set and empty bytes are returned; callers test isEmpty. A 512-byte
    // image on a 256-byte type is refused. An image equal to or smaller than the capacity is used,
    // from address 0.
    if (image.isEmpty()) {
        *refusal = tr("There is no image to write: open a file or read a chip first.");
        return {};
    }
    if (uint64_t(image.size()) > capacity) {
        *refusal = tr("The image holds %1 but a %2 holds %3: choose the chip type that is "
                      "fitted, or an image that fits.")
                       .arg(ProgressText::size(image.size()), ChipList::name(chipType()),
                            ProgressText::size(capacity));
        return {};
    }
    return image;
}

bool MainWindow::writeChip() {
    QString refusal;
    const QByteArray image = imageForChip(&refusal);
    if (image.isEmpty()) {
        failed(tr("Write"), refusal);
        return false;
    }
    // The job's length is the image's, not the chip's. The two check boxes are read now, at the
    // start.
    return startCheckedJob(
        {ChipJob::Kind::Write, tr("Write"), 0, uint32_t(image.size()),
         ChipWorks::write(connection_.adapter(), connection_.deviceIndex(), chipType(), image,
                          verifyAfterWrite_->isChecked(), changedOnly_->isChecked())});
}

bool MainWindow::verifyChip() {
    QString refusal;
    const QByteArray image = imageForChip(&refusal);
    if (image.isEmpty()) {
        failed(tr("Verify"), refusal);
        return false;
    }
    // Verify uses startJob directly, with no type check first.
    return startJob(
        {ChipJob::Kind::Verify, tr("Verify"), 0, uint32_t(image.size()),
         ChipWorks::verify(connection_.adapter(), connection_.deviceIndex(), chipType(), image)});
}

bool MainWindow::eraseChip() {
    const int type = chipType();
    const auto answer = showMessageBox(
        this, tr("Erase the whole %1 to FFH? Its contents are lost.").arg(ChipList::name(type)),
        tr("Parvex Programmer"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
        QMessageBox::No);
    // No is the default, so only an explicit Yes erases.
    if (answer != QMessageBox::Yes)
        return false;
    return startCheckedJob(
        {ChipJob::Kind::Erase, tr("Erase"), 0, ChipList::capacity(type),
         ChipWorks::erase(connection_.adapter(), connection_.deviceIndex(), type)});
}

bool MainWindow::blankCheck() {
    const int type = chipType();
    return startJob({ChipJob::Kind::BlankCheck, tr("Blank check"), 0, ChipList::capacity(type),
                     ChipWorks::blank(connection_.adapter(), connection_.deviceIndex(), type)});
}

bool MainWindow::detectChip() {
    // Detect has length 0 and needs no chosen type.
    return startJob({ChipJob::Kind::Detect, tr("Detect"), 0, 0,
                     ChipWorks::detect(connection_.adapter(), connection_.deviceIndex())});
}

bool MainWindow::compareWithChip() {
    const int type = chipType();
    const uint32_t size = ChipList::capacity(type);
    // Reads the whole chip, like readChip, but without asking about unsaved edits: the image
    // stays, and the chip becomes the reference.
    return startCheckedJob(
        {ChipJob::Kind::CompareWithChip, tr("Compare"), 0, size,
         ChipWorks::read(connection_.adapter(), connection_.deviceIndex(), type, 0, size)});
}

void MainWindow::cancelChipWork() {
    runner_->cancel();
}

void MainWindow::jobFinished(const ChipJob& job, const ChipJobOutcome& outcome) {
    // The busy mark and the progress panel are cleared first, in every outcome.
    connection_.setBusy(false);
    progress_->end();
    const QString range = ProgressText::range(job.start, job.length);
    QString result = outcome.result;
    // A type note is logged before the outcome, whatever the status.
    if (!outcome.typeNote.isEmpty())
        log_->add(job.operation, range, outcome.typeNote);
    switch (outcome.status) {
    case ChipJobStatus::TypeContradicted:
        // The state is updated before the question, so the window no longer shows the job as
        // running behind the message box.
        updateState();
        typeContradicted(job, result);
        break;
    case ChipJobStatus::Done:
        if (job.kind == ChipJob::Kind::Read) {
            // After a read, the old compare no longer applies and is dropped. The image is treated
            // as not from a file.
            hexView_->clearReference();
            hexView_->setData(outcome.data);
            filePath_.clear();
            imageName_ = tr("%1 read from the chip").arg(ChipList::name(chipType()));
            updateTitle();
        } else if (job.kind == ChipJob::Kind::CompareWithChip) {
            hexView_->setReference(outcome.data, tr("the chip"));
            // The runner's result is replaced by the difference count plus any length note;
            // trimmed removes the space when there is no note.
            result =
                tr("with the chip: %n byte(s) differ", nullptr, int(hexView_->differenceCount()));
            result = (result + QLatin1Char(' ') + lengthDifference()).trimmed();
        } else if (job.kind == ChipJob::Kind::Detect) {
            // Only a non-negative value changes the chosen type. The message stays for 30000 ms,
            // and a later type change clears it.
            if (outcome.value >= 0)
                setChipType(int(outcome.value));
            statusBar()->showMessage(tr("Detected: %1").arg(result), 30000);
        } else if (job.kind == ChipJob::Kind::Write && outcome.verified) {
            // The chip holds every byte, checked: none is marked as changed any more, and
            // bytes not from a file are safe. An unchecked write may have gone nowhere (a
            // write-protected chip takes nothing).
            hexView_->document()->setWritten();
            if (filePath_.isEmpty())
                hexView_->document()->setClean();
        }
        log_->add(job.operation, range, result);
        break;
    case ChipJobStatus::Cancelled:
        log_->add(job.operation, range, result.isEmpty() ? tr("cancelled") : result);
        // A chip left part new and part old is worth more than a log line.
        if (job.kind == ChipJob::Kind::Write || job.kind == ChipJob::Kind::Erase)
            showMessageBox(this, result, tr("%1 stopped").arg(job.operation),
                           QMessageBox::Information);
        break;
    case ChipJobStatus::Failed:
        // The adapter pulled out shows as a failed transfer; say so plainly.
        if (!connection_.isOpen())
            result += tr(" The adapter was pulled out; plug it in and try again.");
        log_->add(job.operation, range, tr("failed: %1").arg(result));
        failed(job.operation, result);
        break;
    }
    // Run after every status, to re-enable the actions for the next job.
    updateState();
    trace_->refresh();
}

void MainWindow::failed(const QString& operation, const QString& text) {
    showMessageBox(this, text, tr("%1 failed").arg(operation), QMessageBox::Warning);
}
