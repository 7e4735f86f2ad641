// A run of 10,000 cards rendered to PDF, per paper type, and what the preview
// pays before it shows its first page. The logo of a run is read once.
#include "BenchSupport.h"

#include "platform/HeapTuning.h"
#include "platform/report/PageRenderer.h"
#include "printing/LayoutPreparation.h"
#include "printing/PaperTypes.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdlib>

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
        if (!lv::report::ExportPdf(run, pdf)) state.SkipWithError("PDF not written");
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

}  // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application; no screen is used.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    lv::KeepLargeBuffersInHeap();  // as the program does
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
