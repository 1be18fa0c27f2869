// SPDX-License-Identifier: MIT
// The whole path of the largest reads in both programs, from the click on the real button
// to the text shown in its field, against the time the same transfer takes on the wire at
// 400 kHz, clicked as a person clicks (a pause before each click, the write box full);
// and the tabbed demo's memRead0, which lets events run between its bytes.
#include "BenchSupport.h"
#include "Rigs.h"

#include "CorvaneX.h"
#include "DemoGlobals.h"
#include "EeprPage.h"
#include "EepromTab.h"
#include "I2CSPage.h"
#include "I2cStreamTab.h"
#include "MemTab.h"
#include "Module1.h"
#include "resource.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

using Clock = std::chrono::steady_clock;
using bench::item;
using bench::kLargestLength;
using namespace Qt::StringLiterals;

namespace {

constexpr int k24C02 = CORVANE_24C02;
constexpr int k24C4096 = CORVANE_24C4096;
// The stream transfers address the 24C02 at cell 0, then read on from there.
const std::vector<uint8_t> kStreamWrite = {0xA0, 0x00};
const QString kStreamWriteText = QStringLiteral("A000");
const QString kStreamWriteTextOdd = QStringLiteral("A001"); // from cell 1, as often as from 0

// How long a person leaves between two clicks; PARVEX_BENCH_PAUSE_MS changes it (0 for
// the smoke run, which only checks that the figures can be taken).
std::chrono::milliseconds clickPause() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("PARVEX_BENCH_PAUSE_MS", &ok);
    return std::chrono::milliseconds(ok && ms >= 0 ? ms : 120);
}

// Clicks per repetition: with the pauses, one repetition takes about 2.4 s.
constexpr int kClicks = 20;

// The window idles between clicks, as it does while a person moves the mouse: timers
// fire, and whatever the last click left to do is done.
void idle(std::chrono::milliseconds pause) {
    if (pause.count() == 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(pause, &loop, &QEventLoop::quit);
    loop.exec();
}

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const size_t i = static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(i, values.size() - 1)];
}

// One click and what it shows, timed, with a pause before each click as a person makes;
// the ratio of the median click to the wire time is the figure. Before each pause
// `aim(odd)` points the read at address 0 or 1 in turn, so that every click shows a
// text that differs from the last one (the same text again would cost nothing to show).
template <class Aim, class Click>
void handlerFigure(benchmark::State& state, Aim aim, Click click, const QPlainTextEdit* shown,
                   std::chrono::nanoseconds wire) {
    if (!shown) {
        bench::fail(state, "the field of the bytes read is missing");
        return;
    }
    const auto pause = clickPause();
    // The first click lays in the glyphs and caches that every later click finds.
    click();
    QCoreApplication::processEvents();
    bench::takeBoxes();
    std::vector<double> clicks, handlerTimes;
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        aim(odd);
        idle(pause);
        const auto start = Clock::now();
        click();
        const auto mid = Clock::now();
        // Layout and paint of the new text: it is shown only then.
        QCoreApplication::processEvents();
        handlerTimes.push_back(std::chrono::duration<double>(mid - start).count());
        const double taken = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(taken);
        clicks.push_back(taken);
    }
    const auto boxes = bench::takeBoxes();
    if (!boxes.empty()) {
        bench::fail(state, "a message box came up: " + boxes.front().toStdString());
        return;
    }
    if (shown->toPlainText().size() != 3 * qsizetype(kLargestLength)) {
        bench::fail(state, "the field does not show 4095 bytes");
        return;
    }
    const double wireSeconds = std::chrono::duration<double>(wire).count();
    const double median = quantile(clicks, 0.5);
    state.counters["wire_ms"] = wireSeconds * 1e3;
    state.counters["median_ms"] = median * 1e3;
    state.counters["p10_ms"] = quantile(clicks, 0.1) * 1e3;
    state.counters["p90_ms"] = quantile(clicks, 0.9) * 1e3;
    state.counters["handler_ms"] = quantile(handlerTimes, 0.5) * 1e3;
    state.counters["wire_pct"] = 100.0 * median / wireSeconds;
}

