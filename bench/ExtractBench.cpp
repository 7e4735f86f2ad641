// Converting a 1,000,000-line bulk file and extracting 1,000 PINs from a
// 1,000,000-line staging file must each take under 3 seconds, streamed: the
// lines are never held in memory. The conversion keeps 32 bytes a PIN (its
// digest, its serial's hash, its network and its line) to find a PIN under
// two serials or seen before, and a table of 8 bytes a PIN for a moment, so
// its peak memory grows by about 40 MiB a million lines; the extraction's
// does not grow with the file. The yardstick is a bare copy of the same file
// line by line (BM_BareLineCopy): BM_ConvertBulkFile/1000000 must take at
// most 3 times as long in the same run.
//
// Where the shop waits with a record of 1,000,000 extracted PINs: extracting
// 10 from a stock of 10,000 and a start with nothing to settle must each
// take under a second, against reading the record once with cat in the same
// run (cat_s): extract_s or start_s, and their ratio to cat_s. So must a
// start beside a hidden extract file left to another stock, which each
// start and each button looks at again.
#include "extract/Stock.h"
#include "extract/BulkConversion.h"
#include "extract/ExtractedRecord.h"
#include "extract/Extraction.h"
#include "platform/ProgramFolder.h"
#include "platform/TextLines.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// A CSV bulk file (or, without the trailing comma, staging lines) of MTN 100s.
QString bulkFile(int lines, bool staging)
{
    const QString path = scratch().filePath(
        QStringLiteral("%1-%2.csv").arg(staging ? QStringLiteral("staging") : QStringLiteral("bulk")).arg(lines));
    if (QFile::exists(path)) return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    QByteArray buf;
    for (int i = 1; i <= lines; ++i) {
        buf += "B00001,MTN,100.00," + QByteArray::number(1000000000000000LL + i) + ',' +
               QByteArray::number(10000000000000000LL + i) + (staging ? "\r\n" : ",\r\n");
        if (buf.size() > (1 << 20)) {
            f.write(buf);
            buf.clear();
        }
    }
    f.write(buf);
    return path;
}

void copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile::copy(from, to);
}

