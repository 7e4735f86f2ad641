#include "printing/PendingRuns.h"

#include "platform/DurableFile.h"
#include "platform/ProcessIdentity.h"
#include "platform/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <functional>
#include <map>

namespace lv::printing {

namespace {

// Stored words of the notes.
const QString kKindPrint = QStringLiteral("print");
const QString kKindReprint = QStringLiteral("reprint");
const QString kOutletPrinter = QStringLiteral("printer");
const QString kOutletFile = QStringLiteral("file");

// A file run whose file is not whole yet keeps this size.
constexpr qint64 kFileNotWhole = -1;

// Columns later programs added to the note tables; an older database gets
// them the first time a note is written in it.
struct AddedColumn {
    const char* table;
    const char* column;
    const char* declaration;
};
constexpr AddedColumn kAddedColumns[] = {
    {"PendingRun", "releasing", "INTEGER NOT NULL DEFAULT 0"},
    {"PendingRun", "filesize", "INTEGER"},
    {"PendingRun", "filedigest", "TEXT"},
    {"PendingRunVouchers", "digest", "TEXT"},
    {"PendingRun", "claimed", "TEXT"},
    {"SettledRun", "machine", "TEXT"},
    {"PendingRun", "lease", "INTEGER NOT NULL DEFAULT 0"},
    {"PendingRun", "printsystem", "TEXT"},
    {"PendingRun", "computer", "TEXT"},
    {"PendingRun", "computername", "TEXT"},
    {"PendingRun", "heldjob", "INTEGER NOT NULL DEFAULT 0"},
    {"PendingRun", "sentjob", "INTEGER"},
    {"SettledRun", "afterwards", "TEXT"},
};

bool HasNotes(Database& db)
{
    return !db.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'PendingRun'"))
                .empty();
}

// How long what became of a note is kept for a copy still asking about it.
constexpr int kDecisionsKeptDays = 30;

const QString kDecidedRecorded = QStringLiteral("recorded");
const QString kDecidedReleased = QStringLiteral("released");

QString UtcNow() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }

// What became of note `id`, for a second copy answering about it later;
// inside the caller's transaction. A decision, once noted, is never
// rewritten: a copy that decides later about a note already settled adds
// what happened afterwards (NoteAfterwards). A decision is forgotten only
// once no run still open is older than its own, and once the computer that
// wrote it has since dated another decision 30 days later: its age is read
// from dates the database holds, each computer's against its own, so a copy
// whose clock runs ahead never ages the decisions of the others. Computers
// are told apart as ThisComputer does (a decision of an older program names
// the machine id alone, and ages by any computer of that machine id).
void NoteDecision(Database& db, qint64 id, const QString& decision)
{
    db.exec(QStringLiteral("DELETE FROM SettledRun WHERE run < (SELECT coalesce(min(id), run + 1) FROM PendingRun) "
                           "AND EXISTS (SELECT 1 FROM SettledRun AS later WHERE "
                           "(later.machine = SettledRun.machine OR SettledRun.machine IS NULL "
                           "OR substr(later.machine, 1, length(SettledRun.machine) + 1) = SettledRun.machine || '/') "
                           "AND later.settled >= strftime('%Y-%m-%dT%H:%M:%SZ', SettledRun.settled, ?))"),
            {QStringLiteral("+%1 days").arg(kDecisionsKeptDays)});
    db.exec(QStringLiteral("INSERT OR IGNORE INTO SettledRun (run, decision, settled, machine) VALUES (?, ?, ?, ?)"),
            {id, decision, UtcNow(), ThisComputer()});
}

// What happened to note `id` after another copy decided about it, added to
// that decision; inside the caller's transaction.
void NoteAfterwards(Database& db, qint64 id, const QString& afterwards)
{
    db.exec(QStringLiteral("UPDATE SettledRun SET afterwards = ? WHERE run = ? AND afterwards IS NULL"),
            {afterwards, id});
}

void DeleteNote(Database& db, qint64 id)
{
    db.exec(QStringLiteral("DELETE FROM PendingRunVouchers WHERE run = ?"), {id});
    db.exec(QStringLiteral("DELETE FROM PendingRun WHERE id = ?"), {id});
}

// Our private export files in `folder` that no note of this database names
// and that no running program holds: a copy of the program killed before its
// note was committed (an empty file), or a run whose note lives in another
// install's database and whose maker has gone. A note of this database is
// settled with its file; a live run, ours or another install's, holds its
// file's lock for as long as it lives, and the lock goes with the process (a
// killed one too).
void RemoveLeftoverFiles(Database& db, const QString& folder, const QString& keep)
{
    QStringList named{keep};
    if (HasNotes(db)) {
        const ResultSet notes =
            db.query(QStringLiteral("SELECT staging FROM PendingRun WHERE outlet = ?"), {kOutletFile});
        for (int r = 0; r < notes.size(); ++r)
            named << QFileInfo(notes.text(r, QStringLiteral("staging"))).absoluteFilePath();
    }
    QString why;
    // The folder is the operator's choice, which other accounts may share.
    if (!RemoveLeftovers(folder, {kStagingPrefix, kStagingSuffix}, why, LeftoverOwners::Anyone,
                         [&](const QString& path) { return named.contains(QFileInfo(path).absoluteFilePath()); }))
        qWarning().noquote() << "Unfinished exports in" << folder << "could not be removed:" << why;
}

// The digest of `count` vouchers in order, `each(i)` giving the i-th one's
// number, PIN and serial.
template <typename Each>
QString DigestOf(qsizetype count, const Each& each)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qsizetype i = 0; i < count; ++i) {
        const auto& [number, pin, serial] = each(i);
        hash.addData(QStringLiteral("%1\t%2\t%3\n").arg(number).arg(pin, serial).toUtf8());
    }
    return QString::fromLatin1(hash.result().toHex());
}

