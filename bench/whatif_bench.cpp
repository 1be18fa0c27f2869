// SPDX-License-Identifier: MIT
// Figures for the fixes docs/PERFORMANCE.md weighed, measured on the same machine as the
// figures they change: the bytes read turned into text by a digit table, and the text
// shown in a box like RdDataBuf: plain as the programs had it (one paragraph, wrapped at
// the box's width), with each other setting of the box or way of setting the text, as
// the programs have it now, or in lines of 16 groups.
#include "BenchSupport.h"

#include "FormLayout.h"
#include "LongTextBox.h"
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

// A box of RdDataBuf's size in a shown window of its own: made as the tabbed demo makes
// its boxes now (`prepared`), or as a plain QPlainTextEdit as it made them before.
struct Box {
    QWidget window;
    QPlainTextEdit* box;
    explicit Box(bool prepared) {
        QFont font = window.font();
        font.setPixelSize(FormLayout::FontPixelSize);
        window.setFont(font);
        window.resize(FormLayout::twips(0, 0, 5415, 3180).size());
        const QRect place = FormLayout::twips(315, 1995, 4695, 1025);
        if (prepared) {
            box = FormLayout::multiLineBox(&window, "box", place);
        } else {
            box = new QPlainTextEdit(&window);
            box->setGeometry(place);
            box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        }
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

// One way of showing the text, each a change of the box or of how the text is set, alone
// or together; the figure is the text set, laid out and painted.
enum Way : unsigned {
    Plain = 0,        // setPlainText on a plain box, as the programs did
    NoWrap = 1,       // no line wrapping
    WrapAnywhere = 2, // wrapped at any character instead of at the blanks
    FixedPitch = 4,   // the system's fixed-pitch font at the same size
    NoShaping = 8,    // QFont::PreferNoShaping and no kerning
    OneEdit = 16,     // the document's setPlainText, then the cursor to the start
    UpdatesOff = 32,  // setPlainText with the box's updates off
    Prepared = 64,    // LongTextBox: laid out once, glyphs kept, no shaping
    LinesOf16 = 128,  // a line break after every 16th group (another text)
};

void WhatIf_Show(benchmark::State& state, unsigned way) {
    Box box((way & Prepared) != 0);
    QPlainTextEdit* b = box.box;
    if (way & NoWrap)
        b->setLineWrapMode(QPlainTextEdit::NoWrap);
    if (way & WrapAnywhere)
        b->setWordWrapMode(QTextOption::WrapAnywhere);
    if (way & FixedPitch) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(FormLayout::FontPixelSize);
        b->setFont(font);
    }
    if (way & (NoShaping | Prepared)) {
        QFont font = b->font();
        font.setStyleStrategy(QFont::PreferNoShaping);
        font.setKerning(false);
        b->setFont(font);
    }
    // Two texts in turn, so that no click finds the text it sets already there.
    const QString texts[2] = {groups(way & LinesOf16 ? 16 : 0),
                              QString(groups(way & LinesOf16 ? 16 : 0)).replace(0, 2, "FF")};
    int turn = 0;
    for (auto _ : state) {
        const QString& text = texts[turn++ & 1];
        if (way & (OneEdit | Prepared)) {
            LongTextBox::setText(b, text);
        } else if (way & UpdatesOff) {
            b->setUpdatesEnabled(false);
            b->setPlainText(text);
            b->setUpdatesEnabled(true);
        } else {
            b->setPlainText(text);
        }
        QCoreApplication::processEvents();
    }
}

} // namespace

BENCHMARK(WhatIf_Text_DigitTable)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, plain, Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, no_wrap, NoWrap)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, wrap_anywhere, WrapAnywhere)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, fixed_pitch, FixedPitch)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, updates_off, UpdatesOff)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, one_edit, OneEdit)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, no_shaping, NoShaping)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, no_shaping_fixed_pitch, NoShaping | FixedPitch)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, no_shaping_wrap_anywhere, NoShaping | WrapAnywhere)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, no_shaping_one_edit, NoShaping | OneEdit)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, prepared, Prepared)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, prepared_fixed_pitch, Prepared | FixedPitch)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, prepared_wrap_anywhere, Prepared | WrapAnywhere)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WhatIf_Show, plain_lines_of_16, LinesOf16)->Unit(benchmark::kMicrosecond);
