/*
 * Picks a batch's rows from one voucher table for re-printing. One UNION query reads the rows that
 * have an unused slot and the rows that have a printed slot, and a second query reads which
 * running numbers LoadedPin holds as printed. Every slot whose voucher is not printed there, or
 * lies outside the range, is reset to its empty values. Rows left with no voucher are dropped, and
 * the numbers shown are returned sorted.
 */
#include "reprint/ReprintSelection.h"

#include "vouchers/VoucherSchema.h"

#include <QSet>
#include <QStringList>

namespace lv::reprint {

namespace {

using stored::kPrinted;

// Running numbers of the batch whose own LoadedPin slot is printed.
QSet<qint64> printedVouchers(Database& db, const QString& network, const QString& batch)
{
    const ResultSet rs =
        db.query(QStringLiteral("SELECT counta, pstatus, counta1, pstatus1 FROM %1 "
                                "WHERE tnetwork = ? AND indexrt = ? AND %2")
                     .arg(PrintedRows(MainVoucherTable()), AnyPrintedCondition(MainVoucherTable().slots)),
                 {network, batch});
    QSet<qint64> out;
    out.reserve(rs.size() * 2);
    for (int r = 0; r < rs.size(); ++r) {
        // Only slots 0 and 1 are read, the two that a main table row holds; the status is compared
        // without regard to letter case.
        for (int slot = 0; slot < 2; ++slot) {
            const qint64 n = rs.integer(r, SlotColumn(QStringLiteral("counta"), slot));
            if (n > 0 &&
                rs.text(r, SlotColumn(QStringLiteral("pstatus"), slot)).compare(kPrinted, Qt::CaseInsensitive) == 0)
                out.insert(n);
        }
    }
    return out;
}

}  // namespace

int SlotsOfTable(const QString& table)
{
    const VoucherTable t = FindVoucherTable(table);
    // The lookup ignores letter case but this check does not, so "loadedpin" finds the table yet
    // gives 0, and the selection then throws.
    return t.name == table ? t.slots : 0;
}

ReprintSelection SelectReprintVouchers(Database& db, const QString& table, const QString& network, const QString& batch,
                                       const std::optional<RunningRange>& range)
{
    const int slots = SlotsOfTable(table);
    if (slots == 0) throw UnknownVoucherTable(table);

    // The batch's rows with an unprinted slot, then those with a printed slot
    // (a row with both comes once): slot 0 of every row is one or the other,
    // and each half walks its own partial index.
    Params params;
    QStringList halves;
    for (const auto& [rows, condition] : RowHalves(VoucherTable{table, slots})) {
        QString half =
            QStringLiteral("SELECT * FROM %1 WHERE tnetwork = ? AND indexrt = ? AND %2").arg(rows, condition);
        // Parameters are pushed in placeholder order: network and batch for each half, then a from
        // and to pair for each slot when a range is given.
        params.push_back(network);
        params.push_back(batch);
        if (range) {
            QStringList any;
            for (int k = 0; k < slots; ++k) {
                any << SlotColumn(QStringLiteral("counta"), k) + QStringLiteral(" BETWEEN ? AND ?");
                params.push_back(range->from);
                params.push_back(range->to);
            }
            half += QStringLiteral(" AND (") + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        }
        halves << half;
    }
    // UNION drops the second copy of a row that both halves find.
    const QString sql = halves.join(QStringLiteral(" UNION ")) + QStringLiteral(" ORDER BY counta, id");
    const ResultSet all = db.query(sql, params);
    const QSet<qint64> printed = printedVouchers(db, network, batch);

    // Column positions of each slot, so emptying a slot touches exactly its columns.
    // Each slot's columns with the value they hold while the slot is empty.
    std::vector<std::vector<std::pair<int, QVariant>>> slotColumns(slots);
    std::vector<int> countaColumn(slots, -1);
    for (int c = 0; c < all.columns().size(); ++c) {
        const QString& name = all.columns().at(c);
        for (int k = 0; k < slots; ++k) {
            for (const QString& b : SlotColumnNames()) {
                if (name.compare(SlotColumn(b, k), Qt::CaseInsensitive) == 0) {
                    slotColumns[k].push_back({c, EmptySlotValue(b)});
                    // A missing counta column stays at -1, and that slot then reads as empty.
                    if (b == QLatin1String("counta")) countaColumn[k] = c;
                }
            }
        }
    }

    ReprintSelection out;
    std::vector<std::vector<QVariant>> kept;
    for (int r = 0; r < all.size(); ++r) {
        std::vector<QVariant> row = all.row(r);
        bool showsAny = false;
        for (int k = 0; k < slots; ++k) {
            const qint64 n = countaColumn[k] >= 0 ? row[countaColumn[k]].toLongLong() : 0;
            // Example with range 10 to 20 and a row holding 19, 20 and 21: 19 and 20 are shown if
            // LoadedPin has them as printed, and 21 has its columns reset.
            const bool show = n > 0 && printed.contains(n) && (!range || range->contains(static_cast<double>(n)));
            if (show) {
                out.vouchers.push_back(n);
                showsAny = true;
                continue;
            }
            for (const auto& [c, empty] : slotColumns[k]) row[c] = empty;
        }
        if (showsAny) kept.push_back(std::move(row));
    }
    // Rows are ordered by slot 0 only, so the numbers from later slots are sorted here to keep the
    // list ascending.
    std::sort(out.vouchers.begin(), out.vouchers.end());
    out.rows = ResultSet(all.columns(), std::move(kept));
    return out;
}

}  // namespace lv::reprint