// A voucher as LoadedPin holds it.
struct StoredVoucher {
    QString status;
    QString pin;
    QString serial;
};

// LoadedPin's vouchers of a batch numbered from..to, whatever their status:
// read through each half of the table (the rows with an unprinted slot, then
// those with a printed one), so the engine reaches them by its indexes.
std::map<qint64, StoredVoucher> StoredVouchers(Database& db, const QString& network, const QString& batch, qint64 from,
                                               qint64 to)
{
    const VoucherTable& table = MainVoucherTable();
    QStringList cols;
    for (int k = 0; k < table.slots; ++k)
        for (const char* c : {"counta", "pstatus", "RPin", "serial"}) cols << SlotColumn(QString::fromLatin1(c), k);
    std::map<qint64, StoredVoucher> stored;
    for (const RowHalf& half : RowHalves(table)) {
        const ResultSet rows = db.query(
            QStringLiteral("SELECT %1 FROM %2 WHERE tnetwork = ? AND indexrt = ? AND counta BETWEEN ? AND ? AND %3")
                .arg(cols.join(QStringLiteral(", ")), half.rows, half.condition),
            {network, batch, from - (table.slots - 1), to});
        for (int r = 0; r < rows.size(); ++r)
            for (int k = 0; k < table.slots; ++k) {
                const qint64 number = rows.value(r, 4 * k).toLongLong();
                if (number < from || number > to || number <= 0) continue;
                stored[number] = {rows.value(r, 4 * k + 1).toString(), rows.value(r, 4 * k + 2).toString(),
                                  rows.value(r, 4 * k + 3).toString()};
            }
    }
    return stored;
}

bool IsStatus(const QString& status, const QString& word) { return status.compare(word, Qt::CaseInsensitive) == 0; }

// A run's vouchers in stretches of consecutive numbers of one batch, each
// with the cards it shows in order.
struct ShownRange {
    QString network;
    QString batch;
    std::vector<ShownVoucher> vouchers;
    qint64 from() const { return vouchers.front().key.number; }
    qint64 to() const { return vouchers.back().key.number; }
};

std::vector<ShownRange> RangesOf(const std::vector<ShownVoucher>& vouchers)
{
    std::map<std::pair<QString, QString>, std::map<qint64, const ShownVoucher*>> byBatch;
    for (const ShownVoucher& v : vouchers) byBatch[{v.key.network, v.key.batch}].emplace(v.key.number, &v);
    std::vector<ShownRange> ranges;
    for (const auto& [key, numbers] : byBatch) {
        for (const auto& [number, voucher] : numbers) {
            if (ranges.empty() || ranges.back().network != key.first || ranges.back().batch != key.second ||
                ranges.back().to() + 1 != number)
                ranges.push_back({key.first, key.second, {}});
            ranges.back().vouchers.push_back(*voucher);
        }
    }
    return ranges;
}

QString KindWord(RunKind kind) { return kind == RunKind::Reprint ? kKindReprint : kKindPrint; }

// Where the operator looks next, as the window the run came from shows it.
QString WhatIsLeft(RunKind kind)
{
    return kind == RunKind::Reprint ? QStringLiteral("the re-printing window shows what can be re-printed")
                                    : QStringLiteral("the printing window shows what is left to print");
}

