// The load the shop waits for: a PIN file loaded through the loading window
// itself (offscreen), timed from the operator's Yes to the end of the load,
// each in a fresh process, beside the bare insert of the same whole rows
// (BareInsert.h), also in a fresh process. Each round times the two back to
// back, taking turns at going first; the counters give the median ratio of
// the rounds and the worst.
//
// The window loads run in children of this program: `--child window ...` and
// `--child bare ...` each time one load and print "seconds cpu_seconds rows".
#include "BareInsert.h"
#include "BenchSupport.h"

#include "ShippedDatabase.h"
#include "controls/kvbutton/KvButton.h"
#include "loading/NewPinLoader.h"
#include "loading/NewPinParser.h"
#include "loading/PinLoad.h"
#include "loading/PinParsing.h"
#include "loading/PinReading.h"
#include "loading/Mtn17LoadingWindow.h"
#include "loading/LoadingWindow.h"
#include "platform/Database.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "session/Shared.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <tuple>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// What a file is loaded as, and through which window.
enum class Kind { Airtel, Mtn, Mtn17 };

const char* kindName(Kind k)
{
    switch (k) {
    case Kind::Airtel:
        return "airtel";
    case Kind::Mtn:
        return "mtn";
    case Kind::Mtn17:
        return "mtn17";
    }
    return "";
}

std::optional<Kind> kindOf(const char* name)
{
    for (Kind k : {Kind::Airtel, Kind::Mtn, Kind::Mtn17})
        if (std::strcmp(name, kindName(k)) == 0) return k;
    return std::nullopt;
}

QString networkOf(Kind k) { return k == Kind::Airtel ? QStringLiteral("AIRTEL") : QStringLiteral("MTN"); }

QByteArray lineOf(Kind k, int n)
{
    switch (k) {
    case Kind::Airtel:
        return QStringLiteral("%1,%2,%3,00000,31/12/2027")
            .arg(7000000000000000LL + 7919LL * n, 16, 10, QLatin1Char('0'))
            .arg(n, 14, 10, QLatin1Char('0'))
            .arg(n % 3 ? QStringLiteral("0000100") : QStringLiteral("0001500"))
            .toLatin1();
    case Kind::Mtn:
        return QStringLiteral("%1%2%3DP")
            .arg(n, 16, 10, QLatin1Char('0'))
            .arg(3141592653LL * n % 99999999999999999LL, 17, 10, QLatin1Char('0'))
            .arg(n % 3 ? QStringLiteral("000000100") : QStringLiteral("000001500"))
            .toLatin1();
    case Kind::Mtn17:
        return QByteArray::number(1000000000000000LL + n) + QByteArray::number(10000000000000000LL + 7919LL * n) +
               "000000100"
               "01";
    }
    return {};
}

// Lines first..first+count-1: every PIN and serial of its own.
void writePinFile(const QString& path, Kind k, int count, int first = 1)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray buf;
    for (int n = first; n < first + count; ++n) {
        buf += lineOf(k, n) + "\r\n";
        if (buf.size() > (1 << 20)) {
            f.write(buf);
            buf.clear();
        }
    }
    f.write(buf);
}

void syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// ---- the children ----------------------------------------------------------

// Says Yes to the confirmation and notes when; notes any other message, which
// means the load did not go as a shop's would.
class AnsweringYes : public lv::bench::QuietInteraction {
public:
    std::optional<Clock::time_point> yesAt;
    double cpuAtYes = 0;
    QString unexpected;
    lv::MsgResult Message(const QString& text, lv::MsgIcon icon, lv::MsgButtons buttons, const QString&,
                          QWidget*) override
    {
        if (icon == lv::MsgIcon::Question && buttons == lv::MsgButtons::YesNo && !yesAt) {
            cpuAtYes = lv::bench::ProcessCpuSeconds();
            yesAt = Clock::now();
            return lv::MsgResult::Yes;
        }
        if (unexpected.isEmpty()) unexpected = text;
        return lv::MsgResult::Ok;
    }
};

