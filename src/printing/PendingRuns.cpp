#include "printing/PendingRuns.h"

#include "platform/ProcessIdentity.h"
#include "platform/print/PrintSystem.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <map>

namespace lv::printing {

namespace {

// Stored words of the notes.
const QString kKindPrint = QStringLiteral("print");
const QString kKindReprint = QStringLiteral("reprint");
const QString kOutletPrinter = QStringLiteral("printer");
const QString kOutletFile = QStringLiteral("file");

bool HasNotes(Database& db)
{
    return !db.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'PendingRun'"))
                .empty();
}

WrittenRun ReadRun(Database& db, qint64 id, const QString& kind, const QString& user)
{
    WrittenRun run;
    run.id = id;
    run.kind = kind == kKindReprint ? RunKind::Reprint : RunKind::Print;
    run.user = user;
    const ResultSet ranges = db.query(
        QStringLiteral("SELECT tnetwork, indexrt, fromno, tono FROM PendingRunVouchers WHERE run = ? ORDER BY rowid"),
        {id});
    for (int r = 0; r < ranges.size(); ++r) {
        const QString network = ranges.text(r, QStringLiteral("tnetwork"));
        const QString batch = ranges.text(r, QStringLiteral("indexrt"));
        for (qint64 n = ranges.integer(r, QStringLiteral("fromno")); n <= ranges.integer(r, QStringLiteral("tono"));
             ++n)
            run.vouchers.push_back({network, batch, n});
    }
    return run;
}

void DeleteNote(Database& db, qint64 id)
{
    db.exec(QStringLiteral("DELETE FROM PendingRunVouchers WHERE run = ?"), {id});
    db.exec(QStringLiteral("DELETE FROM PendingRun WHERE id = ?"), {id});
}

// Our private export files in `folder` that no open note names: a copy of the
// program killed before its note was committed (an empty file), or after its
// note was released and before the file went. Neither can still take a name:
// a running copy whose file goes from under it fails to publish and lets its
// run go.
void RemoveLeftoverFiles(Database& db, const QString& folder, const QString& keep)
{
    const QDir dir(folder);
    const QStringList leftovers =
        dir.entryList({kStagingPrefix + QLatin1Char('*') + kStagingSuffix}, QDir::Files | QDir::Hidden);
    if (leftovers.isEmpty()) return;
    QStringList named;
    if (HasNotes(db)) {
        const ResultSet notes =
            db.query(QStringLiteral("SELECT staging FROM PendingRun WHERE outlet = ?"), {kOutletFile});
        for (int r = 0; r < notes.size(); ++r)
            named << QFileInfo(notes.text(r, QStringLiteral("staging"))).absoluteFilePath();
    }
    for (const QString& name : leftovers) {
        const QString path = QFileInfo(dir.filePath(name)).absoluteFilePath();
        if (path != keep && !named.contains(path)) QFile::remove(path);
    }
}

enum class Where { Left, Stayed, Unknown };

// Whether a run that was written down reached where it was going.
Where WhereItWent(const ResultSet& notes, int r)
{
    const QString outlet = notes.text(r, QStringLiteral("outlet"));
    if (outlet == kOutletFile) {
        const QString staging = notes.text(r, QStringLiteral("staging"));
        if (staging.isEmpty()) return Where::Left;
        // The private file is renamed to the chosen name in one step: while it
        // is there under its own name, the run never took the chosen one.
        const QFileInfo file(staging);
        if (!file.absoluteDir().exists()) return Where::Unknown;  // a drive not there now
        return file.exists() ? Where::Stayed : Where::Left;
    }
    const print::JobSearch search = print::FindJobs(notes.text(r, QStringLiteral("jobname")));
    if (!search.asked) return Where::Unknown;
    return search.jobIds.isEmpty() ? Where::Stayed : Where::Left;
}

}  // namespace

QString PendingRunSchema()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS PendingRun (\n"
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
        "  jobname TEXT NOT NULL UNIQUE,\n"
        "  runkind TEXT NOT NULL,\n"
        "  username TEXT NOT NULL,\n"
        "  outlet TEXT NOT NULL,\n"
        "  target TEXT NOT NULL,\n"
        "  staging TEXT NOT NULL,\n"
        "  owner TEXT NOT NULL,\n"
        "  written TEXT NOT NULL\n"
        ");\n"
        "CREATE TABLE IF NOT EXISTS PendingRunVouchers (\n"
        "  run INTEGER NOT NULL,\n"
        "  tnetwork TEXT COLLATE NOCASE NOT NULL,\n"
        "  indexrt TEXT COLLATE NOCASE NOT NULL,\n"
        "  fromno INTEGER NOT NULL,\n"
        "  tono INTEGER NOT NULL\n"
        ");\n"
        "CREATE INDEX IF NOT EXISTS PendingRunVouchers_run ON PendingRunVouchers (run);\n");
}

QString UniqueJobName(const QString& caption)
{
    const quint64 token = QRandomGenerator::system()->generate64();
    return caption + QStringLiteral(" #") + QStringLiteral("%1").arg(token, 16, 16, QLatin1Char('0'));
}