// How many of the numbers from..to of a batch other open runs of `kind` hold.
qint64 HeldByOthers(Database& db, RunKind kind, const QString& network, const QString& batch, qint64 from, qint64 to)
{
    const ResultSet held =
        db.query(QStringLiteral("SELECT v.fromno, v.tono FROM PendingRunVouchers v JOIN PendingRun r ON r.id = v.run "
                                "WHERE r.runkind = ? AND v.tnetwork = ? AND v.indexrt = ? AND v.fromno <= ? "
                                "AND v.tono >= ?"),
                 {KindWord(kind), network, batch, to, from});
    qint64 count = 0;
    for (int r = 0; r < held.size(); ++r)
        count += std::min(to, held.integer(r, QStringLiteral("tono"))) -
                 std::max(from, held.integer(r, QStringLiteral("fromno"))) + 1;
    return count;
}

}  // namespace

namespace {

QString NoteTables()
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
        "  written TEXT NOT NULL,\n"
        "  releasing INTEGER NOT NULL DEFAULT 0,\n"
        "  filesize INTEGER,\n"
        "  filedigest TEXT,\n"
        "  claimed TEXT,\n"
        "  lease INTEGER NOT NULL DEFAULT 0,\n"
        "  printsystem TEXT,\n"
        "  computer TEXT,\n"
        "  computername TEXT,\n"
        "  heldjob INTEGER NOT NULL DEFAULT 0,\n"
        "  sentjob INTEGER\n"
        ");\n"
        "CREATE TABLE IF NOT EXISTS PendingRunVouchers (\n"
        "  run INTEGER NOT NULL,\n"
        "  tnetwork TEXT COLLATE NOCASE NOT NULL,\n"
        "  indexrt TEXT COLLATE NOCASE NOT NULL,\n"
        "  fromno INTEGER NOT NULL,\n"
        "  tono INTEGER NOT NULL,\n"
        "  digest TEXT\n"
        ");\n"
        "CREATE INDEX IF NOT EXISTS PendingRunVouchers_run ON PendingRunVouchers (run);\n"
        "CREATE TABLE IF NOT EXISTS SettledRun (\n"
        "  run INTEGER PRIMARY KEY,\n"
        "  decision TEXT NOT NULL,\n"
        "  settled TEXT NOT NULL,\n"
        "  machine TEXT,\n"
        "  afterwards TEXT\n"
        ");\n");
}

// Indexes on columns an older database gets only with its upgrade.
QString NoteIndexes()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS SettledRun_machine ON SettledRun (machine, settled);\n");
}

}  // namespace

QString PendingRunSchema() { return NoteTables() + NoteIndexes(); }

void UpgradeNoteTables(Database& db)
{
    db.execScript(NoteTables());
    for (const AddedColumn& added : kAddedColumns) {
        const QString table = QString::fromLatin1(added.table);
        const ResultSet columns = db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        bool there = false;
        for (int r = 0; r < columns.size() && !there; ++r)
            there =
                columns.text(r, QStringLiteral("name")).compare(QLatin1String(added.column), Qt::CaseInsensitive) == 0;
        if (!there)
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                        .arg(table, QString::fromLatin1(added.column), QString::fromLatin1(added.declaration)));
    }
    db.execScript(NoteIndexes());
}

QString UniqueJobName(const QString& caption)
{
    const quint64 token = QRandomGenerator::system()->generate64();
    return caption + QStringLiteral(" #") + QStringLiteral("%1").arg(token, 16, 16, QLatin1Char('0'));
}

VouchersTaken::VouchersTaken(RunKind kind, qint64 of, qint64 printed, qint64 held, qint64 changed)
    : std::runtime_error("vouchers taken"), kind(kind), of(of), printed(printed), held(held), changed(changed)
{
}

QString VouchersTaken::message() const
{
    QStringList why;
    if (kind == RunKind::Print) {
        if (printed) why << QStringLiteral("%1 have been printed since these cards were shown").arg(printed);
        if (held)
            why << QStringLiteral(
                       "%1 are being printed by another copy of the program, or wait to be settled after "
                       "it stopped")
                       .arg(held);
    } else {
        if (printed) why << QStringLiteral("%1 are no longer printed vouchers").arg(printed);
        if (held)
            why << QStringLiteral(
                       "%1 are held by a re-print run not yet settled (in this or another copy of the program): "
                       "they are not re-printed until it is known whether its cards came out")
                       .arg(held);
    }
    if (changed)
        why << QStringLiteral("%1 are no longer in the database as these cards show them (flushed, or loaded again)")
                   .arg(changed);
    return QStringLiteral(
               "Another copy of the program printed or holds some of these vouchers, or they changed: of "
               "the %1 vouchers of this run, %2. Nothing was printed or exported.\r\n\r\n"
               "The preview closes; %3.")
        .arg(of)
        .arg(why.join(QStringLiteral("; ")), WhatIsLeft(kind));
}

