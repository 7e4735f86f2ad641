// Loading a PIN file of 100,000 and 500,000 vouchers, side by side with a bare
// SQLCipher insert of the very rows the load writes, in one transaction, on
// the same schema. Counters: load_s and bare_s per run, and their ratio.
#include "BenchSupport.h"

#include "loading/PinLoad.h"
#include "loading/PinParsing.h"
#include "platform/Database.h"
#include "platform/Settings.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QString kKey = QString::fromLatin1(lv::kDefaultDatabasePassword);

// One table row as the bare insert binds it: texts (null when absent) and numbers.
struct Cell {
    bool isNull = false;
    bool isInt = false;
    long long number = 0;
    std::string text;
};
using Row = std::vector<Cell>;

struct Workload {
    std::unique_ptr<lv::bench::BenchFolder> folder;  // holds the template database
    QString pinFile;
    std::map<QString, std::vector<Row>> rows;  // the rows of each table, as the load writes them
};

std::string insertSql(const char* table, int slots)
{
    std::string cols = "tnetwork, indexrt, printedby, rprintedby, lstatus";
    int n = 5;
    for (int k = 0; k < slots; ++k) {
        const std::string s = k ? std::to_string(k) : "";
        for (const char* c : {"indexno", "RPin", "serial", "ldate", "ltime", "denom", "loadby", "counta", "pstatus"}) {
            cols += std::string(", ") + c + s;
            ++n;
        }
    }
    std::string marks = "?";
    for (int i = 1; i < n; ++i) marks += ", ?";
    return std::string("INSERT INTO ") + table + " (" + cols + ") VALUES (" + marks + ")";
}

Cell text(const QString& s) { return Cell{false, false, 0, s.toStdString()}; }
Cell number(long long v) { return Cell{false, true, v, {}}; }
Cell null() { return Cell{true, false, 0, {}}; }

const lv::LoadBatch kBatch{QStringLiteral("MTN"), QStringLiteral("BENCH1"), QStringLiteral("14/12/2025"),
                           QStringLiteral("10:00:00 AM"), QStringLiteral("ZAV")};

std::vector<Row> rowsFor(const std::vector<lv::ParsedVoucher>& vouchers, int slots)
{
    std::vector<Row> rows;
    for (size_t first = 0; first < vouchers.size(); first += slots) {
        Row r{text(kBatch.network), text(kBatch.indexrt), text(QStringLiteral("Nil")), text(QStringLiteral("Nil")),
              text(QStringLiteral("Latest"))};
        for (int k = 0; k < slots; ++k) {
            const size_t i = first + k;
            if (i < vouchers.size()) {
                const long long n = static_cast<long long>(i) + 1;
                r.insert(r.end(), {text(kBatch.indexrt + QLatin1Char('-') + QString::number(n)), text(vouchers[i].pin),
                                   text(vouchers[i].serial), text(kBatch.ldate), text(kBatch.ltime), text(vouchers[i].denom),
                                   text(kBatch.loadby), number(n), text(QStringLiteral("Unused"))});
            } else {
                r.insert(r.end(), {null(), text(QStringLiteral(" ")), text(QStringLiteral(" ")), null(), null(), null(),
                                   null(), number(0), null()});
            }
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

Workload& workload(int count)
{
    static std::map<int, Workload> made;
    Workload& w = made[count];
    if (w.folder) return w;
    w.folder = std::make_unique<lv::bench::BenchFolder>();
    w.pinFile = w.folder->file(QStringLiteral("pins.txt"));
    QFile f(w.pinFile);
    f.open(QIODevice::WriteOnly);
    std::vector<lv::ParsedVoucher> vouchers;
    QString denom;
    for (int n = 1; n <= count; ++n) {
        // A 44-character MTN record: serial, 17-digit PIN, amount, "DP".
        const QByteArray line = QStringLiteral("%1%2%3DP\r\n")
                                    .arg(n, 16, 10, QLatin1Char('0'))
                                    .arg(3141592653LL * n % 99999999999999999LL, 17, 10, QLatin1Char('0'))
                                    .arg(n % 3 ? QStringLiteral("000000100") : QStringLiteral("000001500"))
                                    .toLatin1();
        f.write(line);
        vouchers.push_back(*lv::ParseMtnLine(QString::fromLatin1(line.chopped(2)), denom));
    }
    w.rows[QStringLiteral("LoadedPin")] = rowsFor(vouchers, 2);
    w.rows[QStringLiteral("LoadedPin_Suppl")] = rowsFor(vouchers, 3);
    w.rows[QStringLiteral("LoadedPin_Suppl_2")] = rowsFor(vouchers, 4);
    return w;
}

QString freshCopy(const Workload& w, const QString& name)
{
    const QString path = w.folder->file(name);
    QFile::remove(path);
    QFile::copy(w.folder->file(QStringLiteral("Velmar.accdb")), path);
    return path;
}

void check(int rc, sqlite3* db, benchmark::State& state)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
}

// The same rows written straight through the engine: one transaction, one
// prepared statement per table, nothing else.
void bareInsert(const Workload& w, const QString& path, benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const std::string key = kKey.toStdString();
    sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    // The same page size the program's database layer keys its files with.
    check(sqlite3_exec(db, "PRAGMA cipher_page_size = 4096", nullptr, nullptr, nullptr), db, state);
    check(sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), db, state);

    const auto t0 = Clock::now();
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, state);
    const std::pair<const char*, int> tables[] = {{"LoadedPin", 2}, {"LoadedPin_Suppl", 3}, {"LoadedPin_Suppl_2", 4}};
    for (const auto& [table, slots] : tables) {
        sqlite3_stmt* stmt = nullptr;
        check(sqlite3_prepare_v2(db, insertSql(table, slots).c_str(), -1, &stmt, nullptr), db, state);
        for (const Row& row : w.rows.at(QLatin1String(table))) {
            for (size_t i = 0; i < row.size(); ++i) {
                const Cell& c = row[i];
                const int p = static_cast<int>(i) + 1;
                if (c.isNull) sqlite3_bind_null(stmt, p);
                else if (c.isInt) sqlite3_bind_int64(stmt, p, c.number);
                else sqlite3_bind_text(stmt, p, c.text.data(), static_cast<int>(c.text.size()), SQLITE_STATIC);
            }
            check(sqlite3_step(stmt), db, state);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, state);
    state.counters["bare_s"] += std::chrono::duration<double>(Clock::now() - t0).count();
    sqlite3_close_v2(db);
}

void BM_LoadPinFile(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Workload& w = workload(count);
    state.counters["load_s"] = 0;
    state.counters["bare_s"] = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = lv::Database::Open(freshCopy(w, QStringLiteral("load.accdb")), kKey);
        lv::PinLoadRequest request;
        request.batch = kBatch;
        qint64 loadcount = 0;
        QString loaddenom;
        state.ResumeTiming();

        const auto t0 = Clock::now();
        lv::PinFile file(w.pinFile);
        const qint64 stored = lv::LoadPinFile(*db, file, request, loadcount, loaddenom).stored;
        state.counters["load_s"] += std::chrono::duration<double>(Clock::now() - t0).count();

        state.PauseTiming();
        if (stored != count) state.SkipWithError("the load did not store every voucher");
        db.reset();
        bareInsert(w, freshCopy(w, QStringLiteral("bare.accdb")), state);
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    const double load = state.counters["load_s"] / iterations;
    const double bare = state.counters["bare_s"] / iterations;
    state.counters["load_s"] = load;
    state.counters["bare_s"] = bare;
    state.counters["ratio"] = bare > 0 ? load / bare : 0;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LoadPinFile)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
