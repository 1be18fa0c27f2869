// SPDX-License-Identifier: MIT
// Building the window and keeping what it shows in step with its state.
#include "MainWindow.h"

#include "Checksums.h"
#include "ChipJobRunner.h"
#include "ChipList.h"
#include "ChipWorks.h"
#include "DeviceConnection.h"
#include "FindDialog.h"
#include "GoToDialog.h"
#include "HexView.h"
#include "MessageBoxGate.h"
#include "OperationLog.h"
#include "ProgressPanel.h"
#include "ProgressText.h"
#include "SourceChooser.h"
#include "TracePane.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// Builds a button with its own label (or the action's text when none is given) and binds it to
// `action`, so the button and the action's menu item behave as one.
QPushButton* actionButton(QAction* action, const QString& objectName, QWidget* parent,
                          const QString& text = {}) {
    // A push button that follows its action: enabled state, and the click.
    auto* button = new QPushButton(text.isEmpty() ? action->text() : text, parent);
    button->setObjectName(objectName);
    // The accessible name is the shown text without the '&' that marks the keyboard mnemonic, so
    // "Era&se" is read as "Erase".
    button->setAccessibleName(button->text().remove(QLatin1Char('&')));
    // QAction::changed fires only on later changes, so the state is copied once here. Without
    // this, a button made for an action that is already disabled would start enabled.
    button->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::changed, button,
                     [button, action] { button->setEnabled(action->isEnabled()); });
    // The click triggers the action rather than calling its slot, so the button and the menu item
    // take one path, and a disabled action ignores the click.
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

} // namespace

// runner_ is made in the initializer list because updateState asks it whether a job runs.
// buildWidgets comes before every connect below, since they all use the widgets it makes (source_,
// progress_, hexView_ and the labels).
MainWindow::MainWindow(DeviceConnection& connection, QWidget* parent)
    : QMainWindow(parent), connection_(connection), runner_(new ChipJobRunner(this)) {
    setObjectName("programmerWindow");
    setAccessibleName(tr("Parvex Programmer"));
    setAcceptDrops(true);
    buildWidgets();
    connect(&connection_, &DeviceConnection::stateChanged, this, &MainWindow::updateState);
    connect(&connection_, &DeviceConnection::openFailed, this, [this](const QString& reason) {
        // The text is chosen by what the connection works on. For a bus any reason is dropped. For
        // the adapter the reason is appended only when there is one.
        if (connection_.onBus())
            failed(tr("Open"), tr("The bus came back but could not be opened."));
        else if (reason.isEmpty())
            failed(tr("Open"), tr("The adapter was plugged in but could not be opened."));
        else
            failed(tr("Open"),
                   tr("The adapter was plugged in but could not be opened: %1").arg(reason));
    });
    connect(source_, &SourceChooser::switched, this, [this](const QString& problem) {
        // The state is refreshed before the problem is reported, so the window already shows the
        // new source when the message appears.
        updateState();
        if (!problem.isEmpty())
            failed(tr("Open"), problem);
    });
    // The runner's signals drive the progress panel directly, and the panel's Cancel comes back
    // through cancelChipWork. The end of a job goes to jobFinished, which clears the busy mark and
    // ends the panel.
    connect(runner_, &ChipJobRunner::started, progress_, &ProgressPanel::begin);
    connect(runner_, &ChipJobRunner::progressed, progress_, &ProgressPanel::update);
    connect(runner_, &ChipJobRunner::stageChanged, progress_,
            [this](int stage) { progress_->setStage(ChipWorks::stageText(stage)); });
    connect(runner_, &ChipJobRunner::finished, this, &MainWindow::jobFinished);
    connect(progress_, &ProgressPanel::cancelClicked, this, &MainWindow::cancelChipWork);
    // Toggles the [*] marker in the title when the document's modified state changes.
    connect(hexView_->document(), &HexDocument::modifiedChanged, this, &MainWindow::updateTitle);
    // Write, Verify, Save and compare wait for an image.
    connect(hexView_->document(), &HexDocument::dataReset, this, &MainWindow::updateState);
    connect(hexView_, &HexView::differenceCountChanged, this, &MainWindow::updateDifferences);
    // Shows the offset as upper-case hex padded to at least four digits: 0x1a3 becomes "Address
    // 01A3H". rightJustified does not truncate, so 0x12345 is shown whole.
    const auto showCursor = [this](qsizetype offset) {
        cursorLabel_->setText(
            tr("Address %1H").arg(QString::number(offset, 16).toUpper().rightJustified(4, '0')));
    };
    connect(hexView_, &HexView::cursorPositionChanged, this, showCursor);
    // Run once now, so the label is not blank until the cursor first moves.
    showCursor(hexView_->cursorPosition());
    // The checksums follow the selection, edits to single bytes, and a whole new image. The call
    // that follows fills the label for the image present at start.
    connect(hexView_, &HexView::selectionChanged, this, &MainWindow::updateChecksums);
    connect(hexView_->document(), &HexDocument::bytesChanged, this, &MainWindow::updateChecksums);
    connect(hexView_->document(), &HexDocument::dataReset, this, &MainWindow::updateChecksums);
    updateChecksums();
    // A paste refused changes nothing; the status bar says why.
    connect(hexView_, &HexView::pasteRefused, this, [this](HexView::PasteResult result) {
        // The message stays for 15000 ms, or until another message replaces it.
        statusBar()->showMessage(HexView::pasteResultText(result), 15000);
    });
    // How the keys work in the hex view, said as it takes the focus.
    hexView_->installEventFilter(this);
    // The tab is found by its widget rather than a fixed index, so this keeps working if the tabs
    // are reordered.
    connect(trace_, &TracePane::traceAvailable, this,
            [this](bool on) { panes_->setTabVisible(panes_->indexOf(trace_), on); });
    // These calls sync the menu, the actions, the labels and the title with the state the window
    // starts in, before any signal has fired.
    rebuildRecentMenu();
    updateState();
    updateTitle();
    resize(900, 640);
}

