// SPDX-License-Identifier: MIT
// Where the time of the EEPROM read figures goes: the library call, the making of the
// text and its showing, each alone, as the handlers do them. Figures to find what is
// slow, not targets of their own.
#include "BenchSupport.h"
#include "Rigs.h"

#include "AnsiText.h"
#include "DemoGlobals.h"
#include "DeviceAdapter.h"
#include "EeprPage.h"
#include "EepromTab.h"
#include "FormLayout.h"
#include "HexHelpers.h"
#include "Module1.h"
#include "StateStore.h"
#include "resource.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <array>

using bench::kLargestLength;
using namespace Qt::StringLiterals;

namespace {

constexpr int k24C02 = CORVANE_24C02;
constexpr int k24C4096 = CORVANE_24C4096;

// The library call of the tabbed demo's read, through the library it loaded by name.
void Parts_Tabs_Library(benchmark::State& state, int chipType) {
    bench::fitChip(chipType);
    bench::tabsForm();
    Module1::TransferBuffer buffer;
    for (auto _ : state) {
        if (!Module1::adapter().Corvane_ReadEEPROM(Module1::DevIndex, chipType, 0, kLargestLength,
                                                   buffer.bytes.data()))
            bench::fail(state, "the library read failed");
    }
}

// The same call of the property-sheet demo, through the library it is linked against.
void Parts_Sheet_Library(benchmark::State& state, int chipType) {
    bench::fitChip(chipType);
    bench::makeSheetPages();
    std::array<uint8_t, 4096> buffer{};
    for (auto _ : state) {
        if (!DemoAdapter().Corvane_ReadEEPROM(0, chipType, 0, kLargestLength, buffer.data()))
            bench::fail(state, "the library read failed");
    }
}

// Inside the simulated library: the state folder locked, the state read, and the chip
// image read and checked into a buffer kept from call to call, as every I2C transfer does.
void Parts_Sim_ReadChip(benchmark::State& state, int chipType) {
    bench::fitChip(chipType);
    const auto dir = bench::sim().stateDir();
    corvanex::sim::ChipImage chip;
    for (auto _ : state) {
        corvanex::sim::StateFolder folder(dir);
        benchmark::DoNotOptimize(folder.readState());
        folder.readChip(chip);
        benchmark::DoNotOptimize(chip);
    }
}

// The tabbed demo's text of the bytes read: ByteToHex and a blank per byte, as
// BytesToHexText writes it for the handlers.
void Parts_Tabs_Text(benchmark::State& state) {
    const std::vector<uint8_t> bytes = bench::pattern(kLargestLength);
    for (auto _ : state)
        benchmark::DoNotOptimize(Module1::BytesToHexText(bytes));
}

// The property-sheet demo's text: FormatHexBytes, then from the ANSI code page.
void Parts_Sheet_Text(benchmark::State& state) {
    const std::vector<uint8_t> bytes = bench::pattern(kLargestLength);
    std::array<char, 12288> out{};
    for (auto _ : state) {
        FormatHexBytes(bytes, out);
        benchmark::DoNotOptimize(FromAnsi(out.data()));
    }
}

QString shownText() {
    QString text;
    for (uint8_t b : bench::pattern(kLargestLength))
        text += Module1::ByteToHex(b) + u' ';
    return text;
}

// What showing a read costs, step by step: the text set into the field; set and drawn,
// the click's share; and, timed alone, the rest of its lines laid out and drawn, which
// the field does a frame after the click.
enum class Show { Set, SetAndPaint, RestLater };

// Two reads in turn, so that each showing shows a text other than the one before, as
// each click of the read figures does.
template <class Set>
void showParts(benchmark::State& state, Show part, QPlainTextEdit* field, Set set) {
    const QString text = shownText();
    const std::array<QString, 2> texts = {text, QString(text).replace(0, 2, u"5A"_qs)};
    QCoreApplication::processEvents();
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        if (part == Show::RestLater) {
            state.PauseTiming();
            set(texts[odd]);
            QCoreApplication::processEvents();
            state.ResumeTiming();
            // Anything that asks for the lines lays the rest out at once, as the timer does.
            benchmark::DoNotOptimize(field->document()->documentLayout()->documentSize());
            QCoreApplication::processEvents();
        } else {
            set(texts[odd]);
            if (part == Show::SetAndPaint)
                QCoreApplication::processEvents();
        }
    }
}

void Parts_Tabs_Show(benchmark::State& state, Show part) {
    frmMain& form = bench::tabsForm();
    form.SSTab1->setCurrentIndex(3);
    QPlainTextEdit* field = form.eepromTab->RdDataBuf;
    showParts(state, part, field,
              [field](const QString& text) { FormLayout::setBoxText(field, text); });
}

// The property-sheet demo's page: members to controls.
void Parts_Sheet_Show(benchmark::State& state, Show part) {
    bench::makeSheetPages();
    auto* field = bench::item<QPlainTextEdit>(g_pageEepr, IDC_EEPR_READ_DATA);
    if (!field) {
        bench::fail(state, "the EEPROM page lacks its read field");
        return;
    }
    showParts(state, part, field, [](const QString& text) {
        g_pageEepr.m_strReadData = text;
        g_pageEepr.UpdateData(FALSE);
    });
}

// The property-sheet demo's page: controls to members, as each click starts.
void Parts_Sheet_Fetch(benchmark::State& state) {
    bench::makeSheetPages();
    g_pageEepr.m_strReadData = shownText();
    g_pageEepr.UpdateData(FALSE);
    for (auto _ : state)
        g_pageEepr.UpdateData(TRUE);
}

} // namespace

BENCHMARK_CAPTURE(Parts_Tabs_Library, 24C4096, k24C4096)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Parts_Tabs_Library, 24C02, k24C02)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Parts_Sheet_Library, 24C4096, k24C4096)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Parts_Sheet_Library, 24C02, k24C02)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Parts_Sim_ReadChip, 24C4096, k24C4096)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Parts_Sim_ReadChip, 24C02, k24C02)->Unit(benchmark::kMicrosecond);
BENCHMARK(Parts_Tabs_Text)->Unit(benchmark::kMicrosecond);
BENCHMARK(Parts_Sheet_Text)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Parts_Tabs_Show, set_text, Show::Set)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Parts_Tabs_Show, set_and_paint, Show::SetAndPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Parts_Tabs_Show, rest_later, Show::RestLater)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Parts_Sheet_Show, set_text, Show::Set)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Parts_Sheet_Show, set_and_paint, Show::SetAndPaint)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Parts_Sheet_Show, rest_later, Show::RestLater)->Unit(benchmark::kMicrosecond);
BENCHMARK(Parts_Sheet_Fetch)->Unit(benchmark::kMicrosecond);
