// Loading a PIN file of 100,000 and 500,000 vouchers through the load the
// window runs (file to commit), side by side with the yardstick of BareInsert.h
// in the same run: load_s, bare_s, their ratio, and the ratio of the two files'
// sizes. A second benchmark loads beside 500,000 older vouchers of the same
// network and compares with the same load into an empty database.
#include "BareInsert.h"
#include "BenchSupport.h"

#include "loading/PinLoad.h"
#include "loading/PinParsing.h"
#include "platform/Database.h"
#include "platform/Settings.h"
#include "session/Shared.h"

#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>
#include <map>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const lv::LoadBatch kBatch{QStringLiteral("MTN"), QStringLiteral("BENCH1"), QStringLiteral("14/12/2025"),
                           QStringLiteral("10:00:00 AM"), QStringLiteral("ZAV")};

struct Workload {
    std::unique_ptr<lv::bench::BenchFolder> folder;  // holds the shipped database to copy
    QString pinFile;
    std::vector<lv::bench::BareTable> tables;  // the rows the load writes, table by table
};

// Records first..first+count-1: each a PIN and a serial of its own.
Workload& workload(int count, int first = 1)
{
    static std::map<std::pair<int, int>, Workload> made;
    Workload& w = made[{count, first}];
    if (w.folder) return w;
    w.folder = std::make_unique<lv::bench::BenchFolder>();
    // Kept aside: each load copies it and becomes the program's database.
    QFile::rename(w.folder->file(QStringLiteral("Velmar.accdb")), w.folder->file(QStringLiteral("shipped.accdb")));
    w.pinFile = w.folder->file(QStringLiteral("pins.txt"));
    QFile f(w.pinFile);
    f.open(QIODevice::WriteOnly);
    std::vector<lv::ParsedVoucher> vouchers;
    QString denom;
    for (int n = first; n < first + count; ++n) {
        // A 44-character MTN record: serial, 17-digit PIN, amount, "DP".
        const QByteArray line = QStringLiteral("%1%2%3DP\r\n")
                                    .arg(n, 16, 10, QLatin1Char('0'))
                                    .arg(3141592653LL * n % 99999999999999999LL, 17, 10, QLatin1Char('0'))
                                    .arg(n % 3 ? QStringLiteral("000000100") : QStringLiteral("000001500"))
                                    .toLatin1();
        f.write(line);
        vouchers.push_back(*lv::ParseMtnLine(QString::fromLatin1(line.chopped(2)), denom));
    }
    w.tables = {{"LoadedPin", 2, lv::bench::PackedRows(kBatch, vouchers, 2)},
                {"LoadedPin_Suppl", 3, lv::bench::PackedRows(kBatch, vouchers, 3)},
                {"LoadedPin_Suppl_2", 4, lv::bench::PackedRows(kBatch, vouchers, 4)}};
    return w;
}

QString freshCopy(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile::copy(from, to);
    // On disk before the clock starts: the kernel writing back a copy of
    // 200 MB would otherwise be timed as part of the load that follows.
    const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return to;
}

// One load of a PIN file through LoadPinFile on the connection the window
// uses (opened as OpenDatabase opens it) on `database`, which becomes the
// program's database for the load; seconds, or -1.
double timedLoad(const QString& database, const QString& pinFile, const lv::LoadBatch& batch, qint64 expected,
                 double* cpuSeconds = nullptr)
{
    const QString program = lv::DatabaseFilePath();
    QFile::remove(program);
    QFile::rename(database, program);
    lv::ForgetDatabaseEngines();
    double seconds = -1;
    {
        auto db = lv::ConnectDatabase();
        lv::PinLoadRequest request;
        request.batch = batch;
        const double cpu0 = lv::bench::ProcessCpuSeconds();
        const auto t0 = Clock::now();
        lv::PinFile file(pinFile);
        const qint64 stored = lv::LoadPinFile(*db, file, request).stored;
        if (stored == expected) seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        if (cpuSeconds) *cpuSeconds = lv::bench::ProcessCpuSeconds() - cpu0;
    }
    lv::ForgetDatabaseEngines();
    QFile::rename(program, database);
    return seconds;
}

