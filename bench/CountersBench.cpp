// One refresh of the main window's stock counters over 500,000 vouchers
// (250,000 LoadedPin rows of two), as the counters read them.
#include "BenchSupport.h"

#include "session/Shared.h"
#include "app/StockCounters.h"
#include "platform/Database.h"
#include "vouchers/Networks.h"

#include <benchmark/benchmark.h>

namespace {

void FillVouchers(lv::Database& db, int rows)
{
    lv::Transaction tx(db);
    const QString sql = QStringLiteral(
        "INSERT INTO LoadedPin (tnetwork, indexrt, lstatus, printedby, rprintedby, "
        "indexno, RPin, serial, ldate, ltime, denom, loadby, counta, pstatus, "
        "indexno1, RPin1, serial1, ldate1, ltime1, denom1, loadby1, counta1, pstatus1) "
        "VALUES (?, ?, ?, ?, 'Nil', ?, ?, ?, '01/02/2024', '10:11:12 AM', '100', 'ZAV', ?, ?, "
        "?, ?, ?, '01/02/2024', '10:11:12 AM', '100', 'ZAV', ?, ?)");
    const int batchRows = 5000;
    for (int r = 0; r < rows; ++r) {
        const int batch = r / batchRows;
        const QString net = lv::Networks()[batch % lv::Networks().size()].code;
        const QString index = QStringLiteral("B%1").arg(batch);
        const qint64 a = 2 * (r % batchRows) + 1;
        // Roughly a third of the stock printed.
        const QString status = (r % 3 == 0) ? QStringLiteral("Printed") : QStringLiteral("Unused");
        const QString pin = QStringLiteral("%1").arg(1000000000000LL + 2 * r, 16, 10, QLatin1Char('0'));
        // The last row of each batch holds one voucher: its slot 1 stays empty.
        const bool lastRow = r % batchRows == batchRows - 1;
        db.exec(sql, {net, index, batch + 7 >= rows / batchRows ? QStringLiteral("Latest") : QStringLiteral("Older"),
                      status == QLatin1String("Printed") ? QStringLiteral("ZAV") : QStringLiteral("Nil"),
                      index + QLatin1Char('-') + QString::number(a), pin, QStringLiteral("SN%1").arg(2 * r), a, status,
                      lastRow ? QVariant() : QVariant(index + QLatin1Char('-') + QString::number(a + 1)),
                      lastRow ? QStringLiteral(" ") : pin + QLatin1Char('1'),
                      lastRow ? QStringLiteral(" ") : QStringLiteral("SN%1").arg(2 * r + 1), lastRow ? 0 : a + 1,
                      lastRow ? QVariant() : QVariant(status)});
    }
    tx.commit();
}

void BM_CounterRefresh(benchmark::State& state)
{
    lv::bench::BenchFolder folder;
    auto db = lv::ConnectDatabase();
    FillVouchers(*db, static_cast<int>(state.range(0)) / 2);
    // The correction rows must come from the small partial index, not a scan.
    const lv::ResultSet plan =
        db->query(QStringLiteral("EXPLAIN QUERY PLAN SELECT tnetwork, pstatus, pstatus1, counta1 FROM LoadedPin "
                                 "WHERE counta1 = 0 OR pstatus1 IS NOT pstatus"));
    if (!plan.value(0, plan.columns().size() - 1).toString().contains(QStringLiteral("LoadedPin_slot1_odd")))
        state.SkipWithError("the correction query does not use LoadedPin_slot1_odd");
    for (auto _ : state) {
        // What one activation of the main window costs: a fresh connection, then the counts.
        auto conn = lv::ConnectDatabase();
        benchmark::DoNotOptimize(lv::CountStock(*conn));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CounterRefresh)->Arg(500000)->Unit(benchmark::kMillisecond);

// For comparison: the bare engine inserting the same rows in one transaction.
void BM_BareInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        lv::bench::BenchFolder folder;
        auto db = lv::ConnectDatabase();
        state.ResumeTiming();
        FillVouchers(*db, static_cast<int>(state.range(0)) / 2);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareInsert)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
