// SPDX-License-Identifier: MIT
// Figures of Parvex Programmer, each beside its yardstick:
// - whole-chip read and write (verified) in the window, against parvex-cli doing the same
//   (its whole run, start to exit) on the same simulated chip with wire timing on;
// - opening a 512 KiB Intel HEX image and showing it, and comparing it with another;
// - peak memory (VmHWM) of the program with a 512 KiB image loaded and compared, against
//   the bare Qt window of bench/baseline, each in a process of its own.
// Medians of the runs. Nothing passes or fails on them; docs/PERFORMANCE.md keeps them.
//
//   parvex_programmer_bench [--runs N] [--chip NAME] [--clock HZ] [--no-chip] [--no-memory]
#include "ApiAdapter.h"
#include "ChipJobRunner.h"
#include "ChipList.h"
#include "DeviceConnection.h"
#include "HexView.h"
#include "MainWindow.h"
#include "SimControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values) {
    // Sorting a copy taken by value leaves the caller's vector in its order; an empty vector gives
    // 0. For example, {3, 1, 2} gives 2, and {4, 1, 3, 2} sorts to 1, 2, 3, 4 and gives (2 + 3) /
    // 2 = 2.5.
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QByteArray randomBytes(qsizetype size) {
    // Every byte is overwritten below, so the buffer starts uninitialized; bounded(256) yields 0
    // to 255.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QString programBeside(const QString& name) {
    // Resolves sibling programs such as parvex-cli and parvex_baseline in the folder this
    // executable runs from.
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

// Seconds of one job in the window, from the click to the outcome taken up.
double timeJob(MainWindow& window, bool (MainWindow::*start)()) {
    QEventLoop loop;
    // The connection is made before the job starts, and the loop returns once the runner reports
    // finished.
    QObject::connect(window.runner(), &ChipJobRunner::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    // A start that returns false would leave the loop waiting forever, so it aborts the program
    // instead.
    if (!(window.*start)())
        qFatal("the window's chip work did not start");
    loop.exec();
    // The time is in seconds and includes the event processing until finished quits the loop.
    return clock.nsecsElapsed() / 1e9;
}

// Seconds of a whole parvex-cli run.
double timeCli(const QStringList& arguments) {
    QProcess cli;
    QElapsedTimer clock;
    // The clock starts before the process is started, so the figure includes its start-up and
    // exit.
    clock.start();
    cli.start(programBeside(QStringLiteral("parvex-cli")), arguments);
    // The run waits up to 600000 ms (ten minutes); a timeout or a non-zero exit aborts with
    // parvex-cli's error output.
    if (!cli.waitForFinished(600000) || cli.exitCode() != 0)
        qFatal("parvex-cli %s failed: %s", qPrintable(arguments.join(' ')),
               cli.readAllStandardError().constData());
    return clock.nsecsElapsed() / 1e9;
}

void chipFigures(const QString& chip, uint32_t clockHz, int runs, const QString& dir) {
    corvanex::sim::SimControl sim;
    const int type = ChipList::find(chip);
    sim.setChipType(type);
    sim.setTiming(clockHz);
    const uint32_t size = ChipList::capacity(type);
    // A fresh random image of the chip's full capacity is written to image.bin, which the
    // parvex-cli write reads.
    const QByteArray image = randomBytes(size);
    const QString imagePath = dir + QStringLiteral("/image.bin");
    QFile file(imagePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
        qFatal("cannot write %s", qPrintable(imagePath));
    file.close();

    ApiAdapter library(loadCorvaneLibraryByName);
    DeviceConnection connection(library, &library);
    MainWindow window(connection);
    window.show();
    // The connection is started and the chip type set once, so each timed run measures only the
    // job.
    window.startConnection();
    window.setChipType(type);
    std::vector<double> read, write, cliRead, cliWrite;
    for (int run = 0; run < runs; ++run) {
        // The image goes back into the view at the start of each run, before the window write.
        window.hexView()->setData(image);
        // Window and parvex-cli take turns on each job within a run, so both see the same machine
        // state in turn.
        write.push_back(timeJob(window, &MainWindow::writeChip));
        cliWrite.push_back(timeCli({QStringLiteral("--quiet"), QStringLiteral("write"),
                                    QStringLiteral("-c"), chip, imagePath}));
        read.push_back(timeJob(window, &MainWindow::readChip));
        cliRead.push_back(
            timeCli({QStringLiteral("--quiet"), QStringLiteral("read"), QStringLiteral("-c"), chip,
                     QStringLiteral("-o"), dir + QStringLiteral("/copy.bin")}));
    }
    std::printf("Whole %s (%u bytes) at %u Hz, median of %d, window vs parvex-cli:\n",
                qPrintable(chip), size, clockHz, runs);
    std::printf("  %-16s %10s %10s %7s\n", "", "window", "parvex-cli", "ratio");
    // The ratio is window over parvex-cli: for example, 2.4 s against 2.0 s prints 1.200.
    std::printf("  %-16s %9.3fs %9.3fs %7.3f\n", "read", median(read), median(cliRead),
                median(read) / median(cliRead));
    std::printf("  %-16s %9.3fs %9.3fs %7.3f\n", "write + verify", median(write), median(cliWrite),
                median(write) / median(cliWrite));
    // The view's document is marked clean before the window is destroyed when the function
    // returns.
    window.hexView()->document()->setClean();
    // The simulated clock is set back to 0 once the chip figures are taken.
    sim.setTiming(0);
}

void imageFigures(int runs, const QString& dir) {
    constexpr qsizetype size = 512 * 1024;
    const QByteArray a = randomBytes(size);
    QByteArray b = a;
    // The byte at every 97th index is inverted, starting at 0, and ~ always changes a byte. That
    // gives 5406 differing bytes in 524288, the last at 97 × 5405 = 524285.
    for (qsizetype i = 0; i < size; i += 97)
        b[i] = char(~b[i]);
    ApiAdapter library(loadCorvaneLibraryByName);
    DeviceConnection connection(library, &library);
    MainWindow window(connection);
    window.show();
    window.hexView()->setData(a);
    // memoryFigures reads big.hex and other.bin from this folder, so this function must run before
    // it; main always calls it first.
    const QString hexPath = dir + QStringLiteral("/big.hex");
    const QString otherPath = dir + QStringLiteral("/other.bin");
    if (!window.saveFile(hexPath))
        qFatal("cannot save %s", qPrintable(hexPath));
    window.hexView()->setData(b);
    if (!window.saveFile(otherPath))
        qFatal("cannot save %s", qPrintable(otherPath));
    std::vector<double> open, compare;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        window.openFile(hexPath);
        window.repaint();
        // The open figure is in milliseconds and includes a repaint of the whole window, unlike
        // the seconds of chipFigures.
        open.push_back(clock.nsecsElapsed() / 1e6);
        clock.start();
        window.compareWithFile(otherPath);
        window.repaint();
        compare.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("512 KiB image in the window, median of %d (including a repaint of the "
                "whole window):\n",
                runs);
    std::printf("  open an Intel HEX file and show it   %8.1f ms\n", median(open));
    std::printf("  compare with a binary file and show  %8.1f ms  (%lld bytes differ)\n",
                median(compare), static_cast<long long>(window.hexView()->differenceCount()));
}

// Peak resident memory of a program a little after its start, in MiB.
double peakMiB(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        qFatal("cannot start %s", qPrintable(program));
    // Long enough to load, compare and draw on any machine; peak memory only grows.
    QThread::sleep(3);
    QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
    double mib = -1;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                mib = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    // The child is killed and reaped once its figure is taken.
    process.kill();
    process.waitForFinished();
    return mib;
}

void memoryFigures(int runs, const QString& dir) {
    std::vector<double> bare, loaded;
    for (int run = 0; run < runs; ++run) {
        // The bare window and the loaded program alternate in each run, each in a process of its
        // own.
        bare.push_back(peakMiB(programBeside(QStringLiteral("parvex_baseline")), {}));
        loaded.push_back(peakMiB(programBeside(QStringLiteral("parvex-programmer")),
                                 {dir + QStringLiteral("/big.hex"), QStringLiteral("--compare"),
                                  dir + QStringLiteral("/other.bin")}));
    }
    std::printf("Peak memory (VmHWM), median of %d:\n", runs);
    std::printf("  bare Qt window (parvex_baseline)          %7.1f MiB\n", median(bare));
    std::printf("  parvex-programmer, 512 KiB loaded+compared %6.1f MiB  (+%.1f MiB)\n",
                median(loaded), median(loaded) - median(bare));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    int runs = 3;
    QString chip = QStringLiteral("24C512");
    uint32_t clockHz = 400000;
    bool chipRuns = true, memory = true;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--chip") && i + 1 < args.size())
            chip = args[++i];
        else if (args[i] == QLatin1String("--clock") && i + 1 < args.size())
            clockHz = args[++i].toUInt();
        else if (args[i] == QLatin1String("--no-chip"))
            chipRuns = false;
        else if (args[i] == QLatin1String("--no-memory"))
            memory = false;
        else
            qFatal("unknown argument %s", qPrintable(args[i]));
    }
    QTemporaryDir dir;
    if (!dir.isValid() || ChipList::find(chip) < 0)
        qFatal("no temporary folder, or an unknown chip");
    // Both variables are set in this process before any library object is built; QProcess children
    // started later inherit them.
    qputenv("CORVANEX_SIM_STATE_DIR", dir.filePath(QStringLiteral("state")).toLocal8Bit());
    // The recent-files list of the benchmark is not the user's.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    // The simulated adapter is reset in the new state folder before any figure is taken.
    corvanex::sim::SimControl().reset();
    std::printf("Machine: %d cores, load average %s\n", QThread::idealThreadCount(),
                [] {
                    QFile f(QStringLiteral("/proc/loadavg"));
                    // The first 14 characters cover the three load averages when each is written
                    // as x.xx, for example "0.52 0.61 0.70".
                    return f.open(QIODevice::ReadOnly) ? f.readAll().left(14).toStdString()
                                                       : std::string("?");
                }()
                    .c_str());
    if (chipRuns)
        chipFigures(chip, clockHz, runs, dir.path());
    // The image figures run even with --no-chip, because the memory figures need the files they
    // save.
    imageFigures(runs, dir.path());
    if (memory)
        memoryFigures(runs, dir.path());
    return 0;
}