// The write box of a page as a user leaves it after a large write: 8190 characters.
// A stream transfer still writes only its first bytes (the length clamps it).
QString fullWriteBox(const QString& start = {}) {
    return start + QString::fromStdString(bench::hexText()).mid(start.size());
}

// The tabbed demo's EEPROM read of 4095 bytes from address 0 on the chip type given.
void Tabs_EepromRead(benchmark::State& state, int chipType) {
    bench::fitChip(chipType);
    frmMain& form = bench::tabsForm();
    EepromTab* tab = form.eepromTab;
    form.SSTab1->setCurrentIndex(3);
    tab->eppromtype[chipType]->click();
    tab->WrDataBuf->setPlainText(fullWriteBox());
    tab->RdDataAddr->setText(QStringLiteral("0"));
    tab->RdDataLen->setText(QStringLiteral("FFF"));
    handlerFigure(
        state, [tab](bool odd) { tab->RdDataAddr->setText(odd ? u"1"_qs : u"0"_qs); },
        [tab] { tab->eepromRdDate->click(); }, tab->RdDataBuf,
        bench::eepromReadWireTime(chipType, 0, kLargestLength, bench::kWireClockHz));
}

// The tabbed demo's stream transfer: two bytes written, 4095 read.
void Tabs_StreamRead(benchmark::State& state) {
    bench::fitChip(k24C02);
    frmMain& form = bench::tabsForm();
    I2cStreamTab* tab = form.i2cStreamTab;
    form.SSTab1->setCurrentIndex(2);
    tab->I2CWRLen->setText(QStringLiteral("2"));
    tab->I2CWRBuf->setPlainText(fullWriteBox(kStreamWriteText));
    tab->I2CRDLen->setText(QStringLiteral("FFF"));
    handlerFigure(
        state,
        [tab](bool odd) {
            tab->I2CWRBuf->setPlainText(fullWriteBox(odd ? kStreamWriteTextOdd : kStreamWriteText));
        },
        [tab] { tab->StreamICRW->click(); }, tab->I2CRDBuf,
        bench::streamWireTime(k24C02, kStreamWrite, kLargestLength, bench::kWireClockHz));
}

// The property-sheet demo's EEPROM page: read of 4095 bytes from address 0.
void Sheet_EepromRead(benchmark::State& state, int chipType) {
    bench::fitChip(chipType);
    bench::makeSheetPages();
    CEeprPage& page = g_pageEepr;
    auto* type = item<QRadioButton>(page, IDC_EEPR_24C01 + chipType);
    auto* read = item<QPushButton>(page, IDC_EEPR_READ);
    auto* address = item<QLineEdit>(page, IDC_EEPR_READ_ADDR);
    auto* length = item<QLineEdit>(page, IDC_EEPR_READ_LEN);
    auto* writeData = item<QPlainTextEdit>(page, IDC_EEPR_WRITE_DATA);
    if (!type || !read || !address || !length || !writeData) {
        bench::fail(state, "the EEPROM page lacks its controls");
        return;
    }
    type->click();
    writeData->setPlainText(fullWriteBox());
    address->setText(QStringLiteral("0"));
    length->setText(QStringLiteral("FFF"));
    handlerFigure(
        state, [address](bool odd) { address->setText(odd ? u"1"_qs : u"0"_qs); },
        [read] { read->click(); }, item<QPlainTextEdit>(page, IDC_EEPR_READ_DATA),
        bench::eepromReadWireTime(chipType, 0, kLargestLength, bench::kWireClockHz));
}