WrittenRun WriteDownRun(Database& db, RunKind kind, const std::vector<ShownVoucher>& vouchers, const QString& user,
                        const QString& jobName, const RunExit& exit)
{
    const bool toFile = exit.how == PreviewOutcome::Exported;
    if (!exit.staging.isEmpty()) {
        const QFileInfo staging(exit.staging);
        RemoveLeftoverFiles(db, staging.absolutePath(), staging.absoluteFilePath());
    }
    const std::vector<ShownRange> ranges = RangesOf(vouchers);

    Transaction tx(db);
    UpgradeNoteTables(db);
    // What leaves must still be there as shown, and free: checked in the
    // transaction that writes it down, so two copies never both send it.
    qint64 printed = 0, held = 0, changed = 0, of = 0;
    for (const ShownRange& range : ranges) {
        const auto stored = StoredVouchers(db, range.network, range.batch, range.from(), range.to());
        for (const ShownVoucher& v : range.vouchers) {
            const auto it = stored.find(v.key.number);
            if (it == stored.end() || it->second.pin != v.pin || it->second.serial != v.serial)
                ++changed;
            else if (kind == RunKind::Print ? !IsStatus(it->second.status, stored::kUnused)
                                            : !IsStatus(it->second.status, stored::kPrinted))
                ++printed;
        }
        held += HeldByOthers(db, kind, range.network, range.batch, range.from(), range.to());
        of += qint64(range.vouchers.size());
    }
    if (printed || held || changed) throw VouchersTaken(kind, of, printed, held, changed);

    const QDateTime written = QDateTime::currentDateTimeUtc();
    db.exec(QStringLiteral("INSERT INTO PendingRun (jobname, runkind, username, outlet, target, staging, owner, "
                           "written, filesize, lease, printsystem, computer, computername, heldjob) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)"),
            {jobName, KindWord(kind), user, toFile ? kOutletFile : kOutletPrinter, exit.target, exit.staging,
             ThisProcessIdentity(), written.toString(Qt::ISODate), toFile ? QVariant(kFileNotWhole) : QVariant(),
             toFile ? QString() : exit.printSystem, ThisComputer(), ComputerName(), !toFile && exit.jobHeld ? 1 : 0});
    WrittenRun run;
    run.id = db.lastInsertRowId();
    run.kind = kind;
    run.user = user;
    run.jobName = jobName;
    run.toFile = toFile;
    run.target = exit.target;
    run.written = written;
    const QString insert = QStringLiteral(
        "INSERT INTO PendingRunVouchers (run, tnetwork, indexrt, fromno, tono, digest) VALUES (?, ?, ?, ?, ?, ?)");
    for (const ShownRange& range : ranges) {
        db.exec(insert, {run.id, range.network, range.batch, range.from(), range.to(), VouchersDigest(range.vouchers)});
        for (const ShownVoucher& v : range.vouchers) run.vouchers.push_back(v.key);
    }
    tx.commit();
    return run;
}

QString JobFileFolder() { return ShopFolder(); }

void RemoveJobFileLeftovers()
{
    QString why;
    // Other accounts may run the program from the same folder.
    if (!RemoveLeftovers(JobFileFolder(), {kJobFilePrefix, kJobFileSuffix}, why, LeftoverOwners::Anyone))
        qWarning().noquote() << "Print jobs' documents left in" << JobFileFolder() << "could not be removed:" << why;
}

RunSettledMeanwhile::RunSettledMeanwhile(std::optional<Decision> how)
    : std::runtime_error("run settled meanwhile"), how(how)
{
}

QString DecisionText(RunKind kind, const std::optional<Decision>& how)
{
    if (!how) return QStringLiteral("what it decided is not known here");
    const bool reprint = kind == RunKind::Reprint;
    if (how->how == SettledAs::Recorded)
        return reprint ? QStringLiteral("it recorded them as re-printed") : QStringLiteral("it recorded them as printed");
    const QString decided = reprint ? QStringLiteral("it recorded nothing (not re-printed)")
                                    : QStringLiteral("it offered them for printing again");
    if (!how->recordedAfterwards) return decided;
    return decided + (reprint ? QStringLiteral(", but the copy that wrote the run handed it over all the same and "
                                               "recorded them as re-printed afterwards")
                              : QStringLiteral(", but the copy that wrote the run handed it over all the same and "
                                               "recorded them as printed afterwards"));
}

