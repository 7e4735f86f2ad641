#include "printing/VoucherMarking.h"

#include "printing/VoucherTables.h"

#include <algorithm>
#include <map>
#include <set>

namespace lv::printing {

namespace {

// Slots a result's rows carry: counta, counta1, ... as far as they go.
int SlotsIn(const ResultSet& rows)
{
    int slots = 0;
    while (slots < 4 && rows.hasColumn(SlotColumn(QStringLiteral("counta"), slots))) ++slots;
    return slots;
}

using Batches = std::map<std::pair<QString, QString>, std::set<qint64>>;

Batches ByBatch(const std::vector<VoucherKey>& vouchers)
{
    Batches batches;
    for (const VoucherKey& v : vouchers) batches[{v.network, v.batch}].insert(v.number);
    return batches;
}

bool IsUnused(const QVariant& status)
{
    return status.toString().compare(kUnused, Qt::CaseInsensitive) == 0;
}

int MarkTable(Database& db, const VoucherTable& table, const Batches& batches, const QString& user)
{
    QStringList cols{QStringLiteral("id")};
    for (int k = 0; k < table.slots; ++k)
        cols << SlotColumn(QStringLiteral("counta"), k) << SlotColumn(QStringLiteral("pstatus"), k);
    // A row holds consecutive running numbers from its slot 0 on, so the rows
    // of a batch's numbers lo..hi start at lo - (slots - 1) .. hi.
    const QString find = QStringLiteral("SELECT %1 FROM %2 WHERE tnetwork = ? AND indexrt = ? AND counta BETWEEN ? AND ? AND %3")
                             .arg(cols.join(QStringLiteral(", ")), table.name, AnyUnusedCondition(table.slots));
    std::vector<QString> mark(table.slots);
    for (int k = 0; k < table.slots; ++k) {
        const QString status = SlotColumn(QStringLiteral("pstatus"), k);
        // Only slots 0 and 1 have a printed-by column.
        const QString by = k < 2 ? QStringLiteral(", %1 = ?").arg(SlotColumn(QStringLiteral("printedby"), k)) : QString();
        mark[k] = QStringLiteral("UPDATE %1 SET %2 = 'Printed'%3 WHERE id = ? AND %2 = 'Unused'").arg(table.name, status, by);
    }
    int marked = 0;
    for (const auto& [key, numbers] : batches) {
        const qint64 lo = *numbers.begin() - (table.slots - 1);
        const qint64 hi = *numbers.rbegin();
        const ResultSet rows = db.query(find, {key.first, key.second, lo, hi});
        for (int r = 0; r < rows.size(); ++r) {
            for (int k = 0; k < table.slots; ++k) {
                const qint64 number = rows.value(r, 1 + 2 * k).toLongLong();
                if (number <= 0 || !numbers.count(number) || !IsUnused(rows.value(r, 2 + 2 * k))) continue;
                const QVariant id = rows.value(r, 0);
                marked += k < 2 ? db.exec(mark[k], {user, id}) : db.exec(mark[k], {id});
            }
        }
    }
    return marked;
}

}  // namespace

std::vector<VoucherKey> RunVouchers(const ResultSet& rows)
{
    std::vector<VoucherKey> keys;
    const int slots = SlotsIn(rows);
    const int net = rows.columnIndex(QStringLiteral("tnetwork"));
    const int batch = rows.columnIndex(QStringLiteral("indexrt"));
    std::vector<int> counta(slots);
    for (int k = 0; k < slots; ++k) counta[k] = rows.columnIndex(SlotColumn(QStringLiteral("counta"), k));
    for (int r = 0; r < rows.size(); ++r) {
        for (int k = 0; k < slots; ++k) {
            const qint64 number = rows.value(r, counta[k]).toLongLong();
            if (number <= 0) continue;
            keys.push_back({net >= 0 ? rows.value(r, net).toString() : QString(),
                            batch >= 0 ? rows.value(r, batch).toString() : QString(), number});
        }
    }
    return keys;
}

int MarkVouchersPrinted(Database& db, const std::vector<VoucherKey>& vouchers, const QString& user)
{
    if (vouchers.empty()) return 0;
    const Batches batches = ByBatch(vouchers);
    Transaction tx(db);
    int marked = 0;
    for (const VoucherTable& table : VoucherTables()) marked += MarkTable(db, table, batches, user);
    tx.commit();
    return marked;
}

int StampVouchersReprinted(Database& db, const std::vector<VoucherKey>& vouchers, const QString& user)
{
    if (vouchers.empty()) return 0;
    const QString slot0 = QStringLiteral(
        "UPDATE LoadedPin SET rprintedby = ? WHERE tnetwork = ? AND indexrt = ? AND pstatus = 'Printed' AND counta = ?");
    // The voucher in slot 1 follows the one in slot 0 of its row.
    const QString slot1 = QStringLiteral(
        "UPDATE LoadedPin SET RPrintedby1 = ? WHERE tnetwork = ? AND indexrt = ? AND pstatus IN ('Unused', 'Printed') "
        "AND counta = ? AND counta1 = ? AND pstatus1 = 'Printed'");
    Transaction tx(db);
    int stamped = 0;
    for (const VoucherKey& v : vouchers) {
        stamped += db.exec(slot0, {user, v.network, v.batch, v.number});
        stamped += db.exec(slot1, {user, v.network, v.batch, v.number - 1, v.number});
    }
    tx.commit();
    return stamped;
}

}  // namespace lv::printing