void peakMemory(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ConvertBulkFile(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const QString source = bulkFile(lines, false);
    const QString bulk = scratch().filePath(QStringLiteral("picked.csv"));
    const QString staging = scratch().filePath(QStringLiteral("aPins.txt"));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copyFile(source, bulk);
        QFile::remove(staging);
        state.ResumeTiming();
        lv::extract::ExtractorPlaces places;
        places.staging = staging;
        places.extracted = scratch().filePath(QStringLiteral("aPins.extracted"));
        const auto r =
            lv::extract::Stock(places).convert(lv::extract::BulkLayout::Csv, bulk, QStringLiteral("bench%1").arg(++n));
        if (r.refusal || r.records != lines) state.SkipWithError("the conversion did not take every line");
        state.PauseTiming();
        QFile::remove(r.renamedTo);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
    peakMemory(state);
}
BENCHMARK(BM_ConvertBulkFile)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExtractThousandPins(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const QString source = bulkFile(lines, true);
    lv::extract::ExtractorPlaces places;
    places.staging = scratch().filePath(QStringLiteral("aPins.txt"));
    places.work = scratch().filePath(QStringLiteral("mPins.txt"));
    places.extracted = scratch().filePath(QStringLiteral("aPins.extracted"));
    places.baseFolder = scratch().filePath(QStringLiteral("out"));
    lv::extract::ExtractRequest request;
    request.denomination = QStringLiteral("100");
    request.quantity = 1000;
    request.business = QStringLiteral("bench");
    // The PINs from the middle of the file on.
    request.start = lines / 2;
    for (auto _ : state) {
        state.PauseTiming();
        copyFile(source, places.staging);
        QFile::remove(places.extracted);
        state.ResumeTiming();
        const auto r = lv::extract::Stock(places).extract(request);
        if (r.refusal || r.written != 1000) state.SkipWithError("the extraction did not write 1000 PINs");
        state.PauseTiming();
        QFile::remove(r.file);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
    peakMemory(state);
}
BENCHMARK(BM_ExtractThousandPins)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The yardstick: every line read and written again, nothing else.
void BM_BareLineCopy(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const QString source = bulkFile(lines, false);
    const QByteArray target = QFile::encodeName(scratch().filePath(QStringLiteral("copy.txt")));
    for (auto _ : state) {
        lv::TextLineReader reader(source);
        std::FILE* out = std::fopen(target.constData(), "wb");
        QByteArray line;
        while (reader.nextLine(line)) {
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), out);
            std::fwrite("\r\n", 1, 2, out);
        }
        std::fclose(out);
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_BareLineCopy)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- A record of a million PINs ----

constexpr int kRecordLines = 1000000;
constexpr int kStockLines = 10000;

// The record of a million MTN PINs sold, each run of a thousand marked as
// its run, and a stock of PINs never sold; made once.
struct SoldOut {
    QString record, stock;
};

const SoldOut& soldOut()
{
    static SoldOut files = [] {
        SoldOut f{scratch().filePath(QStringLiteral("record-1m")), scratch().filePath(QStringLiteral("stock-10k"))};
        QFile record(f.record);
        if (record.open(QIODevice::WriteOnly)) {
            QByteArray buf, mark;
            for (int i = 1; i <= kRecordLines; ++i) {
                if (i % 1000 == 1) mark = lv::extract::NewRunMark();
                buf += lv::extract::RecordLine("MTN", QByteArray::number(1000000000000000LL + i),
                                               QByteArray::number(10000000000000000LL + i), mark);
                if (buf.size() > (1 << 20)) {
                    record.write(buf);
                    buf.clear();
                }
            }
            record.write(buf);
        }
        QFile stock(f.stock);
        if (stock.open(QIODevice::WriteOnly))
            for (int i = 1; i <= kStockLines; ++i)
                stock.write("B00001,MTN,100.00," + QByteArray::number(2000000000000000LL + i) + ',' +
                            QByteArray::number(20000000000000000LL + i) + "\r\n");
        return f;
    }();
    return files;
}

// The extractor as the shop starts it: the program's folder holds the stock
// and the record, the extract folder is beside it.
QString shopFolder()
{
    const QString folder = scratch().filePath(QStringLiteral("shop"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    lv::SetProgramFolder(folder);
    {
        QFile ini(folder + QStringLiteral("/larkvane.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[General]\nExtractFolder=" + QFile::encodeName(folder + QStringLiteral("/out")) +
                      "\nStockKeptAt=" + QFile::encodeName(folder + QStringLiteral("/aPins.extracted")) + '\n');
    }
    QDir().mkpath(folder + QStringLiteral("/out"));
    const SoldOut& f = soldOut();
    QFile::copy(f.record, folder + QStringLiteral("/aPins.extracted"));
    QFile::copy(f.stock, folder + QStringLiteral("/aPins.txt"));
    // As the extractor left it at its last step: larkvane.ini remembers what
    // the stock has done. (The first start after an upgrade counts the
    // record's lines once, about as long as cat reads it.)
    (void)lv::extract::Stock::Default().settleOnStart();
    // On disk before the clock starts: writing back a fresh copy of the
    // record would otherwise be timed as part of what follows.
    ::sync();
    return folder;
}

// The yardstick: the record read once, whole, by cat.
double catSeconds(const QString& path)
{
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    cat.start(QStringLiteral("cat"), {path});
    cat.waitForFinished(-1);
    return t.nsecsElapsed() / 1e9;
}

void report(benchmark::State& state, double seconds, double cat, const char* name)
{
    const double n = static_cast<double>(state.iterations());
    state.counters[name] = seconds / n;
    state.counters["cat_s"] = cat / n;
    state.counters["ratio"] = cat > 0 ? seconds / cat : 0;
    peakMemory(state);
}

void BM_ExtractTenBesideAMillionLineRecord(benchmark::State& state)
{
    double seconds = 0, cat = 0;
    for (auto _ : state) {
        const QString folder = shopFolder();
        cat += catSeconds(folder + QStringLiteral("/aPins.extracted"));
        lv::extract::ExtractRequest request;
        request.denomination = QStringLiteral("100");
        request.quantity = 10;
        request.business = QStringLiteral("bench");
        QElapsedTimer t;
        t.start();
        // What the window's Extract button does: the stock as it was made at start.
        const auto r = lv::extract::Stock::Default().extract(request);
        const double s = t.nsecsElapsed() / 1e9;
        seconds += s;
        state.SetIterationTime(s);
        if (r.refusal || r.written != 10) state.SkipWithError("the extraction did not write 10 PINs");
    }
    report(state, seconds, cat, "extract_s");
}
BENCHMARK(BM_ExtractTenBesideAMillionLineRecord)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_StartWithNothingToSettle(benchmark::State& state)
{
    double seconds = 0, cat = 0;
    for (auto _ : state) {
        const QString folder = shopFolder();
        cat += catSeconds(folder + QStringLiteral("/aPins.extracted"));
        QElapsedTimer t;
        t.start();
        // What larkvane-extractor does before its window shows.
        const lv::extract::Stock stock = lv::extract::Stock::Default();
        const bool usable = !stock.problem();
        const auto settled = stock.settleOnStart();
        const double s = t.nsecsElapsed() / 1e9;
        seconds += s;
        state.SetIterationTime(s);
        if (!usable || settled.failure) state.SkipWithError("the stock could not be used");
    }
    report(state, seconds, cat, "start_s");
}
BENCHMARK(BM_StartWithNothingToSettle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

// The same start with a hidden extract file in the extract folder that
// another stock answers for: it is looked at again at each start and each
// button, against this stock's record.
void BM_StartWithAHiddenFileLeftToAnotherStock(benchmark::State& state)
{
    double seconds = 0, cat = 0;
    for (auto _ : state) {
        const QString folder = shopFolder();
        cat += catSeconds(folder + QStringLiteral("/aPins.extracted"));
        const QString day = folder + QStringLiteral("/out/Extract-01.01.2026");
        QDir().mkpath(day);
        QFile hidden(day + QStringLiteral("/.larkvane-run-0123456789abcdef"));
        if (hidden.open(QIODevice::WriteOnly)) hidden.write("900000000000000190000000000000001000000100DP\r\n");
        hidden.close();
        QElapsedTimer t;
        t.start();
        const auto settled = lv::extract::Stock::Default().settleOnStart();
        const double s = t.nsecsElapsed() / 1e9;
        seconds += s;
        state.SetIterationTime(s);
        if (settled.failure || settled.leftAlone.isEmpty()) state.SkipWithError("the hidden file was not left alone");
    }
    report(state, seconds, cat, "start_s");
}
BENCHMARK(BM_StartWithAHiddenFileLeftToAnotherStock)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
