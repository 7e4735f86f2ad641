// A print run among 500,000 vouchers: choosing and marking 10,000 of them
// must stay well under a second, and the printing window must open at once.
#include "BenchSupport.h"

#include "session/Shared.h"
#include "platform/HeapTuning.h"
#include "platform/Interaction.h"
#include "platform/report/ReportModel.h"
#include "printing/PrintWindow.h"
#include "printing/PendingRuns.h"
#include "printing/PrintSelection.h"
#include "printing/VoucherMarking.h"
#include "vouchers/VoucherSchema.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

using namespace lv;
using namespace lv::printing;

constexpr qint64 kStock = 500000;
constexpr qint64 kRun = 10000;

// One batch of `count` MTN vouchers in all three tables, the first `printed`
// of them printed.
void Stock(lv::Database& db, qint64 count, qint64 printed)
{
    lv::Transaction tx(db);
    for (const VoucherTable& t : VoucherTables()) {
        QStringList cols{"tnetwork", "indexrt", "lstatus", "printedby", "rprintedby"};
        for (int k = 0; k < t.slots; ++k)
            for (const char* c :
                 {"indexno", "RPin", "serial", "ldate", "ltime", "denom", "loadby", "counta", "pstatus"})
                cols << SlotColumn(QLatin1String(c), k);
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(t.name, cols.join(','), QStringList(cols.size(), "?").join(','));
        for (qint64 first = 1; first <= count; first += t.slots) {
            lv::Params p{"MTN", "B1", "Latest", "Nil", "Nil"};
            for (int k = 0; k < t.slots; ++k) {
                const qint64 n = first + k;
                if (n > count) {
                    p.insert(p.end(),
                             {QVariant(), " ", " ", QVariant(), QVariant(), QVariant(), QVariant(), 0, QVariant()});
                    continue;
                }
                p.insert(p.end(), {QStringLiteral("B1-%1").arg(n), QStringLiteral("1234-5678-%1").arg(n),
                                   QStringLiteral("SN%1").arg(n), "01/02/2024", "10:00:00 AM", "100", "ZAV", n,
                                   n <= printed ? "Printed" : "Unused"});
            }
            db.exec(sql, p);
        }
    }
    tx.commit();
}

struct Fixture {
    explicit Fixture(qint64 printed)
    {
        lv::SetInteraction(&ui);
        lv::OpenDatabase();
        Stock(lv::DbConnection->db(), kStock, printed);
    }
    ~Fixture() { lv::SetInteraction(nullptr); }
    lv::bench::BenchFolder folder;
    lv::bench::QuietInteraction ui;
};

// A range run of 10,000 on the paper's table, then its marking in all three.
void BM_RangeRunSelectAndMark(benchmark::State& state)
{
    Fixture f(0);
    const VoucherTable table = VoucherTables().at(state.range(0));
    lv::Database& db = lv::DbConnection->db();
    qint64 from = 200001;
    for (auto _ : state) {
        SelectionRequest r{table, "MTN", false, "B1", double(from), double(from + kRun - 1)};
        const auto keys = RunVouchers(SelectRunRows(db, r));
        if (qint64(keys.size()) != kRun) state.SkipWithError("wrong run");
        MarkVouchersPrinted(db, keys, "ZAV");
        from += kRun;
    }
    state.SetItemsProcessed(state.iterations() * kRun);
}
BENCHMARK(BM_RangeRunSelectAndMark)->Arg(0)->Arg(1)->Arg(2)->Iterations(5)->Unit(benchmark::kMillisecond);

// The same run the way the output window records it: checked still free and
// as shown, written down before it leaves, then marked with its note closed.
// Beside the run above, the cost of keeping the hand-off safe.
void BM_RangeRunWrittenDownAndRecorded(benchmark::State& state)
{
    Fixture f(0);
    const VoucherTable table = VoucherTables().at(state.range(0));
    lv::Database& db = lv::DbConnection->db();
    qint64 from = 200001;
    lv::RunExit exit;
    exit.target = QStringLiteral("Shop");
    for (auto _ : state) {
        SelectionRequest r{table, "MTN", false, "B1", double(from), double(from + kRun - 1)};
        const auto shown = ShownVouchers(SelectRunRows(db, r));
        if (qint64(shown.size()) != kRun) state.SkipWithError("wrong run");
        const WrittenRun run = WriteDownRun(db, RunKind::Print, shown, "ZAV", UniqueJobName("MTN"), exit);
        if (!CloseRun(db, run).whole()) state.SkipWithError("not recorded whole");
        from += kRun;
    }
    state.SetItemsProcessed(state.iterations() * kRun);
}
BENCHMARK(BM_RangeRunWrittenDownAndRecorded)->Arg(0)->Arg(1)->Arg(2)->Iterations(5)->Unit(benchmark::kMillisecond);

// PRINT ALL when 10,000 of 500,000 are left.
void BM_WholeStockRunSelectAndMark(benchmark::State& state)
{
    Fixture f(kStock - kRun);
    const VoucherTable table = VoucherTables().at(state.range(0));
    lv::Database& db = lv::DbConnection->db();
    for (auto _ : state) {
        SelectionRequest r{table, "MTN", true, {}, 0, 0};
        const auto keys = RunVouchers(SelectRunRows(db, r));
        if (qint64(keys.size()) != kRun) state.SkipWithError("wrong run");
        MarkVouchersPrinted(db, keys, "ZAV");
        state.PauseTiming();
        for (const VoucherTable& t : VoucherTables())
            for (int k = 0; k < t.slots; ++k)
                db.exec(QStringLiteral("UPDATE %1 SET %2 = 'Unused' WHERE %3 > ?")
                            .arg(t.name, SlotColumn("pstatus", k), SlotColumn("counta", k)),
                        {kStock - kRun});
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRun);
}
BENCHMARK(BM_WholeStockRunSelectAndMark)->Arg(0)->Arg(1)->Arg(2)->Iterations(5)->Unit(benchmark::kMillisecond);

// Opening the printing window: its first activation counts the stock.
void BM_PrintWindowOpens(benchmark::State& state)
{
    Fixture f(state.range(0));
    for (auto _ : state) {
        lv::PrintWindow form(lv::LoggedInSession());
        form.Label9->setText("MTN");
        form.Activate();
        benchmark::DoNotOptimize(form.Text3->text());
    }
}
BENCHMARK(BM_PrintWindowOpens)->Arg(0)->Arg(250000)->Arg(kStock - kRun)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    lv::KeepLargeBuffersInHeap();  // as the program does
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