void BM_LoadPinFile(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Workload& w = workload(count);
    const QString shipped = w.folder->file(QStringLiteral("shipped.accdb"));
    const QString loaded = w.folder->file(QStringLiteral("load.accdb"));
    const QString bare = w.folder->file(QStringLiteral("bare.accdb"));
    lv::bench::AgainstReference m;
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy(shipped, loaded);
        state.ResumeTiming();
        double cpu = 0;
        const double seconds = timedLoad(loaded, w.pinFile, kBatch, count, &cpu);
        m.loadCpu += cpu;
        state.PauseTiming();
        if (seconds < 0) state.SkipWithError("the load did not store every voucher");
        m.load += seconds;
        m.loadBytes += QFileInfo(loaded).size();
        m.runReference(state, bare, w.tables);
        state.ResumeTiming();
    }
    m.report(state, true);
    state.SetItemsProcessed(state.iterations() * count);
}
// 20,000: small enough to count the load's instructions under callgrind
// (--toggle-collect='lv::LoadPinFile(*').
BENCHMARK(BM_LoadPinFile)
    ->Arg(20000)
    ->Arg(100000)
    ->Arg(500000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// 50,000 PINs loaded beside 500,000 older (printed) vouchers of the same
// network, against the same load into an empty database.
void BM_LoadBesideOlderStock(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Workload& stock = workload(500000);
    // PINs of their own: a PIN the stock holds is not stored again.
    Workload& w = workload(count, 500001);
    const QString older = stock.folder->file(QStringLiteral("older.accdb"));
    if (!QFile::exists(older)) {
        freshCopy(stock.folder->file(QStringLiteral("shipped.accdb")), older);
        if (timedLoad(older, stock.pinFile, kBatch, 500000) < 0) state.SkipWithError("the stock did not load");
        auto db = lv::Database::Open(older, lv::Settings::DatabasePassword());
        lv::Transaction tx(*db);
        db->exec(QStringLiteral("UPDATE LoadedPin SET lstatus = 'Older'"));
        for (const char* t : {"LoadedPin", "LoadedPin_Suppl", "LoadedPin_Suppl_2"})
            db->exec(QStringLiteral("UPDATE %1 SET pstatus = 'Printed', pstatus1 = 'Printed'").arg(QLatin1String(t)));
        tx.commit();
    }
    const QString shipped = w.folder->file(QStringLiteral("shipped.accdb"));
    const QString beside = w.folder->file(QStringLiteral("beside.accdb"));
    const QString empty = w.folder->file(QStringLiteral("empty.accdb"));
    lv::LoadBatch batch = kBatch;
    batch.indexrt = QStringLiteral("BENCH2");
    double besideSeconds = 0, emptySeconds = 0, besideCpu = 0, emptyCpu = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy(older, beside);
        freshCopy(shipped, empty);
        state.ResumeTiming();
        // Each goes first in turn, so that neither always meets the disk
        // still busy with the other.
        double cpuA = 0, cpuB = 0, a = -1, b = -1;
        if (round % 2 == 0) {
            a = timedLoad(beside, w.pinFile, batch, count, &cpuA);
            state.PauseTiming();
            b = timedLoad(empty, w.pinFile, batch, count, &cpuB);
        } else {
            state.PauseTiming();
            b = timedLoad(empty, w.pinFile, batch, count, &cpuB);
            state.ResumeTiming();
            a = timedLoad(beside, w.pinFile, batch, count, &cpuA);
            state.PauseTiming();
        }
        ++round;
        besideCpu += cpuA;
        emptyCpu += cpuB;
        if (a < 0 || b < 0) state.SkipWithError("a load did not store every voucher");
        besideSeconds += a;
        emptySeconds += b;
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["beside_s"] = besideSeconds / n;
    state.counters["empty_s"] = emptySeconds / n;
    state.counters["ratio"] = emptySeconds > 0 ? besideSeconds / emptySeconds : 0;
    state.counters["cpu_ratio"] = emptyCpu > 0 ? besideCpu / emptyCpu : 0;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LoadBesideOlderStock)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
