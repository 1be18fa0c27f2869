// SPDX-License-Identifier: MIT
// The window's actions and menus: mnemonics on every menu and item, the standard
// shortcuts where the desktop has one.
#include "MainWindow.h"

#include "HexView.h"
#include "RecentFiles.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// Adds an item to `menu` with the given object name, by which findChild can reach it, and the
// given shortcuts. An empty list leaves the item with none.
QAction* makeAction(QMenu* menu, const QString& text, const QString& objectName,
                    const QList<QKeySequence>& keys = {}) {
    QAction* action = menu->addAction(text);
    action->setObjectName(objectName);
    action->setShortcuts(keys);
    return action;
}

// The desktop's keys for `key`, and `usual` where the desktop names none (Save As and
// Quit under a theme that follows Windows' bindings, as the offscreen one does).
QList<QKeySequence> standardKeys(QKeySequence::StandardKey key, const QKeySequence& usual) {
    // The contains check keeps the usual key from appearing twice. For example, where the desktop
    // already lists Ctrl+Q for Quit that key stays single, and where it lists nothing, Ctrl+Q is
    // added so the item still has a key.
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (!keys.contains(usual))
        keys.append(usual);
    return keys;
}

} // namespace

// Builds the five menus, keeps each action in actions_ for the rest of the window, then connects
// them all. It must run after hexView_ exists, because several actions connect straight to it. It
// also creates recentMenu_, so rebuildRecentMenu can only be called afterwards.
void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName("fileMenu");
    actions_.open = makeAction(file, tr("&Open..."), "openAction",
                               QKeySequence::keyBindings(QKeySequence::Open));
    // Left empty here; rebuildRecentMenu fills it.
    recentMenu_ = file->addMenu(tr("Open &Recent"));
    recentMenu_->setObjectName("recentMenu");
    actions_.save =
        makeAction(file, tr("&Save"), "saveAction", QKeySequence::keyBindings(QKeySequence::Save));
    actions_.saveAs = makeAction(
        file, tr("Save &As..."), "saveAsAction",
        standardKeys(QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));
    file->addSeparator();
    actions_.quit =
        makeAction(file, tr("&Quit"), "quitAction",
                   standardKeys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->setObjectName("editMenu");
    actions_.undo =
        makeAction(edit, tr("&Undo"), "undoAction", QKeySequence::keyBindings(QKeySequence::Undo));
    actions_.redo =
        makeAction(edit, tr("&Redo"), "redoAction", QKeySequence::keyBindings(QKeySequence::Redo));
    edit->addSeparator();
    // Copy as Hex takes the desktop's Copy keys, so the raw copy gets Ctrl+Shift+C instead.
    actions_.copyHex = makeAction(edit, tr("&Copy as Hex"), "copyHexAction",
                                  QKeySequence::keyBindings(QKeySequence::Copy));
    actions_.copyRaw = makeAction(edit, tr("Copy Ra&w Bytes"), "copyRawAction",
                                  {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)});
    actions_.pasteHex = makeAction(edit, tr("&Paste Hex"), "pasteHexAction",
                                   QKeySequence::keyBindings(QKeySequence::Paste));
    actions_.selectAll = makeAction(edit, tr("Select &All"), "selectAllAction",
                                    QKeySequence::keyBindings(QKeySequence::SelectAll));
    // Fill has no shortcut and is reached only through the menu.
    actions_.fill = makeAction(edit, tr("Fi&ll..."), "fillAction");
    edit->addSeparator();
    actions_.find = makeAction(edit, tr("&Find..."), "findAction",
                               QKeySequence::keyBindings(QKeySequence::Find));
    // F3 alone: the desktop's Find Next also has Ctrl+G, which is Go to here.
    actions_.findNext =
        makeAction(edit, tr("Find &Next"), "findNextAction", {QKeySequence(Qt::Key_F3)});
    actions_.findPrevious = makeAction(edit, tr("Find Pre&vious"), "findPreviousAction",
                                       {QKeySequence(Qt::SHIFT | Qt::Key_F3)});
    actions_.goTo = makeAction(edit, tr("&Go to Address..."), "goToAction",
                               {QKeySequence(Qt::CTRL | Qt::Key_G)});

    QMenu* chip = menuBar()->addMenu(tr("&Chip"));
    chip->setObjectName("chipMenu");
    // F5 is the only chip action with a key of its own besides Cancel.
    actions_.read = makeAction(chip, tr("&Read Chip"), "readAction", {QKeySequence(Qt::Key_F5)});
    actions_.write = makeAction(chip, tr("&Write"), "writeAction");
    actions_.verify = makeAction(chip, tr("&Verify"), "verifyAction");
    actions_.erase = makeAction(chip, tr("&Erase"), "eraseAction");
    actions_.blank = makeAction(chip, tr("&Blank Check"), "blankAction");
    chip->addSeparator();
    actions_.detect = makeAction(chip, tr("&Detect Type"), "detectAction");
    // Escape is a window shortcut under Qt's default context, so it cancels chip work wherever
    // focus is in the window.
    actions_.cancel =
        makeAction(chip, tr("&Cancel"), "cancelAction", {QKeySequence(Qt::Key_Escape)});

    QMenu* compare = menuBar()->addMenu(tr("C&ompare"));
    compare->setObjectName("compareMenu");
    actions_.compareFile = makeAction(compare, tr("With &File..."), "compareFileAction");
    actions_.compareChip = makeAction(compare, tr("With &Chip"), "compareChipAction");
    actions_.nextDifference = makeAction(compare, tr("&Next Difference"), "nextDifferenceAction",
                                         {QKeySequence(Qt::Key_F8)});
    actions_.previousDifference =
        makeAction(compare, tr("&Previous Difference"), "previousDifferenceAction",
                   {QKeySequence(Qt::SHIFT | Qt::Key_F8)});
    actions_.endCompare = makeAction(compare, tr("&End Comparison"), "endCompareAction");

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName("helpMenu");
    actions_.about = makeAction(help, tr("&About Parvex Programmer"), "aboutAction");

    // Undo, redo, copy, paste, select all and difference stepping go straight to the hex view.
    // File, find, fill and chip actions go through the window's own slots.
    connect(actions_.open, &QAction::triggered, this, &MainWindow::openDialog);
    connect(actions_.save, &QAction::triggered, this, &MainWindow::save);
    connect(actions_.saveAs, &QAction::triggered, this, &MainWindow::saveAsDialog);
    // Quit calls close, so it passes through closeEvent and its unsaved-edits and running-work
    // questions, just like closing the window.
    connect(actions_.quit, &QAction::triggered, this, &MainWindow::close);
    connect(actions_.undo, &QAction::triggered, hexView_, &HexView::undo);
    connect(actions_.redo, &QAction::triggered, hexView_, &HexView::redo);
    connect(actions_.copyHex, &QAction::triggered, hexView_, &HexView::copyAsHex);
    connect(actions_.copyRaw, &QAction::triggered, hexView_, &HexView::copyRaw);
    connect(actions_.pasteHex, &QAction::triggered, hexView_, &HexView::pasteHex);
    connect(actions_.selectAll, &QAction::triggered, hexView_, &HexView::selectAll);
    connect(actions_.find, &QAction::triggered, this, &MainWindow::showFind);
    // Find Next and Find Previous share findAgain, whose argument gives the direction.
    connect(actions_.findNext, &QAction::triggered, this, [this] { findAgain(true); });
    connect(actions_.findPrevious, &QAction::triggered, this, [this] { findAgain(false); });
    connect(actions_.goTo, &QAction::triggered, this, &MainWindow::goToAddress);
    connect(actions_.fill, &QAction::triggered, this, &MainWindow::fillRange);
    connect(actions_.read, &QAction::triggered, this, &MainWindow::readChip);
    connect(actions_.write, &QAction::triggered, this, &MainWindow::writeChip);
    connect(actions_.verify, &QAction::triggered, this, &MainWindow::verifyChip);
    connect(actions_.erase, &QAction::triggered, this, &MainWindow::eraseChip);
    connect(actions_.blank, &QAction::triggered, this, &MainWindow::blankCheck);
    connect(actions_.detect, &QAction::triggered, this, &MainWindow::detectChip);
    connect(actions_.cancel, &QAction::triggered, this, &MainWindow::cancelChipWork);
    connect(actions_.compareFile, &QAction::triggered, this, &MainWindow::compareWithFileDialog);
    connect(actions_.compareChip, &QAction::triggered, this, &MainWindow::compareWithChip);
    connect(actions_.nextDifference, &QAction::triggered, hexView_, &HexView::nextDifference);
    connect(actions_.previousDifference, &QAction::triggered, hexView_,
            &HexView::previousDifference);
    // Clears the reference and then calls updateState, as compareWithFile does after setting one.
    connect(actions_.endCompare, &QAction::triggered, this, [this] {
        hexView_->clearReference();
        updateState();
    });
    connect(actions_.about, &QAction::triggered, this, &MainWindow::about);
}

