// The main window's toolbar: one full repaint of its strip, and the mouse
// moving across every item (only the cells that change are shown again).
// The reference is the least a repaint must do: put the cached background
// back into the buffer.
#include "app/MainToolbarSettings.h"
#include "toolbar/OvToolBar.h"
#include "toolbar/ToolbarLayout.h"
#include "toolbar/ToolbarPainter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace lv::toolbar;

namespace {

constexpr int kWidth = 1366;

ToolbarModel MainToolbar()
{
    ToolbarModel m;
    m.ReadProperties(lv::MainToolbarProperties(), QFont());
    RunLayout(m, kWidth);
    return m;
}

void BM_FullRepaint(benchmark::State& state)
{
    ToolbarModel m = MainToolbar();
    Surface s;
    s.resize(QSize(kWidth, 32));
    ToolbarPainter painter(m, QSize(kWidth, 32));
    painter.DrawToolbar(s);
    int hovered = 1;
    for (auto _ : state) {
        m.Button_Index = hovered;
        hovered = hovered == 13 ? 1 : hovered + 2;
        painter.DrawToolbar(s);
        benchmark::DoNotOptimize(s.buffer.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

void BM_FullRepaintWithBackground(benchmark::State& state)
{
    ToolbarModel m = MainToolbar();
    Surface s;
    s.resize(QSize(kWidth, 32));
    ToolbarPainter painter(m, QSize(kWidth, 32));
    for (auto _ : state) {
        m.BackgroundCached = false;
        painter.DrawToolbar(s);
        benchmark::DoNotOptimize(s.buffer.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullRepaintWithBackground)->Unit(benchmark::kMicrosecond);

void BM_ReferenceBackgroundCopy(benchmark::State& state)
{
    ToolbarModel m = MainToolbar();
    Surface s;
    s.resize(QSize(kWidth, 32));
    ToolbarPainter(m, QSize(kWidth, 32)).DrawToolbar(s);
    for (auto _ : state) {
        s.buffer.fill(Qt::gray);
        QPainter p(&s.buffer);
        p.drawImage(0, 0, s.background);
        p.end();
        benchmark::DoNotOptimize(s.buffer.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReferenceBackgroundCopy)->Unit(benchmark::kMicrosecond);

// The mouse crossing the strip from the first item to the last, one move per
// 5 pixels; reports the share of the strip shown again per change of item.
void BM_HoverAcross(benchmark::State& state)
{
    QWidget host;
    host.resize(kWidth, 32);
    auto* tb = new OvToolBar(&host, true, QFont());
    tb->setGeometry(0, 0, kWidth, 32);
    tb->ReadProperties(lv::MainToolbarProperties());
    QWidget* strip = tb->picMain();
    const int end = 2 + 7 * 105 + 7 * 10;
    double shown = 0;
    double moves = 0;
    double changes = 0;
    for (auto _ : state) {
        for (int x = 3; x < end; x += 5) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, 17), strip->mapToGlobal(QPointF(x, 17)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            const int before = tb->Button_Index();
            QApplication::sendEvent(strip, &move);
            if (tb->Button_Index() != before) {
                const QRect r = tb->lastRepaint().boundingRect();
                shown += double(r.width()) * r.height();
                changes += 1;
            }
            moves += 1;
        }
    }
    state.counters["moves"] = benchmark::Counter(moves, benchmark::Counter::kIsRate);
    // The share of the strip shown again when the hovered item changes.
    state.counters["shown_share"] = changes > 0 ? shown / (changes * kWidth * 32.0) : 0;
}
BENCHMARK(BM_HoverAcross)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
