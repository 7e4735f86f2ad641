// Flushing 500,000 vouchers from the three voucher tables, and what the
// flushing window and the reference list read at that stock.
//
// BM_Flush times one flush of every voucher of a status and, in the same run,
// a bare DELETE of the same rows from copies of the tables that carry no
// index (same key, same pages): counters flush_s, bare_s and their ratio.
//
// BM_FlushLists times the flushing window's two lists as its focus handlers
// fill them, beside a bare query of the same answers from a copy of the rows
// they read, with one index made for exactly that question: counters
// networks_ms, refs_item_ms, refs_all_ms, bare_ms and the ratio of the first
// two to the bare query.
#include "BenchSupport.h"

#include "admin/ReferenceList.h"
#include "admin/VoucherFlush.h"
#include "session/Shared.h"
#include "loading/VoucherPacking.h"
#include "platform/Database.h"
#include "printing/VoucherMarking.h"
#include "vouchers/PinRegister.h"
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
        packer.BeginLoadBatch(
            {net, batch, QStringLiteral("05/03/2024"), QStringLiteral("10:11:12 AM"), QStringLiteral("ZAV")});
        const qint64 n = std::min(perBatch, vouchers - b * perBatch);
        for (qint64 i = 1; i <= n; ++i) {
            packer.PackVoucher(
                {QStringLiteral("SN%1-%2").arg(b).arg(i),
                 QStringLiteral("%1").arg(1000000000000LL + b * perBatch + i, 16, 10, QLatin1Char('0')), denom},
                i);
            if (i <= n / 5) printed.push_back({net, batch, i});
        }
        packer.FinishLoadBatch();
    }
    // The register holds every stored PIN and serial, as after loads, so the
    // flush gives back keys that are there.
    for (const lv::KeyKind kind : {lv::KeyKind::Pin, lv::KeyKind::Serial})
        db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(lv::RegisterTable(kind)));
    lv::UpgradePinRegister(db);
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
        benchmark::DoNotOptimize(lv::admin::PrintedUnits(*db, item));
        benchmark::DoNotOptimize(lv::admin::TotalUnits(*db, item.network));
        benchmark::DoNotOptimize(lv::admin::FlushReferences(*db, lv::admin::FlushMode::Printed, item));
    }
}

// The window's lists at `vouchers`, one batch held only in the supplementary
// tables: the network list, the references of its first item and those of
// every network, each as the focus handler reads it on the connection the
// program keeps (first_ms: the network list on a connection just opened,
// whose cache holds nothing yet).
void BM_FlushLists(benchmark::State& state)
{
    using namespace lv::admin;
    const auto mode = static_cast<FlushMode>(state.range(1));
    Stock stock(state.range(0));
    stock.db->exec(QStringLiteral("DELETE FROM LoadedPin WHERE indexrt = 'B-4'"));
    // The reference: the same answers from a copy of the rows the lists read
    // (LoadedPin's rows of the status, and the supplementary rows of the batch
    // held only there), with one index made for the question.
    const lv::VoucherTable& main = lv::MainVoucherTable();
    const lv::VoucherTable& suppl = lv::VoucherTables().at(1);
    const QString status =
        mode == FlushMode::Loaded ? lv::AnyUnusedCondition(main.slots) : lv::AnyPrintedCondition(main.slots);
    const QString supplStatus =
        mode == FlushMode::Loaded ? lv::AnyUnusedCondition(suppl.slots) : lv::AnyPrintedCondition(suppl.slots);
    stock.db->execScript(
        QStringLiteral("CREATE TABLE bare_rows AS SELECT tnetwork, denom, indexrt FROM %1 WHERE %2 "
                       "UNION ALL SELECT tnetwork, denom, indexrt FROM %3 WHERE indexrt = 'B-4' AND %4;"
                       "CREATE INDEX bare_rows_item ON bare_rows (tnetwork, denom, indexrt);")
            .arg(main.name, status, suppl.name, supplStatus));

    lv::ForgetDatabaseEngines();
    double first = 0;
    {
        auto db = lv::ConnectDatabase();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(FlushNetworkItems(*db, mode));
        first = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    double networks = 0, references = 0, every = 0, bare = 0;
    for (auto _ : state) {
        auto db = lv::ConnectDatabase();
        auto t0 = Clock::now();
        const auto items = FlushNetworkItems(*db, mode);
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(FlushReferences(*db, mode, items.front()));
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(FlushReferences(*db, mode, std::nullopt));
        auto t3 = Clock::now();
        benchmark::DoNotOptimize(db->query(QStringLiteral("SELECT DISTINCT tnetwork, denom FROM bare_rows")));
        benchmark::DoNotOptimize(
            db->query(QStringLiteral("SELECT DISTINCT indexrt FROM bare_rows WHERE tnetwork = ? AND denom = ?"),
                      {items.front().network, items.front().denom}));
        auto t4 = Clock::now();
        networks += std::chrono::duration<double>(t1 - t0).count();
        references += std::chrono::duration<double>(t2 - t1).count();
        every += std::chrono::duration<double>(t3 - t2).count();
        bare += std::chrono::duration<double>(t4 - t3).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["first_ms"] = first * 1000;
    state.counters["networks_ms"] = networks / n * 1000;
    state.counters["refs_item_ms"] = references / n * 1000;
    state.counters["refs_all_ms"] = every / n * 1000;
    state.counters["bare_ms"] = bare / n * 1000;
    state.counters["ratio"] = bare > 0 ? (networks + references) / bare : 0;
}

}  // namespace

BENCHMARK(BM_Flush)->Arg(500000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ReferenceList)->Arg(500000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlushWindowFacts)->Arg(500000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlushLists)
    ->Args({500000, static_cast<int>(lv::admin::FlushMode::Loaded)})
    ->Args({500000, static_cast<int>(lv::admin::FlushMode::Printed)})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    lv::bench::QuietInteraction quiet;
    lv::SetInteraction(&quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
