#include "loading/PinLoad.h"
#include "printing/PendingRuns.h"

#include <algorithm>

#include "loading/LoadedBefore.h"
#include "loading/PinParsing.h"
#include "loading/UnitReading.h"
#include "platform/DateText.h"
#include "vouchers/NewestLoads.h"
#include "vouchers/PinRegister.h"
#include "vouchers/VoucherSchema.h"

#include <optional>

namespace lv {

bool IndexInUse(Database& db, const QString& typedIndex)
{
    // The batch index is compared trimmed and without regard to case. An index
    // of that expression, or of the batch alone, would cost every loaded row
    // one more index entry; instead the query steps through the distinct
    // networks, then each one's distinct batches, of the indexes that together
    // hold every row: a few seeks per load ever made, not per row. Texts equal under NOCASE differ only in ASCII case,
    // which lower() folds as well, so visiting one of each is enough.
    QStringList ctes, visits;
    int n = 0;
    for (const RowHalf& part : EveryRowOfMainTable()) {
        const QString nets = QStringLiteral("nets%1").arg(n), loads = QStringLiteral("loads%1").arg(n);
        const QString from = QStringLiteral("FROM %1 WHERE %2").arg(part.rows, part.condition);
        ctes << QStringLiteral(
                    "%1(net) AS (SELECT min(tnetwork) %3 UNION ALL "
                    "SELECT (SELECT min(tnetwork) %3 AND tnetwork > %1.net) FROM %1 WHERE net IS NOT NULL), "
                    "%2(net, ix) AS (SELECT net, (SELECT min(indexrt) %3 AND tnetwork = %1.net) FROM %1 "
                    "WHERE net IS NOT NULL UNION ALL "
                    "SELECT net, (SELECT min(indexrt) %3 AND tnetwork = %2.net AND indexrt > %2.ix) FROM %2 "
                    "WHERE ix IS NOT NULL)")
                    .arg(nets, loads, from);
        visits << QStringLiteral("SELECT 1 FROM %1 WHERE lower(trim(ix)) = lower(trim(?1))").arg(loads);
        ++n;
    }
    return !db.query(QStringLiteral("WITH RECURSIVE %1 SELECT * FROM (%2) LIMIT 1")
                         .arg(ctes.join(QStringLiteral(", ")), visits.join(QStringLiteral(" UNION ALL "))),
                     {typedIndex})
                .empty();
}

bool HasUnprintedStock(Database& db, const QString& network)
{
    return !db.query(QStringLiteral("SELECT 1 FROM LoadedPin WHERE tnetwork = ? AND pstatus = %1 LIMIT 1")
                         .arg(Quoted(stored::kUnused)),
                     {network})
                .empty();
}

bool IndexNamedByOpenRun(Database& db, const QString& typedIndex)
{
    const QString index = typedIndex.trimmed();
    if (index.isEmpty()) return false;
    const auto notes = printing::OpenNotes(db, {QString(), index});
    return std::any_of(notes.begin(), notes.end(), [](const printing::OpenNote& n) { return !n.releasing; });
}

QString UsedIndexTable() { return QStringLiteral("UsedBatchIndex"); }

QString UsedIndexSchema()
{
    // Stored trimmed; NOCASE folds ASCII case as IndexInUse's lower() does.
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS %1 (\n  indexrt TEXT NOT NULL PRIMARY KEY COLLATE NOCASE\n) "
               "WITHOUT ROWID;\n")
        .arg(UsedIndexTable());
}

namespace {

bool HasTable(Database& db, const QString& name)
{
    return !db.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {name}).empty();
}

// A database made before the record: every index it still knows of is one
// used before, those of its batches and those the PIN register keeps of
// batches printed and flushed since. Read once, at its first load.
void UpgradeUsedIndexes(Database& db)
{
    if (HasTable(db, UsedIndexTable())) return;
    db.execScript(UsedIndexSchema());
    QStringList sources;
    for (const VoucherTable& table : VoucherTables()) sources << table.name;
    for (KeyKind kind : {KeyKind::Pin, KeyKind::Serial})
        for (const QString& table : RegisterTables(kind))
            if (HasTable(db, table)) sources << table;
    for (const QString& source : sources)
        db.exec(QStringLiteral("INSERT OR IGNORE INTO %1 (indexrt) SELECT DISTINCT trim(indexrt) FROM %2 "
                               "WHERE indexrt IS NOT NULL")
                    .arg(UsedIndexTable(), source));
}

}  // namespace

