// Repainting a button in each look and state, and opening a window of twelve
// buttons, against the same window of plain Qt push buttons measured in the same run.
#include "controls/kvbutton/KvButton.h"
#include "controls/kvbutton/KvPainter.h"

#include <QApplication>
#include <QPixmapCache>
#include <QPushButton>
#include <benchmark/benchmark.h>

namespace {

using namespace lv;

// One whole repaint of an 89 x 25 button (1335 x 375 twips) with a caption.
void BM_KvButtonRedraw(benchmark::State& state)
{
    kv::Properties p;
    p.ButtonStyle = static_cast<int>(state.range(0));
    p.BackColor = kv::kWindowButtonFace;
    p.Caption = QStringLiteral("&Proceed");
    p.Font = QFont(QStringLiteral("Trebuchet MS"), 10, QFont::Bold);
    kv::Flags f;
    f.state = static_cast<int>(state.range(1));
    f.hasFocus = f.parentActive = true;
    kv::KvPainter painter(p, f);
    painter.isThemed = [] { return false; };
    painter.shareFaces = false;  // every repaint draws
    QImage img;
    for (auto _ : state) {
        f.state = static_cast<int>(state.range(1));
        painter.Redraw(img, QSize(89, 25));
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetLabel("style " + std::to_string(state.range(0)) + " state " + std::to_string(state.range(1)));
}
BENCHMARK(BM_KvButtonRedraw)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 12, 1), {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

template <typename Button>
void OpenWindowOfTwelve(benchmark::State& state, bool firstTime = false)
{
    for (auto _ : state) {
        // The style keeps the bevels it drew in the pixmap cache, as the
        // buttons keep their faces: a first opening forgets both.
        if (firstTime) {
            kv::KvPainter::ForgetSharedFaces();
            QPixmapCache::clear();
        }
        {
            QWidget window;
            window.resize(600, 200);
            for (int i = 0; i < 12; ++i) {
                auto* b = new Button(QStringLiteral("&Button %1").arg(i), &window);
                b->setGeometry(10 + (i % 6) * 95, 10 + (i / 6) * 40, 89, 25);
            }
            window.show();
            // Showing paints the window into its backing store once.
            QApplication::processEvents();
            benchmark::DoNotOptimize(window.isVisible());
        }
        // What closing left for later goes now, as the program's event loop does it;
        // left to pile up, it would slow every later iteration.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The reference: the same window as it opened with plain push buttons.
void BM_OpenWindowOfTwelvePushButtons(benchmark::State& state) { OpenWindowOfTwelve<QPushButton>(state); }
void BM_OpenWindowOfTwelveKvButtons(benchmark::State& state) { OpenWindowOfTwelve<KvButton>(state); }
// The same windows as if none of their buttons had been drawn before in this run.
void BM_OpenWindowOfTwelvePushButtonsFirstTime(benchmark::State& state)
{
    OpenWindowOfTwelve<QPushButton>(state, true);
}
void BM_OpenWindowOfTwelveKvButtonsFirstTime(benchmark::State& state) { OpenWindowOfTwelve<KvButton>(state, true); }
BENCHMARK(BM_OpenWindowOfTwelvePushButtons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWindowOfTwelveKvButtons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWindowOfTwelvePushButtonsFirstTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWindowOfTwelveKvButtonsFirstTime)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