MainWindow::~MainWindow() {
    // The window cancels first and then waits, so the wait lasts only until the job notices the
    // cancel. The job's thread thus ends before the runner and the widgets, which are children of
    // the window, are destroyed.
    runner_->cancel();
    runner_->waitForEnd();
}

void MainWindow::startConnection() {
    const QString problem = connection_.start();
    // The state is updated before any failure is shown, so the plug label already tells the
    // outcome behind the message. The trace is refreshed last so it includes what the start did.
    updateState();
    if (!problem.isEmpty())
        failed(tr("Open"), problem);
    trace_->refresh();
}

void MainWindow::buildWidgets() {
    hexView_ = new HexView(this);
    hexView_->setObjectName("hexView");
    hexView_->setAccessibleName(tr("Image bytes"));

    log_ = new OperationLog(this);
    trace_ = new TracePane({}, this);
    panes_ = new QTabWidget(this);
    panes_->setObjectName("panes");
    panes_->setAccessibleName(tr("Log and trace"));
    panes_->tabBar()->setAccessibleName(tr("Log and trace tabs"));
    panes_->addTab(log_, tr("&Log"));
    panes_->addTab(trace_, tr("&Trace"));
    // The trace tab (index 1, added second) starts hidden; the traceAvailable connection in the
    // constructor shows it when there is a trace.
    panes_->setTabVisible(1, false);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("splitter");
    splitter->addWidget(hexView_);
    splitter->addWidget(panes_);
    // When the window grows, the hex view takes three parts of the new height and the panes one.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    progress_ = new ProgressPanel(this);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    buildMenus(); // the rows' buttons follow the actions, so those come first
    // Three short rows rather than two long ones, so that the window fits a screen of 960
    // logical pixels (1920 at scale factor 2).
    layout->addWidget(buildChipRow());
    layout->addWidget(buildWriteOptionsRow());
    layout->addWidget(buildCompareRow());
    // Stretch 1 gives all spare height to the splitter; the button rows and the progress panel
    // keep their natural height.
    layout->addWidget(splitter, 1);
    layout->addWidget(progress_);
    setCentralWidget(central);

    // The status labels have no accessible name of their own: a screen reader then reads
    // what they say, with their role as the description.
    plugLabel_ = new QLabel(this);
    plugLabel_->setObjectName("plugState");
    plugLabel_->setAccessibleDescription(tr("Adapter state"));
    typeLabel_ = new QLabel(this);
    typeLabel_->setObjectName("chipTypeState");
    typeLabel_->setAccessibleDescription(tr("Chosen chip type"));
    checksumLabel_ = new QLabel(this);
    checksumLabel_->setObjectName("checksums");
    checksumLabel_->setAccessibleDescription(tr("Checksums of the image or the selection"));
    cursorLabel_ = new QLabel(this);
    cursorLabel_->setObjectName("cursorAddress");
    cursorLabel_->setAccessibleDescription(tr("Cursor address"));
    // Permanent, so that a passing message (what Detect found) never hides the plug state.
    statusBar()->addPermanentWidget(plugLabel_);
    statusBar()->addPermanentWidget(typeLabel_);
    statusBar()->addPermanentWidget(checksumLabel_);
    statusBar()->addPermanentWidget(cursorLabel_);
}

