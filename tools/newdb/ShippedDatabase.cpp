#include "ShippedDatabase.h"

#include "platform/Database.h"
#include "loading/PinLoad.h"
#include "platform/Passwords.h"
#include "printing/PendingRuns.h"
#include "vouchers/PinRegister.h"
#include "vouchers/VoucherSchema.h"

#include <QFile>
#include <QStringList>

namespace lv {

namespace {

// The stored type of a slot column.
QString slotColumnType(const QString& column)
{
    if (column == QLatin1String("counta")) return QStringLiteral("INTEGER");
    if (column == QLatin1String("indexno") || column == QLatin1String("loadby") || column == QLatin1String("pstatus"))
        return QStringLiteral("TEXT COLLATE NOCASE");
    return QStringLiteral("TEXT");
}

QStringList slotColumns(int slots)
{
    QStringList cols;
    for (int k = 0; k < slots; ++k)
        for (const QString& c : SlotColumnNames()) cols << SlotColumn(c, k) + QLatin1Char(' ') + slotColumnType(c);
    return cols;
}

QString voucherTable(const VoucherTable& table)
{
    const QString& name = table.name;
    const int slots = table.slots;
    QStringList cols;
    cols << QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")
         << QStringLiteral("tnetwork TEXT COLLATE NOCASE NOT NULL")
         << QStringLiteral("indexrt TEXT COLLATE NOCASE NOT NULL") << QStringLiteral("lstatus TEXT COLLATE NOCASE")
         << QStringLiteral("printedby TEXT COLLATE NOCASE") << QStringLiteral("rprintedby TEXT COLLATE NOCASE")
         << QStringLiteral("printedby1 TEXT COLLATE NOCASE");
    const bool main = name == MainVoucherTable().name;
    if (main) cols << QStringLiteral("RPrintedby1 TEXT COLLATE NOCASE");
    cols << slotColumns(slots);
    QString sql = QStringLiteral("CREATE TABLE %1 (\n  %2\n);\n").arg(name, cols.join(QStringLiteral(",\n  ")));
    // Only what the queries need: every index is written on every row a load
    // stores, and a load's cost is mostly theirs. Every row holds at least one
    // voucher, Unused or Printed, so the two partial indexes below together
    // reach every row: a batch, a network and its counts are found through
    // them, and no index over all the rows is kept.
    // Printing works on the few rows on either side of what is printed: one
    // index holds only the rows with an unprinted slot, one only those with a
    // printed slot, so choosing, counting and marking a run never walk the
    // whole stock. The conditions are the very terms the queries carry, so the
    // planner can use these partial indexes.
    QStringList statuses;
    for (int k = 0; k < slots; ++k) statuses << SlotColumn(QStringLiteral("pstatus"), k);
    // LoadedPin's also carry slot 0's status and denomination after the
    // running number: the counters and the stock check count a network's
    // unprinted vouchers from the index alone, and the flushing window's
    // network list reads which denominations a status holds without reading
    // a row. The wider key costs a load a few bytes an entry, where one more
    // index would cost a whole entry a row; the other tables' rows are read
    // by that list only for a batch left in them alone, and keep the
    // narrower key.
    const QString denom = main ? QStringLiteral(", denom") : QString();
    sql += QStringLiteral("CREATE INDEX %1 ON %2 (tnetwork, indexrt, counta%3%4) WHERE %5;\n")
               .arg(UnprintedIndex(table), name, main ? QStringLiteral(", pstatus") : QString(), denom,
                    AnyUnusedCondition(slots));
    sql += QStringLiteral("CREATE INDEX %1 ON %2 (tnetwork, indexrt, counta, %3%4) WHERE %5;\n")
               .arg(PrintedIndex(table), name, statuses.join(QStringLiteral(", ")), denom, AnyPrintedCondition(slots));
    if (main) {
        // With the two above, this reaches every row; no load writes to it.
        sql += QStringLiteral("CREATE INDEX %1_other_status ON %1 (tnetwork, indexrt, pstatus) WHERE %2;\n")
                   .arg(name, NeitherStatusCondition());
        // The counters count each row as two vouchers of its slot-0 status and
        // correct from the few rows where slot 1 is empty or differs.
        sql +=
            QStringLiteral("CREATE INDEX %1_slot1_odd ON %1 (tnetwork) WHERE counta1 = 0 OR pstatus1 IS NOT pstatus;\n")
                .arg(name);
    }
    return sql;
}

}  // namespace

QString ShippedSchema()
{
    QString sql;
    for (const VoucherTable& table : VoucherTables()) sql += voucherTable(table);
    sql += QStringLiteral(
        "CREATE TABLE tblusers (\n"
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
        "  username TEXT COLLATE NOCASE NOT NULL,\n"
        "  pasword TEXT NOT NULL,\n"
        "  desig TEXT COLLATE NOCASE NOT NULL\n"
        ");\n"
        "CREATE INDEX tblusers_username ON tblusers (username);\n"
        "CREATE TABLE institution (\n"
        "  cname TEXT,\n"
        "  clocation TEXT\n"
        ");\n"
        "CREATE TABLE Vorna (\n"
        "  stat_agree TEXT COLLATE NOCASE\n"
        ");\n");
    // The notes of runs on their way to paper or a file.
    sql += printing::PendingRunSchema();
    // The PINs and serials stored or printed, so none is stored twice.
    sql += PinRegisterSchema();
    // Every batch index a load took, so none is taken twice.
    sql += UsedIndexSchema();
    return sql;
}

void CreateShippedDatabase(const QString& path, const QString& key, const ShippedRows& rows)
{
    if (QFile::exists(path)) throw DbError(QStringLiteral("%1 already exists; it is left as it is.").arg(path));
    if (rows.zavPassword.isEmpty() || rows.koVrenPassword.isEmpty())
        throw DbError(QStringLiteral("Both account passwords must be given."));
    bool made = false;
    try {
        auto db = Database::Create(path, key);
        made = true;
        Transaction tx(*db);
        db->execScript(ShippedSchema());
        const QString insertUser = QStringLiteral("INSERT INTO tblusers (username, pasword, desig) VALUES (?, ?, ?)");
        db->exec(insertUser, {QStringLiteral("ZAV"), HashPassword(rows.zavPassword), QStringLiteral("Admin")});
        db->exec(insertUser, {QStringLiteral("Ko-Vren"), HashPassword(rows.koVrenPassword), rows.koVrenDesig});
        db->exec(QStringLiteral("INSERT INTO institution (cname, clocation) VALUES (?, ?)"),
                 {rows.companyName, rows.companyLocation});
        tx.commit();
    } catch (...) {
        // Leave no half-made file behind.
        if (made) QFile::remove(path);
        throw;
    }
}

}  // namespace lv
