/*
 * Names the three voucher tables and builds the slot column names and the condition that a row has
 * an unused slot, for queries over those tables.
 */
#include "printing/VoucherTables.h"

namespace lv::printing {

const QList<VoucherTable>& VoucherTables()
{
    static const QList<VoucherTable> tables{
        {QStringLiteral("LoadedPin"), 2},
        {QStringLiteral("LoadedPin_Suppl"), 3},
        {QStringLiteral("LoadedPin_Suppl_2"), 4},
    };
    return tables;
}

VoucherTable FindVoucherTable(const QString& name)
{
    for (const VoucherTable& t : VoucherTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return t;
    // An unknown name gives an empty name with 0 slots.
    return {};
}

QString SlotColumn(const QString& column, int slot)
{
    // SlotColumn("pstatus", 2) gives "pstatus2"; slot 0 keeps the bare name.
    return slot == 0 ? column : column + QString::number(slot);
}

QString AnyUnusedCondition(int slots)
{
    QStringList terms;
    for (int k = 0; k < slots; ++k) terms << SlotColumn(QStringLiteral("pstatus"), k) + QStringLiteral(" = 'Unused'");
    return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

}  // namespace lv::printing
