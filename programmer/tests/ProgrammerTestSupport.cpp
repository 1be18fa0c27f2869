// SPDX-License-Identifier: MIT
// The programmer's test support.
#include "ProgrammerTestSupport.h"

#include "ChipJobRunner.h"
#include "HexView.h"
#include "ProgrammerStartup.h"
#include "ProgressPanel.h"

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace ProgrammerTest {

namespace {

// The simulated adapter's state folder, made on the first call and removed when the process ends;
// sim() builds every SimControl on its path, so all of them in the process work on one state.
QTemporaryDir& stateDir() {
    static QTemporaryDir dir;
    return dir;
}

// A second folder, separate from the state folder, holding the files named by scratchPath() and
// the config folder that XDG_CONFIG_HOME is pointed at below.
QTemporaryDir& scratchDir() {
    static QTemporaryDir dir;
    return dir;
}

} // namespace

void useFreshSimulator() {
    if (!stateDir().isValid() || !scratchDir().isValid())
        qFatal("no temporary folder for the simulated adapter");
    // Set before any Window loads the library by name, which is why the header asks for this call
    // first in initTestCase.
    qputenv("CORVANEX_SIM_STATE_DIR", stateDir().path().toLocal8Bit());
    // The recent-files list of the tests is not the user's.
    QDir(scratchDir().path()).mkpath(QStringLiteral("config"));
    // On Unix, QSettings keeps its native files under XDG_CONFIG_HOME, so settings the window
    // writes during the tests, such as recent files, land in the scratch folder.
    qputenv("XDG_CONFIG_HOME", (scratchDir().path() + QStringLiteral("/config")).toLocal8Bit());
    // These two names choose the settings file under that config folder.
    QCoreApplication::setOrganizationName(QStringLiteral("Parvex"));
    QCoreApplication::setApplicationName(QStringLiteral("parvex-programmer-tests"));
    // The English plural forms, as the program loads them.
    ProgrammerStartup::installTranslations(*qApp, QLocale(QLocale::English));
    // Starts the adapter from its reset state, whatever an earlier run left in the folder.
    sim().reset();
}

QString scratchPath(const QString& name) {
    return scratchDir().filePath(name);
}

// A new handle on each call, made from the state folder's path only, so callers need not keep one.
corvanex::sim::SimControl sim() {
    return corvanex::sim::SimControl(stateDir().path().toStdString());
}

// The same seed gives the same bytes, so a test can rebuild what it expects by calling again;
// eraseAndBlankCheck does this with seed 4. bounded(256) gives each byte a value from 0 to 255.
QByteArray randomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// The hook stands in for showing a box: the box is appended to boxes, whileOpen runs if set, and
// answer is read only afterwards, so whileOpen can choose the button for each box in turn.
MessageBoxRecorder::MessageBoxRecorder() {
    setMessageBoxHook([this](const MessageBoxRecord& box) {
        boxes << box;
        if (whileOpen)
            whileOpen(box);
        return answer;
    });
}

// An empty hook, so boxes shown after this recorder is gone no longer reach it.
MessageBoxRecorder::~MessageBoxRecorder() {
    setMessageBoxHook({});
}

QStringList MessageBoxRecorder::texts() const {
    QStringList list;
    for (const auto& box : boxes)
        list << box.text;
    return list;
}

// Members are built in declaration order: boxes first, so the hook is in place before the window
// or its connection can show a box, then the library, the connection on it, and the window last.
Window::Window(bool connect)
    : library(loadCorvaneLibraryByName), connection(library, &library),
      window(std::make_unique<MainWindow>(connection)) {
    window->show();
    if (connect)
        window->startConnection();
}

// Chip work is cancelled and waited for before the window goes, and the document is marked clean
// so that destroying the window asks nothing about unsaved edits.
Window::~Window() {
    if (window) {
        window->runner()->cancel();
        window->runner()->waitForEnd();
        // The window's own question about unsaved edits is not the test's business here.
        window->hexView()->document()->setClean();
    }
    // Destroyed here, while the connection, library and recorder's hook still exist; the members'
    // own destructors run only after this body.
    window.reset();
}

// qWaitFor keeps processing events while it polls, so the runner's end is delivered; false when
// timeoutMs passes with work still running.
bool Window::waitForJob(int timeoutMs) {
    return QTest::qWaitFor([this] { return !window->runner()->isRunning(); }, timeoutMs);
}

namespace {

constexpr int Type24C02 = 1, Type24C16 = 4, Type24C512 = 9;

} // namespace

// Only the simulator is set up; the window must choose the same type, which runFailure does.
void prepareFailure(ChipFailure failure) {
    switch (failure) {
    case ChipFailure::ChipMissing:
        sim().setChipType(Type24C16);
        // On a 24C16 the device address 52H answers for the block at 0200H, so a read gets 512
        // bytes before the NAK.
        sim().setNakAddress(0x52);
        break;
    case ChipFailure::WriteProtected:
        sim().setChipType(Type24C02);
        sim().setWriteProtect(true);
        break;
    case ChipFailure::PulledOut:
        sim().setChipType(Type24C512);
        sim().setTiming(100000); // long enough to pull the adapter out half-way
        break;
    }
}

bool runFailure(Window& w, ChipFailure failure) {
    // False when the button is missing or grey, or when the click started no chip work.
    const auto click = [&w](const char* name) {
        auto* button = w->findChild<QPushButton*>(QString::fromLatin1(name));
        if (!button || !button->isEnabled())
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return w->runner()->isRunning();
    };
    switch (failure) {
    case ChipFailure::ChipMissing: {
        // The missing block contradicts the type: going on is what reaches the failure. The
        // question is the type check's business, not this failure's, so it is not kept.
        w->setChipType(Type24C16);
        // Yes lets the read go on past the type check into the block that does not answer.
        w.boxes.answer = QMessageBox::Yes;
        const bool ran = click("readButton") && w.waitForJob();
        // Only the failure's box is left, so the caller can count exactly one; ran alone cannot
        // show whether a box came at all.
        w.boxes.boxes.removeIf([](const MessageBoxRecord& box) {
            return box.buttons == (QMessageBox::Yes | QMessageBox::No);
        });
        return ran && !w.boxes.boxes.isEmpty();
    }
    case ChipFailure::WriteProtected: {
        w->setChipType(Type24C02);
        // The first 16 bytes are FFH, as on the erased chip, and 0010H holds 5AH, so the verify's
        // first difference from the write-protected chip falls at 0010H.
        QByteArray image = randomBytes(256, 21);
        for (int i = 0; i < 0x10; ++i)
            image[i] = char(0xFF);
        image[0x10] = char(0x5A);
        w->hexView()->setData(image, true);
        return click("writeButton") && w.waitForJob();
    }
    case ChipFailure::PulledOut:
        w->setChipType(Type24C512);
        // Waiting until the bar moves puts the unplug inside the transfer rather than before it
        // starts.
        if (!click("readButton") ||
            !QTest::qWaitFor([&w] { return w->progressPanel()->bar()->value() > 0; }))
            return false;
        sim().unplug();
        return w.waitForJob();
    }
    // Reached only for a value outside the three cases.
    return false;
}

} // namespace ProgrammerTest
