#include "VoucherFixture.h"

#include "vouchers/VoucherSchema.h"

#include <map>

namespace lv::test {

using namespace stored;

void LoadBatch(Database& db, const QString& network, const QString& batch, qint64 from, qint64 to, bool pairTableOnly)
{
    Transaction tx(db);
    db.exec(QStringLiteral("UPDATE %1 SET lstatus = ? WHERE tnetwork = ?").arg(MainVoucherTable().name), {kOlder, network});
    for (const VoucherTable& t : VoucherTables()) {
        if (pairTableOnly && t.slots != 2) continue;
        qint64 rowId = 0;
        int pos = 0;
        for (qint64 n = from; n <= to; ++n) {
            const QString ref = QStringLiteral("%1-%2").arg(batch).arg(n);
            if (pos == 0) {
                QStringList cols{QStringLiteral("tnetwork"), QStringLiteral("indexrt"), QStringLiteral("lstatus"),
                                 QStringLiteral("printedby"), QStringLiteral("rprintedby")};
                Params p{network, batch, kLatest, kNil, kNil};
                for (int k = 1; k < t.slots; ++k) {
                    for (const char* c : {"RPin", "serial", "counta"}) {
                        cols << SlotColumn(QLatin1String(c), k);
                        p.push_back(EmptySlotValue(QLatin1String(c)));
                    }
                }
                db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(t.name, cols.join(QStringLiteral(", ")),
                                 QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                        p);
                rowId = db.lastInsertRowId();
            }
            auto col = [&](const char* c) { return SlotColumn(QLatin1String(c), pos); };
            db.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ?, %6 = ?, %7 = ?, %8 = ?, %9 = ?, %10 = ? "
                                   "WHERE id = ?")
                        .arg(t.name, col("indexno"), col("RPin"), col("serial"), col("ldate"), col("ltime"), col("denom"),
                             col("loadby"), col("counta"))
                        .arg(col("pstatus")),
                    {ref, PinOf(batch, n), QStringLiteral("SN%1").arg(n), QStringLiteral("01/02/2024"),
                     QStringLiteral("10:00:00 AM"), QStringLiteral("100"), QStringLiteral("ZAV"), n,
                     kUnused, rowId});
            pos = (pos + 1) % t.slots;
        }
    }
    tx.commit();
}

QStringList SlotStates(Database& db, const QString& table, const QString& batch)
{
    const VoucherTable t = FindVoucherTable(table);
    const ResultSet rows = db.query(QStringLiteral("SELECT * FROM %1 WHERE indexrt = ?").arg(table), {batch});
    std::map<qint64, QString> states;
    for (int r = 0; r < rows.size(); ++r)
        for (int k = 0; k < t.slots; ++k) {
            const qint64 n = rows.integer(r, SlotColumn(QStringLiteral("counta"), k));
            if (n > 0) states[n] = rows.text(r, SlotColumn(QStringLiteral("pstatus"), k));
        }
    QStringList out;
    for (const auto& [n, s] : states) out << QStringLiteral("%1:%2").arg(n).arg(s);
    return out;
}

QList<qint64> PrintedNumbers(Database& db, const QString& table, const QString& batch)
{
    QList<qint64> out;
    for (const QString& item : SlotStates(db, table, batch))
        if (item.endsWith(QLatin1Char(':') + kPrinted)) out << item.section(QLatin1Char(':'), 0, 0).toLongLong();
    return out;
}

}  // namespace lv::test
