// Loading a 17-digit MTN file of 500,000 PINs must take under 10 seconds; the
// bare insert of the same LoadedPin rows in one transaction is the yardstick.
#include "BenchSupport.h"

#include "session/Shared.h"
#include "loading/NewPinLoader.h"
#include "loading/PinReading.h"
#include "loading/VoucherPacking.h"
#include "platform/Database.h"
#include "platform/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

QString mtnFile(int records)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mtn17-%1.txt").arg(records));
    if (QFile::exists(path)) return path;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray buf;
    for (int i = 1; i <= records; ++i) {
        buf += QByteArray::number(1000000000000000LL + i) + QByteArray::number(10000000000000000LL + i) +
               "000000100" "01\r\n";
        if (buf.size() > (1 << 20)) {
            f.write(buf);
            buf.clear();
        }
    }
    f.write(buf);
    return path;
}

// Runs `load` once per iteration on a freshly made database, timing only the load.
template <typename Load>
void onFreshDatabases(benchmark::State& state, int records, Load load)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<lv::bench::BenchFolder>();
        auto db = lv::Database::Open(folder->file(QStringLiteral("Velmar.accdb")), lv::Settings::DatabasePassword());
        state.ResumeTiming();
        load(*db);
        state.PauseTiming();
        db.reset();
        folder.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * records);
}

const lv::LoadBatch kBatch{QStringLiteral("MTN"), QStringLiteral("BENCH"), QStringLiteral("14/12/2026"),
                           QStringLiteral("03:15:40 PM"), QStringLiteral("ZAV")};

void BM_NewPinLoadAll(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    const QString path = mtnFile(records);
    onFreshDatabases(state, records, [&](lv::Database& db) {
        lv::PinFile file(path);
        lv::NewPinLoader loader(db);
        QString loaddenom;
        const lv::NewPinResult r = loader.LoadAllPins(lv::NewPinSource(kBatch.network, file), kBatch, loaddenom);
        if (r.stored != records) state.SkipWithError("not every record was stored");
    });
}
BENCHMARK(BM_NewPinLoadAll)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same rows written whole with one insert each, values prepared in advance.
void BM_BareLoadedPinInsert(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    const QString sql = QStringLiteral(
        "INSERT INTO LoadedPin (tnetwork, indexrt, indexno, RPin, serial, ldate, ltime, denom, loadby, counta, "
        "pstatus, printedby, rprintedby, lstatus, indexno1, RPin1, serial1, ldate1, ltime1, denom1, loadby1, counta1, "
        "pstatus1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    onFreshDatabases(state, records, [&](lv::Database& db) {
        lv::Transaction tx(db);
        for (int k = 1; k <= records; k += 2) {
            const QString pin = QStringLiteral("1000-0000-0000-00001");
            const QString serial = QStringLiteral("1000000000000001");
            db.exec(sql, {kBatch.network, kBatch.indexrt, QStringLiteral("BENCH-%1").arg(k), pin, serial,
                           kBatch.ldate, kBatch.ltime, QStringLiteral("100"), kBatch.loadby, k,
                           QStringLiteral("Unused"), QStringLiteral("Nil"), QStringLiteral("Nil"),
                           QStringLiteral("Latest"), QStringLiteral("BENCH-%1").arg(k + 1), pin, serial,
                           kBatch.ldate, kBatch.ltime, QStringLiteral("100"), kBatch.loadby, k + 1,
                           QStringLiteral("Unused")});
        }
        tx.commit();
    });
}
BENCHMARK(BM_BareLoadedPinInsert)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
