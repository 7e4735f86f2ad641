/*
 * Builds compact, comparable views of a test database. RowsOf turns each row of a voucher table
 * into the running numbers of its slots, and checks along the way that every empty slot holds only
 * the blank marker. TablesChecksum hashes every table's rows, with their value types, into one
 * SHA-256 hex digest. Both read through Database::query and ResultSet, and both sort explicitly,
 * so the result does not depend on the order the rows are stored in.
 */
#include "LoadingSupport.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace lv::test {

QStringList RowsOf(Database& db, const QString& table, int slots)
{
    // Sorting by rowid gives the rows in insertion order.
    const ResultSet r = db.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
    QStringList rows;
    for (int i = 0; i < r.size(); ++i) {
        QStringList cells;
        for (int k = 0; k < slots; ++k) {
            // Slot 0's columns carry no suffix and slot k's carry k, so with slots = 3 the PIN
            // columns read are RPin, RPin1 and RPin2.
            const QString s = k ? QString::number(k) : QString();
            const QString pin = r.text(i, QStringLiteral("RPin") + s);
            // A single blank PIN marks an empty slot. The slot's other columns must then hold the
            // marker too, and each failure names the table, the column and the suffix.
            if (pin == QLatin1String(" ")) {
                EXPECT_EQ(r.text(i, QStringLiteral("serial") + s), QStringLiteral(" ")) << table.toStdString();
                EXPECT_EQ(r.integer(i, QStringLiteral("counta") + s), 0) << table.toStdString();
                for (const char* c : {"indexno", "ldate", "ltime", "denom", "loadby", "pstatus"})
                    EXPECT_TRUE(r.isNull(i, QLatin1String(c) + s))
                        << table.toStdString() << " " << c << s.toStdString();
                cells << QStringLiteral("-");
            } else {
                cells << QString::number(r.integer(i, QStringLiteral("counta") + s));
            }
        }
        // Cells are joined by single spaces, so a two-slot row with only its first slot filled
        // reads "3 -".
        rows << cells.join(QLatin1Char(' '));
    }
    return rows;
}

QByteArray TablesChecksum(Database& db)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const ResultSet tables =
        db.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    for (int t = 0; t < tables.size(); ++t) {
        const QString name = tables.text(t, QStringLiteral("name"));
        // The name is hashed ahead of the table's rows, so an empty table still changes the
        // digest.
        hash.addData(name.toUtf8());
        // A table without row numbers is in the order of its key, its first column.
        const bool keyed = tables.text(t, QStringLiteral("sql")).contains(QLatin1String("WITHOUT ROWID"));
        const ResultSet rows =
            db.query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2").arg(name, keyed ? "1" : "rowid"));
        for (int r = 0; r < rows.size(); ++r)
            for (const QVariant& v : rows.row(r)) {
                // A value adds its type id (-1 for NULL), then its text, then a 0x1f separator. A
                // NULL and an empty string therefore differ, and so do "ab","c" and "a","bc".
                hash.addData(QByteArray::number(v.isNull() ? -1 : v.typeId()));
                hash.addData(v.toString().toUtf8());
                hash.addData(QByteArrayView("\x1f", 1));
            }
    }
    return hash.result().toHex();
}

}  // namespace lv::test