// Rebuilds the menu from scratch each time; it is called after every open, save and clearing of
// the list. QMenu::clear deletes the old actions the menu owns, and their connections go with
// them. Each entry opens its file only after the unsaved-edits question.
void MainWindow::rebuildRecentMenu() {
    recentMenu_->clear();
    const QStringList files = RecentFiles::list();
    for (int i = 0; i < files.size(); ++i) {
        // &1 ... &8: each entry reachable by its digit.
        QAction* action = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(
            QString(files[i]).replace(QLatin1Char('&'), QStringLiteral("&&"))));
        action->setData(files[i]);
        // The path is captured by value, so the entry opens the file it was built for even after
        // the list changes.
        connect(action, &QAction::triggered, this, [this, path = files[i]] {
            if (maySetAside())
                openFile(path);
        });
    }
    // An empty list shows a single disabled placeholder and no Clear List item.
    if (files.isEmpty()) {
        recentMenu_->addAction(tr("No recent files"))->setEnabled(false);
        return;
    }
    recentMenu_->addSeparator();
    // Clearing rebuilds the menu at once, which then shows the placeholder.
    connect(recentMenu_->addAction(tr("&Clear List")), &QAction::triggered, this, [this] {
        RecentFiles::clear();
        rebuildRecentMenu();
    });
}
