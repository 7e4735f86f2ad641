#pragma once
// The three voucher tables, described once: their names, the vouchers a row
// holds, the columns of a slot and the words stored in the status columns.
// Loading, printing, re-printing, the counters, flushing and the database
// maker all address the tables through this description.
//
// A row carries tnetwork, indexrt, lstatus, printedby and rprintedby once,
// then the slot columns once per slot: slot 0 without a suffix, slot k with
// the digit k appended ("counta", "counta1", ...).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

namespace lv {

struct VoucherTable {
    QString name;
    int slots = 0;  // vouchers a row
};

// LoadedPin (2 a row), LoadedPin_Suppl (3), LoadedPin_Suppl_2 (4), in the
// order they are written.
const QList<VoucherTable>& VoucherTables();
// LoadedPin: the table that keeps each voucher's own status and feeds the counters.
const VoucherTable& MainVoucherTable();
// The table of that name (letter case ignored); slots 0 for an unknown name.
VoucherTable FindVoucherTable(const QString& name);

// The columns every slot repeats, in their stored order: indexno, RPin,
// serial, ldate, ltime, denom, loadby, counta, pstatus.
const QStringList& SlotColumnNames();
// A slot's column: "counta" for slot 0, "counta1" for slot 1, ...
QString SlotColumn(const QString& column, int slot);
// What a slot column holds while its slot is empty: " " in RPin and serial,
// 0 in counta, nothing in the others.
QVariant EmptySlotValue(const QString& column);

// The words the status columns store.
namespace stored {
inline const QString kUnused = QStringLiteral("Unused");    // pstatus: not printed yet
inline const QString kPrinted = QStringLiteral("Printed");  // pstatus: printed
inline const QString kLatest = QStringLiteral("Latest");    // lstatus: the network's newest load
inline const QString kOlder = QStringLiteral("Older");      // lstatus: the network's earlier loads
inline const QString kNil = QStringLiteral("Nil");          // printedby, rprintedby: nobody yet
}  // namespace stored

// Each table has an index of the rows with an unprinted slot, on (tnetwork,
// indexrt, counta) (LoadedPin's also on pstatus, denom), and one of the rows
// with a printed slot, on (tnetwork, indexrt, counta, every pstatus)
// (LoadedPin's also on denom). Databases made before lack denom in both: a
// query may read it from them but must not need it to be there.
// A query reaches them with "<table> INDEXED BY <index>" and the index's
// condition among its terms.
QString UnprintedIndex(const VoucherTable& table);  // "LoadedPin_unprinted"
QString PrintedIndex(const VoucherTable& table);
QString UnprintedRows(const VoucherTable& table);  // "LoadedPin INDEXED BY LoadedPin_unprinted"
QString PrintedRows(const VoucherTable& table);
QString AnyUnusedCondition(int slots);   // "(pstatus = 'Unused' OR pstatus1 = 'Unused' ...)"
QString AnyPrintedCondition(int slots);  // "(pstatus = 'Printed' OR ...)"

// The rows a slot of which is Unused, and those a slot of which is Printed,
// each through its index: every row this program writes is in one or both,
// so a query over all the rows of a network or a batch runs once over each
// half (a row with both statuses is in both).
struct RowHalf {
    QString rows;       // "<table> INDEXED BY <index>"
    QString condition;  // that index's condition
};
std::array<RowHalf, 2> RowHalves(const VoucherTable& table);

// LoadedPin's rows whose slot 0 holds neither word (only another program
// writes such a row), kept in an index of their own that a load never writes.
QString NeitherStatusCondition();  // "(pstatus IS NULL OR (pstatus <> 'Unused' AND pstatus <> 'Printed'))"
// Every row of LoadedPin: the two halves, then the rows of neither status.
// The last has no INDEXED BY, so a database made before that index existed
// still answers.
std::array<RowHalf, 3> EveryRowOfMainTable();
// One query over every row of LoadedPin: `select`, with %1 for a part's rows
// and %2 for its condition, once per part, joined by UNION ALL. Numbered
// parameters (?1, ?2, ...) let the parts share their values.
QString OverEveryRow(const QString& select);

// A stored word written into a query's text: the engine uses a partial index
// only for a condition it can see is the index's own, which a bound value hides.
QString Quoted(const QString& word);  // "'Unused'"

}  // namespace lv