QWidget* MainWindow::buildChipRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each item's data is its type index, 0 to ChipList::count() - 1. chipType and setChipType go
    // through that data, not the row number.
    typeList_ = new QComboBox(row);
    typeList_->setObjectName("chipType");
    typeList_->setAccessibleName(tr("Chip type"));
    for (int type = 0; type < ChipList::count(); ++type)
        typeList_->addItem(ChipList::label(type), type);
    // The update connections are made below, so setting the index here runs no handler. The
    // constructor's own updateState shows the result.
    typeList_->setCurrentIndex(1); // the evaluation board's 24C02
    // The part names make long items: the box shows the start of one, its list them whole,
    // so that the window fits a narrow or scaled screen.
    typeList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Sixteen characters of an item stay visible in the closed box.
    typeList_->setMinimumContentsLength(16);
    typeList_->view()->setAccessibleName(tr("Chip types"));
    // A type change refreshes the state: the type label and which actions are enabled.
    connect(typeList_, &QComboBox::currentIndexChanged, this, &MainWindow::updateState);
    // What Detect found was about the type chosen then.
    connect(typeList_, &QComboBox::currentIndexChanged, this,
            [this] { statusBar()->clearMessage(); });
    auto* typeCaption = new QLabel(tr("Chip t&ype:"), row);
    // The buddy makes the caption's Alt+Y mnemonic move the focus to the list.
    typeCaption->setBuddy(typeList_);
    layout->addWidget(typeCaption);
    layout->addWidget(typeList_);
    // Each button gets its own text and mnemonic instead of the action's menu text.
    layout->addWidget(actionButton(actions_.detect, "detectButton", row, tr("&Detect")));
    layout->addSpacing(12);
    layout->addWidget(actionButton(actions_.read, "readButton", row, tr("&Read")));
    layout->addWidget(actionButton(actions_.write, "writeButton", row, tr("&Write")));
    layout->addWidget(actionButton(actions_.verify, "verifyButton", row, tr("&Verify")));
    layout->addWidget(actionButton(actions_.erase, "eraseButton", row, tr("Era&se")));
    layout->addWidget(actionButton(actions_.blank, "blankButton", row, tr("&Blank Check")));
    layout->addStretch(1);
    return row;
}

QWidget* MainWindow::buildWriteOptionsRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // What the work runs on leads this row and its tab order (no room in the chip row).
    source_ = new SourceChooser(connection_, connection_.system(), row);
    auto* sourceCaption = new QLabel(tr("Wor&k on:"), row);
    sourceCaption->setBuddy(source_);
    layout->addWidget(sourceCaption);
    layout->addWidget(source_);
    layout->addSpacing(12);
    verifyAfterWrite_ = new QCheckBox(tr("Verify &after writing"), row);
    verifyAfterWrite_->setObjectName("verifyAfterWrite");
    verifyAfterWrite_->setAccessibleName(tr("Verify after writing"));
    // Both boxes are read by writeChip only when a write is started, so ticking them while a job
    // runs changes nothing for that job.
    verifyAfterWrite_->setChecked(true);
    changedOnly_ = new QCheckBox(tr("Only &pages that differ"), row);
    changedOnly_->setObjectName("changedPagesOnly");
    changedOnly_->setAccessibleName(tr("Write only the pages that differ"));
    layout->addWidget(verifyAfterWrite_);
    layout->addWidget(changedOnly_);
    layout->addStretch(1);
    return row;
}