// The property-sheet demo's stream page: two bytes written, 4095 read.
void Sheet_StreamRead(benchmark::State& state) {
    bench::fitChip(k24C02);
    bench::makeSheetPages();
    CI2CSPage& page = g_pageI2CS;
    auto* button = item<QPushButton>(page, IDC_STREAM_RW);
    auto* writeLength = item<QLineEdit>(page, IDC_STREAM_WRITE_LEN);
    auto* writeData = item<QPlainTextEdit>(page, IDC_STREAM_WRITE_DATA);
    auto* readLength = item<QLineEdit>(page, IDC_STREAM_READ_LEN);
    if (!button || !writeLength || !writeData || !readLength) {
        bench::fail(state, "the stream page lacks its controls");
        return;
    }
    writeLength->setText(QStringLiteral("2"));
    writeData->setPlainText(fullWriteBox(kStreamWriteText));
    readLength->setText(QStringLiteral("FFF"));
    handlerFigure(
        state,
        [writeData](bool odd) {
            writeData->setPlainText(fullWriteBox(odd ? kStreamWriteTextOdd : kStreamWriteText));
        },
        [button] { button->click(); }, item<QPlainTextEdit>(page, IDC_STREAM_READ_DATA),
        bench::streamWireTime(k24C02, kStreamWrite, kLargestLength, bench::kWireClockHz));
}

// memRead0 over 4096 bytes on its hidden tab. A zero-time timer stamps every pass of the
// event loop the handler lets run; the longest gap between two stamps (the click's start
// and end included) is how long the window could not answer.
void Tabs_MemRead0(benchmark::State& state) {
    MemTab* tab = bench::tabsForm().memTab;
    tab->memLen0->setText(QStringLiteral("1000"));
    std::vector<Clock::time_point> stamps;
    stamps.reserve(3 * Module1::TransferBufferSize);
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&stamps] { stamps.push_back(Clock::now()); });
    QCoreApplication::processEvents();
    bench::takeBoxes();

    tab->memRead0->click(); // the first run lays in what later runs find
    stamps.clear();

    // Where the longest gap lies tells what holds the window: before the first pass the
    // library call, after the last one the text set into memData0.
    double longestGap = 0;
    double firstGap = 0;
    double lastGap = 0;
    double passes = 0;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    for (auto _ : state) {
        stamps.clear();
        ticker.start();
        const auto start = Clock::now();
        stamps.push_back(start);
        tab->memRead0->click();
        const auto end = Clock::now();
        ticker.stop();
        stamps.push_back(end);
        state.SetIterationTime(seconds(end - start));
        passes += static_cast<double>(stamps.size() - 2);
        firstGap = std::max(firstGap, seconds(stamps[1] - stamps[0]));
        lastGap = std::max(lastGap, seconds(stamps.back() - stamps[stamps.size() - 2]));
        for (size_t i = 1; i < stamps.size(); ++i)
            longestGap = std::max(longestGap, seconds(stamps[i] - stamps[i - 1]));
    }
    const auto boxes = bench::takeBoxes();
    if (!boxes.empty()) {
        bench::fail(state, "a message box came up: " + boxes.front().toStdString());
        return;
    }
    if (tab->memData0->toPlainText().size() != 3 * Module1::TransferBufferSize) {
        bench::fail(state, "memData0 does not show 4096 bytes");
        return;
    }
    state.counters["longest_gap_us"] = longestGap * 1e6;
    state.counters["first_gap_us"] = firstGap * 1e6;
    state.counters["last_gap_us"] = lastGap * 1e6;
    state.counters["event_passes"] = passes / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK_CAPTURE(Tabs_EepromRead, 24C4096, k24C4096)
    ->UseManualTime()
    ->Iterations(kClicks)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Tabs_EepromRead, 24C02, k24C02)
    ->UseManualTime()
    ->Iterations(kClicks)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Tabs_StreamRead)->UseManualTime()->Iterations(kClicks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sheet_EepromRead, 24C4096, k24C4096)
    ->UseManualTime()
    ->Iterations(kClicks)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sheet_EepromRead, 24C02, k24C02)
    ->UseManualTime()
    ->Iterations(kClicks)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Sheet_StreamRead)->UseManualTime()->Iterations(kClicks)->Unit(benchmark::kMillisecond);
BENCHMARK(Tabs_MemRead0)->UseManualTime()->Unit(benchmark::kMillisecond);
