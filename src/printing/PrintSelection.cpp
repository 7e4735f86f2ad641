/*
 * Selects and counts vouchers stored several to a row, each slot holding one voucher's running
 * number and status. The queries treat slot k as numbered counta + k, so their row windows start
 * slots - 1 below the first number sought. SelectRunRows repacks the wanted unprinted vouchers
 * into fresh rows. CountBatch derives a batch's figures from its ends and the vouchers printed out
 * of order, and CountPrintStock builds the window's counters on it. Held ranges of pending runs
 * are left out of selections and counts, and count as printed for RangeHasPrinted.
 */
#include "printing/PrintSelection.h"

#include "printing/PendingRuns.h"
#include "vouchers/NewestLoads.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace lv::printing {

namespace {

// Column positions of one slot's group in the table's result, in SlotColumnNames order.
std::vector<std::vector<int>> SlotColumns(const ResultSet& rows, int slots)
{
    // One group per slot, each listing that slot's column positions. A column the result lacks
    // gives a negative position, which the copying and padding steps skip.
    std::vector<std::vector<int>> groups(slots);
    for (int k = 0; k < slots; ++k)
        for (const QString& n : SlotColumnNames()) groups[k].push_back(rows.columnIndex(SlotColumn(n, k)));
    return groups;
}

bool IsUnused(const QVariant& status) { return status.toString().compare(stored::kUnused, Qt::CaseInsensitive) == 0; }

void SetEmptySlot(std::vector<QVariant>& row, const std::vector<int>& group)
{
    const QStringList& n = SlotColumnNames();
    for (size_t i = 0; i < group.size(); ++i)
        if (group[i] >= 0) row[group[i]] = EmptySlotValue(n[static_cast<qsizetype>(i)]);
}

// Whole numbers only: running numbers compare with the bounds as the
// operator means them (from 2.5 starts at 3).
qint64 Ceil(double v) { return v > 9.0e18 ? qint64(9.0e18) : v < -9.0e18 ? -qint64(9.0e18) : qint64(std::ceil(v)); }
// Both functions clamp to ±9e18 before converting, keeping the cast inside qint64's range. A range
// of 2.5..7.9 becomes 3..7.
qint64 Floor(double v) { return v > 9.0e18 ? qint64(9.0e18) : v < -9.0e18 ? -qint64(9.0e18) : qint64(std::floor(v)); }

// The held-back stretches of one batch, in order and merged.
std::vector<HeldRange> HeldInBatch(Database& db, const QString& network, const QString& batch)
{
    std::vector<HeldRange> held;
    for (const HeldRange& h : HeldBackVouchers(db, network))
        if (h.batch.compare(batch, Qt::CaseInsensitive) == 0) held.push_back(h);
    // Once sorted by start, ranges that overlap or touch are joined. For example, 5..10 with
    // 11..20 gives 5..20, while 5..10 with 8..9 stays 5..10.
    std::sort(held.begin(), held.end(), [](const HeldRange& a, const HeldRange& b) { return a.from < b.from; });
    std::vector<HeldRange> merged;
    for (const HeldRange& h : held) {
        if (!merged.empty() && h.from <= merged.back().to + 1)
            merged.back().to = std::max(merged.back().to, h.to);
        else
            merged.push_back(h);
    }
    return merged;
}

// Unused vouchers of a batch numbered from..to.
qint64 UnusedBetween(Database& db, const VoucherTable& table, const QString& network, const QString& batch, qint64 from,
                     qint64 to)
{
    // Each slot's term adds 1 when that slot is Unused and numbered within ?1..?2. ?3 and ?4 are
    // the network and batch, and ?5 opens the row window. With 4 slots and from 10, rows starting
    // at 7 are read.
    QStringList terms;
    for (int k = 0; k < table.slots; ++k)
        terms << QStringLiteral("CASE WHEN %1 = '%2' AND %3 BETWEEN ?1 AND ?2 THEN 1 ELSE 0 END")
                     .arg(SlotColumn(QStringLiteral("pstatus"), k), stored::kUnused,
                          SlotColumn(QStringLiteral("counta"), k));
    const ResultSet n =
        db.query(QStringLiteral("SELECT SUM(%1) AS n FROM %2 WHERE tnetwork = ?3 AND indexrt = ?4 "
                                "AND counta BETWEEN ?5 AND ?2 AND %3")
                     .arg(terms.join(QStringLiteral(" + ")), UnprintedRows(table), AnyUnusedCondition(table.slots)),
                 {from, to, network, batch, from - (table.slots - 1)});
    return n.integer(0, QStringLiteral("n"));
}

// The first voucher of a batch numbered `from` or above whose status is
// `status` (Unused or Printed); 0 when none.
qint64 FirstWithStatusFrom(Database& db, const VoucherTable& table, const QString& network, const QString& batch,
                           qint64 from, const QString& status)
{
    const bool unused = status == stored::kUnused;
    QStringList cols;
    for (int k = 0; k < table.slots; ++k)
        cols << SlotColumn(QStringLiteral("counta"), k) << SlotColumn(QStringLiteral("pstatus"), k);
    const QString next = QStringLiteral(
                             "SELECT %1 FROM %2 WHERE tnetwork = ? AND indexrt = ? AND counta >= ? AND %3 "
                             "ORDER BY counta LIMIT 32")
                             .arg(cols.join(QStringLiteral(", ")), unused ? UnprintedRows(table) : PrintedRows(table),
                                  unused ? AnyUnusedCondition(table.slots) : AnyPrintedCondition(table.slots));
    // Starting slots - 1 below, a row that begins under `from` but reaches it in a later slot is
    // still read.
    qint64 at = from - (table.slots - 1);
    for (;;) {
        const ResultSet rows = db.query(next, {network, batch, at});
        if (rows.empty()) return 0;
        for (int r = 0; r < rows.size(); ++r)
            for (int k = 0; k < table.slots; ++k) {
                // Columns alternate between number and status for each slot, so slot k sits at
                // positions 2k and 2k + 1.
                const qint64 number = rows.value(r, 2 * k).toLongLong();
                if (number >= from && rows.value(r, 2 * k + 1).toString().compare(status, Qt::CaseInsensitive) == 0)
                    return number;
            }
        // With no match on this page, the next page starts past the last row's first number. An
        // empty page ends the search with 0.
        at = rows.value(rows.size() - 1, 0).toLongLong() + 1;
    }
}

qint64 FirstUnusedFrom(Database& db, const VoucherTable& table, const QString& network, const QString& batch,
                       qint64 from)
{
    return FirstWithStatusFrom(db, table, network, batch, from, stored::kUnused);
}

// Vouchers held back by an open print run count neither as left to print
// nor as the first to print.
void LeaveOutHeld(Database& db, const VoucherTable& table, const QString& network, const QString& batch,
                  BatchCount& count)
{
    // With nothing unprinted, the held count stays 0.
    if (!count.firstUnprinted) return;
    const std::vector<HeldRange> held = HeldInBatch(db, network, batch);
    for (const HeldRange& h : held) count.held += UnusedBetween(db, table, network, batch, h.from, h.to);
    // CountBatch counted held vouchers as unprinted, so only the unused ones inside held ranges
    // are taken off.
    count.unprinted -= count.held;
    // The ranges are sorted and merged, so a first voucher moved past one range is still tested
    // against the later ones. A 0 from FirstUnusedFrom matches none of them.
    for (const HeldRange& h : held)
        if (count.firstUnprinted >= h.from && count.firstUnprinted <= h.to)
            count.firstUnprinted = FirstUnusedFrom(db, table, network, batch, h.to + 1);
}

}  // namespace