WrittenRun WriteDownRun(Database& db, RunKind kind, const std::vector<VoucherKey>& vouchers, const QString& user,
                        const QString& jobName, const RunExit& exit)
{
    // Runs of consecutive numbers: a whole-stock run is a handful of them.
    std::map<std::pair<QString, QString>, std::vector<qint64>> byBatch;
    for (const VoucherKey& v : vouchers) byBatch[{v.network, v.batch}].push_back(v.number);
    if (!exit.staging.isEmpty()) {
        const QFileInfo staging(exit.staging);
        RemoveLeftoverFiles(db, staging.absolutePath(), staging.absoluteFilePath());
    }

    Transaction tx(db);
    db.execScript(PendingRunSchema());
    db.exec(
        QStringLiteral("INSERT INTO PendingRun (jobname, runkind, username, outlet, target, staging, owner, written) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {jobName, kind == RunKind::Reprint ? kKindReprint : kKindPrint, user,
         exit.how == PreviewOutcome::Exported ? kOutletFile : kOutletPrinter, exit.target, exit.staging,
         ThisProcessIdentity(), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
    WrittenRun run;
    run.id = db.lastInsertRowId();
    run.kind = kind;
    run.user = user;
    run.vouchers = vouchers;
    const QString insert =
        QStringLiteral("INSERT INTO PendingRunVouchers (run, tnetwork, indexrt, fromno, tono) VALUES (?, ?, ?, ?, ?)");
    for (auto& [key, numbers] : byBatch) {
        std::sort(numbers.begin(), numbers.end());
        size_t first = 0;
        for (size_t i = 1; i <= numbers.size(); ++i) {
            if (i < numbers.size() && numbers[i] <= numbers[i - 1] + 1) continue;
            db.exec(insert, {run.id, key.first, key.second, numbers[first], numbers[i - 1]});
            first = i;
        }
    }
    tx.commit();
    return run;
}

int CloseRun(Database& db, const WrittenRun& run)
{
    Transaction tx(db);
    const int recorded = run.kind == RunKind::Reprint ? StampVouchersReprintedWithin(db, run.vouchers, run.user)
                                                      : MarkVouchersPrintedWithin(db, run.vouchers, run.user);
    DeleteNote(db, run.id);
    tx.commit();
    return recorded;
}

void ReleaseRun(Database& db, qint64 id)
{
    Transaction tx(db);
    DeleteNote(db, id);
    tx.commit();
}

Settled SettleOpenRuns(Database& db)
{
    Settled settled;
    if (!HasNotes(db)) return settled;
    const ResultSet notes = db.query(
        QStringLiteral("SELECT id, jobname, runkind, username, outlet, staging, owner FROM PendingRun ORDER BY id"));
    for (int r = 0; r < notes.size(); ++r) {
        const ProcessState owner = StateOfProcess(notes.text(r, QStringLiteral("owner")));
        // Another copy may be between writing its run down and sending it.
        if (owner == ProcessState::Running || owner == ProcessState::Elsewhere) {
            ++settled.open;
            continue;
        }
        const qint64 id = notes.integer(r, QStringLiteral("id"));
        switch (WhereItWent(notes, r)) {
        case Where::Unknown:
            ++settled.open;
            break;
        case Where::Left:
            CloseRun(db, ReadRun(db, id, notes.text(r, QStringLiteral("runkind")),
                                 notes.text(r, QStringLiteral("username"))));
            ++settled.recorded;
            break;
        case Where::Stayed:
            ReleaseRun(db, id);
            // Only now: were it removed first, a crash before the release
            // would make the run look published.
            if (notes.text(r, QStringLiteral("outlet")) == kOutletFile)
                QFile::remove(notes.text(r, QStringLiteral("staging")));
            ++settled.released;
            break;
        }
    }
    return settled;
}

Settled SettleOpenRunsOrLog(Database& db)
{
    try {
        return SettleOpenRuns(db);
    } catch (const DbError& e) {
        qWarning().noquote() << "Runs written down before they left could not be settled now:" << e.description();
        return {};
    }
}

std::vector<HeldRange> HeldBackVouchers(Database& db, const QString& network)
{
    std::vector<HeldRange> held;
    if (!HasNotes(db)) return held;
    const ResultSet ranges = db.query(
        QStringLiteral("SELECT v.indexrt, v.fromno, v.tono FROM PendingRunVouchers v JOIN PendingRun r ON r.id = v.run "
                       "WHERE r.runkind = ? AND v.tnetwork = ?"),
        {kKindPrint, network});
    for (int r = 0; r < ranges.size(); ++r)
        held.push_back({ranges.text(r, QStringLiteral("indexrt")), ranges.integer(r, QStringLiteral("fromno")),
                        ranges.integer(r, QStringLiteral("tono"))});
    return held;
}

bool IsHeldBack(const std::vector<HeldRange>& held, const QString& batch, qint64 number)
{
    return std::any_of(held.begin(), held.end(), [&](const HeldRange& h) {
        return number >= h.from && number <= h.to && h.batch.compare(batch, Qt::CaseInsensitive) == 0;
    });
}

}  // namespace lv::printing
