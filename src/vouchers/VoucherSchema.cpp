/*
 * Builds the names and SQL fragments that address the voucher tables. The table list is a static
 * built on first use, and each index name, row source and status condition is derived from a
 * table's name and slot count. Queries can therefore pick a table and its partial index purely by
 * text, and OverEveryRow joins LoadedPin's three row parts into one query.
 */
#include "vouchers/VoucherSchema.h"

namespace lv {

namespace {

// Joins one equality per slot with OR: 2 slots and "Unused" give "(pstatus = 'Unused' OR pstatus1
// = 'Unused')", since SlotColumn leaves slot 0 unsuffixed. The word is quoted into the text so the
// engine can match the index's condition.
QString AnySlotIs(int slots, const QString& status)
{
    QStringList terms;
    for (int k = 0; k < slots; ++k)
        terms << SlotColumn(QStringLiteral("pstatus"), k) + QStringLiteral(" = ") + Quoted(status);
    return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

}  // namespace

const QList<VoucherTable>& VoucherTables()
{
    // LoadedPin must stay first: MainVoucherTable takes the front entry.
    static const QList<VoucherTable> tables{
        {QStringLiteral("LoadedPin"), 2},
        {QStringLiteral("LoadedPin_Suppl"), 3},
        {QStringLiteral("LoadedPin_Suppl_2"), 4},
    };
    return tables;
}

const VoucherTable& MainVoucherTable() { return VoucherTables().front(); }

VoucherTable FindVoucherTable(const QString& name)
{
    for (const VoucherTable& t : VoucherTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return t;
    // An unknown name yields a default VoucherTable, with an empty name and 0 slots.
    return {};
}

const QStringList& SlotColumnNames()
{
    static const QStringList names{QStringLiteral("indexno"), QStringLiteral("RPin"),   QStringLiteral("serial"),
                                   QStringLiteral("ldate"),   QStringLiteral("ltime"),  QStringLiteral("denom"),
                                   QStringLiteral("loadby"),  QStringLiteral("counta"), QStringLiteral("pstatus")};
    return names;
}

QString SlotColumn(const QString& column, int slot) { return slot == 0 ? column : column + QString::number(slot); }

QVariant EmptySlotValue(const QString& column)
{
    // Names are compared ignoring letter case, so "rpin" or "SERIAL" also get the single blank.
    if (column.compare(QLatin1String("RPin"), Qt::CaseInsensitive) == 0 ||
        column.compare(QLatin1String("serial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(" ");
    if (column.compare(QLatin1String("counta"), Qt::CaseInsensitive) == 0) return qint64(0);
    return QVariant();
}

QString UnprintedIndex(const VoucherTable& table) { return table.name + QStringLiteral("_unprinted"); }
QString PrintedIndex(const VoucherTable& table) { return table.name + QStringLiteral("_printed"); }

QString UnprintedRows(const VoucherTable& table)
{
    return QStringLiteral("%1 INDEXED BY %2").arg(table.name, UnprintedIndex(table));
}

QString PrintedRows(const VoucherTable& table)
{
    return QStringLiteral("%1 INDEXED BY %2").arg(table.name, PrintedIndex(table));
}

QString AnyUnusedCondition(int slots) { return AnySlotIs(slots, stored::kUnused); }
QString AnyPrintedCondition(int slots) { return AnySlotIs(slots, stored::kPrinted); }

std::array<RowHalf, 2> RowHalves(const VoucherTable& table)
{
    return {RowHalf{UnprintedRows(table), AnyUnusedCondition(table.slots)},
            RowHalf{PrintedRows(table), AnyPrintedCondition(table.slots)}};
}

QString NeitherStatusCondition()
{
    // Two comparisons rather than NOT IN, which the engine would build a
    // lookup table for on every row a load writes.
    return QStringLiteral("(pstatus IS NULL OR (pstatus <> %1 AND pstatus <> %2))")
        .arg(Quoted(stored::kUnused), Quoted(stored::kPrinted));
}

std::array<RowHalf, 3> EveryRowOfMainTable()
{
    const auto [unprinted, printed] = RowHalves(MainVoucherTable());
    return {unprinted, printed, RowHalf{MainVoucherTable().name, NeitherStatusCondition()}};
}

QString OverEveryRow(const QString& select)
{
    QStringList parts;
    // Each part fills %1 with its row source and %2 with its condition, in the order unprinted,
    // printed, neither. A row holding both statuses therefore comes back twice.
    for (const RowHalf& part : EveryRowOfMainTable()) parts << select.arg(part.rows, part.condition);
    return parts.join(QStringLiteral(" UNION ALL "));
}

QString Quoted(const QString& word) { return QLatin1Char('\'') + word + QLatin1Char('\''); }

}  // namespace lv