bool IndexUsedBefore(Database& db, const QString& typedIndex)
{
    // A database not yet upgraded knows its used indexes from its rows alone.
    if (!HasTable(db, UsedIndexTable())) return false;
    return !db.query(QStringLiteral("SELECT 1 FROM %1 WHERE indexrt = trim(?)").arg(UsedIndexTable()), {typedIndex})
                .empty();
}

LoadConflict ClaimNewBatch(Database& db, const QString& typedIndex, const QString& network)
{
    UpgradeUsedIndexes(db);
    const LoadConflict conflict = FindLoadConflict(db, typedIndex, network);
    if (conflict == LoadConflict::None)
        db.exec(QStringLiteral("INSERT OR IGNORE INTO %1 (indexrt) VALUES (trim(?))").arg(UsedIndexTable()),
                {typedIndex});
    return conflict;
}

LoadConflict FindLoadConflict(Database& db, const QString& typedIndex, const QString& network)
{
    if (IndexInUse(db, typedIndex) || IndexUsedBefore(db, typedIndex)) return LoadConflict::IndexInUse;
    if (IndexNamedByOpenRun(db, typedIndex)) return LoadConflict::IndexOfOpenRun;
    if (HasUnprintedStock(db, network)) return LoadConflict::UnprintedStock;
    return LoadConflict::None;
}

LoadBatch BatchLoadedAt(const QString& network, const QString& indexrt, const QString& loadby, const QDateTime& now)
{
    return {network, indexrt, LoadDateText(now.date()), LoadTimeText(now.time()), loadby};
}

QString NothingStoredText(const DbError& e)
{
    if (e.diskFull()) return QStringLiteral("The disk is full: nothing of this file was stored.");
    QString sentence;
    if (e.busy())
        sentence = QStringLiteral(
            "The database is in use by another copy of the program: nothing of this file was "
            "stored.");
    else if (e.readOnly())
        sentence = QStringLiteral("The database file cannot be written: nothing of this file was stored.");
    else
        sentence = QStringLiteral("The load stopped: nothing of this file was stored.");
    return sentence + QStringLiteral("\r\n\r\n") + e.description();
}

LoadPageCache::LoadPageCache(Database& db) : db_(db)
{
    try {
        kept_ = db.query(QStringLiteral("PRAGMA cache_size")).integer(0, QStringLiteral("cache_size"));
        // 4 MiB: the few pages on the right edge of each table and index a load
        // appends to stay in it, beside the path the register's sorted keys
        // walk. At 1 MiB the register's pages, written first, pushed those
        // out, and a load of 500,000 PINs beside as many older ones read
        // back 30,000 pages and synced its journal 70 times; a 16 MiB or
        // larger cache costs more to fill than it saves.
        db.execScript(QStringLiteral("PRAGMA cache_size = -4096;"));
    } catch (const DbError&) {
        // Only the speed of the load is at stake.
        kept_.reset();
    }
}

LoadPageCache::~LoadPageCache()
{
    if (!kept_) return;
    try {
        db_.execScript(QStringLiteral("PRAGMA cache_size = %1;").arg(*kept_));
    } catch (const DbError&) {
    }
}

namespace {

// A refusal the load may pass over (or stop at, keeping its rows) is one the
// engine made of a single statement with the transaction still open.
void EndIfNotOneStatement(Database& db, const DbError& e)
{
    if (!e.refusesStatementOnly() || !db.inTransaction()) throw NothingStored(NothingStoredText(e));
}

}  // namespace

void NamePassedOver(LoadTally& tally, qint64 line, const QString& network, const QString& unit)
{
    if (tally.firstPassedOver.size() >= kNamedPassedOver) return;
    QString why, denom;
    (void)ParseUnit(network, unit, denom, &why);
    tally.firstPassedOver.push_back({line, why});
}

namespace {

// The UTF-8 of `text` after what `out` holds.
void AppendUtf8(QByteArray& out, QStringView text)
{
    const qsizetype from = out.size();
    out.resize(from + text.size());
    char* d = out.data() + from;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x80) {
            out.resize(from);
            out += text.toUtf8();
            return;
        }
        d[i] = static_cast<char>(u);
    }
}

