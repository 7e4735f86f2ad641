#include "reprint/ReprintStock.h"

#include "platform/DateText.h"
#include "vouchers/VoucherSchema.h"

namespace lv::reprint {

using stored::kPrinted;

namespace {
// The condition of the index LoadedPin_printed, spelt as it is, so the engine
// reaches a network's printed rows through it.
const QString kAnyPrinted = AnyPrintedCondition(MainVoucherTable().slots);
}  // namespace

bool HasPrintedVouchers(Database& db, const QString& network)
{
    const ResultSet rs = db.query(
        QStringLiteral("SELECT 1 FROM LoadedPin WHERE tnetwork = ? AND %1 LIMIT 1").arg(kAnyPrinted), {network});
    return !rs.empty();
}

QStringList PrintedBatches(Database& db, const QString& network)
{
    // Row ids grow with every load, so the lowest id of a batch gives its load order.
    const ResultSet rs = db.query(QStringLiteral("SELECT indexrt, MIN(id) AS firstrow FROM LoadedPin "
                                                 "WHERE tnetwork = ? AND %1 GROUP BY indexrt ORDER BY firstrow")
                                      .arg(kAnyPrinted),
                                  {network});
    QStringList out;
    out.reserve(rs.size());
    for (int r = 0; r < rs.size(); ++r) out << rs.text(r, QStringLiteral("indexrt"));
    return out;
}

QString DefaultReprintBatch(Database& db, const QString& network)
{
    const QString newest =
        QStringLiteral("SELECT indexrt FROM LoadedPin WHERE tnetwork = ? AND %1%2 ORDER BY id DESC LIMIT 1");
    ResultSet rs = db.query(newest.arg(kAnyPrinted, QStringLiteral(" AND lstatus = ?")), {network, stored::kLatest});
    if (rs.empty()) rs = db.query(newest.arg(kAnyPrinted, QString()), {network});
    return rs.empty() ? QString() : rs.text(0, QStringLiteral("indexrt"));
}

ReprintCounts BatchCounts(Database& db, const QString& network, const QString& batch)
{
    // The batch's rows through every part; a row in two counts twice, which
    // no maximum minds.
    const QString parts =
        OverEveryRow(QStringLiteral("SELECT MAX(counta) AS total, MAX(counta1) AS total1, MIN(counta) AS low, "
                                    "MAX(CASE WHEN pstatus = ?1 THEN counta END) AS totalp, "
                                    "MAX(CASE WHEN pstatus1 = ?1 THEN counta1 END) AS totalp1 "
                                    "FROM %1 WHERE tnetwork = ?2 AND indexrt = ?3 AND %2"));
    const ResultSet rs = db.query(QStringLiteral("SELECT MAX(total) AS total, MAX(total1) AS total1, MIN(low) AS low, "
                                                 "MAX(totalp) AS totalp, MAX(totalp1) AS totalp1 FROM (%1)")
                                      .arg(parts),
                                  {kPrinted, network, batch});
    auto larger = [&](const char* a, const char* b) -> std::optional<qint64> {
        const bool hasA = !rs.isNull(0, QLatin1String(a));
        const bool hasB = !rs.isNull(0, QLatin1String(b));
        if (!hasA && !hasB) return std::nullopt;
        const qint64 va = hasA ? rs.integer(0, QLatin1String(a)) : 0;
        const qint64 vb = hasB ? rs.integer(0, QLatin1String(b)) : 0;
        if (!hasB) return va;
        if (!hasA) return vb;
        return va > vb ? va : vb;
    };
    ReprintCounts counts;
    counts.available = larger("total", "total1");
    counts.lastPrinted = larger("totalp", "totalp1");
    if (!rs.isNull(0, QStringLiteral("low"))) counts.lowest = rs.integer(0, QStringLiteral("low"));
    // Printed slots are counted in the rows that hold one, once each: a
    // printed slot is a filled one, and the index holds both statuses.
    const ResultSet printed = db.query(
        QStringLiteral(
            "SELECT SUM((CASE WHEN pstatus = %1 THEN 1 ELSE 0 END) + (CASE WHEN pstatus1 = %1 THEN 1 ELSE 0 END)) "
            "AS n FROM %2 WHERE tnetwork = ? AND indexrt = ? "
            "AND %3")
            .arg(Quoted(kPrinted), PrintedRows(MainVoucherTable()), kAnyPrinted),
        {network, batch});
    if (!printed.isNull(0, QStringLiteral("n"))) counts.printed = printed.integer(0, QStringLiteral("n"));
    return counts;
}

std::optional<QString> BatchLoadDate(Database& db, const QString& network, const QString& batch)
{
    // The batch's first row: the first by running number in each part (a load
    // writes its rows in that order), then the earlier of the two.
    const ResultSet rs =
        db.query(OverEveryRow(QStringLiteral("SELECT * FROM (SELECT id, ldate FROM %1 WHERE tnetwork = ?1 "
                                             "AND indexrt = ?2 AND %2 AND ldate IS NOT NULL "
                                             "ORDER BY counta, id LIMIT 1)")) +
                     QStringLiteral(" ORDER BY id LIMIT 1"),
                 {network, batch});
    if (rs.empty()) return std::nullopt;
    const QString stored = rs.text(0, QStringLiteral("ldate"));
    const QDate date = ParseLoadDate(stored);
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : stored;
}

}  // namespace lv::reprint