ResultSet SelectRunRows(Database& db, const SelectionRequest& request)
{
    const VoucherTable& table = request.table;
    const QString unused = AnyUnusedCondition(table.slots);
    ResultSet source;
    qint64 from = 0;
    qint64 to = 0;
    // Print All reads every batch of the network; the order by batch and number is regrouped
    // below.
    if (request.all) {
        source = db.query(QStringLiteral("SELECT * FROM %1 WHERE tnetwork = ? AND %2 ORDER BY indexrt, counta")
                              .arg(UnprintedRows(table), unused),
                          {request.network});
    } else {
        from = Ceil(request.from);
        to = Floor(request.to);
        // A range with no whole number in it, such as 3.2..3.8 (which becomes 4..3), selects
        // nothing.
        if (from > to) return {};
        source =
            db.query(QStringLiteral("SELECT * FROM %1 WHERE tnetwork = ? AND indexrt = ? AND counta BETWEEN ? AND ? "
                                    "AND %2 ORDER BY counta")
                         .arg(UnprintedRows(table), unused),
                     {request.network, request.batch, from - (table.slots - 1), to});
    }
    // Vouchers of a run on its way to the printer are not offered again.
    const std::vector<HeldRange> held = HeldBackVouchers(db, request.network);
    const auto groups = SlotColumns(source, table.slots);
    const int batchCol = source.columnIndex(QStringLiteral("indexrt"));
    const int idCol = source.columnIndex(QStringLiteral("id"));
    const int countaPos = SlotColumnNames().indexOf(QStringLiteral("counta"));
    const int statusPos = SlotColumnNames().indexOf(QStringLiteral("pstatus"));

    // Batches in the order they were loaded, each in running order.
    std::vector<int> order(source.size());
    std::iota(order.begin(), order.end(), 0);
    // Each batch is placed by its smallest id, so batches follow load order rather than name
    // order. The stable sort keeps each batch in running order.
    if (request.all) {
        std::map<QString, qint64> firstId;
        for (int r = 0; r < source.size(); ++r) {
            const QString b = source.value(r, batchCol).toString();
            const qint64 id = source.value(r, idCol).toLongLong();
            auto [it, added] = firstId.emplace(b, id);
            if (!added) it->second = std::min(it->second, id);
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return firstId[source.value(a, batchCol).toString()] < firstId[source.value(b, batchCol).toString()];
        });
    }

    std::vector<std::vector<QVariant>> out;
    int place = table.slots;  // next free slot of the row being filled
    QVariant rowBatch;
    for (int r : order) {
        const std::vector<QVariant>& in = source.row(r);
        for (int k = 0; k < table.slots; ++k) {
            const qint64 number = in[groups[k][countaPos]].toLongLong();
            if (number <= 0 || !IsUnused(in[groups[k][statusPos]])) continue;
            // The row window is wider than the range, so each voucher's own number is checked
            // against from..to.
            if (!request.all && (number < from || number > to)) continue;
            if (!held.empty() && IsHeldBack(held, in[batchCol].toString(), number)) continue;
            // A new output row opens when the current one is full or the batch changes, so no row
            // mixes batches. Before that, the previous row's unused slots are set to the
            // empty-slot values.
            if (place == table.slots || in[batchCol] != rowBatch) {
                if (!out.empty())
                    for (int e = place; e < table.slots; ++e) SetEmptySlot(out.back(), groups[e]);
                // The whole source row is copied, so columns outside the slots come from the row
                // of the output row's first voucher. Its slot values remain only until they are
                // overwritten or padded.
                out.push_back(in);
                rowBatch = in[batchCol];
                place = 0;
            }
            std::vector<QVariant>& row = out.back();
            for (size_t c = 0; c < groups[k].size(); ++c)
                if (groups[place][c] >= 0 && groups[k][c] >= 0) row[groups[place][c]] = in[groups[k][c]];
            ++place;
        }
    }
    if (!out.empty())
        for (int e = place; e < table.slots; ++e) SetEmptySlot(out.back(), groups[e]);
    return ResultSet(source.columns(), std::move(out));
}