// The parse of a block: each unit through the network's parser. At the first
// reading a voucher's keys are made here, at the second the texts it is
// stored with, off the load's thread either way.
UnitReader::Parse ParseOf(const QString& network, const LoadedBefore& before, bool first)
{
    return [network, &before, first](UnitBlock& block) {
        QString unit, denom;
        block.parsed.resize(block.size());
        for (std::size_t i = 0; i < block.size(); ++i) {
            ParsedUnit& u = block.parsed[i];
            u.endsLine = block.endsLine(i);
            const QByteArrayView bytes = block.unit(i);
            unit = QLatin1StringView(bytes);
            const std::optional<ParsedVoucher> voucher = ParseUnit(network, unit, denom);
            if (!voucher) {
                u.kind = IsBlankUnit(QLatin1StringView(bytes)) ? ParsedUnit::Kind::Blank : ParsedUnit::Kind::Misfit;
                continue;
            }
            u.kind = ParsedUnit::Kind::Voucher;
            if (first) {
                u.keys = before.keysOf(voucher->pin, voucher->serial);
                continue;
            }
            u.keys.asRead = LoadedBefore::asRead(voucher->pin, voucher->serial);
            u.at = block.texts.size();
            AppendUtf8(block.texts, voucher->pin);
            u.pinSize = block.texts.size() - u.at;
            AppendUtf8(block.texts, voucher->serial);
            u.serialSize = block.texts.size() - u.at - u.pinSize;
            AppendUtf8(block.texts, voucher->denom);
            u.denomSize = block.texts.size() - u.at - u.pinSize - u.serialSize;
        }
    };
}

// The vouchers of a file of `fileSize` bytes that begins as `block` does,
// a little over: the note of them is made room for once, not grown and
// copied at every doubling. At most a few million: room not written to costs
// no memory.
qint64 VouchersExpected(qint64 fileSize, const UnitBlock& block)
{
    constexpr qint64 kAtMost = qint64(1) << 21;
    const qint64 vouchers = std::count_if(block.parsed.begin(), block.parsed.end(), [](const ParsedUnit& u) {
        return u.kind == ParsedUnit::Kind::Voucher;
    });
    // Each unit's end takes a byte at least.
    const qint64 bytes = block.unit(block.size() - 1).end() - block.unit(0).begin() + qint64(block.size());
    if (vouchers == 0 || bytes <= 0) return 0;
    return std::min(kAtMost, vouchers * fileSize / bytes + vouchers);
}

// The first reading: the vouchers the load would store, noted in file order.
void NoteVouchers(PinFile& file, const PinLoadRequest& request, LoadedBefore& before)
{
    const QString& network = request.batch.network;
    UnitReader reader(file, ReadsByItem(network), ParseOf(network, before, true), request.progress, kProgressEvery);
    qint64 fitting = 0;
    bool expected = false;
    while (const UnitBlock* block = reader.next()) {
        if (!expected && block->size() > 0 && !request.range) {
            before.expect(VouchersExpected(file.size(), *block));
            expected = true;
        }
        for (const ParsedUnit& u : block->parsed) {
            if (u.kind != ParsedUnit::Kind::Voucher) continue;
            ++fitting;
            if (request.range && (fitting < request.from || fitting > request.to)) continue;
            before.note(u.keys);
        }
    }
}

}  // namespace

