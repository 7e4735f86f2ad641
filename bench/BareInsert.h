#pragma once
// The physical yardstick of a load: the same whole rows written straight
// through the engine into the shipped tables without any index, in one
// transaction, one prepared statement per table, texts bound without copies,
// keyed and paged as the program keys its files.
#include "loading/PinParsing.h"
#include "loading/VoucherPacking.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace lv::bench {

struct BareCell {
    enum Kind { Null, Integer, Text } kind = Null;
    long long number = 0;
    std::string text;
};
using BareRow = std::vector<BareCell>;

struct BareTable {
    const char* name;
    int slots;
    std::vector<BareRow> rows;
};

// The rows a load of `vouchers` (running numbers 1, 2, ...) stores in a table
// of `slots` vouchers a row, every column the load writes.
std::vector<BareRow> PackedRows(const LoadBatch& batch, const std::vector<ParsedVoucher>& vouchers, int slots);

// A new keyed database file with the shipped tables and no index at all.
void CreateBareDatabase(const QString& path);

// The keys a load of the vouchers adds to the register of PINs
// (PinRegister.h), each list in the register's own order: the uniqueness
// key a load keeps, at its least cost.
struct BareKeys {
    std::vector<QByteArray> pins, serials;
    QByteArray indexrt;
};
BareKeys KeysOf(const LoadBatch& batch, const std::vector<ParsedVoucher>& vouchers);

// Inserts the rows, and the keys when given, in one transaction; returns the
// seconds from BEGIN to COMMIT, or a negative number when the engine refused
// something (its text in `error`). `cpuSeconds` receives the processor time
// the process spent in the same span.
double BareInsert(const QString& path, const std::vector<BareTable>& tables, std::string& error,
                  double* cpuSeconds = nullptr, const BareKeys* keys = nullptr);

// Processor time of this process so far. On a machine shared with other work
// the wall times swing with the others' disk use; the processor time of the
// same span does much less, so the benchmarks print both ratios.
double ProcessCpuSeconds();

// A load measured against the reference in the same run: each iteration adds
// its load, then runs the reference on the same rows; the ratios are reported
// as the benchmark's counters.
struct AgainstReference {
    double load = 0, loadCpu = 0, loadBytes = 0;
    double reference = 0, referenceCpu = 0, referenceBytes = 0;

    // Inserts `tables` into a fresh `bare` file and adds its time and size;
    // marks the benchmark failed when the engine refuses.
    void runReference(benchmark::State& state, const QString& bare, const std::vector<BareTable>& tables);
    // load_s, bare_s, ratio, cpu_ratio, file_ratio (and the file sizes when asked).
    void report(benchmark::State& state, bool fileSizes = false) const;
};

}  // namespace lv::bench
