#pragma once
// The three voucher tables and the columns of their slots, as printing and
// marking address them.
#include <QString>
#include <QStringList>

namespace lv::printing {

struct VoucherTable {
    QString name;
    int slots = 0;  // vouchers a row
};

// LoadedPin (2 a row), LoadedPin_Suppl (3), LoadedPin_Suppl_2 (4), in the
// order they are written.
const QList<VoucherTable>& VoucherTables();
// The table of that name (letter case ignored); slots 0 for an unknown name.
VoucherTable FindVoucherTable(const QString& name);

// A slot's column: "counta" for slot 0, "counta1" for slot 1, ...
QString SlotColumn(const QString& column, int slot);
// "(pstatus = 'Unused' OR pstatus1 = 'Unused' ...)": the condition of the
// table's index of rows with an unprinted slot. Queries that must use that
// index carry this exact text.
QString AnyUnusedCondition(int slots);

inline const QString kUnused = QStringLiteral("Unused");
inline const QString kPrinted = QStringLiteral("Printed");

}  // namespace lv::printing
