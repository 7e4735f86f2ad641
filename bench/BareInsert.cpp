/*
 * Builds the rows and register keys a load would store and writes them straight through the SQLite
 * engine, timing only that. PackedRows lays vouchers out in rows of `slots` slots, in the same
 * cell order as the column list InsertSql builds. KeysOf turns the vouchers into sorted register
 * keys, and CreateBareDatabase makes an index-free file from the shipped schema. BareInsert opens
 * that file with the program's password and page size and inserts rows and keys in one
 * transaction. AgainstReference repeats this each iteration, sums wall time, processor time and
 * file size, and reports the sums as means and ratios.
 */
#include "BareInsert.h"

#include "ShippedDatabase.h"
#include "platform/Database.h"
#include "platform/Settings.h"
#include "vouchers/PinRegister.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <ctime>

namespace lv::bench {

namespace {

// Nine columns per voucher slot: slot 0 uses these names unchanged, and slot k adds k to each
// (indexno1, RPin1, ...).
const char* const kSlotColumns[] = {"indexno", "RPin",   "serial", "ldate",  "ltime",
                                    "denom",   "loadby", "counta", "pstatus"};

// Five row columns come first, then nine per slot, with one ? each: two slots give 5 + 18 = 23
// columns and 23 placeholders.
std::string InsertSql(const char* table, int slots)
{
    std::string cols = "tnetwork, indexrt, printedby, rprintedby, lstatus";
    int n = 5;
    for (int k = 0; k < slots; ++k) {
        const std::string s = k ? std::to_string(k) : "";
        for (const char* c : kSlotColumns) {
            cols += std::string(", ") + c + s;
            ++n;
        }
    }
    std::string marks = "?";
    for (int i = 1; i < n; ++i) marks += ", ?";
    return std::string("INSERT INTO ") + table + " (" + cols + ") VALUES (" + marks + ")";
}

BareCell Text(const QString& s) { return {BareCell::Text, 0, s.toStdString()}; }
BareCell Number(long long v) { return {BareCell::Integer, v, {}}; }
BareCell Null() { return {}; }

}  // namespace

std::vector<BareRow> PackedRows(const LoadBatch& batch, const std::vector<ParsedVoucher>& vouchers, int slots)
{
    std::vector<BareRow> rows;
    rows.reserve(vouchers.size() / slots + 1);
    // Each row takes the next `slots` vouchers: 5 vouchers at 2 slots give rows holding vouchers
    // 1–2, 3–4, and 5 with one empty slot.
    for (size_t first = 0; first < vouchers.size(); first += slots) {
        BareRow r{Text(batch.network), Text(batch.indexrt), Text(QStringLiteral("Nil")), Text(QStringLiteral("Nil")),
                  Text(QStringLiteral("Latest"))};
        for (int k = 0; k < slots; ++k) {
            const size_t i = first + k;
            if (i < vouchers.size()) {
                // Running numbers start at 1, so the third voucher gets indexno '<indexrt>-3' and
                // counta 3.
                const long long n = static_cast<long long>(i) + 1;
                r.insert(r.end(),
                         {Text(batch.indexrt + QLatin1Char('-') + QString::number(n)), Text(vouchers[i].pin),
                          Text(vouchers[i].serial), Text(batch.ldate), Text(batch.ltime), Text(vouchers[i].denom),
                          Text(batch.loadby), Number(n), Text(QStringLiteral("Unused"))});
            } else {
                // An empty slot has a null indexno, a single space in RPin and serial, counta 0,
                // and nulls elsewhere.
                r.insert(r.end(), {Null(), Text(QStringLiteral(" ")), Text(QStringLiteral(" ")), Null(), Null(), Null(),
                                   Null(), Number(0), Null()});
            }
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

void CreateBareDatabase(const QString& path)
{
    auto db = Database::Create(path, Settings::DatabasePassword());
    // The schema is cut at each ';', and statements starting with CREATE INDEX (in any case, after
    // trimming) are dropped before the rest is run.
    QStringList statements = ShippedSchema().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QString tablesOnly;
    for (const QString& s : statements)
        if (!s.trimmed().startsWith(QLatin1String("CREATE INDEX"), Qt::CaseInsensitive)) tablesOnly += s + ';';
    db->execScript(tablesOnly);
}

BareKeys KeysOf(const LoadBatch& batch, const std::vector<ParsedVoucher>& vouchers)
{
    BareKeys keys;
    keys.indexrt = batch.indexrt.toUtf8();
    std::vector<RegisterKey> pins, serials;
    for (const ParsedVoucher& v : vouchers) {
        pins.push_back(PinKey(v.pin));
        serials.push_back(SerialKey(batch.network, v.serial));
    }
    // The keys are sorted so the register receives them in its own order; duplicate keys stay in
    // the lists.
    std::sort(pins.begin(), pins.end());
    std::sort(serials.begin(), serials.end());
    for (const RegisterKey& k : pins) keys.pins.push_back(k.bytes());
    for (const RegisterKey& k : serials) keys.serials.push_back(k.bytes());
    return keys;
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Adds seconds and nanoseconds: 2 s and 500,000,000 ns give 2.5.
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double BareInsert(const QString& path, const std::vector<BareTable>& tables, std::string& error, double* cpuSeconds,
                  const BareKeys* keys)
{
    sqlite3* db = nullptr;
    // Only the first engine message is kept. Any failure leaves `error` non-empty, which makes the
    // function return -1.
    auto ok = [&](int rc) {
        if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        if (error.empty()) error = sqlite3_errmsg(db);
        return false;
    };
    // The engine as the program sets it up (Database.cpp): no memory
    // statistics, no lock around every call; a reference that pays for
    // either would flatter the load.
    static const bool noMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)noMemoryStatistics;
    ok(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr));
    const std::string key = Settings::DatabasePassword().toStdString();
    ok(sqlite3_key(db, key.data(), static_cast<int>(key.size())));
    ok(sqlite3_exec(db, "PRAGMA cipher_page_size = 4096", nullptr, nullptr, nullptr));
    // Reads the schema once before the clock starts, so the cost of opening the keyed file stays
    // outside the timed span.
    ok(sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr));

    const double cpu0 = ProcessCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    // IMMEDIATE takes the write lock at once.
    ok(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    for (const BareTable& t : tables) {
        sqlite3_stmt* stmt = nullptr;
        ok(sqlite3_prepare_v2(db, InsertSql(t.name, t.slots).c_str(), -1, &stmt, nullptr));
        for (const BareRow& row : t.rows) {
            // Each row binds every parameter, because sqlite3_reset keeps the previous bindings; a
            // row therefore needs as many cells as InsertSql has columns. SQLITE_STATIC binds
            // texts without copying them, so every cell must outlive its step.
            for (size_t i = 0; i < row.size(); ++i) {
                const BareCell& c = row[i];
                const int p = static_cast<int>(i) + 1;
                if (c.kind == BareCell::Null)
                    sqlite3_bind_null(stmt, p);
                else if (c.kind == BareCell::Integer)
                    sqlite3_bind_int64(stmt, p, c.number);
                else
                    sqlite3_bind_text(stmt, p, c.text.data(), static_cast<int>(c.text.size()), SQLITE_STATIC);
            }
            ok(sqlite3_step(stmt));
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    }
    if (keys) {
        for (const auto& [table, list] :
             {std::pair{"INSERT INTO PinRegister (pin, indexrt, copies) VALUES (?, ?, 1)", &keys->pins},
              std::pair{"INSERT INTO SerialRegister (serial, indexrt, copies) "
                        "VALUES (?, ?, 1)",
                        &keys->serials}}) {
            sqlite3_stmt* stmt = nullptr;
            ok(sqlite3_prepare_v2(db, table, -1, &stmt, nullptr));
            // The batch's indexrt is bound once as parameter 2 and kept across resets, so each
            // insert only rebinds the key.
            ok(sqlite3_bind_text(stmt, 2, keys->indexrt.constData(), int(keys->indexrt.size()), SQLITE_STATIC));
            for (const QByteArray& key : *list) {
                sqlite3_bind_blob(stmt, 1, key.constData(), int(key.size()), SQLITE_STATIC);
                ok(sqlite3_step(stmt));
                sqlite3_reset(stmt);
            }
            sqlite3_finalize(stmt);
        }
    }
    ok(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    // The span ends after COMMIT, so it includes the register inserts and the commit but not the
    // close.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (cpuSeconds) *cpuSeconds = ProcessCpuSeconds() - cpu0;
    sqlite3_close_v2(db);
    return error.empty() ? seconds : -1;
}

void AgainstReference::runReference(benchmark::State& state, const QString& bare, const std::vector<BareTable>& tables)
{
    // The file is made fresh each time, so its size and insert cost carry no rows from an earlier
    // iteration.
    QFile::remove(bare);
    CreateBareDatabase(bare);
    std::string error;
    double cpu = 0;
    const double seconds = BareInsert(bare, tables, error, &cpu);
    if (seconds < 0) state.SkipWithError(error.c_str());
    reference += seconds;
    referenceCpu += cpu;
    referenceBytes += QFileInfo(bare).size();
}

void AgainstReference::report(benchmark::State& state, bool fileSizes) const
{
    // Counters are means per iteration: 6 s of load and 2 s of reference over 3 iterations give
    // load_s 2, bare_s about 0.67 and ratio 3. A ratio reads 0 when its reference sum is 0.
    const double n = static_cast<double>(state.iterations());
    state.counters["load_s"] = load / n;
    state.counters["bare_s"] = reference / n;
    state.counters["ratio"] = reference > 0 ? load / reference : 0;
    state.counters["cpu_ratio"] = referenceCpu > 0 ? loadCpu / referenceCpu : 0;
    if (fileSizes) {
        state.counters["file_MB"] = loadBytes / n / 1e6;
        state.counters["bare_file_MB"] = referenceBytes / n / 1e6;
    }
    state.counters["file_ratio"] = referenceBytes > 0 ? loadBytes / referenceBytes : 0;
}

}  // namespace lv::bench
