// SPDX-License-Identifier: MIT
// Opening and saving images: dialogs, the command line, recent files, drag and drop, and
// the question before unsaved edits are set aside.
#include "MainWindow.h"

#include "ChipJobRunner.h"
#include "ChipList.h"
#include "HexView.h"
#include "ImageFile.h"
#include "MessageBoxGate.h"
#include "OperationLog.h"
#include "ProgressText.h"
#include "RecentFiles.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>

namespace {

// The largest image the window takes: the largest chip.
constexpr qsizetype MaxImageSize = 512 * 1024;

// Returns the local path only when the drag carries exactly one URL and that URL is a local file.
// Otherwise it returns an empty string, so several files, a remote link or a drag without URLs all
// fail the callers' isEmpty checks.
QString localFileOf(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return {};
    const QUrl url = mime->urls().constFirst();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

} // namespace

// Loads the file, refusing anything larger than MaxImageSize. On success it replaces the hex
// view's data and the window's path, format and name. A load error is logged and reported through
// failed, and it leaves the current image and file state untouched. Callers ask maySetAside first,
// as openDialog, dropEvent and the recent-file entries do.
bool MainWindow::openFile(const QString& path) {
    const ImageFile::Loaded loaded = ImageFile::load(path, MaxImageSize);
    const QString name = QFileInfo(path).fileName();
    if (!loaded.error.isEmpty()) {
        log_->add(tr("Open"), name, tr("failed: %1").arg(loaded.error));
        failed(tr("Open"), tr("%1 could not be opened: %2").arg(path, loaded.error));
        return false;
    }
    // The comparison reference belongs to the old image. Clearing it before setData keeps the new
    // bytes from being counted against it.
    hexView_->clearReference();
    hexView_->setData(loaded.bytes);
    // Stored absolute so that the recent list and the dialogs' starting folder do not depend on
    // the current directory.
    filePath_ = QFileInfo(path).absoluteFilePath();
    fileFormat_ = loaded.format;
    imageName_ = name;
    RecentFiles::add(filePath_);
    rebuildRecentMenu();
    QString result = tr("%1, %2").arg(name, ProgressText::size(uint64_t(loaded.bytes.size())));
    // Notes in the log when the contents, not the file's ending, decided the format. For example,
    // an Intel HEX file named .bin gets the loaded format's name appended.
    if (loaded.format != ImageFile::formatOfName(path))
        result += tr(", %1 by its contents").arg(ImageFile::formatName(loaded.format));
    log_->add(tr("Open"), ProgressText::range(0, uint32_t(loaded.bytes.size())), result);
    updateTitle();
    updateState();
    return true;
}

// Takes the format from the path's ending; Save As reaches the writer through here.
bool MainWindow::saveFile(const QString& path) {
    return saveFile(path, ImageFile::formatOfName(path));
}

// Writes the hex view's current bytes in the given format. Only after a successful write does the
// document become clean and the path, format and name switch to the new file. A failed save
// therefore leaves Save pointing at the old file, and the false result lets maySetAside stop a
// close or an open.
bool MainWindow::saveFile(const QString& path, ImageFile::Format format) {
    const QByteArray& bytes = hexView_->data();
    const QString name = QFileInfo(path).fileName();
    const QString error = ImageFile::save(path, bytes, format);
    if (!error.isEmpty()) {
        log_->add(tr("Save"), name, tr("failed: %1").arg(error));
        failed(tr("Save"), tr("%1 could not be saved: %2").arg(path, error));
        return false;
    }
    // Marks the undo history's current state as saved, so isModified stays false until the next
    // edit.
    hexView_->document()->setClean();
    filePath_ = QFileInfo(path).absoluteFilePath();
    fileFormat_ = format;
    imageName_ = name;
    RecentFiles::add(filePath_);
    rebuildRecentMenu();
    log_->add(tr("Save"), ProgressText::range(0, uint32_t(bytes.size())),
              tr("%1, %2").arg(name, ProgressText::size(uint64_t(bytes.size()))));
    updateTitle();
    return true;
}

// Asks about unsaved edits before showing the dialog, so choosing Cancel there changes nothing.
// The dialog starts in the current file's folder.
void MainWindow::openDialog() {
    if (!maySetAside())
        return;
    QString filter;
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Open Image"), QFileInfo(filePath_).path(),
                                     ImageFile::openFilters().join(QStringLiteral(";;")), &filter);
    if (!path.isEmpty())
        openFile(path);
}

// Returns whether the image was written. It is false both for a failed write and for a cancelled
// Save As dialog.
bool MainWindow::save() {
    // Only a file opened or saved as binary, HEX or S-record can be saved over in place.
    if (filePath_.isEmpty())
        return saveAsDialog();
    // In the format it was read in: a .eep file of Intel HEX stays Intel HEX.
    return saveFile(filePath_, fileFormat_);
}