BatchCount CountBatch(Database& db, const VoucherTable& table, const QString& network, const QString& batch)
{
    BatchCount count;
    QStringList numbers;
    QStringList statuses;
    for (int k = 0; k < table.slots; ++k) {
        numbers << SlotColumn(QStringLiteral("counta"), k);
        statuses << SlotColumn(QStringLiteral("pstatus"), k);
    }
    // Slot 0 of a row is always filled, Unused or Printed: the ends of the
    // batch are the ends of those two index ranges.
    for (const QString& status : {stored::kUnused, stored::kPrinted}) {
        const Params p{network, batch};
        // The status is written into the text: bound, it would hide from the
        // engine that the partial index of that status holds every such row,
        // and the ends would be found by reading the whole table.
        const QString ends = QStringLiteral(
            "SELECT %1 FROM %2 WHERE tnetwork = ? AND indexrt = ? AND pstatus = %4 "
            "ORDER BY counta %3 LIMIT 1");
        const QString cols = numbers.join(QStringLiteral(", "));
        const ResultSet top = db.query(ends.arg(cols, table.name, QStringLiteral("DESC"), Quoted(status)), p);
        if (top.empty()) continue;
        const ResultSet bottom = db.query(ends.arg(cols, table.name, QStringLiteral("ASC"), Quoted(status)), p);
        qint64 high = 0;
        for (int k = 0; k < table.slots; ++k) high = std::max(high, top.value(0, k).toLongLong());
        const qint64 low = bottom.value(0, 0).toLongLong();
        count.highest = count.any ? std::max(count.highest, high) : high;
        count.lowest = count.any ? std::min(count.lowest, low) : low;
        count.any = true;
    }
    if (!count.any) return count;

    // Finds the first row with an unused slot. Numbers come before statuses in the selected
    // columns, so slot k's status is column slots + k.
    const ResultSet head = db.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE tnetwork = ? AND indexrt = ? AND %4 "
                                                   "ORDER BY counta LIMIT 1")
                                        .arg(numbers.join(QStringLiteral(", ")), statuses.join(QStringLiteral(", ")),
                                             UnprintedRows(table), AnyUnusedCondition(table.slots)),
                                    {network, batch});
    if (head.empty()) return count;
    for (int k = 0; k < table.slots && !count.firstUnprinted; ++k)
        if (IsUnused(head.value(0, table.slots + k))) count.firstUnprinted = head.value(0, k).toLongLong();

    // A batch is numbered without gaps, so what is left is the stretch from
    // the first unprinted voucher to the end, less what was printed inside it
    // out of order (seldom more than a few rows).
    QStringList above;
    Params p;
    for (int k = 0; k < table.slots; ++k) {
        // Each slot's term counts a Printed voucher numbered counta + k at or above the first
        // unprinted one. Its parameter is pushed before network, batch and the row window start,
        // matching the placeholders' order.
        above << QStringLiteral("CASE WHEN %1 = '%2' AND counta + %3 >= ? THEN 1 ELSE 0 END")
                     .arg(statuses[k], stored::kPrinted)
                     .arg(k);
        p.push_back(count.firstUnprinted);
    }
    p.insert(p.end(), {network, batch, count.firstUnprinted - (table.slots - 1)});
    const ResultSet printed =
        db.query(QStringLiteral("SELECT SUM(%1) AS n FROM %2 WHERE tnetwork = ? AND indexrt = ? "
                                "AND counta >= ? AND %3")
                     .arg(above.join(QStringLiteral(" + ")), PrintedRows(table), AnyPrintedCondition(table.slots)),
                 p);
    // For example, highest 1000, first unprinted 401 and 5 printed above it leave 1000 - 401 + 1 -
    // 5 = 595.
    count.unprinted = count.highest - count.firstUnprinted + 1 - printed.integer(0, QStringLiteral("n"));
    LeaveOutHeld(db, table, network, batch, count);
    return count;
}