QString RunSettledMeanwhile::message(RunKind kind, bool toFile) const
{
    return QStringLiteral(
               "Another copy of the program (on this computer or another) settled this run before it was %1: "
               "%2. So %3.\r\n\r\nThe preview closes; %4.")
        .arg(toFile ? QStringLiteral("exported") : QStringLiteral("sent to the printer"), DecisionText(kind, how),
             toFile ? QStringLiteral("nothing was exported") : QStringLiteral("nothing was printed"), WhatIsLeft(kind));
}

namespace {

// Claims note `id` inside the caller's transaction; `more` and `moreValues` set
// further columns in the same step.
void ClaimWithin(Database& db, qint64 id, const QString& more = {}, const Params& moreValues = {})
{
    UpgradeNoteTables(db);
    Params values{UtcNow()};
    values.insert(values.end(), moreValues.begin(), moreValues.end());
    values.push_back(id);
    if (db.exec(QStringLiteral("UPDATE PendingRun SET claimed = ?, lease = lease + 1%1 WHERE id = ? AND releasing = 0")
                    .arg(more),
                values) == 1)
        return;
    throw RunSettledMeanwhile(HowSettled(db, id));
}

}  // namespace

void ClaimRun(Database& db, qint64 id)
{
    Transaction tx(db);
    ClaimWithin(db, id);
    tx.commit();
}

void ConfirmRun(Database& db, qint64 id, int jobId)
{
    Transaction tx(db);
    UpgradeNoteTables(db);
    if (db.exec(QStringLiteral("UPDATE PendingRun SET sentjob = ?, lease = lease + 1 WHERE id = ? AND releasing = 0"),
                {jobId, id}) != 1)
        throw RunSettledMeanwhile(HowSettled(db, id));
    tx.commit();
}

void NoteRunFile(Database& db, qint64 id, qint64 size, const QByteArray& sha256)
{
    Transaction tx(db);
    ClaimWithin(db, id, QStringLiteral(", filesize = ?, filedigest = ?"),
                {size, QString::fromLatin1(sha256.toHex())});
    tx.commit();
}

namespace {

// Marks or stamps `vouchers` inside the caller's transaction.
Recorded RecordWithin(Database& db, RunKind kind, const std::vector<VoucherKey>& vouchers, const QString& user)
{
    Recorded recorded;
    recorded.of = qint64(vouchers.size());
    if (kind == RunKind::Reprint) {
        recorded.slots = StampVouchersReprintedWithin(db, vouchers, user);
        recorded.vouchers = recorded.slots;  // one stamp a voucher, in LoadedPin alone
        return recorded;
    }
    for (const VoucherTable& table : VoucherTables()) {
        const int marked = MarkVouchersPrintedIn(db, table, vouchers, user);
        recorded.slots += marked;
        if (table.name == MainVoucherTable().name) recorded.vouchers = marked;
    }
    return recorded;
}

bool NoteIsOpen(Database& db, qint64 id)
{
    return !db.query(QStringLiteral("SELECT 1 FROM PendingRun WHERE id = ? AND releasing = 0"), {id}).empty();
}

}  // namespace

Recorded CloseRun(Database& db, const WrittenRun& run)
{
    Transaction tx(db);
    Recorded recorded = RecordWithin(db, run.kind, run.vouchers, run.user);
    if (HasNotes(db)) {
        UpgradeNoteTables(db);
        const bool open = NoteIsOpen(db, run.id);
        const std::optional<Decision> how = open ? std::nullopt : HowSettled(db, run.id);
        // Recorded meanwhile by another copy, the cards are counted once and nothing is amiss.
        recorded.settledMeanwhile = !open && (!how || how->how != SettledAs::Recorded);
        if (how && how->how == SettledAs::Released)
            NoteAfterwards(db, run.id, kDecidedRecorded);
        else
            NoteDecision(db, run.id, kDecidedRecorded);
        DeleteNote(db, run.id);
    }
    tx.commit();
    return recorded;
}

std::optional<Recorded> CloseSettledRun(Database& db, const OpenNote& note)
{
    Transaction tx(db);
    UpgradeNoteTables(db);
    if (!NoteIsOpen(db, note.id)) return std::nullopt;
    std::vector<VoucherKey> still;
    qint64 changed = 0;
    for (const NoteRange& range : note.ranges) {
        const qint64 count = range.to - range.from + 1;
        // A note of an older program kept no digest: its numbers are all it has.
        if (!range.digest.isEmpty() &&
            StoredVouchersDigest(db, range.network, range.batch, range.from, range.to) != range.digest) {
            changed += count;
            continue;
        }
        for (qint64 n = range.from; n <= range.to; ++n) still.push_back({range.network, range.batch, n});
    }
    Recorded recorded = RecordWithin(db, note.kind, still, note.user);
    recorded.of += changed;
    recorded.changed = changed;
    NoteDecision(db, note.id, kDecidedRecorded);
    DeleteNote(db, note.id);
    tx.commit();
    return recorded;
}