QWidget* MainWindow::buildCompareRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        actionButton(actions_.compareFile, "compareFileButton", row, tr("Compare with F&ile...")));
    layout->addWidget(
        actionButton(actions_.compareChip, "compareChipButton", row, tr("Co&mpare with Chip")));
    differences_ = new QLabel(row);
    differences_->setObjectName("differenceCount");
    differences_->setAccessibleDescription(tr("Differences"));
    // A note on lengths makes it long: it wraps rather than widen the window.
    differences_->setWordWrap(true);
    // The word-wrapped label keeps at least 16 average characters of width, so the row cannot
    // squeeze it to nothing.
    differences_->setMinimumWidth(differences_->fontMetrics().averageCharWidth() * 16);
    layout->addWidget(differences_);
    layout->addWidget(actionButton(actions_.previousDifference, "previousDifferenceButton", row,
                                   tr("Previo&us")));
    layout->addWidget(
        actionButton(actions_.nextDifference, "nextDifferenceButton", row, tr("&Next")));
    layout->addWidget(
        actionButton(actions_.endCompare, "endCompareButton", row, tr("Stop Comparin&g")));
    layout->addStretch(1);
    return row;
}

// Called on connection changes, a new image, a type change, and the start and end of each job. It
// enables the actions and locks the widgets to match.
void MainWindow::updateState() {
    const bool open = connection_.isOpen();
    const bool busy = runner_->isRunning();
    const bool chip = open && !busy;
    // All chip actions are first set from `chip`. The three that also need an image are then
    // narrowed. For example, an open, idle adapter with an empty image allows Read but not Write.
    // This order matters: the second set must come after the first.
    for (QAction* action : {actions_.read, actions_.write, actions_.verify, actions_.erase,
                            actions_.blank, actions_.detect, actions_.compareChip})
        action->setEnabled(chip);
    const bool hasImage = !hexView_->document()->isEmpty();
    actions_.write->setEnabled(chip && hasImage);
    actions_.verify->setEnabled(chip && hasImage);
    actions_.compareChip->setEnabled(chip && hasImage);
    actions_.cancel->setEnabled(busy);
    // Open, compare with a file and the recent files are off while a job runs, in step with the
    // read-only hex view below.
    for (QAction* action : {actions_.open, actions_.compareFile})
        action->setEnabled(!busy);
    recentMenu_->setEnabled(!busy);
    // Save and Save As depend only on there being an image, so the image can still be saved while
    // a job runs. Fill also needs the window to be idle.
    actions_.save->setEnabled(hasImage);
    actions_.fill->setEnabled(hasImage && !busy);
    actions_.saveAs->setEnabled(hasImage);
    const bool comparing = hexView_->hasReference();
    actions_.nextDifference->setEnabled(comparing);
    actions_.previousDifference->setEnabled(comparing);
    actions_.endCompare->setEnabled(comparing);
    typeList_->setEnabled(!busy);
    source_->setEnabled(!busy);
    // While a job runs the image cannot be edited.
    hexView_->setReadOnly(busy);
    plugLabel_->setText(plugStateText());
    typeLabel_->setText(tr("Chip type: %1").arg(ChipList::name(chipType())));
    // Whether a compare is active may have changed, so the difference label is refreshed here too.
    updateDifferences();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only a focus-in on the hex view shows the hint, for 10000 ms. The base class's answer is
    // returned, so the event is never swallowed.
    if (watched == hexView_ && event->type() == QEvent::FocusIn)
        statusBar()->showMessage(HexView::keysHint(), 10000);
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::updateChecksums() {
    const qsizetype selected = hexView_->selectionLength();
    // A selection takes precedence over the whole image. With no selection and an empty image,
    // nothing is summed and the label is cleared.
    const QByteArray bytes = selected > 0 ? hexView_->selectedBytes() : hexView_->data();
    if (bytes.isEmpty()) {
        checksumLabel_->clear();
        return;
    }
    const QString sums = Checksums::text(Checksums::of(bytes));
    checksumLabel_->setText(
        selected > 0 ? tr("Selection, %1: %2").arg(ProgressText::size(uint64_t(selected)), sums)
                     : tr("Image: %1").arg(sums));
}

QString MainWindow::plugStateText() const {
    // There are four texts: onBus chooses the bus or the adapter wording, and isOpen chooses
    // present or absent.
    if (connection_.onBus())
        return connection_.isOpen() ? tr("Bus there") : tr("Bus not there");
    return connection_.isOpen() ? tr("Adapter plugged in") : tr("Adapter pulled out");
}

void MainWindow::updateTitle() {
    const QString name = imageName_.isEmpty() ? tr("Untitled") : imageName_;
    // Qt replaces "[*]" with '*' while the window is marked modified, and hides it otherwise.
    setWindowTitle(tr("%1[*] - Parvex Programmer").arg(name));
    setWindowModified(hexView_->document()->isModified());
}

void MainWindow::updateDifferences() {
    if (!hexView_->hasReference()) {
        differences_->setText(tr("Not comparing"));
        differences_->setToolTip({});
        return;
    }
    // %n picks the plural form from the count.
    QString text = tr("%n byte(s) differ", nullptr, int(hexView_->differenceCount()));
    // The compared length is the shorter one. For example, a 256-byte image against a 128-byte
    // reference is noted as differing in length from offset 128. The full explanation goes in the
    // tooltip.
    const qsizetype common = qMin(hexView_->data().size(), hexView_->reference().size());
    if (hexView_->data().size() != hexView_->reference().size())
        text += tr("; the lengths differ from %1").arg(ProgressText::address(uint64_t(common)));
    differences_->setText(text);
    differences_->setToolTip(lengthDifference());
}

QString MainWindow::lengthDifference() const {
    const qsizetype image = hexView_->data().size();
    const qsizetype other = hexView_->reference().size();
    // Gives empty text when nothing is compared or the lengths match, so the tooltip is cleared.
    if (!hexView_->hasReference() || image == other)
        return {};
    const QString name = hexView_->referenceName();
    // Example: a 256-byte image against a 512-byte reference gives "256 longer, going on from
    // 256". The shorter case instead warns that the image's tail counts as differing.
    if (other > image)
        return tr("%1 is %2 longer than the image: it goes on from %3, where the image ends.")
            .arg(name, ProgressText::size(uint64_t(other - image)),
                 ProgressText::address(uint64_t(image)));
    return tr("%1 is %2 shorter than the image: it ends at %3, and the image's bytes from there "
              "count as differing.")
        .arg(name, ProgressText::size(uint64_t(image - other)),
             ProgressText::address(uint64_t(other)));
}

int MainWindow::chipType() const {
    // The item data is read, not the row.
    return typeList_->currentData().toInt();
}

void MainWindow::setChipType(int type) {
    // A type that is not in the list (findData gives -1) leaves the selection as it was.
    const int index = typeList_->findData(type);
    if (index >= 0)
        typeList_->setCurrentIndex(index);
}

void MainWindow::goToAddress() {
    // The dialog is given the image's length. Focus then returns to the hex view, so the keys act
    // at the new address.
    GoToDialog dialog(hexView_->data().size(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    hexView_->goToAddress(dialog.address());
    hexView_->setFocus();
}

void MainWindow::showFind() {
    // The dialog is made once and kept in a QPointer, which becomes null if the dialog is
    // destroyed; the next call then makes a new one. show, raise and activateWindow bring an
    // existing dialog to the front.
    if (!findDialog_)
        findDialog_ = new FindDialog(hexView_, this);
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
}

void MainWindow::findAgain(bool forward) {
    // With no dialog or no pattern yet, Find Next or Previous opens the dialog instead of
    // searching.
    if (!findDialog_ || !findDialog_->hasPattern()) {
        showFind();
        return;
    }
    findDialog_->find(forward);
}

void MainWindow::about() {
    // The version comes from QApplication::applicationVersion().
    showMessageBox(this,
                   tr("Parvex Programmer %1\nReads, edits, compares and writes the 24-series "
                      "EEPROMs on the Corvane USB adapter.")
                       .arg(QApplication::applicationVersion()),
                   tr("About Parvex Programmer"), QMessageBox::Information);
}
