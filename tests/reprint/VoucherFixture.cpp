#include "VoucherFixture.h"

#include "printing/VoucherMarking.h"

namespace lv::test {

namespace {
QString sfx(int k) { return k == 0 ? QString() : QString::number(k); }
}

void LoadVoucherBatch(Database& db, const QString& network, const QString& batch, int first, int last,
                      const QString& ldate)
{
    Transaction tx(db);
    db.exec(QStringLiteral("UPDATE LoadedPin SET lstatus = 'Older' WHERE tnetwork = ?"), {network});
    const struct {
        const char* table;
        int slots;
    } tables[] = {{"LoadedPin", 2}, {"LoadedPin_Suppl", 3}, {"LoadedPin_Suppl_2", 4}};
    for (const auto& t : tables) {
        const QString table = QLatin1String(t.table);
        int pos = 0;
        for (int n = first; n <= last; ++n) {
            const QString ref = batch + QLatin1Char('-') + QString::number(n);
            const QString pin = batch + QStringLiteral("-PIN-") + QString::number(n);
            const QString serial = batch + QStringLiteral("-S") + QString::number(n);
            if (pos == 0) {
                QString cols = QStringLiteral("tnetwork, indexrt, indexno, RPin, serial, ldate, ltime, denom, loadby, "
                                              "counta, pstatus, printedby, rprintedby, lstatus");
                QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Unused', 'Nil', 'Nil', 'Latest'");
                for (int k = 1; k < t.slots; ++k) {
                    cols += QStringLiteral(", RPin%1, serial%1, counta%1").arg(k);
                    marks += QStringLiteral(", ' ', ' ', 0");
                }
                db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols, marks),
                        {network, batch, ref, pin, serial, ldate, QStringLiteral("10:15:00 AM"), QStringLiteral("100"),
                         QStringLiteral("ZAV"), n});
            } else {
                const QString s = sfx(pos);
                db.exec(QStringLiteral("UPDATE %1 SET indexno%2 = ?, RPin%2 = ?, serial%2 = ?, ldate%2 = ?, "
                                       "ltime%2 = ?, denom%2 = '100', loadby%2 = 'ZAV', counta%2 = ?, "
                                       "pstatus%2 = 'Unused' WHERE tnetwork = ? AND indexrt = ? AND RPin%2 = ' ' "
                                       "AND serial%2 = ' '")
                            .arg(table, s),
                        {ref, pin, serial, ldate, QStringLiteral("10:15:00 AM"), n, network, batch});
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
    for (const char* table : {"LoadedPin", "LoadedPin_Suppl", "LoadedPin_Suppl_2"}) {
        const ResultSet rs = db.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
        for (int r = 0; r < rs.size(); ++r) {
            QStringList cells;
            for (const QString& c : rs.columns())
                if (!c.startsWith(QLatin1String("rprintedby"), Qt::CaseInsensitive))
                    cells << c + QLatin1Char('=') + rs.value(r, c).toString();
            out << QLatin1String(table) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

}  // namespace lv::test