void EndReleasedRun(Database& db, qint64 id)
{
    Transaction tx(db);
    if (!HasNotes(db)) return;
    UpgradeNoteTables(db);
    if (db.query(QStringLiteral("SELECT 1 FROM PendingRun WHERE id = ? AND releasing = 1 AND outlet = ?"),
                 {id, kOutletPrinter})
            .empty())
        return;
    DeleteNote(db, id);
    tx.commit();
}

void FinishRelease(Database& db, const OpenNote& note)
{
    if (!note.staging.isEmpty() && QFile::exists(note.staging) && !QFile::remove(note.staging)) {
        qWarning().noquote() << "The unfinished export" << note.staging << "could not be removed yet";
        return;
    }
    Transaction tx(db);
    DeleteNote(db, note.id);
    tx.commit();
}

namespace {

// A file run another copy releases: its writer, stopped between noting its
// file whole and giving it the chosen name, may yet go on and rename it.
// The private file goes first (a rename of it then fails), or, when it is
// gone already, the file under the chosen name must not be the run's; inside
// the release's transaction, so its note stays open otherwise. A file in a
// folder this computer cannot see is left to the operator's word.
bool TakeFileBack(const ResultSet& note, QString& staging)
{
    if (staging.isEmpty() || !QFileInfo(staging).absoluteDir().exists()) return true;
    if (QFile::exists(staging)) {
        if (!QFile::remove(staging)) {
            qWarning().noquote() << "The unfinished export" << staging << "could not be removed: its run stays held";
            return false;
        }
        staging.clear();
        return true;
    }
    if (!note.hasColumn(QStringLiteral("filesize")) || note.isNull(0, QStringLiteral("filesize"))) return true;
    const qint64 size = note.integer(0, QStringLiteral("filesize"));
    const QByteArray digest = QByteArray::fromHex(note.text(0, QStringLiteral("filedigest")).toLatin1());
    return size < 0 || !IsTheFile(note.text(0, QStringLiteral("target")), size, digest);
}

// Releases note `id` while it is open and `stillAsSeen` answers Released of
// it, inside a transaction of its own, then removes a file run's private
// file. `jobsMayWait`: a print run sent held and claimed may have a held job
// to cancel, so its note stays marked as releasing until that is done.
// `byItsWriter`: the copy that wrote it releases it, so its private file
// will not take the chosen name any more; released by another copy, a file
// run's private file goes before the release is committed, since its writer
// may yet give it the chosen name (TakeFileBack).
Release ReleaseIf(Database& db, qint64 id, const std::function<Release()>& stillAsSeen, bool jobsMayWait,
                  bool byItsWriter)
{
    QString staging;
    {
        Transaction tx(db);
        if (!HasNotes(db)) return Release::SettledElsewhere;
        UpgradeNoteTables(db);
        if (!NoteIsOpen(db, id)) return Release::SettledElsewhere;
        if (const Release still = stillAsSeen(); still != Release::Released) return still;
        const ResultSet note = db.query(QStringLiteral("SELECT * FROM PendingRun WHERE id = ?"), {id});
        const bool toFile = note.text(0, QStringLiteral("outlet")) == kOutletFile;
        if (toFile) staging = note.text(0, QStringLiteral("staging"));
        if (toFile && !byItsWriter && !TakeFileBack(note, staging)) return Release::ClaimedMeanwhile;
        NoteDecision(db, id, kDecidedReleased);
        const bool heldJobs = !toFile && jobsMayWait && note.integer(0, QStringLiteral("heldjob")) != 0 &&
                              !note.isNull(0, QStringLiteral("claimed"));
        if (staging.isEmpty() && !heldJobs) {
            DeleteNote(db, id);
        } else {
            // Its vouchers are offered again now; the note stays, saying it
            // is going, until its private file is gone or its held jobs are
            // cancelled.
            db.exec(QStringLiteral("DELETE FROM PendingRunVouchers WHERE run = ?"), {id});
            db.exec(QStringLiteral("UPDATE PendingRun SET releasing = 1 WHERE id = ?"), {id});
        }
        tx.commit();
    }
    if (staging.isEmpty()) return Release::Released;
    OpenNote releasing;
    releasing.id = id;
    releasing.staging = staging;
    FinishRelease(db, releasing);
    return Release::Released;
}

}  // namespace