template <typename Window>
int windowLoad(Window& w, QRadioButton* network, AnsweringYes& ui, const QString& pinFile, const QString& index)
{
    w.Text1->setText(pinFile);
    network->setChecked(true);
    w.Text2->setText(index);
    w.Check1->setChecked(true);
    Q_EMIT w.kvbutton1->Click();
    w.waitForLoad();
    const auto end = Clock::now();
    const double cpu = lv::bench::ProcessCpuSeconds();
    if (!ui.yesAt || !ui.unexpected.isEmpty()) {
        std::fprintf(stderr, "the load was not confirmed or went wrong: %s\n", qPrintable(ui.unexpected));
        return 1;
    }
    const double seconds = std::chrono::duration<double>(end - *ui.yesAt).count();
    auto db = lv::Database::Open(lv::DatabaseFilePath(), lv::Settings::DatabasePassword());
    const qint64 rows =
        db->query(QStringLiteral("SELECT count(*) AS n FROM LoadedPin")).integer(0, QStringLiteral("n"));
    std::printf("%.6f %.6f %lld\n", seconds, cpu - ui.cpuAtYes, static_cast<long long>(rows));
    return 0;
}

// `window <folder> <kind> <pins> <index>`: the folder's Velmar.accdb is the
// program's database.
int windowChild(int argc, char** argv)
{
    if (argc < 7) return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lv::SetProgramFolder(QString::fromLocal8Bit(argv[3]));
    const auto kind = kindOf(argv[4]);
    const QString pins = QString::fromLocal8Bit(argv[5]);
    const QString index = QString::fromLocal8Bit(argv[6]);
    AnsweringYes ui;
    lv::SetInteraction(&ui);
    const lv::Session session = lv::SharedSession(QStringLiteral("ZAV"), QStringLiteral("Admin"));
    int rc = 2;
    if (kind == Kind::Mtn17) {
        lv::Mtn17LoadingWindow w(session);
        rc = windowLoad(w, w.OptMtn, ui, pins, index);
    } else if (kind) {
        lv::LoadingWindow w(session);
        rc = windowLoad(w, kind == Kind::Airtel ? w.OptAir : w.OptMtn, ui, pins, index);
    }
    lv::DbConnection->close();
    return rc;
}

// The vouchers a load of the file stores, as the loader of `kind` cuts them.
std::vector<lv::ParsedVoucher> vouchersOf(Kind kind, const QString& path)
{
    lv::PinFile file(path);
    const QString network = networkOf(kind);
    std::vector<lv::ParsedVoucher> vouchers;
    QString denom;
    while (!file.AtEnd()) {
        if (kind == Kind::Mtn17) {
            vouchers.push_back(lv::ParseNewPinRecord(network, file.ReadPinLine(), lv::NewPinMode::LoadAll).voucher);
            continue;
        }
        const QString unit = lv::ReadsByItem(network) ? file.ReadMtnItem() : file.ReadPinLine();
        if (auto v = lv::ParseUnit(network, unit, denom)) vouchers.push_back(*v);
    }
    return vouchers;
}

lv::LoadBatch benchBatch(Kind kind, const QString& index)
{
    return {networkOf(kind), index, QStringLiteral("14/12/2026"), QStringLiteral("03:15:40 PM"), QStringLiteral("ZAV")};
}

std::vector<lv::bench::BareTable> tablesOf(Kind kind, const lv::LoadBatch& batch,
                                           const std::vector<lv::ParsedVoucher>& vouchers)
{
    std::vector<lv::bench::BareTable> tables{{"LoadedPin", 2, lv::bench::PackedRows(batch, vouchers, 2)}};
    if (kind != Kind::Mtn17) {
        tables.push_back({"LoadedPin_Suppl", 3, lv::bench::PackedRows(batch, vouchers, 3)});
        tables.push_back({"LoadedPin_Suppl_2", 4, lv::bench::PackedRows(batch, vouchers, 4)});
    }
    return tables;
}

