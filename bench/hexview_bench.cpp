// SPDX-License-Identifier: MIT
// The hex view's figures: a 512 KiB image opened and shown, a frame after Page Down and
// after a jump to the end, and the comparison of two 512 KiB images with its highlight,
// each beside its yardstick, a bare widget of the same size painted.
#include "BenchSupport.h"
#include "HexView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWindow>

#include <memory>

namespace {

constexpr qsizetype kImageSize = 512 * 1024;
const QSize kViewSize(760, 600);

QByteArray image(qsizetype size, int seed) {
    QByteArray bytes(size, '\0');
    quint32 x = 2463534242u + quint32(seed);
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x);
    }
    return bytes;
}

// Every `every`-th byte of `bytes` changed, from `first` on.
QByteArray changedEvery(QByteArray bytes, qsizetype every, qsizetype first = 0) {
    for (qsizetype i = first; i < bytes.size(); i += every)
        bytes[i] = char(~bytes.at(i));
    return bytes;
}

// Shown and exposed: until the platform exposes the window, a repaint draws nothing.
void showExposed(QWidget* widget) {
    widget->show();
    QElapsedTimer waited;
    waited.start();
    while (!(widget->windowHandle() && widget->windowHandle()->isExposed()) &&
           waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::unique_ptr<HexView> shownView(const QByteArray& bytes) {
    auto view = std::make_unique<HexView>();
    view->resize(kViewSize);
    view->setData(bytes);
    showExposed(view.get());
    view->viewport()->repaint();
    return view;
}

void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &event);
}

// The yardstick: a bare widget of the view's size shown and painted.
void HexView_Yardstick_BareWidgetPaint(benchmark::State& state) {
    QWidget bare;
    bare.resize(kViewSize);
    showExposed(&bare);
    for (auto _ : state)
        bare.repaint();
}
BENCHMARK(HexView_Yardstick_BareWidgetPaint)->Unit(benchmark::kMillisecond);

void HexView_Yardstick_BareWidgetShow(benchmark::State& state) {
    for (auto _ : state) {
        auto bare = std::make_unique<QWidget>();
        bare->resize(kViewSize);
        showExposed(bare.get());
        bare->repaint();
        state.PauseTiming();
        bare.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(HexView_Yardstick_BareWidgetShow)->Unit(benchmark::kMillisecond);

// A new view, the image set, shown and painted once: what opening a file costs the view.
void HexView_Open512KiB(benchmark::State& state) {
    const QByteArray bytes = image(kImageSize, 1);
    for (auto _ : state) {
        auto view = shownView(bytes);
        if (view->rowsPaintedLastTime() == 0)
            bench::fail(state, "the view drew nothing");
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(HexView_Open512KiB)->Unit(benchmark::kMillisecond);

// The same view given another 512 KiB image: what a chip read shown costs.
void HexView_Replace512KiB(benchmark::State& state) {
    const QByteArray images[] = {image(kImageSize, 1), image(kImageSize, 2)};
    auto view = shownView(images[0]);
    int which = 0;
    for (auto _ : state) {
        which ^= 1;
        view->setData(images[which]);
        view->viewport()->repaint();
    }
}
BENCHMARK(HexView_Replace512KiB)->Unit(benchmark::kMillisecond);

// Page Down, then the frame it asks for; back to the top at the end of the image.
void HexView_PageDownFrame(benchmark::State& state) {
    auto view = shownView(image(kImageSize, 1));
    view->setReference(changedEvery(view->data(), 97));
    for (auto _ : state) {
        if (view->verticalScrollBar()->value() == view->verticalScrollBar()->maximum()) {
            state.PauseTiming();
            view->setCursorPosition(0);
            state.ResumeTiming();
        }
        press(view.get(), Qt::Key_PageDown);
        view->viewport()->repaint();
    }
    state.counters["rows"] = view->rowsPaintedLastTime();
    if (view->rowsPaintedLastTime() == 0)
        bench::fail(state, "the view drew nothing");
}
BENCHMARK(HexView_PageDownFrame)->Unit(benchmark::kMillisecond);

// Ctrl+End and Ctrl+Home in turn, each with its frame.
void HexView_JumpToEndFrame(benchmark::State& state) {
    auto view = shownView(image(kImageSize, 1));
    view->setReference(changedEvery(view->data(), 97));
    bool toEnd = true;
    for (auto _ : state) {
        press(view.get(), toEnd ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
        view->viewport()->repaint();
        toEnd = !toEnd;
    }
    state.counters["rows"] = view->rowsPaintedLastTime();
    if (view->rowsPaintedLastTime() == 0)
        bench::fail(state, "the view drew nothing");
}
BENCHMARK(HexView_JumpToEndFrame)->Unit(benchmark::kMillisecond);

// Two 512 KiB images compared, the count taken and the highlighted frame drawn; the
// argument is how far apart the differing bytes are (1: every byte differs).
void HexView_Compare512KiB(benchmark::State& state) {
    auto view = shownView(image(kImageSize, 1));
    // Two references with as many differences, so that each pass draws a new highlight.
    const qsizetype every = state.range(0);
    const QByteArray references[] = {changedEvery(view->data(), every, 0),
                                     changedEvery(view->data(), every, every > 1 ? 1 : 0)};
    int which = 0;
    for (auto _ : state) {
        which ^= 1;
        view->setReference(references[which], QStringLiteral("chip"));
        benchmark::DoNotOptimize(view->differenceCount());
        view->viewport()->repaint();
    }
    state.counters["differences"] = double(view->differenceCount());
}
BENCHMARK(HexView_Compare512KiB)->Arg(1)->Arg(97)->Arg(kImageSize)->Unit(benchmark::kMillisecond);

// A typed byte with a reference set: the recount that follows every edit, and its frame.
void HexView_TypeWhileCompared(benchmark::State& state) {
    auto view = shownView(image(kImageSize, 1));
    view->setReference(changedEvery(view->data(), 97));
    view->setFocus();
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(view.get(), &key);
        view->viewport()->repaint();
        if (view->cursorPosition() > 4096)
            view->setCursorPosition(0);
    }
}
BENCHMARK(HexView_TypeWhileCompared)->Unit(benchmark::kMillisecond);

} // namespace
