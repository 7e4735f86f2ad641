// Converting a 1,000,000-line bulk file and extracting 1,000 PINs from a
// 1,000,000-line staging file must each take under 3 seconds, streamed: the
// lines are never held in memory. The conversion keeps 32 bytes a PIN (its
// digest, its serial's hash, its network and its line), and 4 more for a
// line of the bulk file, to find a PIN under two serials or seen before, so
// its peak memory grows by about 36 MiB a million lines; the extraction's
// does not grow with the file. The yardstick is a bare copy of the same file
// line by line.
#include "extract/Stock.h"
#include "extract/BulkConversion.h"
#include "extract/Extraction.h"
#include "platform/TextLines.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>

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

}  // namespace

BENCHMARK_MAIN();
