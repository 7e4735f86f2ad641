#include "printing/PrintSelection.h"

#include <algorithm>
#include <cmath>

namespace lv::printing {

namespace {

const QStringList& SlotNames()
{
    static const QStringList names{QStringLiteral("indexno"), QStringLiteral("RPin"),   QStringLiteral("serial"),
                                   QStringLiteral("ldate"),   QStringLiteral("ltime"),  QStringLiteral("denom"),
                                   QStringLiteral("loadby"),  QStringLiteral("counta"), QStringLiteral("pstatus")};
    return names;
}

// Column positions of one slot's group in the table's result, in SlotNames order.
std::vector<std::vector<int>> SlotColumns(const ResultSet& rows, int slots)
{
    std::vector<std::vector<int>> groups(slots);
    for (int k = 0; k < slots; ++k)
        for (const QString& n : SlotNames()) groups[k].push_back(rows.columnIndex(SlotColumn(n, k)));
    return groups;
}

bool IsUnused(const QVariant& status)
{
    return status.toString().compare(kUnused, Qt::CaseInsensitive) == 0;
}

void SetEmptySlot(std::vector<QVariant>& row, const std::vector<int>& group)
{
    for (int c : group)
        if (c >= 0) row[c] = QVariant();
    const QStringList& n = SlotNames();
    auto set = [&](const QString& name, const QVariant& v) {
        const int c = group[n.indexOf(name)];
        if (c >= 0) row[c] = v;
    };
    set(QStringLiteral("RPin"), QStringLiteral(" "));
    set(QStringLiteral("serial"), QStringLiteral(" "));
    set(QStringLiteral("counta"), 0);
}

// Whole numbers only: running numbers compare with the bounds as the
// operator means them (from 2.5 starts at 3).
qint64 Ceil(double v) { return v > 9.0e18 ? qint64(9.0e18) : v < -9.0e18 ? -qint64(9.0e18) : qint64(std::ceil(v)); }
qint64 Floor(double v) { return v > 9.0e18 ? qint64(9.0e18) : v < -9.0e18 ? -qint64(9.0e18) : qint64(std::floor(v)); }

}  // namespace

ResultSet SelectRunRows(Database& db, const SelectionRequest& request)
{
    const VoucherTable& table = request.table;
    const QString unused = AnyUnusedCondition(table.slots);
    ResultSet source;
    qint64 from = 0;
    qint64 to = 0;
    if (request.all) {
        source = db.query(QStringLiteral("SELECT * FROM %1 WHERE tnetwork = ? AND %2 ORDER BY id").arg(table.name, unused),
                          {request.network});
    } else {
        from = Ceil(request.from);
        to = Floor(request.to);
        if (from > to) return {};
        source = db.query(QStringLiteral("SELECT * FROM %1 WHERE tnetwork = ? AND indexrt = ? AND counta BETWEEN ? AND ? "
                                         "AND %2 ORDER BY counta")
                              .arg(table.name, unused),
                          {request.network, request.batch, from - (table.slots - 1), to});
    }
    const auto groups = SlotColumns(source, table.slots);
    const int batchCol = source.columnIndex(QStringLiteral("indexrt"));
    const int countaPos = SlotNames().indexOf(QStringLiteral("counta"));
    const int statusPos = SlotNames().indexOf(QStringLiteral("pstatus"));

    std::vector<std::vector<QVariant>> out;
    int place = table.slots;  // next free slot of the row being filled
    QVariant rowBatch;
    for (int r = 0; r < source.size(); ++r) {
        const std::vector<QVariant>& in = source.row(r);
        for (int k = 0; k < table.slots; ++k) {
            const qint64 number = in[groups[k][countaPos]].toLongLong();
            if (number <= 0 || !IsUnused(in[groups[k][statusPos]])) continue;
            if (!request.all && (number < from || number > to)) continue;
            if (place == table.slots || in[batchCol] != rowBatch) {
                if (!out.empty())
                    for (int e = place; e < table.slots; ++e) SetEmptySlot(out.back(), groups[e]);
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

PrintStock CountPrintStock(Database& db, const QString& network)
{
    PrintStock stock;
    stock.anyVoucher = !db.query(QStringLiteral("SELECT 1 FROM LoadedPin WHERE tnetwork = ? LIMIT 1"), {network}).empty();
    if (!stock.anyVoucher) return stock;
    const ResultSet latest = db.query(
        QStringLiteral("SELECT indexrt FROM LoadedPin WHERE tnetwork = ? AND lstatus = 'Latest' LIMIT 1"), {network});
    if (latest.empty()) return stock;
    stock.batch = latest.text(0, QStringLiteral("indexrt"));

    // Slot 0 of a row is always filled, Unused or Printed: the ends of the
    // batch are the ends of those two index ranges.
    bool first = true;
    for (const QString& status : {kUnused, kPrinted}) {
        const Params p{network, stock.batch, status};
        const ResultSet top = db.query(QStringLiteral("SELECT counta, counta1 FROM LoadedPin WHERE tnetwork = ? AND "
                                                      "indexrt = ? AND pstatus = ? ORDER BY counta DESC LIMIT 1"),
                                       p);
        if (top.empty()) continue;
        const ResultSet bottom = db.query(QStringLiteral("SELECT counta FROM LoadedPin WHERE tnetwork = ? AND "
                                                         "indexrt = ? AND pstatus = ? ORDER BY counta LIMIT 1"),
                                          p);
        const qint64 high = std::max(top.integer(0, QStringLiteral("counta")), top.integer(0, QStringLiteral("counta1")));
        const qint64 low = bottom.integer(0, QStringLiteral("counta"));
        stock.allLoaded = first ? high : std::max(stock.allLoaded, high);
        stock.lowest = first ? low : std::min(stock.lowest, low);
        first = false;
    }
    const QString unused = AnyUnusedCondition(2);
    const ResultSet head = db.query(QStringLiteral("SELECT counta, pstatus, counta1 FROM LoadedPin WHERE tnetwork = ? "
                                                   "AND indexrt = ? AND %1 ORDER BY counta LIMIT 1")
                                        .arg(unused),
                                    {network, stock.batch});
    if (!head.empty())
        stock.firstUnprinted = IsUnused(head.value(0, QStringLiteral("pstatus"))) ? head.integer(0, QStringLiteral("counta"))
                                                                                 : head.integer(0, QStringLiteral("counta1"));
    stock.unprinted = CountUnprinted(db, VoucherTables().front(), network, stock.batch);
    return stock;
}

qint64 CountUnprinted(Database& db, const VoucherTable& table, const QString& network, const QString& batch)
{
    QStringList terms;
    for (int k = 0; k < table.slots; ++k)
        terms << QStringLiteral("CASE WHEN %1 = 'Unused' THEN 1 ELSE 0 END").arg(SlotColumn(QStringLiteral("pstatus"), k));
    const ResultSet r = db.query(QStringLiteral("SELECT SUM(%1) AS n FROM %2 WHERE tnetwork = ? AND indexrt = ? AND %3")
                                     .arg(terms.join(QStringLiteral(" + ")), table.name, AnyUnusedCondition(table.slots)),
                                 {network, batch});
    return r.integer(0, QStringLiteral("n"));
}

bool RangeHasPrinted(Database& db, const VoucherTable& table, const QString& network, const QString& batch,
                     double from, double to)
{
    const qint64 lo = Ceil(from);
    const qint64 hi = Floor(to);
    if (lo > hi) return false;
    QStringList terms;
    Params p{network, batch, lo - (table.slots - 1), hi};
    for (int k = 0; k < table.slots; ++k) {
        terms << QStringLiteral("(%1 = 'Printed' AND %2 BETWEEN ? AND ?)")
                     .arg(SlotColumn(QStringLiteral("pstatus"), k), SlotColumn(QStringLiteral("counta"), k));
        p.push_back(lo);
        p.push_back(hi);
    }
    // Slot 0 is Unused or Printed in every row, which lets the batch index
    // narrow the search to the rows of the range.
    return !db.query(QStringLiteral("SELECT 1 FROM %1 WHERE tnetwork = ? AND indexrt = ? AND pstatus IN ('Unused', "
                                    "'Printed') AND counta BETWEEN ? AND ? AND (%2) LIMIT 1")
                         .arg(table.name, terms.join(QStringLiteral(" OR "))),
                     p)
                .empty();
}

}  // namespace lv::printing