bool MainWindow::saveAsDialog() {
    // Preselects the current format's filter, or the first filter for an image never opened or
    // saved. The format's enum number is used as the index into filters().
    QString filter = ImageFile::filters().at(filePath_.isEmpty() ? 0 : int(fileFormat_));
    QString suggested = filePath_;
    if (suggested.isEmpty())
        suggested = ChipList::name(chipType()) + QStringLiteral(".bin");
    QString path =
        QFileDialog::getSaveFileName(this, tr("Save Image As"), suggested,
                                     ImageFile::filters().join(QStringLiteral(";;")), &filter);
    if (path.isEmpty())
        return false;
    // A name without a known ending takes the chosen filter's.
    const auto chosen = ImageFile::formatOfFilter(filter);
    // Appends an ending only when the typed name has no suffix at all, indexing endings by the
    // chosen format's number. For example, "dump" with the format numbered 1 becomes "dump.hex",
    // while "dump.txt" keeps its ending and saveFile takes the format from that.
    if (chosen && QFileInfo(path).suffix().isEmpty()) {
        static const char* const endings[] = {".bin", ".hex", ".srec"};
        path += QLatin1String(endings[int(*chosen)]);
    }
    return saveFile(path);
}

// Returns true when the caller may replace or drop the image: nothing is modified, the user chose
// Discard, or the user chose Save and the save, including any Save As dialog, succeeded. Every
// other answer or outcome returns false.
bool MainWindow::maySetAside() {
    if (!hexView_->document()->isModified())
        return true;
    const auto answer =
        showMessageBox(this,
                       tr("The image %1 has changes that are not saved. Save them first?")
                           .arg(imageName_.isEmpty() ? tr("Untitled") : imageName_),
                       tr("Parvex Programmer"), QMessageBox::Warning,
                       QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Save)
        return save();
    return answer == QMessageBox::Discard;
}

// Asks no unsaved-changes question, because comparing only sets a reference and leaves the image
// alone.
void MainWindow::compareWithFileDialog() {
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Compare with File"), QFileInfo(filePath_).path(),
                                     ImageFile::openFilters().join(QStringLiteral(";;")));
    if (!path.isEmpty())
        compareWithFile(path);
}

// Loads under the same size limit as openFile and sets the result as the hex view's reference; the
// image, path and undo history stay as they are. The trimmed call removes the joining space when
// lengthDifference returns an empty text.
bool MainWindow::compareWithFile(const QString& path) {
    const ImageFile::Loaded loaded = ImageFile::load(path, MaxImageSize);
    const QString name = QFileInfo(path).fileName();
    if (!loaded.error.isEmpty()) {
        log_->add(tr("Compare"), name, tr("failed: %1").arg(loaded.error));
        failed(tr("Compare"), tr("%1 could not be opened: %2").arg(path, loaded.error));
        return false;
    }
    hexView_->setReference(loaded.bytes, name);
    const QString result =
        tr("with %1: %n byte(s) differ", nullptr, int(hexView_->differenceCount())).arg(name);
    log_->add(tr("Compare"), ProgressText::range(0, uint32_t(hexView_->data().size())),
              (result + QLatin1Char(' ') + lengthDifference()).trimmed());
    updateState();
    return true;
}

// The window closes only if both questions allow it: unsaved edits first, then running write or
// erase work. Any work still running is cancelled and waited for before the event is accepted.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (!maySetAside() || !mayStopChipWork()) {
        event->ignore();
        return;
    }
    if (runner_->isRunning()) {
        // The work stops at its next chunk of whole pages; the window waits for that, not
        // for the chip, and a stopped write says what the chip now holds.
        runner_->cancel();
        runner_->waitForEnd();
    }
    event->accept();
}

bool MainWindow::mayStopChipWork() {
    if (!runner_->isRunning())
        return true;
    const ChipJob& job = runner_->current();
    // Only a running write or erase asks. No is the default button, so pressing Enter keeps the
    // work going.
    if (job.kind != ChipJob::Kind::Write && job.kind != ChipJob::Kind::Erase)
        return true; // reading harms nothing
    const QString chip = ChipList::name(chipType());
    const QString running = job.kind == ChipJob::Kind::Write
                                ? tr("The image is still being written to the %1.").arg(chip)
                                : tr("The %1 is still being erased.").arg(chip);
    const auto answer = showMessageBox(
        this,
        running + QLatin1Char(' ') +
            tr("Stop at the next page and close? The chip will then hold part new and part "
               "old bytes."),
        tr("Parvex Programmer"), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
        QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Accepts only a single local file, and only while no chip work runs. dropEvent repeats both
    // checks rather than relying on this one.
    if (!runner_->isRunning() && !localFileOf(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString path = localFileOf(event->mimeData());
    if (path.isEmpty() || runner_->isRunning())
        return;
    // The drop is taken before the question is asked, so answering Cancel still ends the drag as
    // accepted while the image stays as it was.
    event->acceptProposedAction();
    if (maySetAside())
        openFile(path);
}
