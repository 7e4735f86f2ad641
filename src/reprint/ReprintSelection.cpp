#include "reprint/ReprintSelection.h"

#include <QSet>
#include <QStringList>

namespace lv::reprint {

namespace {

const QString kPrinted = QStringLiteral("Printed");

QString suffix(int slot) { return slot == 0 ? QString() : QString::number(slot); }

// Running numbers of the batch whose own LoadedPin slot is printed.
QSet<qint64> printedVouchers(Database& db, const QString& network, const QString& batch)
{
    const ResultSet rs = db.query(QStringLiteral("SELECT counta, pstatus, counta1, pstatus1 FROM LoadedPin "
                                                 "WHERE tnetwork = ? AND indexrt = ? AND "
                                                 "(pstatus = ? OR pstatus1 = ?)"),
                                  {network, batch, kPrinted, kPrinted});
    QSet<qint64> out;
    out.reserve(rs.size() * 2);
    for (int r = 0; r < rs.size(); ++r) {
        for (int slot = 0; slot < 2; ++slot) {
            const QString s = suffix(slot);
            const qint64 n = rs.integer(r, QStringLiteral("counta") + s);
            if (n > 0 && rs.text(r, QStringLiteral("pstatus") + s).compare(kPrinted, Qt::CaseInsensitive) == 0)
                out.insert(n);
        }
    }
    return out;
}

}  // namespace

int SlotsOfTable(const QString& table)
{
    if (table == QLatin1String("LoadedPin")) return 2;
    if (table == QLatin1String("LoadedPin_Suppl")) return 3;
    if (table == QLatin1String("LoadedPin_Suppl_2")) return 4;
    return 0;
}

ReprintSelection SelectReprintVouchers(Database& db, const QString& table, const QString& network,
                                       const QString& batch, const std::optional<RunningRange>& range)
{
    const int slots = SlotsOfTable(table);
    if (slots == 0) throw DbError(QStringLiteral("No voucher table named %1.").arg(table));

    QString sql = QStringLiteral("SELECT * FROM %1 WHERE tnetwork = ? AND indexrt = ?").arg(table);
    Params params{network, batch};
    if (range) {
        QStringList any;
        for (int k = 0; k < slots; ++k) {
            any << QStringLiteral("counta%1 BETWEEN ? AND ?").arg(suffix(k));
            params.push_back(range->from);
            params.push_back(range->to);
        }
        sql += QStringLiteral(" AND (") + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    sql += QStringLiteral(" ORDER BY counta, id");
    const ResultSet all = db.query(sql, params);
    const QSet<qint64> printed = printedVouchers(db, network, batch);

    // Column positions of each slot, so emptying a slot touches exactly its columns.
    std::vector<std::vector<int>> slotColumns(slots);
    std::vector<int> countaColumn(slots, -1);
    for (int c = 0; c < all.columns().size(); ++c) {
        const QString name = all.columns().at(c).toLower();
        for (int k = 0; k < slots; ++k) {
            static const QStringList base{QStringLiteral("indexno"), QStringLiteral("rpin"), QStringLiteral("serial"),
                                          QStringLiteral("ldate"),   QStringLiteral("ltime"), QStringLiteral("denom"),
                                          QStringLiteral("loadby"),  QStringLiteral("counta"), QStringLiteral("pstatus")};
            for (const QString& b : base) {
                if (name == b + suffix(k)) {
                    slotColumns[k].push_back(c);
                    if (b == QLatin1String("counta")) countaColumn[k] = c;
                }
            }
        }
    }

    ReprintSelection out;
    std::vector<std::vector<QVariant>> kept;
    for (int r = 0; r < all.size(); ++r) {
        std::vector<QVariant> row = all.row(r);
        bool showsAny = false;
        for (int k = 0; k < slots; ++k) {
            const qint64 n = countaColumn[k] >= 0 ? row[countaColumn[k]].toLongLong() : 0;
            const bool show = n > 0 && printed.contains(n) && (!range || range->contains(static_cast<double>(n)));
            if (show) {
                out.vouchers.push_back(n);
                showsAny = true;
                continue;
            }
            for (int c : slotColumns[k]) {
                const QString name = all.columns().at(c).toLower();
                if (name.startsWith(QLatin1String("rpin")) || name.startsWith(QLatin1String("serial")))
                    row[c] = QStringLiteral(" ");
                else if (c == countaColumn[k])
                    row[c] = 0;
                else
                    row[c] = QVariant();
            }
        }
        if (showsAny) kept.push_back(std::move(row));
    }
    std::sort(out.vouchers.begin(), out.vouchers.end());
    out.rows = ResultSet(all.columns(), std::move(kept));
    return out;
}

}  // namespace lv::reprint
