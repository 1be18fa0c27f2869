// Figures for the fixes docs/PERFORMANCE.md suggests, measured on the same machine as the
// figures they would change: the bytes read turned into text by a digit table, and the
// text shown in a box like RdDataBuf: as now (one paragraph, wrapped at the box's width),
// with other settings of the box, or in lines of 16 groups.
#include "BenchSupport.h"

#include "FormLayout.h"
#include "Module1.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QWidget>

using bench::kLargestLength;

namespace {

// Two upper-case digits from a table, appended in place to a text reserved up front.
void WhatIf_Text_DigitTable(benchmark::State& state) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    const std::vector<uint8_t> bytes = bench::pattern(kLargestLength);
    for (auto _ : state) {
        QString shown;
        shown.reserve(3 * qsizetype(bytes.size()));
        for (uint8_t b : bytes) {
            shown += QChar(digits[b >> 4]);
            shown += QChar(digits[b & 15]);
            shown += u' ';
        }
        benchmark::DoNotOptimize(shown);
    }
}

// A box made as the tabbed demo makes RdDataBuf, in a shown window of its own.
struct Box {
    QWidget window;
    QPlainTextEdit* box;
    Box() {
        QFont font = window.font();
        font.setPixelSize(FormLayout::FontPixelSize);
        window.setFont(font);
        window.resize(FormLayout::twips(0, 0, 5415, 3180).size());
        box = FormLayout::multiLineBox(&window, "box", FormLayout::twips(315, 1995, 4695, 1025));
        window.show();
        QCoreApplication::processEvents();
    }
};

// The bytes as the programs show them, with a line break after every `perLine` groups
// (0: none, one paragraph).
QString groups(int perLine) {
    QString text;
    const std::vector<uint8_t> bytes = bench::pattern(kLargestLength);
    for (size_t i = 0; i < bytes.size(); ++i) {
        text += Module1::ByteToHex(bytes[i]) + u' ';
        if (perLine > 0 && i % perLine == size_t(perLine - 1))
            text += u'\n';
    }
    return text;
}

enum class Shown { AsNow, NoWrap, WrapAnywhere, FixedPitch, LinesOf16 };

void WhatIf_Show(benchmark::State& state, Shown how) {
    Box box;
    switch (how) {
    case Shown::NoWrap:
        box.box->setLineWrapMode(QPlainTextEdit::NoWrap);
        break;
    case Shown::WrapAnywhere:
        box.box->setWordWrapMode(QTextOption::WrapAnywhere);
        break;
    case Shown::FixedPitch: {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(FormLayout::FontPixelSize);
        box.box->setFont(font);
        break;
    }
    default:
        break;
    }
    const QString text = groups(how == Shown::LinesOf16 ? 16 : 0);
    for (auto _ : state) {
        box.box->setPlainText(text);
        QCoreApplication::processEvents();
    }
}

} // namespace

BENCHMARK(WhatIf_Text_DigitTable)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, as_now, Shown::AsNow)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, no_wrap, Shown::NoWrap)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, wrap_anywhere, Shown::WrapAnywhere)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, fixed_pitch, Shown::FixedPitch)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, lines_of_16, Shown::LinesOf16)->Unit(benchmark::kMicrosecond);