bool IsTheFile(const QString& path, qint64 size, const QByteArray& sha256)
{
    QFile file(path);
    if (file.size() != size || !file.open(QIODevice::ReadOnly)) return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) && hash.result() == sha256;
}

bool ReleaseRun(Database& db, qint64 id)
{
    return ReleaseIf(
               db, id, [] { return Release::Released; }, false, true) == Release::Released;
}

Release ReleaseSeenRun(Database& db, const OpenNote& seen, bool byItsWriter)
{
    return ReleaseIf(
        db, seen.id,
        [&] {
            const ResultSet now = db.query(QStringLiteral("SELECT * FROM PendingRun WHERE id = ?"), {seen.id});
            const bool claimed = now.hasColumn(QStringLiteral("claimed")) && !now.isNull(0, QStringLiteral("claimed"));
            const bool sent = now.hasColumn(QStringLiteral("sentjob")) && !now.isNull(0, QStringLiteral("sentjob"));
            if ((claimed && !seen.claimed.isValid()) || (sent && seen.sentJob == 0)) return Release::ClaimedMeanwhile;
            if (!byItsWriter && now.hasColumn(QStringLiteral("lease")) &&
                now.integer(0, QStringLiteral("lease")) != seen.lease)
                return Release::WriterBack;
            return Release::Released;
        },
        true, byItsWriter);
}

std::optional<Decision> HowSettled(Database& db, qint64 id)
{
    if (!HasNotes(db)) return std::nullopt;
    UpgradeNoteTables(db);
    const ResultSet row = db.query(QStringLiteral("SELECT decision, afterwards FROM SettledRun WHERE run = ?"), {id});
    if (row.empty()) return std::nullopt;
    if (row.text(0, QStringLiteral("decision")) == kDecidedRecorded) return Decision(SettledAs::Recorded);
    return Decision(SettledAs::Released, row.text(0, QStringLiteral("afterwards")) == kDecidedRecorded);
}

void RenewLeases(Database& db, const std::vector<qint64>& ids)
{
    if (ids.empty()) return;
    QStringList marks;
    Params values;
    for (const qint64 id : ids) {
        marks << QStringLiteral("?");
        values.push_back(id);
    }
    db.exec(QStringLiteral("UPDATE PendingRun SET lease = lease + 1 WHERE lease >= 0 AND id IN (%1)")
                .arg(marks.join(QLatin1Char(','))),
            values);
}

void EndLeases(Database& db, const std::vector<qint64>& ids)
{
    if (ids.empty()) return;
    Transaction tx(db);
    for (const qint64 id : ids)
        db.exec(QStringLiteral("UPDATE PendingRun SET lease = ? WHERE id = ?"), {kLeaseEnded, id});
    tx.commit();
}

std::map<qint64, qint64> Leases(Database& db)
{
    std::map<qint64, qint64> leases;
    if (!HasNotes(db)) return leases;
    // Every column there is: a database of an older program has no leases (all stand still).
    const ResultSet rows = db.query(QStringLiteral("SELECT * FROM PendingRun"));
    const bool has = rows.hasColumn(QStringLiteral("lease"));
    for (int r = 0; r < rows.size(); ++r)
        leases[rows.integer(r, QStringLiteral("id"))] = has ? rows.integer(r, QStringLiteral("lease")) : 0;
    return leases;
}