// `bare <folder> <kind> <pins> [<base>]`: the rows a load of the file stores,
// inserted into a new bare database in the folder; with a base (a bare
// database whose register holds older keys), into a copy of it, with the
// keys the load adds to the register.
int bareChild(int argc, char** argv)
{
    if (argc < 6) return 2;
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const auto kind = kindOf(argv[4]);
    if (!kind) return 2;
    const bool keyed = argc > 6;
    const lv::LoadBatch batch = benchBatch(*kind, QStringLiteral("BENCH1"));
    const std::vector<lv::ParsedVoucher> vouchers = vouchersOf(*kind, QString::fromLocal8Bit(argv[5]));
    const std::vector<lv::bench::BareTable> tables = tablesOf(*kind, batch, vouchers);
    const lv::bench::BareKeys keys = keyed ? lv::bench::KeysOf(batch, vouchers) : lv::bench::BareKeys{};
    const QString bare = folder + QStringLiteral("/bare.accdb");
    QFile::remove(bare);
    if (keyed)
        QFile::copy(QString::fromLocal8Bit(argv[6]), bare);
    else
        lv::bench::CreateBareDatabase(bare);
    syncFile(bare);
    std::string error;
    double cpu = 0;
    const double seconds = lv::bench::BareInsert(bare, tables, error, &cpu, keyed ? &keys : nullptr);
    if (seconds < 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%.6f %.6f %zu\n", seconds, cpu, tables.front().rows.size());
    QFile::remove(bare);
    return 0;
}

// `function <folder> <kind> <pins> <index>`: the function the window's worker
// calls, on this thread, with no window: what the window adds shows beside it.
int functionChild(int argc, char** argv)
{
    if (argc < 7) return 2;
    lv::SetProgramFolder(QString::fromLocal8Bit(argv[3]));
    const auto kind = kindOf(argv[4]);
    if (!kind) return 2;
    auto db = lv::Database::Open(lv::DatabaseFilePath(), lv::Settings::DatabasePassword());
    db->query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    const lv::LoadBatch batch{networkOf(*kind), QString::fromLocal8Bit(argv[6]), QStringLiteral("14/12/2026"),
                              QStringLiteral("03:15:40 PM"), QStringLiteral("ZAV")};
    const double cpu0 = lv::bench::ProcessCpuSeconds();
    const auto t0 = Clock::now();
    lv::PinFile file(QString::fromLocal8Bit(argv[5]));
    qint64 stored = 0;
    if (*kind == Kind::Mtn17) {
        lv::NewPinLoader loader(*db);
        stored = loader.LoadAllPins(lv::NewPinSource(batch.network, file), batch).stored;
    } else {
        lv::PinLoadRequest request;
        request.batch = batch;
        stored = lv::LoadPinFile(*db, file, request).stored;
    }
    if (stored == 0) return 1;
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = lv::bench::ProcessCpuSeconds() - cpu0;
    const qint64 rows =
        db->query(QStringLiteral("SELECT count(*) AS n FROM LoadedPin")).integer(0, QStringLiteral("n"));
    std::printf("%.6f %.6f %lld\n", seconds, cpu, static_cast<long long>(rows));
    return 0;
}

// ---- the parent -------------------------------------------------------------

struct ChildTime {
    double seconds = -1, cpu = 0;
    long long rows = 0;
};

// Runs this program again with `args` and reads what it printed.
ChildTime runChild(const std::vector<std::string>& args)
{
    std::vector<std::string> all{"/proc/self/exe", "--child"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; rc == 0 && (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    ChildTime t;
    if (std::sscanf(text.c_str(), "%lf %lf %lld", &t.seconds, &t.cpu, &t.rows) != 3) return {};
    return t;
}

struct Files {
    std::unique_ptr<lv::bench::BenchFolder> folder;
    QString shipped, pins;
};

// A file of lines first..first+count-1 beside a shipped database.
Files& filesFor(Kind kind, int count, int first = 1)
{
    static std::map<std::tuple<int, int, int>, Files> made;
    Files& f = made[{static_cast<int>(kind), count, first}];
    if (f.folder) return f;
    f.folder = std::make_unique<lv::bench::BenchFolder>();
    f.shipped = f.folder->file(QStringLiteral("shipped.accdb"));
    QFile::rename(f.folder->file(QStringLiteral("Velmar.accdb")), f.shipped);
    f.pins = f.folder->file(QStringLiteral("pins.txt"));
    writePinFile(f.pins, kind, count, first);
    return f;
}

// `database` copied in as the folder's Velmar.accdb, on disk before the clock
// starts (the kernel writing back a copy of 200 MB would otherwise be timed).
void installDatabase(const QString& folder, const QString& database)
{
    const QString program = folder + QStringLiteral("/Velmar.accdb");
    QFile::remove(program);
    QFile::copy(database, program);
    syncFile(program);
}

ChildTime windowRun(const QString& folder, Kind kind, const QString& pins, const QString& index)
{
    return runChild({"window", folder.toStdString(), kindName(kind), pins.toStdString(), index.toStdString()});
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Rounds of a load beside its reference, each pair timed back to back and
// taking turns at going first (so that neither always meets the disk still
// busy with the other); reported as medians and the worst round.
struct Rounds {
    std::vector<double> measured, reference, ratios, cpuRatios;

    template <typename Measured, typename Reference>
    void run(Measured&& m, Reference&& r)
    {
        if (measured.size() % 2 == 0) {
            m();
            r();
        } else {
            r();
            m();
        }
    }
    void add(benchmark::State& state, const ChildTime& m, const ChildTime& r)
    {
        state.SetIterationTime(m.seconds);
        measured.push_back(m.seconds);
        reference.push_back(r.seconds);
        ratios.push_back(m.seconds / r.seconds);
        cpuRatios.push_back(r.cpu > 0 ? m.cpu / r.cpu : 0);
    }
    void report(benchmark::State& state, const char* measuredName, const char* referenceName) const
    {
        state.counters[measuredName] = median(measured);
        state.counters[referenceName] = median(reference);
        state.counters["ratio"] = median(ratios);
        state.counters["worst_ratio"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
        state.counters["cpu_ratio"] = median(cpuRatios);
    }
};

// Rounds of a load beside two references, the bare insert that adds the
// same keys to the register and the plain bare insert, each in a child of
// its own; the three take turns at going first. Reported as medians, and
// the worst round of the ratio to the keyed reference.
struct KeyedRounds {
    std::vector<double> loadS, keyedS, bareS, ratios, plainRatios, keyCosts, cpuRatios;
    int round = 0;

    void run(std::vector<std::function<void()>> runs)
    {
        std::rotate(runs.begin(), runs.begin() + round++ % 3, runs.end());
        for (auto& r : runs) r();
    }
    void add(benchmark::State& state, const ChildTime& load, const ChildTime& keyed, const ChildTime& bare)
    {
        state.SetIterationTime(load.seconds);
        loadS.push_back(load.seconds);
        keyedS.push_back(keyed.seconds);
        bareS.push_back(bare.seconds);
        ratios.push_back(load.seconds / keyed.seconds);
        plainRatios.push_back(load.seconds / bare.seconds);
        keyCosts.push_back(keyed.seconds / bare.seconds);
        cpuRatios.push_back(keyed.cpu > 0 ? load.cpu / keyed.cpu : 0);
    }
    void report(benchmark::State& state, int count, Kind kind) const
    {
        state.counters["load_s"] = median(loadS);
        state.counters["keyed_bare_s"] = median(keyedS);
        state.counters["bare_s"] = median(bareS);
        state.counters["ratio"] = median(ratios);
        state.counters["worst_ratio"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
        state.counters["plain_ratio"] = median(plainRatios);
        state.counters["key_cost"] = median(keyCosts);
        state.counters["cpu_ratio"] = median(cpuRatios);
        state.SetItemsProcessed(state.iterations() * count);
        state.SetLabel(kindName(kind));
    }
};

// A file loaded through the window into the shipped database, against two
// references in fresh processes: the bare insert of the same rows that also
// adds the load's keys to an empty register (the uniqueness key at its own
// least cost: sorted), and the plain bare insert. The rounds take turns at
// which goes first. ratio is against the keyed reference, plain_ratio against
// the plain one; medians, and the worst round of the first.
void BM_WindowLoad(benchmark::State& state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    Files& f = filesFor(kind, count);
    const QString folder = f.folder->path();
    // A bare database whose register is empty: the keyed reference starts from a copy of it.
    const QString keyedBase = f.folder->file(QStringLiteral("keyed-empty.accdb"));
    if (!QFile::exists(keyedBase)) lv::bench::CreateBareDatabase(keyedBase);
    KeyedRounds rounds;
    const long long rows = (count + 1) / 2;
    for (auto _ : state) {
        ChildTime load, keyed, bare;
        rounds.run({[&] {
                        installDatabase(folder, f.shipped);
                        load = windowRun(folder, kind, f.pins, QStringLiteral("BENCH1"));
                    },
                    [&] {
                        keyed = runChild({"bare", folder.toStdString(), kindName(kind), f.pins.toStdString(),
                                          keyedBase.toStdString()});
                    },
                    [&] { bare = runChild({"bare", folder.toStdString(), kindName(kind), f.pins.toStdString()}); }});
        if (load.seconds < 0 || load.rows != rows || keyed.seconds <= 0 || keyed.rows != rows || bare.seconds <= 0 ||
            bare.rows != rows) {
            state.SkipWithError("a load did not store every voucher");
            break;
        }
        rounds.add(state, load, keyed, bare);
    }
    rounds.report(state, count, kind);
}
BENCHMARK(BM_WindowLoad)
    ->Args({static_cast<int>(Kind::Airtel), 500000})
    ->Args({static_cast<int>(Kind::Mtn), 500000})
    ->Args({static_cast<int>(Kind::Mtn17), 500000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// 50,000 and 200,000 AIRTEL PINs loaded through the window beside 500,000
// older (printed) vouchers of the same network, against the same load into
// an empty database.
// With `latest` set, the 500,000 are the network's latest batch instead, which
// the load turns "Older" first.
void BM_WindowLoadBesideOlderStock(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool latest = state.range(1) != 0;
    Files& stock = filesFor(Kind::Airtel, 500000);
    // PINs of their own: a PIN the stock holds is not stored again.
    Files& f = filesFor(Kind::Airtel, count, 500001);
    const QString folder = f.folder->path();
    const QString older = stock.folder->file(latest ? QStringLiteral("latest.accdb") : QStringLiteral("older.accdb"));
    if (!QFile::exists(older)) {
        installDatabase(stock.folder->path(), stock.shipped);
        if (windowRun(stock.folder->path(), Kind::Airtel, stock.pins, QStringLiteral("OLDER")).rows != 250000) {
            state.SkipWithError("the older stock did not load");
            return;
        }
        const QString loaded = stock.folder->file(QStringLiteral("Velmar.accdb"));
        {
            auto db = lv::Database::Open(loaded, lv::Settings::DatabasePassword());
            lv::Transaction tx(*db);
            if (!latest) db->exec(QStringLiteral("UPDATE LoadedPin SET lstatus = 'Older'"));
            for (const char* t : {"LoadedPin", "LoadedPin_Suppl", "LoadedPin_Suppl_2"})
                db->exec(
                    QStringLiteral("UPDATE %1 SET pstatus = 'Printed', pstatus1 = 'Printed'").arg(QLatin1String(t)));
            tx.commit();
        }
        QFile::rename(loaded, older);
    }
    Rounds rounds;
    const long long rows = (count + 1) / 2;
    for (auto _ : state) {
        ChildTime beside, empty;
        rounds.run(
            [&] {
                installDatabase(folder, older);
                beside = windowRun(folder, Kind::Airtel, f.pins, QStringLiteral("BENCH2"));
            },
            [&] {
                installDatabase(folder, f.shipped);
                empty = windowRun(folder, Kind::Airtel, f.pins, QStringLiteral("BENCH2"));
            });
        if (beside.seconds < 0 || empty.seconds <= 0 || empty.rows != rows || beside.rows != rows + 250000) {
            state.SkipWithError("a load did not store every voucher");
            break;
        }
        rounds.add(state, beside, empty);
    }
    rounds.report(state, "beside_s", "empty_s");
}
BENCHMARK(BM_WindowLoadBesideOlderStock)
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// A PIN is stored once: 500,000 PINs loaded through the function the
// window's worker calls, in a fresh process, beside 500,000 older PINs the
// database holds (printed), against two references in fresh processes: the
// bare insert of the same rows that also adds the same keys to the same
// register beside the same older keys (the uniqueness key at its own least
// cost: sorted), and the plain bare insert. The rounds take turns at which
// goes first; medians and the worst round are reported.
struct Beside {
    std::unique_ptr<lv::bench::BenchFolder> folder;
    QString pins, older, keyedBase;
};

Beside& besideOlderPins(Kind kind, int count)
{
    static std::map<std::pair<int, int>, Beside> made;
    Beside& b = made[{static_cast<int>(kind), count}];
    if (b.folder) return b;
    b.folder = std::make_unique<lv::bench::BenchFolder>();
    const QString folder = b.folder->path();
    const QString shipped = b.folder->file(QStringLiteral("shipped.accdb"));
    QFile::rename(b.folder->file(QStringLiteral("Velmar.accdb")), shipped);
    b.pins = b.folder->file(QStringLiteral("pins.txt"));
    writePinFile(b.pins, kind, count);
    const QString olderPins = b.folder->file(QStringLiteral("older.txt"));
    writePinFile(olderPins, kind, count, count + 1);

    // The older PINs loaded as the program loads them, then printed, their
    // batch no longer the newest (turning a newest batch older is a cost of
    // its own, measured by BM_WindowLoadBesideOlderStock).
    installDatabase(folder, shipped);
    const ChildTime loaded =
        runChild({"function", folder.toStdString(), kindName(kind), olderPins.toStdString(), "OLDER"});
    if (loaded.seconds < 0) return b;
    b.older = b.folder->file(QStringLiteral("older.accdb"));
    {
        auto db = lv::Database::Open(b.folder->file(QStringLiteral("Velmar.accdb")), lv::Settings::DatabasePassword());
        lv::Transaction tx(*db);
        db->exec(QStringLiteral("UPDATE LoadedPin SET lstatus = 'Older'"));
        for (const char* t : {"LoadedPin", "LoadedPin_Suppl", "LoadedPin_Suppl_2"})
            db->exec(QStringLiteral("UPDATE %1 SET pstatus = 'Printed', pstatus1 = 'Printed'").arg(QLatin1String(t)));
        tx.commit();
    }
    QFile::rename(b.folder->file(QStringLiteral("Velmar.accdb")), b.older);

    // The same older keys in the bare reference's register.
    b.keyedBase = b.folder->file(QStringLiteral("keyed-base.accdb"));
    lv::bench::CreateBareDatabase(b.keyedBase);
    const lv::LoadBatch olderBatch = benchBatch(kind, QStringLiteral("OLDER"));
    const lv::bench::BareKeys olderKeys = lv::bench::KeysOf(olderBatch, vouchersOf(kind, olderPins));
    std::string error;
    if (lv::bench::BareInsert(b.keyedBase, {}, error, nullptr, &olderKeys) < 0) b.older.clear();
    return b;
}

void BM_LoadBesideOlderPins(benchmark::State& state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    Beside& b = besideOlderPins(kind, count);
    if (b.older.isEmpty()) {
        state.SkipWithError("the older PINs did not load");
        return;
    }
    const std::string folder = b.folder->path().toStdString();
    KeyedRounds rounds;
    for (auto _ : state) {
        ChildTime load, keyed, bare;
        rounds.run({[&] {
                        installDatabase(b.folder->path(), b.older);
                        load = runChild({"function", folder, kindName(kind), b.pins.toStdString(), "BENCH1"});
                    },
                    [&] {
                        keyed =
                            runChild({"bare", folder, kindName(kind), b.pins.toStdString(), b.keyedBase.toStdString()});
                    },
                    [&] { bare = runChild({"bare", folder, kindName(kind), b.pins.toStdString()}); }});
        if (load.seconds <= 0 || keyed.seconds <= 0 || bare.seconds <= 0) {
            state.SkipWithError("a load did not store every voucher");
            break;
        }
        rounds.add(state, load, keyed, bare);
    }
    rounds.report(state, count, kind);
}
BENCHMARK(BM_LoadBesideOlderPins)
    ->Args({static_cast<int>(Kind::Airtel), 500000})
    ->Args({static_cast<int>(Kind::Mtn), 500000})
    ->Args({static_cast<int>(Kind::Mtn17), 500000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0) {
        if (std::strcmp(argv[2], "window") == 0) return windowChild(argc, argv);
        if (std::strcmp(argv[2], "bare") == 0) return bareChild(argc, argv);
        if (std::strcmp(argv[2], "function") == 0) return functionChild(argc, argv);
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
