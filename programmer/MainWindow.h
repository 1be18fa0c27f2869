// SPDX-License-Identifier: MIT
// Parvex Programmer's window: the hex view of an image, the chip's type and operations,
// compare, the log and trace panes, the progress strip and the status bar. The work of
// the window is split by concern: MainWindow.cpp builds it and keeps its state shown,
// MainWindowMenus.cpp makes its actions and menus,
// MainWindowFiles.cpp opens and saves images, MainWindowChip.cpp runs the chip work and
// compares, MainWindowEdit.cpp fills a range.
#pragma once

#include "ChipJob.h"
#include "ImageFile.h"

#include <QMainWindow>
#include <QPointer>

class Adapter;
class ChipJobRunner;
class DeviceConnection;
class FindDialog;
class HexView;
class OperationLog;
class ProgressPanel;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class SourceChooser;
class TracePane;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The window calls the adapter through `connection`, which must outlive it.
    explicit MainWindow(DeviceConnection& connection, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Opens the connection (after the window is built, so a failure can be shown over it).
    void startConnection();

    // Loads an image file; false with a message box when it cannot be read.
    bool openFile(const QString& path);
    // Writes the image to `path` (the format by its name, or as given); false with a
    // message box.
    bool saveFile(const QString& path);
    bool saveFile(const QString& path, ImageFile::Format format);

    // The chip work, as the buttons and menus start it; false when it cannot start now.
    bool readChip();
    bool writeChip();
    bool verifyChip();
    bool eraseChip();
    bool blankCheck();
    bool detectChip();
    bool compareWithChip();
    bool compareWithFile(const QString& path);
    void cancelChipWork();

    // The type chosen in the list (0..12).
    int chipType() const;
    void setChipType(int type);

    HexView* hexView() const { return hexView_; }
    OperationLog* log() const { return log_; }
    ProgressPanel* progressPanel() const { return progress_; }
    TracePane* tracePane() const { return trace_; }
    ChipJobRunner* runner() const { return runner_; }
    QString currentFile() const { return filePath_; }
    QString plugStateText() const;

    // For tests and the dialogs: the window's actions by purpose.
    struct Actions {
        QAction *open, *save, *saveAs, *quit;
        QAction *undo, *redo, *copyHex, *copyRaw, *pasteHex, *selectAll, *find, *findNext,
            *findPrevious, *goTo, *fill;
        QAction *read, *write, *verify, *erase, *blank, *detect, *cancel;
        QAction *compareFile, *compareChip, *nextDifference, *previousDifference, *endCompare;
        QAction* about;
    };
    const Actions& actions() const { return actions_; }
    QMenu* recentMenu() const { return recentMenu_; }
    QCheckBox* verifyAfterWrite() const { return verifyAfterWrite_; }
    QCheckBox* changedPagesOnly() const { return changedOnly_; }
    QComboBox* typeList() const { return typeList_; }
    SourceChooser* sourceChooser() const { return source_; }
    QLabel* differenceLabel() const { return differences_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // MainWindow.cpp
    void buildWidgets();
    // MainWindowMenus.cpp
    void buildMenus();
    // MainWindow.cpp
    QWidget* buildChipRow();
    QWidget* buildWriteOptionsRow();
    QWidget* buildCompareRow();
    void updateState();
    void updateTitle();
    void updateDifferences();
    // The CRC-32 and byte sum of the selection, or of the whole image.
    void updateChecksums();
    // When the image and what it is compared with differ in length: by how much, and where.
    QString lengthDifference() const;
    void goToAddress();
    // MainWindowEdit.cpp: fills the selection (or the whole image) with a byte pattern.
    void fillRange();
    void showFind();
    void findAgain(bool forward);
    void about();

    // MainWindowFiles.cpp
    void openDialog();
    bool save();
    bool saveAsDialog();
    // Asks whether to save unsaved edits; false when the user chose to stay.
    bool maySetAside();
    // Asks whether to stop a write or erase that runs; false when the user chose to stay.
    bool mayStopChipWork();
    void rebuildRecentMenu();
    void compareWithFileDialog();

    // MainWindowChip.cpp
    bool startJob(ChipJob job);
    // Starts `job` after the type check; a contradicted type comes back to typeContradicted.
    bool startCheckedJob(ChipJob job);
    // Says what the chip answered like and asks whether to go on (default: No).
    void typeContradicted(const ChipJob& job, const QString& found);
    void jobFinished(const ChipJob& job, const ChipJobOutcome& outcome);
    void failed(const QString& operation, const QString& text);
    QByteArray imageForChip(QString* refusal) const;

    DeviceConnection& connection_;
    ChipJobRunner* runner_;
    HexView* hexView_ = nullptr;
    OperationLog* log_ = nullptr;
    TracePane* trace_ = nullptr;
    QTabWidget* panes_ = nullptr;
    ProgressPanel* progress_ = nullptr;
    QComboBox* typeList_ = nullptr;
    SourceChooser* source_ = nullptr;
    QCheckBox* verifyAfterWrite_ = nullptr;
    QCheckBox* changedOnly_ = nullptr;
    QLabel* differences_ = nullptr;
    QLabel* plugLabel_ = nullptr;
    QLabel* typeLabel_ = nullptr;
    QLabel* cursorLabel_ = nullptr;
    QLabel* checksumLabel_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QPointer<FindDialog> findDialog_;
    Actions actions_{};

    QString filePath_; // empty: not from a file (a chip read, or nothing yet)
    ImageFile::Format fileFormat_ = ImageFile::Format::Binary; // as filePath_ was read
    QString imageName_;                                        // what the title shows
};