PrintStock CountPrintStock(Database& db, const QString& network)
{
    PrintStock stock;
    // Stops early when no row of the network exists, leaving batch empty and every counter 0.
    stock.anyVoucher = !db.query(OverEveryRow(QStringLiteral("SELECT 1 FROM %1 WHERE tnetwork = ?1 AND %2")) +
                                     QStringLiteral(" LIMIT 1"),
                                 {network})
                            .empty();
    if (!stock.anyVoucher) return stock;
    const QStringList latest = NewestBatches(db, network);
    if (latest.empty()) return stock;
    stock.batch = latest.front();
    // Only the first of the newest batches is counted, and only on the main voucher table.
    const BatchCount count = CountBatch(db, MainVoucherTable(), network, stock.batch);
    stock.allLoaded = count.highest;
    stock.lowest = count.lowest;
    stock.firstUnprinted = count.firstUnprinted;
    stock.unprinted = count.unprinted;
    stock.held = count.held;
    // For example, first unprinted 401 in a batch ending at 1000, a printed voucher at 450 and a
    // held range from 430 give openEnd = min(1000, 449, 429) = 429. Held ranges that start at or
    // before 401 are ignored.
    if (stock.firstUnprinted) {
        // The stretch of vouchers left to print that starts there ends before
        // the next printed or held one, or at the batch's end.
        stock.openEnd = stock.allLoaded;
        const qint64 printed =
            FirstWithStatusFrom(db, MainVoucherTable(), network, stock.batch, stock.firstUnprinted, stored::kPrinted);
        if (printed) stock.openEnd = std::min(stock.openEnd, printed - 1);
        for (const HeldRange& h : HeldInBatch(db, network, stock.batch))
            if (h.from > stock.firstUnprinted) stock.openEnd = std::min(stock.openEnd, h.from - 1);
    }
    return stock;
}

