/*
 * Packs parsed vouchers into rows of the voucher tables, each row holding that table's number of
 * slots. Rows are inserted either one at a time or in runs of rowsPerRun_ rows fed through one
 * statement. Vouchers go into a ring of slots by sequence number, and each table keeps the span it
 * has not yet written (openFrom, open). A failed row adds to its vouchers' counts in missing_, and
 * settle() counts in written_ the vouchers stored in every table. BeginLoadBatch must come first,
 * then PackVoucher or PackVoucherBytes for each voucher, then FinishLoadBatch to write what is
 * left.
 */
#include "loading/VoucherPacking.h"

#include "vouchers/VoucherSchema.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace lv {

namespace {

// The stored words as the rows bind them.
const QByteArray kUnused = stored::kUnused.toUtf8();
const QByteArray kNil = stored::kNil.toUtf8();
const QByteArray kLatest = stored::kLatest.toUtf8();

// A file holds a few denominations: each is made UTF-8 once.
constexpr size_t kDenomsKept = 16;

// A voucher's text as the slot keeps it: UTF-8.
void AssignText(QByteArray& out, QStringView text) { AssignUtf8(out, text); }
void AssignText(QByteArray& out, QByteArrayView utf8) { AssignBytes(out, utf8); }

// The columns a row is written with: the row's five, then each slot's in
// SlotColumnNames order.
QStringList rowColumns(int slots)
{
    // A row has the five row columns, then each slot's columns. bindShared and writeRow place slot
    // k's columns from 1-based position 6 + 9k.
    QStringList cols{QStringLiteral("tnetwork"), QStringLiteral("indexrt"), QStringLiteral("printedby"),
                     QStringLiteral("rprintedby"), QStringLiteral("lstatus")};
    for (int k = 0; k < slots; ++k)
        for (const QString& c : SlotColumnNames()) cols << SlotColumn(c, k);
    return cols;
}
constexpr int kRowColumns = 5;

QString insertSql(const QString& table, int slots)
{
    const QStringList cols = rowColumns(slots);
    QStringList marks;
    // One placeholder for each column, bound by position, so the five row columns take positions 1
    // to 5.
    for (qsizetype i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString fedSql(const QString& table, int slots)
{
    const QStringList cols = rowColumns(slots);
    QStringList fed;
    // The feed's columns are named c0, c1, ... in rowColumns order, so a column number in
    // RunFeed::value selects the same column as the insert list.
    for (qsizetype i = 0; i < cols.size(); ++i) fed << QStringLiteral("c%1").arg(i);
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
        .arg(table, cols.join(QStringLiteral(", ")), fed.join(QStringLiteral(", ")), QLatin1String(kFedRows));
}

// The run's rows stand or go together: a trigger that fails a row keeps the
// rows before it in the statement, which the rows written again one by one
// would then duplicate.
const QString kRunSavepoint = QStringLiteral("SAVEPOINT voucher_run");
const QString kRunRelease = QStringLiteral("RELEASE voucher_run");
const QString kRunRollback = QStringLiteral("ROLLBACK TO voucher_run");

}  // namespace

// A run length of zero or less still writes one row at a time.
VoucherPacker::VoucherPacker(Database& db, int rowsPerRun) : db_(db), runRows_(std::max(rowsPerRun, 1)) {}

VoucherPacker::~VoucherPacker() { releaseStatements(); }

void VoucherPacker::releaseStatements()
{
    // Drops bound values and kept texts between batches. Setting sharedBound to false makes the
    // next row bind the batch's shared columns again.
    for (Table& t : tables_) {
        if (t.insert) t.insert->clearValues();
        t.sharedBound = false;
        for (Table::SlotTexts& texts : t.texts) texts.forget();
    }
}

// A table's open vouchers as the rows of a run.
class VoucherPacker::RunFeed : public RowFeed {
public:
    RunFeed(VoucherPacker& packer, const Table& table) : packer_(packer), table_(table) {}

    // Rows round up: 7 open vouchers in a 3-slot table make 3 rows, and the last row has two empty
    // slots.
    qint64 rowCount() const override { return (table_.open + table_.slots - 1) / table_.slots; }

    void value(qint64 row, int column, FedValue& out) const override
    {
        const BatchText& batch = packer_.text_;
        switch (column) {
        case 0:
            return out.setText(batch.network);
        case 1:
            return out.setText(batch.indexrt);
        case 2:
        case 3:
            return out.setText(kNil);
        case 4:
            return out.setText(kLatest);
        }
        const int fields = static_cast<int>(SlotColumnNames().size());
        // With nine slot columns, column 16 is slot 1, field 2 (the serial). In row 2 of a 3-slot
        // table that is the eighth open voucher (seq 7).
        const int slot = (column - kRowColumns) / fields;
        const int field = (column - kRowColumns) % fields;
        const qint64 seq = row * table_.slots + slot;
        // Slots past the open vouchers take each column's empty value, as writeRow binds them.
        if (seq >= table_.open) return out.setValue(EmptySlotValue(SlotColumnNames()[field]));
        const Slot& s = packer_.slotOf(table_.openFrom + seq);
        switch (field) {
        case 0:
            // Fields follow the offsets writeRow binds: indexno 0, pin 1, serial 2, date 3, time
            // 4, denomination 5, loader 6, loadcount 7, and the unused word after them.
            return out.setText(s.indexno);
        case 1:
            return out.setText(s.pin);
        case 2:
            return out.setText(s.serial);
        case 3:
            return out.setText(batch.ldate);
        case 4:
            return out.setText(batch.ltime);
        case 5:
            return out.setText(s.denom);
        case 6:
            return out.setText(batch.loadby);
        case 7:
            return out.setInteger(s.loadcount);
        default:
            return out.setText(kUnused);
        }
    }

private:
    VoucherPacker& packer_;
    const Table& table_;
};

void VoucherPacker::BeginLoadBatch(const LoadBatch& batch, Tables tables, Writing writing)
{
    releaseStatements();
    batch_ = batch;
    // The batch's texts are made UTF-8 once here and bound as bytes for every row.
    text_ = {batch.network.toUtf8(), batch.indexrt.toUtf8(), batch.ldate.toUtf8(), batch.ltime.toUtf8(),
             batch.loadby.toUtf8()};
    indexPrefix_ = text_.indexrt + '-';
    tables_.clear();
    int widest = 0;
    for (const VoucherTable& t : VoucherTables()) {
        Table table;
        table.insertSql = insertSql(t.name, t.slots);
        table.fedSql = fedSql(t.name, t.slots);
        table.slots = t.slots;
        table.texts.resize(static_cast<size_t>(t.slots));
        tables_.push_back(std::move(table));
        widest = std::max(widest, t.slots);
        // With LoadedPinOnly, only the first table of VoucherTables() is written.
        if (tables == Tables::LoadedPinOnly) break;
    }
    // The same number of rows a run in every table: a wider row's run spans more vouchers.
    rowsPerRun_ = writing == Writing::InRuns ? runRows_ : 1;
    // The ring holds one full run of the widest table: 4 slots and 100 rows a run give 400 slots.
    ring_.assign(static_cast<size_t>(widest) * static_cast<size_t>(rowsPerRun_), Slot{});
    denoms_.clear();
    // Whether a transaction was open at the batch's start later tells giveUpUnlessOneRow whether
    // the engine has dropped it.
    inTransaction_ = db_.inTransaction();
    missing_.clear();
    settled_ = 0;
    written_ = 0;
}

void VoucherPacker::PackVoucher(const ParsedVoucher& voucher, qint64 loadcount)
{
    pack<QStringView>(voucher.pin, voucher.serial, voucher.denom, loadcount);
}

void VoucherPacker::PackVoucherBytes(const VoucherBytes& voucher, qint64 loadcount)
{
    pack<QByteArrayView>(voucher.pin, voucher.serial, voucher.denom, loadcount);
}

template <typename Text>
void VoucherPacker::pack(Text pin, Text serial, Text denom, qint64 loadcount)
{
    Slot& slot = nextSlot(loadcount);
    AssignText(slot.pin, pin);
    AssignText(slot.serial, serial);
    // The denomination comes from the cache, so a repeated face value is not converted again.
    slot.denom = denomBytes(denom);
    packSlot();
}

VoucherPacker::Slot& VoucherPacker::nextSlot(qint64 loadcount)
{
    // The slot's previous voucher is in no open row: the widest row is written
    // (or refused) once its last slot is packed.
    Slot& slot = slotOf(packed());
    // The slot held the voucher that many before, its number a little smaller.
    AdvanceNumbered(slot.indexno, indexPrefix_, slot.loadcount, loadcount);
    slot.loadcount = loadcount;
    return slot;
}

void VoucherPacker::packSlot()
{
    const qint64 seq = packed();
    // One counter for each voucher packed; each table whose row for it fails adds one.
    missing_.push_back(0);
    std::optional<DbError> refused;
    for (Table& t : tables_) {
        // A table's open span starts at the first voucher packed after its last write. It is
        // written once it fills a whole run, slots × rowsPerRun_ vouchers (3 × 100 = 300).
        if (t.open++ == 0) t.openFrom = seq;
        if (t.open < t.slots * rowsPerRun_) continue;
        // A statement-only refusal lets the other tables still be written; only the first refusal
        // is rethrown, and only after settling.
        try {
            writeOpen(t);
        } catch (const DbError& e) {
            giveUpUnlessOneRow(e);
            if (!refused) refused = e;
        }
    }
    // Every voucher before the oldest still open slot has all its rows settled.
    qint64 oldestOpen = packed();
    for (const Table& t : tables_)
        if (t.open > 0) oldestOpen = std::min(oldestOpen, t.openFrom);
    settle(oldestOpen);
    if (refused) throw *refused;
}

const QByteArray& VoucherPacker::denomBytes(QStringView denom)
{
    // A linear search over at most 16 entries. A new denomination goes to the front, and the entry
    // added longest ago is dropped once 16 are kept.
    for (const auto& [text, bytes] : denoms_)
        if (text == denom) return bytes;
    if (denoms_.size() == kDenomsKept) denoms_.pop_back();
    denoms_.emplace(denoms_.begin(), denom.toString(), denom.toUtf8());
    return denoms_.front().second;
}

const QByteArray& VoucherPacker::denomBytes(QByteArrayView denom)
{
    // This overload matches on the UTF-8 bytes and the other on the text; both use the same cache.
    for (const auto& [text, bytes] : denoms_)
        if (bytes == denom) return bytes;
    if (denoms_.size() == kDenomsKept) denoms_.pop_back();
    denoms_.emplace(denoms_.begin(), QString::fromUtf8(denom), denom.toByteArray());
    return denoms_.front().second;
}

void VoucherPacker::FinishLoadBatch()
{
    std::optional<DbError> refused;
    for (Table& t : tables_) {
        // Partial rows and runs are written here, even a single voucher in a wide row.
        if (t.open == 0) continue;
        try {
            writeOpen(t);
        } catch (const DbError& e) {
            giveUpUnlessOneRow(e);
            if (!refused) refused = e;
        }
    }
    // Every table's span is now written or marked missing, so all vouchers packed can be settled.
    settle(packed());
    releaseStatements();
    if (refused) throw *refused;
}

void VoucherPacker::bindShared(Table& t)
{
    // Columns as insertSql names them: the row's five, then a slot's in SlotColumnNames order.
    Statement& insert = *t.insert;
    insert.bindText(1, text_.network);
    insert.bindText(2, text_.indexrt);
    insert.bindText(3, kNil);
    insert.bindText(4, kNil);
    insert.bindText(5, kLatest);
    for (int k = 0; k < t.slots; ++k) {
        // Slot 0 starts at position 6 and slot 1 at 15. Only the date, time, loader and unused
        // columns are shared; the others change with each voucher.
        const int p = 6 + 9 * k;
        insert.bindText(p + 3, text_.ldate);
        insert.bindText(p + 4, text_.ltime);
        insert.bindText(p + 6, text_.loadby);
        insert.bindText(p + 8, kUnused);
    }
    t.sharedBound = true;
}

void VoucherPacker::writeOpen(Table& t)
{
    // A span of one row or less goes through the plain insert; only longer spans use the fed
    // statement.
    if (t.open <= t.slots)
        writeRow(t);
    else
        writeRun(t);
}

void VoucherPacker::writeRun(Table& t)
{
    // Marks the whole run missing in this table and closes the span. If a transaction is still
    // open it rolls back to the savepoint and releases it, then rethrows. A failing rollback is
    // ignored, so the error thrown is the one that lost the run.
    const auto lost = [&](const DbError& e) {
        markMissing(t);
        t.open = 0;
        // No half of the run stays, nor a transaction the savepoint began.
        try {
            if (db_.inTransaction()) {
                db_.exec(kRunRollback);
                db_.exec(kRunRelease);
            }
        } catch (const DbError&) {
        }
        throw e;
    };
    try {
        if (!t.fed) t.fed = db_.prepare(t.fedSql);
        db_.exec(kRunSavepoint);
    } catch (const DbError& e) {
        lost(e);
    }
    try {
        t.fed->runFed(RunFeed(*this, t));
    } catch (const DbError& e) {
        // A refusal of this statement alone, inside a live transaction, is undone to the savepoint
        // and retried row by row, so only the failing rows lose their vouchers. Any other failure
        // loses the whole run.
        if (!e.refusesStatementOnly() || !db_.inTransaction()) lost(e);
        try {
            db_.exec(kRunRollback);
            db_.exec(kRunRelease);
        } catch (const DbError& undone) {
            lost(undone);
        }
        writeRowByRow(t);
        return;
    }
    try {
        // Releasing the savepoint keeps the run's rows inside the surrounding transaction.
        db_.exec(kRunRelease);
    } catch (const DbError& e) {
        lost(e);
    }
    t.open = 0;
}

void VoucherPacker::writeRowByRow(Table& t)
{
    const qint64 from = t.openFrom, end = t.openFrom + t.open;
    std::optional<DbError> refused;
    // Walks the span one row at a time: openFrom 10, open 7 and slots 3 write rows at 10, 13 and
    // 16, the last holding one voucher.
    for (qint64 at = from; at < end; at += t.slots) {
        t.openFrom = at;
        t.open = static_cast<int>(std::min<qint64>(t.slots, end - at));
        try {
            writeRow(t);
        } catch (const DbError& e) {
            try {
                // On an error that stops the load, writeRow has already marked this row, so the
                // rows after it are marked missing before rethrowing.
                giveUpUnlessOneRow(e);
            } catch (const DbError&) {
                // Nothing after it is written.
                t.openFrom = at + t.slots;
                t.open = static_cast<int>(std::max<qint64>(0, end - t.openFrom));
                markMissing(t);
                t.open = 0;
                throw;
            }
            if (!refused) refused = e;
        }
    }
    if (refused) throw *refused;
}

void VoucherPacker::writeRow(Table& t)
{
    try {
        // Prepared once per batch, since BeginLoadBatch rebuilds tables_.
        if (!t.insert) t.insert = db_.prepare(t.insertSql);
        if (!t.sharedBound) bindShared(t);
        Statement& insert = *t.insert;
        for (int k = 0; k < t.slots; ++k) {
            const int p = 6 + 9 * k;
            Table::SlotTexts& texts = t.texts[static_cast<size_t>(k)];
            if (k < t.open) {
                const Slot& s = slotOf(t.openFrom + k);
                // Copied into this table's texts for slot k before binding, so the row binds
                // buffers of its own rather than the ring's slot.
                AssignBytes(texts.indexno, s.indexno);
                AssignBytes(texts.pin, s.pin);
                AssignBytes(texts.serial, s.serial);
                AssignBytes(texts.denom, s.denom);
                texts.boundIndexno.bind(insert, p, texts.indexno);
                texts.boundPin.bind(insert, p + 1, texts.pin);
                texts.boundSerial.bind(insert, p + 2, texts.serial);
                texts.boundDenom.bind(insert, p + 5, texts.denom);
                insert.bind(p + 7, s.loadcount);
            } else {
                // An empty slot replaces the shared values of its columns.
                t.sharedBound = false;
                texts.forget();
                const QStringList& columns = SlotColumnNames();
                for (int c = 0; c < columns.size(); ++c) insert.bindValue(p + c, EmptySlotValue(columns[c]));
            }
        }
        // The shared columns stay bound for the next row, which rebinds only each voucher's own
        // columns.
        insert.runKeepingValues();
    } catch (const DbError&) {
        // Every open voucher of this row is marked missing in this table and the span closed, so
        // settle() does not count them as written.
        markMissing(t);
        t.open = 0;
        throw;
    }
    t.open = 0;
}

void VoucherPacker::giveUpUnlessOneRow(const DbError& e) const
{
    // Once the engine has given up the load's transaction, a further insert
    // would be committed on its own: not one more row may be written.
    if (!e.refusesStatementOnly() || (inTransaction_ && !db_.inTransaction())) throw e;
}

void VoucherPacker::markMissing(const Table& t)
{
    // A voucher whose rows fail in two tables counts 2, and any nonzero count keeps it out of
    // written_.
    for (int k = 0; k < t.open; ++k) ++missing_[static_cast<size_t>(t.openFrom + k)];
}

void VoucherPacker::settle(qint64 upToSeq)
{
    // Counts each voucher below upToSeq not yet settled if it was stored in every table; settled_
    // advances so each voucher is counted once.
    for (; settled_ < upToSeq; ++settled_)
        if (!missing_[static_cast<size_t>(settled_)]) ++written_;
}

}  // namespace lv