PinLoadOutcome LoadPinFile(Database& db, PinFile& file, const PinLoadRequest& request)
{
    const QString& network = request.batch.network;
    const bool byItem = ReadsByItem(network);
    const bool stopAtRefusal = request.range && byItem;

    const LoadPageCache cache(db);
    std::optional<Transaction> tx;
    try {
        tx.emplace(db);
    } catch (const DbError& e) {
        throw NothingStored(NothingStoredText(e));
    }
    PinLoadOutcome outcome;
    // Another copy of the program may have loaded since the window checked.
    outcome.conflict = ClaimNewBatch(db, request.batch.indexrt, network);
    if (outcome.conflict != LoadConflict::None) return outcome;

    try {
        MarkNetworkOlder(db, network);
    } catch (const DbError& e) {
        EndIfNotOneStatement(db, e);
        if (request.range || !byItem) throw;
    }

    file.ExpectReadings(2);
    LoadedBefore before(db, request.batch);
    std::optional<UnitReader> again;
    try {
        // No voucher is stored unchecked: any failure of the register, a
        // refusal too, ends the load with nothing stored.
        UpgradePinRegister(db);
        NoteVouchers(file, request, before);
        // The second reading begins while the register is asked.
        if (!file.Rewind()) throw NothingStored(file.error());
        again.emplace(file, byItem, ParseOf(network, before, false), request.progress, kProgressEvery);
        before.decide();
    } catch (const DbError& e) {
        throw NothingStored(NothingStoredText(e));
    } catch (const PinFileError& e) {
        throw NothingStored(e.description());
    }
    outcome.loadedBeforeByPin = before.passedOverByPin();
    outcome.loadedBeforeBySerial = before.passedOverBySerial();

    VoucherPacker packer(db);
    packer.BeginLoadBatch(request.batch, request.tables,
                          stopAtRefusal ? VoucherPacker::Writing::EachRowAsItFills : VoucherPacker::Writing::InRuns);
    std::optional<DbError> stop;
    // A range's vouchers are numbered on from its first number, without a
    // gap where one was passed over: a batch is numbered without gaps.
    qint64 number = request.range ? std::max<qint64>(request.from, 1) - 1 : 0;
    // The denomination of the last voucher packed, as stored.
    QByteArray lastDenom;
    // Lines are counted, not the items an MTN line is cut into.
    bool lineMisfit = false, lineLoadedBefore = false;
    qint64 lineNumber = 1;  // the line the unit read stands on
    const auto endLine = [&] {
        outcome.passedOver += lineMisfit ? 1 : 0;
        outcome.alreadyLoaded += lineLoadedBefore ? 1 : 0;
        lineMisfit = lineLoadedBefore = false;
        ++lineNumber;
    };
    try {
        while (!stop) {
            const UnitBlock* block = again->next();
            if (!block) break;
            for (std::size_t i = 0; i < block->size() && !stop; ++i) {
                const ParsedUnit& u = block->parsed[i];
                if (u.kind == ParsedUnit::Kind::Misfit) {
                    if (!lineMisfit && outcome.firstPassedOver.size() < kNamedPassedOver)
                        NamePassedOver(outcome, lineNumber, network, QString::fromLatin1(block->unit(i)));
                    lineMisfit = true;
                } else if (u.kind == ParsedUnit::Kind::Voucher) {
                    ++outcome.loadcount;
                    const bool inRange = !request.range ||
                                         (outcome.loadcount >= request.from && outcome.loadcount <= request.to);
                    if (inRange && before.passesOver(u.keys)) {
                        ++outcome.inRange;
                        lineLoadedBefore = true;
                    } else if (inRange) {
                        ++outcome.inRange;
                        ++outcome.packed;
                        const QByteArrayView denom = block->denom(u);
                        if (lastDenom != denom) {
                            lastDenom = denom.toByteArray();
                            outcome.loaddenom = QString::fromUtf8(denom);
                        }
                        try {
                            packer.PackVoucherBytes({block->pin(u), block->serial(u), denom}, ++number);
                        } catch (const DbError& e) {
                            EndIfNotOneStatement(db, e);
                            if (stopAtRefusal) stop = e;
                        }
                    }
                }
                if (u.endsLine) endLine();
            }
        }
        endLine();
        // The reading is done, or stopped with the load.
        again.reset();
        if (!stop) before.checkEveryVoucherReadAgain();
    } catch (const PinFileError& e) {
        throw NothingStored(e.description());
    }
    try {
        packer.FinishLoadBatch();
    } catch (const DbError& e) {
        EndIfNotOneStatement(db, e);
        if (stopAtRefusal && !stop) stop = e;
    }

    outcome.stored = packer.stored();
    // Vouchers the database refused are passed over too.
    if (!stop) outcome.passedOver += outcome.packed - outcome.stored;
    try {
        // A voucher no table took leaves its PIN free for a later load.
        before.settle([&packer](qint64 k) { return packer.inSomeTable(k); });
        if (outcome.packed == 0 && outcome.alreadyLoaded > 0) {
            outcome.holders = before.holders();
            outcome.holderFlushed = outcome.holders.size() == 1 && !IndexInUse(db, outcome.holders.front());
        }
    } catch (const DbError& e) {
        throw NothingStored(NothingStoredText(e));
    }
    // Nothing stored: the earlier batches keep their recency too.
    if (outcome.stored > 0) {
        try {
            tx->commit();
        } catch (const DbError& e) {
            throw NothingStored(NothingStoredText(e));
        }
    }
    if (stop) throw *stop;
    return outcome;
}

}  // namespace lv
