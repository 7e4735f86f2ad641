// OpenDatabase runs before almost every database handler: it must not pay the
// key derivation each time.
#include "BenchSupport.h"

#include "session/Shared.h"
#include "platform/Interaction.h"
#include "platform/report/ReportModel.h"

#include <benchmark/benchmark.h>

namespace {

void BM_OpenDatabase(benchmark::State& state)
{
    lv::bench::BenchFolder folder;
    lv::bench::QuietInteraction ui;
    lv::SetInteraction(&ui);
    lv::OpenDatabase();
    for (auto _ : state) {
        lv::OpenDatabase();
        benchmark::DoNotOptimize(lv::DbConnection->query(QStringLiteral("SELECT count(*) FROM tblusers")));
    }
    if (!lv::DbConnection->isOpen()) state.SkipWithError("database did not open");
    lv::SetInteraction(nullptr);
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond);

// The first opening of a file, for comparison: what every call would cost
// without the kept engine.
void BM_FirstOpen(benchmark::State& state)
{
    lv::bench::BenchFolder folder;
    for (auto _ : state) {
        lv::ForgetDatabaseEngines();
        benchmark::DoNotOptimize(lv::ConnectDatabase());
    }
}
BENCHMARK(BM_FirstOpen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
