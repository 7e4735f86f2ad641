// A run of 10,000 cards rendered to PDF, per paper type, what the preview
// pays before it shows its first page, and what its progress window costs a
// large run. The logo of a run is read once.
#include "BenchSupport.h"

#include "platform/HeapTuning.h"
#include "platform/QtInteraction.h"
#include "platform/report/PageRenderer.h"
#include "printing/LayoutPreparation.h"
#include "printing/PaperTypes.h"

#include <QDir>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

constexpr int kCards = 10000;

lv::ResultSet voucherRows(int slots, int vouchers)
{
    QStringList columns = {QStringLiteral("tnetwork"), QStringLiteral("indexrt")};
    for (int k = 0; k < slots; ++k) {
        const QString s = k == 0 ? QString() : QString::number(k);
        for (const char* c : {"indexno", "RPin", "serial", "ldate", "ltime", "denom", "counta", "pstatus"})
            columns << QString::fromLatin1(c) + s;
    }
    std::vector<std::vector<QVariant>> rows;
    for (int first = 1; first <= vouchers; first += slots) {
        std::vector<QVariant> row = {QStringLiteral("MTN"), QStringLiteral("B1")};
        for (int n = first; n < first + slots; ++n) {
            row.insert(row.end(), {QStringLiteral("B1-%1").arg(n),
                                   QStringLiteral("%1-%2-%3-%4")
                                       .arg(1000 + n % 9000)
                                       .arg(2000 + n % 7000)
                                       .arg(3000 + n % 5000)
                                       .arg(n, 5, 10, QLatin1Char('0')),
                                   QStringLiteral("%1").arg(40000000 + n), QStringLiteral("14/03/2024"),
                                   QStringLiteral("09:15:02 AM"), QStringLiteral("100"), n, QStringLiteral("Unused")});
        }
        rows.push_back(std::move(row));
    }
    return lv::ResultSet(columns, std::move(rows));
}

void writeLogo(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage logo(240, 232, QImage::Format_RGB32);
    logo.fill(QColor(255, 204, 0));
    QPainter p(&logo);
    p.drawEllipse(20, 20, 200, 190);
    p.end();
    logo.save(path, "JPG", 90);
}

void BM_TenThousandCardsToPdf(benchmark::State& state)
{
    const lv::printing::PaperType& type = lv::printing::PaperTypes().at(state.range(0));
    lv::bench::BenchFolder folder;
    writeLogo(folder.file(QStringLiteral("tools/mtnS.jpg")));
    const lv::ResultSet rows = voucherRows(type.cardsPerRow, kCards);
    const QString pdf = folder.file(QStringLiteral("run.pdf"));
    for (auto _ : state) {
        lv::printing::CardPreparation prep = lv::printing::PrepareCards(type.name, false, QStringLiteral("MTN"),
                                                                        QStringLiteral("Ade & Sons Ltd, Ikeja, Lagos"));
        const lv::report::ReportRun run{std::move(prep.layout), rows};
        QFile file(pdf);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            !lv::report::WritePdf(run, file, QPageSize(QPageSize::A4)) || !file.flush())
            state.SkipWithError("PDF not written");
    }
    state.SetLabel(type.name.toStdString() + ", " + std::to_string(QFileInfo(pdf).size() / 1024) + " KiB");
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_TenThousandCardsToPdf)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the preview does before it can show anything: paginate and draw page one.
void BM_PreviewFirstPage(benchmark::State& state)
{
    lv::bench::BenchFolder folder;
    writeLogo(folder.file(QStringLiteral("tools/mtnS.jpg")));
    lv::printing::CardPreparation prep = lv::printing::PrepareCards(
        QStringLiteral("Plain Paper (10/page)"), false, QStringLiteral("MTN"), QStringLiteral("Ade & Sons Ltd, Ikeja"));
    const lv::report::ReportRun run{std::move(prep.layout), voucherRows(2, kCards)};
    for (auto _ : state) {
        const lv::report::PageRenderer renderer(run);
        benchmark::DoNotOptimize(renderer.pageImage(0, 96));
    }
}
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond);

// A run as large as shops print (52 a page, 400 pages) written to PDF as the
// preview writes it, without and then with its progress window (the real
// one, told after every page), in the same run: the window's cost is the
// difference. vs_plain compares the processor time of the two (the window
// paints on the same thread), which a busy machine does not blur as it does
// the time on the clock.
constexpr int kProgressPages = 400;
double plainSecondsPerRun = 0;

void BM_RunToPdfProgress(benchmark::State& state)
{
    const bool withProgress = state.range(0) != 0;
    lv::bench::BenchFolder folder;
    writeLogo(folder.file(QStringLiteral("tools/airtelS.jpg")));
    lv::printing::CardPreparation prep = lv::printing::PrepareCards(
        QStringLiteral("Plain Paper (52/page)"), false, QStringLiteral("AIRTEL"), QStringLiteral("Ade & Sons Ltd, Ikeja"));
    const lv::report::ReportRun run{std::move(prep.layout), voucherRows(4, 52 * kProgressPages)};
    const QString pdf = folder.file(QStringLiteral("run.pdf"));
    lv::QtInteraction qt;
    double seconds = 0;
    for (auto _ : state) {
        const std::clock_t started = std::clock();
        QFile file(pdf);
        if (!file.open(QIODevice::WriteOnly)) state.SkipWithError("PDF not opened");
        bool whole = false;
        if (withProgress) {
            const std::unique_ptr<lv::Progress> progress =
                qt.ShowProgress(QStringLiteral("AIRTEL Vouchers"), QStringLiteral("Page %1 of %2"), kProgressPages, nullptr);
            whole = lv::report::WritePdf(run, file, QPageSize(QPageSize::A4), QMarginsF(),
                                         [&](int done) { return progress->advance(done); });
        } else {
            whole = lv::report::WritePdf(run, file, QPageSize(QPageSize::A4));
        }
        if (!whole) state.SkipWithError("PDF not written");
        seconds += static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
    }
    const double perRun = seconds / static_cast<double>(state.iterations());
    if (!withProgress) plainSecondsPerRun = perRun;
    if (withProgress && plainSecondsPerRun > 0) state.counters["vs_plain"] = perRun / plainSecondsPerRun;
    state.SetLabel(std::string(withProgress ? "with progress window, " : "plain, ") +
                   std::to_string(kProgressPages) + " pages, " + std::to_string(QFileInfo(pdf).size() / 1024) +
                   " KiB");
    state.SetItemsProcessed(state.iterations() * kProgressPages);
}
BENCHMARK(BM_RunToPdfProgress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // Fonts and the progress window need an application; no screen is used.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    lv::KeepLargeBuffersInHeap();  // as the program does
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
