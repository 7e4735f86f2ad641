#include "loading/VoucherPacking.h"

#include "vouchers/VoucherSchema.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace lv {

namespace {

QString insertSql(const QString& table, int slots)
{
    QStringList cols{QStringLiteral("tnetwork"), QStringLiteral("indexrt"), QStringLiteral("printedby"),
                     QStringLiteral("rprintedby"), QStringLiteral("lstatus")};
    for (int k = 0; k < slots; ++k)
        for (const QString& c : SlotColumnNames()) cols << SlotColumn(c, k);
    QStringList marks;
    for (qsizetype i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

}  // namespace

VoucherPacker::VoucherPacker(Database& db) : db_(db) {}

void VoucherPacker::BeginLoadBatch(const LoadBatch& batch, Tables tables)
{
    batch_ = batch;
    tables_.clear();
    for (const VoucherTable& t : VoucherTables()) {
        tables_.push_back({insertSql(t.name, t.slots), t.slots, {}});
        if (tables == Tables::LoadedPinOnly) break;
    }
    inTransaction_ = db_.inTransaction();
    missing_.clear();
    settled_ = 0;
    written_ = 0;
}

void VoucherPacker::PackVoucher(const ParsedVoucher& voucher, qint64 loadcount)
{
    const qint64 seq = packed();
    missing_.push_back(0);
    std::optional<DbError> refused;
    for (Table& t : tables_) {
        t.open.push_back({voucher, loadcount, seq});
        if (static_cast<int>(t.open.size()) < t.slots) continue;
        try {
            writeRow(t);
        } catch (const DbError& e) {
            giveUpUnlessOneRow(e);
            if (!refused) refused = e;
        }
    }
    // Every voucher before the oldest still open slot has all its rows settled.
    qint64 oldestOpen = packed();
    for (const Table& t : tables_)
        if (!t.open.empty()) oldestOpen = std::min(oldestOpen, t.open.front().seq);
    settle(oldestOpen);
    if (refused) throw *refused;
}

void VoucherPacker::FinishLoadBatch()
{
    std::optional<DbError> refused;
    for (Table& t : tables_) {
        if (t.open.empty()) continue;
        try {
            writeRow(t);
        } catch (const DbError& e) {
            giveUpUnlessOneRow(e);
            if (!refused) refused = e;
        }
    }
    settle(packed());
    if (refused) throw *refused;
}

void VoucherPacker::writeRow(Table& t)
{
    params_.clear();
    params_.reserve(5 + 9 * t.slots);
    params_.insert(params_.end(), {batch_.network, batch_.indexrt, stored::kNil, stored::kNil, stored::kLatest});
    for (int k = 0; k < t.slots; ++k) {
        if (k < static_cast<int>(t.open.size())) {
            const Slot& s = t.open[k];
            params_.insert(params_.end(), {batch_.indexrt + QLatin1Char('-') + QString::number(s.loadcount),
                                           s.voucher.pin, s.voucher.serial, batch_.ldate, batch_.ltime,
                                           s.voucher.denom, batch_.loadby, s.loadcount, stored::kUnused});
        } else {
            for (const QString& c : SlotColumnNames()) params_.push_back(EmptySlotValue(c));
        }
    }
    try {
        db_.exec(t.insertSql, params_);
    } catch (const DbError&) {
        markMissing(t);
        t.open.clear();
        throw;
    }
    t.open.clear();
}

void VoucherPacker::giveUpUnlessOneRow(const DbError& e) const
{
    // Once the engine has given up the load's transaction, a further insert
    // would be committed on its own: not one more row may be written.
    if (!e.refusesStatementOnly() || (inTransaction_ && !db_.inTransaction())) throw e;
}

void VoucherPacker::markMissing(const Table& t)
{
    for (const Slot& s : t.open) missing_[static_cast<size_t>(s.seq)] = 1;
}

void VoucherPacker::settle(qint64 upToSeq)
{
    for (; settled_ < upToSeq; ++settled_)
        if (!missing_[static_cast<size_t>(settled_)]) ++written_;
}

}  // namespace lv
