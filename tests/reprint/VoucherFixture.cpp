/*
 * Builds the voucher data the re-print tests work on. A batch is described by a slot function that
 * gives each voucher number its values, and it is written through the program's own batch writer.
 * Printing is recorded through the program's own marking call, so tests see the rows a real run
 * leaves. Span gives voucher numbers, and PrintStatusSnapshot renders the tables so snapshots from
 * before and after re-printing can be compared.
 */
#include "VoucherFixture.h"

#include "printing/VoucherMarking.h"
#include "support/VoucherRows.h"
#include "vouchers/VoucherSchema.h"

namespace lv::test {

using namespace stored;

void LoadVoucherBatch(Database& db, const QString& network, const QString& batch, int first, int last,
                      const QString& ldate)
{
    VoucherBatch b;
    b.network = network;
    b.batch = batch;
    b.from = first;
    b.to = last;
    // The lambda captures batch and ldate by reference, which holds because b is a local that does
    // not outlive this call.
    b.slot = [&](qint64 n) {
        SlotValues s;
        s.pin = batch + QStringLiteral("-PIN-") + QString::number(n);
        s.serial = batch + QStringLiteral("-S") + QString::number(n);
        s.ldate = ldate;
        s.ltime = QStringLiteral("10:15:00 AM");
        return s;
    };
    WriteVoucherBatch(db, b);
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
    // Both ends are included, so Span(3, 5) is {3, 4, 5}; when first > last the list is empty.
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
            // Columns whose names start with rprintedby, in any case, are left out. Each row
            // becomes "table:col=value|col=value", taken in rowid order so two snapshots line up
            // row for row.
            for (const QString& c : rs.columns())
                if (!c.startsWith(QLatin1String("rprintedby"), Qt::CaseInsensitive))
                    cells << c + QLatin1Char('=') + rs.value(r, c).toString();
            out << table + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

}  // namespace lv::test
