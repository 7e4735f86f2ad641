/*
 * Finds a network's batches still marked latest and turns their rows older, working over the parts
 * that EveryRowOfMainTable gives. NewestBatches takes one step per batch: each query reads the
 * lowest batch above the last one seen, as an ordered LIMIT 1, instead of reading every row.
 * MarkNetworkOlder then updates only the batches returned.
 */
#include "vouchers/NewestLoads.h"

#include "vouchers/VoucherSchema.h"

namespace lv {

QStringList NewestBatches(Database& db, const QString& network)
{
    // Every row is in one of the three parts; each part is walked batch by
    // batch, reading one row of each.
    QStringList newest, seen;
    for (const RowHalf& part : EveryRowOfMainTable()) {
        const QString next = QStringLiteral(
                                 "SELECT indexrt, lstatus FROM %1 WHERE %2 AND tnetwork = ? %3"
                                 "ORDER BY indexrt LIMIT 1")
                                 .arg(part.rows, part.condition);
        // The first query fills %3 with nothing. Each later query adds "indexrt > ?" with the last
        // batch, and the loop ends when no higher batch remains.
        ResultSet row = db.query(next.arg(QString()), {network});
        while (!row.empty()) {
            const QString batch = row.text(0, QStringLiteral("indexrt"));
            const bool latest =
                row.text(0, QStringLiteral("lstatus")).compare(stored::kLatest, Qt::CaseInsensitive) == 0;
            // The seen list keeps a batch found in several parts from being listed twice; batch
            // names are compared without regard to letter case.
            if (latest && !seen.contains(batch, Qt::CaseInsensitive)) newest << batch;
            seen << batch;
            row = db.query(next.arg(QStringLiteral("AND indexrt > ? ")), {network, batch});
        }
    }
    return newest;
}

int MarkNetworkOlder(Database& db, const QString& network)
{
    int changed = 0;
    for (const QString& batch : NewestBatches(db, network))
        for (const RowHalf& part : EveryRowOfMainTable())
            changed += db.exec(QStringLiteral("UPDATE %1 SET lstatus = ? WHERE %2 AND tnetwork = ? AND indexrt = ? "
                                              "AND lstatus = %3")
                                   .arg(part.rows, part.condition, Quoted(stored::kLatest)),
                               {stored::kOlder, network, batch});
    return changed;
}

}  // namespace lv
