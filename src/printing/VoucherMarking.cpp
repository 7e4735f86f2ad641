/*
 * Turns a run's result rows into voucher keys and cards, and records those vouchers as printed or
 * re-printed. Keys are grouped by network and batch, each voucher table is searched for rows
 * holding any of them in an unused slot, and each such row is updated once, for its matching slots
 * only. The Mark and Stamp calls open and commit their own transaction around the Within variants,
 * which run inside the caller's.
 */
#include "printing/VoucherMarking.h"

#include "vouchers/VoucherSchema.h"

#include <algorithm>
#include <bit>
#include <map>
#include <set>

namespace lv::printing {

namespace {

// Slots a result's rows carry: counta, counta1, ... as far as they go.
int SlotsIn(const ResultSet& rows)
{
    int slots = 0;
    // The search stops at the last table's slot count, so a result with counta to counta3 gives 4
    // and one with only counta and counta1 gives 2.
    const int most = VoucherTables().back().slots;  // the widest table
    while (slots < most && rows.hasColumn(SlotColumn(QStringLiteral("counta"), slots))) ++slots;
    return slots;
}

using Batches = std::map<std::pair<QString, QString>, std::set<qint64>>;

Batches ByBatch(const std::vector<VoucherKey>& vouchers)
{
    Batches batches;
    for (const VoucherKey& v : vouchers) batches[{v.network, v.batch}].insert(v.number);
    return batches;
}

bool IsUnused(const QVariant& status) { return status.toString().compare(stored::kUnused, Qt::CaseInsensitive) == 0; }

// The statement marking the slots of `mask` of one row.
QString MarkStatement(const VoucherTable& table, unsigned mask)
{
    QStringList sets;
    QStringList stillUnused;
    for (int k = 0; k < table.slots; ++k) {
        // Only the slots set in the mask are written; for mask 0b101 on a three-slot table,
        // pstatus and printedby are set for slot 0, pstatus2 alone for slot 2, and slot 1 is left
        // out.
        if (!(mask & (1u << k))) continue;
        const QString status = SlotColumn(QStringLiteral("pstatus"), k);
        sets << status + QStringLiteral(" = '%1'").arg(stored::kPrinted);
        // Only slots 0 and 1 have a printed-by column.
        if (k < 2) sets << SlotColumn(QStringLiteral("printedby"), k) + QStringLiteral(" = ?1");
        // The WHERE asks again that every marked slot still be Unused, so a row that another
        // writer changed after it was read is left alone and the update touches no row.
        stillUnused << status + QStringLiteral(" = '%1'").arg(stored::kUnused);
    }
    return QStringLiteral("UPDATE %1 SET %2 WHERE id = ?2 AND %3")
        .arg(table.name, sets.join(QStringLiteral(", ")), stillUnused.join(QStringLiteral(" AND ")));
}

int MarkTable(Database& db, const VoucherTable& table, const Batches& batches, const QString& user)
{
    QStringList cols{QStringLiteral("id")};
    for (int k = 0; k < table.slots; ++k)
        cols << SlotColumn(QStringLiteral("counta"), k) << SlotColumn(QStringLiteral("pstatus"), k);
    // A row holds consecutive running numbers from its slot 0 on, so the rows
    // of a batch's numbers lo..hi start at lo - (slots - 1) .. hi.
    const QString find =
        QStringLiteral("SELECT %1 FROM %2 WHERE tnetwork = ? AND indexrt = ? AND counta BETWEEN ? AND ? AND %3")
            .arg(cols.join(QStringLiteral(", ")), UnprintedRows(table), AnyUnusedCondition(table.slots));
    int marked = 0;
    for (const auto& [key, numbers] : batches) {
        // Example with three slots and numbers 10, 11 and 15: rows with counta 8 to 15 are read,
        // since a row starting at 8 holds 8, 9 and 10.
        const qint64 lo = *numbers.begin() - (table.slots - 1);
        const qint64 hi = *numbers.rbegin();
        const ResultSet rows = db.query(find, {key.first, key.second, lo, hi});
        for (int r = 0; r < rows.size(); ++r) {
            unsigned mask = 0;
            for (int k = 0; k < table.slots; ++k) {
                const qint64 number = rows.value(r, 1 + 2 * k).toLongLong();
                // A slot is marked only when its number is one the run showed and it is still
                // Unused; other vouchers in the same row keep their status.
                if (number > 0 && numbers.count(number) && IsUnused(rows.value(r, 2 + 2 * k))) mask |= 1u << k;
            }
            if (!mask) continue;
            // The count rises by the number of slots in the mask, and only when the update touched
            // the row.
            if (db.exec(MarkStatement(table, mask), {user, rows.value(r, 0)}) > 0) marked += std::popcount(mask);
        }
    }
    return marked;
}

}  // namespace

std::vector<VoucherKey> RunVouchers(const ResultSet& rows)
{
    std::vector<VoucherKey> keys;
    // Built from ShownVouchers, so the keys keep the same row and slot order.
    for (ShownVoucher& v : ShownVouchers(rows)) keys.push_back(std::move(v.key));
    return keys;
}

std::vector<ShownVoucher> ShownVouchers(const ResultSet& rows)
{
    std::vector<ShownVoucher> shown;
    const int slots = SlotsIn(rows);
    const int net = rows.columnIndex(QStringLiteral("tnetwork"));
    const int batch = rows.columnIndex(QStringLiteral("indexrt"));
    std::vector<int> counta(slots), pin(slots), serial(slots);
    for (int k = 0; k < slots; ++k) {
        counta[k] = rows.columnIndex(SlotColumn(QStringLiteral("counta"), k));
        pin[k] = rows.columnIndex(SlotColumn(QStringLiteral("RPin"), k));
        serial[k] = rows.columnIndex(SlotColumn(QStringLiteral("serial"), k));
    }
    // A missing tnetwork, indexrt, RPin or serial column gives empty text instead of a failure.
    const auto text = [&](int r, int column) { return column >= 0 ? rows.value(r, column).toString() : QString(); };
    for (int r = 0; r < rows.size(); ++r) {
        for (int k = 0; k < slots; ++k) {
            const qint64 number = rows.value(r, counta[k]).toLongLong();
            // An empty slot (running number 0 or less) yields nothing, so a row can give fewer
            // entries than it has slots.
            if (number <= 0) continue;
            shown.push_back({{text(r, net), text(r, batch), number}, text(r, pin[k]), text(r, serial[k])});
        }
    }
    return shown;
}

int MarkVouchersPrinted(Database& db, const std::vector<VoucherKey>& vouchers, const QString& user)
{
    if (vouchers.empty()) return 0;
    Transaction tx(db);
    const int marked = MarkVouchersPrintedWithin(db, vouchers, user);
    // An exception from the marking skips this line, so the transaction is never committed.
    tx.commit();
    return marked;
}

int MarkVouchersPrintedWithin(Database& db, const std::vector<VoucherKey>& vouchers, const QString& user)
{
    if (vouchers.empty()) return 0;
    const Batches batches = ByBatch(vouchers);
    int marked = 0;
    // Every table is tried, so a voucher held in more than one table is marked in each, and each
    // slot marked is counted.
    for (const VoucherTable& table : VoucherTables()) marked += MarkTable(db, table, batches, user);
    return marked;
}

int MarkVouchersPrintedIn(Database& db, const VoucherTable& table, const std::vector<VoucherKey>& vouchers,
                          const QString& user)
{
    return vouchers.empty() ? 0 : MarkTable(db, table, ByBatch(vouchers), user);
}

int StampVouchersReprinted(Database& db, const std::vector<VoucherKey>& vouchers, const QString& user)
{
    if (vouchers.empty()) return 0;
    Transaction tx(db);
    const int stamped = StampVouchersReprintedWithin(db, vouchers, user);
    tx.commit();
    return stamped;
}

int StampVouchersReprintedWithin(Database& db, const std::vector<VoucherKey>& vouchers, const QString& user)
{
    if (vouchers.empty()) return 0;
    const QString& table = MainVoucherTable().name;
    using namespace stored;
    // The statuses are written out so the engine reaches the row through the printed index.
    const QString slot0 =
        QStringLiteral(
            "UPDATE %1 SET rprintedby = ? WHERE tnetwork = ? AND indexrt = ? AND pstatus = %2 AND counta = ?")
            .arg(table, Quoted(kPrinted));
    // The voucher in slot 1 follows the one in slot 0 of its row.
    const QString slot1 = QStringLiteral(
                              "UPDATE %1 SET RPrintedby1 = ? WHERE tnetwork = ? AND indexrt = ? AND pstatus IN (?, ?) "
                              "AND counta = ? AND counta1 = ? AND pstatus1 = %2")
                              .arg(table, Quoted(kPrinted));
    int stamped = 0;
    // Each voucher is tried both as slot 0 of a row and as slot 1 of the row whose slot 0 holds
    // the number before it; for voucher 42 the second statement looks for counta 41 and counta1
    // 42. The count adds up the rows each statement changed.
    for (const VoucherKey& v : vouchers) {
        stamped += db.exec(slot0, {user, v.network, v.batch, v.number});
        stamped += db.exec(slot1, {user, v.network, v.batch, kUnused, kPrinted, v.number - 1, v.number});
    }
    return stamped;
}

}  // namespace lv::printing
