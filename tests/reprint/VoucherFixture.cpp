#include "VoucherFixture.h"

#include "printing/VoucherMarking.h"
#include "vouchers/VoucherSchema.h"

namespace lv::test {

using namespace stored;

void LoadVoucherBatch(Database& db, const QString& network, const QString& batch, int first, int last,
                      const QString& ldate)
{
    Transaction tx(db);
    db.exec(QStringLiteral("UPDATE %1 SET lstatus = ? WHERE tnetwork = ?").arg(MainVoucherTable().name), {kOlder, network});
    for (const VoucherTable& t : VoucherTables()) {
        const QString& table = t.name;
        int pos = 0;
        for (int n = first; n <= last; ++n) {
            const QString ref = batch + QLatin1Char('-') + QString::number(n);
            const QString pin = batch + QStringLiteral("-PIN-") + QString::number(n);
            const QString serial = batch + QStringLiteral("-S") + QString::number(n);
            if (pos == 0) {
                QString cols = QStringLiteral("tnetwork, indexrt, indexno, RPin, serial, ldate, ltime, denom, loadby, "
                                              "counta, pstatus, printedby, rprintedby, lstatus");
                QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?");
                Params p{network, batch, ref, pin, serial, ldate, QStringLiteral("10:15:00 AM"), QStringLiteral("100"),
                         QStringLiteral("ZAV"), n, kUnused, kNil, kNil, kLatest};
                for (int k = 1; k < t.slots; ++k) {
                    for (const char* c : {"RPin", "serial", "counta"}) {
                        cols += QStringLiteral(", ") + SlotColumn(QLatin1String(c), k);
                        marks += QStringLiteral(", ?");
                        p.push_back(EmptySlotValue(QLatin1String(c)));
                    }
                }
                db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols, marks), p);
            } else {
                const QString s = SlotColumn(QString(), pos);
                db.exec(QStringLiteral("UPDATE %1 SET indexno%2 = ?, RPin%2 = ?, serial%2 = ?, ldate%2 = ?, "
                                       "ltime%2 = ?, denom%2 = '100', loadby%2 = 'ZAV', counta%2 = ?, "
                                       "pstatus%2 = ? WHERE tnetwork = ? AND indexrt = ? AND RPin%2 = ? "
                                       "AND serial%2 = ?")
                            .arg(table, s),
                        {ref, pin, serial, ldate, QStringLiteral("10:15:00 AM"), n, kUnused, network, batch,
                         EmptySlotValue(QStringLiteral("RPin")), EmptySlotValue(QStringLiteral("serial"))});
            }
            pos = (pos + 1) % t.slots;
        }
    }
    tx.commit();
}

void MarkVouchersPrinted(Database& db, const QString& network, const QString& batch, const QList<int>& vouchers,
                         const QString& user)
{
    // As a print run records them: the program's own marking.
    std::vector<printing::VoucherKey> keys;
    for (int n : vouchers) keys.push_back({network, batch, n});
    printing::MarkVouchersPrinted(db, keys, user);
}

QList<int> Span(int first, int last)
{
    QList<int> out;
    for (int n = first; n <= last; ++n) out << n;
    return out;
}

QStringList PrintStatusSnapshot(Database& db)
{
    QStringList out;
    for (const VoucherTable& t : VoucherTables()) {
        const QString& table = t.name;
        const ResultSet rs = db.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        for (int r = 0; r < rs.size(); ++r) {
            QStringList cells;
            for (const QString& c : rs.columns())
                if (!c.startsWith(QLatin1String("rprintedby"), Qt::CaseInsensitive))
                    cells << c + QLatin1Char('=') + rs.value(r, c).toString();
            out << table + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

}  // namespace lv::test
