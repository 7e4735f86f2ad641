// Flushing 500,000 vouchers from the three voucher tables, and what the
// flushing window and the reference list read at that stock.
//
// BM_Flush times one flush of every voucher of a status and, in the same run,
// a bare DELETE of the same rows from copies of the tables that carry no
// index (same key, same pages): counters flush_s, bare_s and their ratio.
#include "BenchSupport.h"

#include "admin/ReferenceList.h"
#include "admin/VoucherFlush.h"
#include "session/Shared.h"
#include "loading/VoucherPacking.h"
#include "platform/Database.h"
#include "printing/VoucherMarking.h"
#include "vouchers/VoucherSchema.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

const char* const kNetworks[] = {"MTN", "MTNN", "AIRTEL", "ETISALAT", "GLO"};

// `vouchers` in batches of 25,000 over five networks and two denominations,
// packed as a load packs them; the first fifth of each batch printed.
void FillStock(lv::Database& db, qint64 vouchers)
{
    const qint64 perBatch = 25000;
    lv::Transaction tx(db);
    lv::VoucherPacker packer(db);
    std::vector<lv::printing::VoucherKey> printed;
    for (qint64 b = 0; b * perBatch < vouchers; ++b) {
        const QString net = QString::fromLatin1(kNetworks[b % 5]);
        const QString batch = QStringLiteral("B-%1").arg(b);
        const QString denom = b % 2 ? QStringLiteral("200") : QStringLiteral("100");
        packer.BeginLoadBatch({net, batch, QStringLiteral("05/03/2024"), QStringLiteral("10:11:12 AM"), QStringLiteral("ZAV")});
        const qint64 n = std::min(perBatch, vouchers - b * perBatch);
        for (qint64 i = 1; i <= n; ++i) {
            packer.PackVoucher({QStringLiteral("SN%1-%2").arg(b).arg(i),
                                QStringLiteral("%1").arg(1000000000000LL + b * perBatch + i, 16, 10, QLatin1Char('0')), denom},
                               i);
            if (i <= n / 5) printed.push_back({net, batch, i});
        }
        packer.FinishLoadBatch();
    }
    tx.commit();
    lv::printing::MarkVouchersPrinted(db, printed, QStringLiteral("ZAV"));
}

struct Stock {
    lv::bench::BenchFolder folder;
    std::shared_ptr<lv::Database> db;
    explicit Stock(qint64 vouchers)
    {
        db = lv::ConnectDatabase();
        FillStock(*db, vouchers);
    }
};

void BM_Flush(benchmark::State& state)
{
    const qint64 vouchers = state.range(0);
    double flush = 0;
    double bare = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Unprinted vouchers make four fifths of the stock: fill enough that
        // the flush removes `vouchers` of them.
        Stock stock(vouchers * 5 / 4);
        lv::ForgetDatabaseEngines();
        for (const lv::VoucherTable& t : lv::VoucherTables())
            stock.db->execScript(QStringLiteral("CREATE TABLE bare_%1 AS SELECT * FROM %1;").arg(t.name));
        state.ResumeTiming();

        auto t0 = Clock::now();
        const lv::admin::FlushResult result =
            lv::admin::FlushVouchers(*stock.db, {lv::admin::FlushMode::Loaded, true, {}, {}});
        flush += std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(result);

        t0 = Clock::now();
        {
            lv::Transaction tx(*stock.db);
            for (const lv::VoucherTable& t : lv::VoucherTables())
                stock.db->exec(QStringLiteral("DELETE FROM bare_%1 WHERE pstatus = 'Unused'").arg(t.name));
            tx.commit();
        }
        bare += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["flush_s"] = flush / n;
    state.counters["bare_s"] = bare / n;
    state.counters["ratio"] = bare > 0 ? flush / bare : 0;
    state.SetItemsProcessed(state.iterations() * vouchers);
}

void BM_ReferenceList(benchmark::State& state)
{
    Stock stock(state.range(0));
    for (auto _ : state) {
        auto db = lv::ConnectDatabase();
        benchmark::DoNotOptimize(lv::admin::ReferenceLines(*db));
    }
}

// Opening the network list and choosing its first item, as the window reads them.
void BM_FlushWindowFacts(benchmark::State& state)
{
    Stock stock(state.range(0));
    for (auto _ : state) {
        auto db = lv::ConnectDatabase();
        benchmark::DoNotOptimize(lv::admin::HasStockToFlush(*db, lv::admin::FlushMode::Printed));
        const auto items = lv::admin::FlushNetworkItems(*db, lv::admin::FlushMode::Printed);
        const lv::admin::NetworkItem& item = items.front();
        benchmark::DoNotOptimize(lv::admin::FirstLoadFacts(*db, lv::admin::FlushMode::Printed, item));
        benchmark::DoNotOptimize(lv::admin::HighestPrinted(*db, item));
        benchmark::DoNotOptimize(lv::admin::TotalUnits(*db, item.network));
        benchmark::DoNotOptimize(lv::admin::FlushReferences(*db, lv::admin::FlushMode::Printed, item));
    }
}

}  // namespace

BENCHMARK(BM_Flush)->Arg(500000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ReferenceList)->Arg(500000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlushWindowFacts)->Arg(500000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    lv::bench::QuietInteraction quiet;
    lv::SetInteraction(&quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