std::vector<HeldRange> HeldBackVouchers(Database& db, const QString& network, RunKind kind)
{
    std::vector<HeldRange> held;
    if (!HasNotes(db)) return held;
    const ResultSet ranges = db.query(
        QStringLiteral("SELECT v.indexrt, v.fromno, v.tono FROM PendingRunVouchers v JOIN PendingRun r ON r.id = v.run "
                       "WHERE r.runkind = ? AND v.tnetwork = ?"),
        {KindWord(kind), network});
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

std::vector<VoucherKey> OpenNote::vouchers() const
{
    std::vector<VoucherKey> keys;
    for (const NoteRange& r : ranges)
        for (qint64 n = r.from; n <= r.to; ++n) keys.push_back({r.network, r.batch, n});
    return keys;
}

qint64 OpenNote::voucherCount() const
{
    qint64 count = 0;
    for (const NoteRange& r : ranges) count += r.to - r.from + 1;
    return count;
}

std::vector<OpenNote> OpenNotes(Database& db, const NoteScope& scope)
{
    std::vector<OpenNote> notes;
    if (!HasNotes(db)) return notes;
    // Every column there is: a note of an older program lacks the later ones.
    const ResultSet rows = db.query(QStringLiteral("SELECT * FROM PendingRun ORDER BY id"));
    const ResultSet ranges = db.query(QStringLiteral("SELECT * FROM PendingRunVouchers ORDER BY run, rowid"));
    std::map<qint64, std::vector<NoteRange>> byRun;
    for (int r = 0; r < ranges.size(); ++r)
        byRun[ranges.integer(r, QStringLiteral("run"))].push_back(
            {ranges.text(r, QStringLiteral("tnetwork")), ranges.text(r, QStringLiteral("indexrt")),
             ranges.integer(r, QStringLiteral("fromno")), ranges.integer(r, QStringLiteral("tono")),
             ranges.hasColumn(QStringLiteral("digest")) ? ranges.text(r, QStringLiteral("digest")) : QString()});
    const auto same = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    for (int r = 0; r < rows.size(); ++r) {
        OpenNote note;
        note.id = rows.integer(r, QStringLiteral("id"));
        note.kind = rows.text(r, QStringLiteral("runkind")) == kKindReprint ? RunKind::Reprint : RunKind::Print;
        note.user = rows.text(r, QStringLiteral("username"));
        note.toFile = rows.text(r, QStringLiteral("outlet")) == kOutletFile;
        note.target = rows.text(r, QStringLiteral("target"));
        note.staging = rows.text(r, QStringLiteral("staging"));
        note.owner = rows.text(r, QStringLiteral("owner"));
        note.jobName = rows.text(r, QStringLiteral("jobname"));
        note.written = QDateTime::fromString(rows.text(r, QStringLiteral("written")), Qt::ISODate);
        if (rows.hasColumn(QStringLiteral("claimed")) && !rows.isNull(r, QStringLiteral("claimed")))
            note.claimed = QDateTime::fromString(rows.text(r, QStringLiteral("claimed")), Qt::ISODate);
        if (rows.hasColumn(QStringLiteral("releasing")))
            note.releasing = rows.integer(r, QStringLiteral("releasing")) != 0;
        if (rows.hasColumn(QStringLiteral("filesize")) && !rows.isNull(r, QStringLiteral("filesize")))
            note.fileSize = rows.integer(r, QStringLiteral("filesize"));
        if (rows.hasColumn(QStringLiteral("filedigest")))
            note.fileDigest = QByteArray::fromHex(rows.text(r, QStringLiteral("filedigest")).toLatin1());
        if (rows.hasColumn(QStringLiteral("lease"))) note.lease = rows.integer(r, QStringLiteral("lease"));
        if (rows.hasColumn(QStringLiteral("printsystem")))
            note.printSystem = rows.text(r, QStringLiteral("printsystem"));
        if (rows.hasColumn(QStringLiteral("computer"))) note.computer = rows.text(r, QStringLiteral("computer"));
        if (rows.hasColumn(QStringLiteral("computername")))
            note.computerName = rows.text(r, QStringLiteral("computername"));
        if (rows.hasColumn(QStringLiteral("heldjob"))) note.jobHeld = rows.integer(r, QStringLiteral("heldjob")) != 0;
        if (rows.hasColumn(QStringLiteral("sentjob"))) note.sentJob = int(rows.integer(r, QStringLiteral("sentjob")));
        note.ranges = std::move(byRun[note.id]);
        const bool inScope =
            note.releasing || std::any_of(note.ranges.begin(), note.ranges.end(), [&](const NoteRange& range) {
                return (scope.network.isEmpty() || same(range.network, scope.network)) &&
                       (scope.batch.isEmpty() || same(range.batch, scope.batch));
            });
        if (inScope) notes.push_back(std::move(note));
    }
    return notes;
}

QString VouchersDigest(const std::vector<ShownVoucher>& vouchers)
{
    return DigestOf(qsizetype(vouchers.size()), [&](qsizetype i) {
        const ShownVoucher& v = vouchers[size_t(i)];
        return std::tuple<qint64, const QString&, const QString&>(v.key.number, v.pin, v.serial);
    });
}

QString StoredVouchersDigest(Database& db, const QString& network, const QString& batch, qint64 from, qint64 to)
{
    const auto stored = StoredVouchers(db, network, batch, from, to);
    if (qint64(stored.size()) != to - from + 1) return {};
    std::vector<const std::pair<const qint64, StoredVoucher>*> inOrder;
    for (const auto& entry : stored) inOrder.push_back(&entry);
    return DigestOf(qsizetype(inOrder.size()), [&](qsizetype i) {
        const auto& [number, v] = *inOrder[size_t(i)];
        return std::tuple<qint64, const QString&, const QString&>(number, v.pin, v.serial);
    });
}

}  // namespace lv::printing
