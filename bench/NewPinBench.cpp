// Loading a 17-digit MTN file of 100,000 and 500,000 PINs through the
// window's load (file to commit), side by side with the yardstick of
// BareInsert.h for the same LoadedPin rows, in the same run.
#include "BareInsert.h"
#include "BenchSupport.h"

#include "loading/NewPinLoader.h"
#include "loading/NewPinParser.h"
#include "loading/PinReading.h"
#include "loading/VoucherPacking.h"
#include "platform/Database.h"
#include "platform/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// One batch description serves both the parsing of each written record and the timed load, so the
// reference rows and the load describe the same MTN batch.
const lv::LoadBatch kBatch{QStringLiteral("MTN"), QStringLiteral("BENCH"), QStringLiteral("14/12/2026"),
                           QStringLiteral("03:15:40 PM"), QStringLiteral("ZAV")};

// Writes the file and gives the LoadedPin rows a load of it stores.
std::vector<lv::bench::BareRow> mtnFile(const QString& path, int records)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    std::vector<lv::ParsedVoucher> vouchers;
    QByteArray buf;
    for (int i = 1; i <= records; ++i) {
        // Each record is a 16-digit serial, a 17-digit PIN and a fixed tail; for i = 1 that is
        // 1000000000000001 then 10000000000007919, and stepping by 7919 keeps PINs distinct and
        // non-consecutive.
        const QByteArray record = QByteArray::number(1000000000000000LL + i) +
                                  QByteArray::number(10000000000000000LL + 7919LL * i) +
                                  "000000100"
                                  "01";
        buf += record + "\r\n";
        // Parsing each record exactly as a load would gives the yardstick the same vouchers the
        // loader stores.
        vouchers.push_back(
            lv::ParseNewPinRecord(kBatch.network, QString::fromLatin1(record), lv::NewPinMode::LoadAll).voucher);
        // Flushing past 1 MiB keeps the text buffer small even at 500,000 records.
        if (buf.size() > (1 << 20)) {
            f.write(buf);
            buf.clear();
        }
    }
    f.write(buf);
    // Packs with 2, the same figure the LoadedPin table entry below carries.
    return lv::bench::PackedRows(kBatch, vouchers, 2);
}

void BM_NewPinLoadAll(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    lv::bench::BenchFolder folder;
    const QString pins = folder.file(QStringLiteral("mtn17.txt"));
    // The file and reference rows are built once, outside the timed loop.
    const std::vector<lv::bench::BareTable> tables{{"LoadedPin", 2, mtnFile(pins, records)}};
    const QString shipped = folder.file(QStringLiteral("Velmar.accdb"));
    const QString loaded = folder.file(QStringLiteral("load.accdb"));
    const QString bare = folder.file(QStringLiteral("bare.accdb"));
    lv::bench::AgainstReference m;
    for (auto _ : state) {
        // Each iteration loads into a fresh copy of the shipped database; the copy and open are
        // not timed.
        state.PauseTiming();
        QFile::remove(loaded);
        QFile::copy(shipped, loaded);
        auto db = lv::Database::Open(loaded, lv::Settings::DatabasePassword());
        state.ResumeTiming();
        // Separate wall and process CPU totals let the load be set against the reference run.
        const double cpu0 = lv::bench::ProcessCpuSeconds();
        const auto t0 = Clock::now();
        lv::PinFile file(pins);
        lv::NewPinLoader loader(*db);
        const lv::NewPinResult r = loader.LoadAllPins(lv::NewPinSource(kBatch.network, file), kBatch);
        m.load += std::chrono::duration<double>(Clock::now() - t0).count();
        m.loadCpu += lv::bench::ProcessCpuSeconds() - cpu0;
        state.PauseTiming();
        if (r.stored != records) state.SkipWithError("not every record was stored");
        // The connection is released before the file size is read.
        db.reset();
        m.loadBytes += QFileInfo(loaded).size();
        // The reference run happens while timing is paused, so the benchmark's own time covers
        // only the load.
        m.runReference(state, bare, tables);
        state.ResumeTiming();
    }
    m.report(state);
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_NewPinLoadAll)
    ->Arg(20000)
    ->Arg(100000)
    ->Arg(500000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