qint64 HeldVoucherCount(Database& db, const QString& network)
{
    std::vector<HeldRange> held = HeldBackVouchers(db, network);
    QStringList batches;
    // Each batch is gathered once, ignoring case, then its ranges are merged so overlapping runs
    // are not counted twice. Only unused vouchers of the main table count.
    for (const HeldRange& h : held)
        if (!batches.contains(h.batch, Qt::CaseInsensitive)) batches << h.batch;
    qint64 count = 0;
    for (const QString& batch : batches)
        for (const HeldRange& h : HeldInBatch(db, network, batch))
            count += UnusedBetween(db, MainVoucherTable(), network, batch, h.from, h.to);
    return count;
}

qint64 CountUnprinted(Database& db, const VoucherTable& table, const QString& network, const QString& batch)
{
    // The full batch count is taken, so held vouchers are already left out.
    return CountBatch(db, table, network, batch).unprinted;
}

bool RangeHasPrinted(Database& db, const VoucherTable& table, const QString& network, const QString& batch, double from,
                     double to)
{
    const qint64 lo = Ceil(from);
    const qint64 hi = Floor(to);
    if (lo > hi) return false;
    // Vouchers on their way to the printer count as printed here.
    for (const HeldRange& h : HeldInBatch(db, network, batch))
        if (h.from <= hi && h.to >= lo) return true;
    // Parameters follow the placeholders' order: network, batch and the row window first, then one
    // lo..hi pair per slot for its counta + k test.
    QStringList terms;
    Params p{network, batch, lo - (table.slots - 1), hi};
    for (int k = 0; k < table.slots; ++k) {
        terms << QStringLiteral("(%1 = '%2' AND counta + %3 BETWEEN ? AND ?)")
                     .arg(SlotColumn(QStringLiteral("pstatus"), k), stored::kPrinted)
                     .arg(k);
        p.push_back(lo);
        p.push_back(hi);
    }
    return !db.query(QStringLiteral("SELECT 1 FROM %1 WHERE tnetwork = ? AND indexrt = ? AND counta BETWEEN ? AND ? "
                                    "AND %2 AND (%3) LIMIT 1")
                         .arg(PrintedRows(table), AnyPrintedCondition(table.slots), terms.join(QStringLiteral(" OR "))),
                     p)
                .empty();
}

}  // namespace lv::printing
