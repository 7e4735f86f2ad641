#include "ShippedDatabase.h"

#include "platform/Database.h"
#include "platform/Passwords.h"

#include <QFile>
#include <QStringList>

namespace lv {

namespace {

// Slot columns: slot 0 without suffix, slots 1..n-1 with the digit appended.
QStringList slotColumns(int slots)
{
    QStringList cols;
    for (int k = 0; k < slots; ++k) {
        const QString s = k == 0 ? QString() : QString::number(k);
        cols << QStringLiteral("indexno%1 TEXT COLLATE NOCASE").arg(s)
             << QStringLiteral("RPin%1 TEXT").arg(s)
             << QStringLiteral("serial%1 TEXT").arg(s)
             << QStringLiteral("ldate%1 TEXT").arg(s)
             << QStringLiteral("ltime%1 TEXT").arg(s)
             << QStringLiteral("denom%1 TEXT").arg(s)
             << QStringLiteral("loadby%1 TEXT COLLATE NOCASE").arg(s)
             << QStringLiteral("counta%1 INTEGER").arg(s)
             << QStringLiteral("pstatus%1 TEXT COLLATE NOCASE").arg(s);
    }
    return cols;
}

QString voucherTable(const QString& name, int slots)
{
    QStringList cols;
    cols << QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")
         << QStringLiteral("tnetwork TEXT COLLATE NOCASE NOT NULL")
         << QStringLiteral("indexrt TEXT COLLATE NOCASE NOT NULL")
         << QStringLiteral("lstatus TEXT COLLATE NOCASE")
         << QStringLiteral("printedby TEXT COLLATE NOCASE")
         << QStringLiteral("rprintedby TEXT COLLATE NOCASE")
         << QStringLiteral("printedby1 TEXT COLLATE NOCASE");
    if (slots == 2) cols << QStringLiteral("RPrintedby1 TEXT COLLATE NOCASE");
    cols << slotColumns(slots);
    QString sql = QStringLiteral("CREATE TABLE %1 (\n  %2\n);\n").arg(name, cols.join(QStringLiteral(",\n  ")));
    // Only what the queries need: every index is written on every row a load
    // stores. A batch (re-printing, stamping, the ends of a batch by status)
    // is reached through its index text, unique to one load.
    sql += QStringLiteral("CREATE INDEX %1_batch ON %1 (indexrt, pstatus, counta);\n").arg(name);
    // Printing works on the few rows on either side of what is printed: one
    // index holds only the rows with an unprinted slot, one only those with a
    // printed slot, so choosing, counting and marking a run never walk the
    // whole stock. A query reaches them with their condition among its terms.
    QStringList unused;
    QStringList printed;
    QStringList statuses;
    for (int k = 0; k < slots; ++k) {
        const QString s = k == 0 ? QString() : QString::number(k);
        unused << QStringLiteral("pstatus%1 = 'Unused'").arg(s);
        printed << QStringLiteral("pstatus%1 = 'Printed'").arg(s);
        statuses << QStringLiteral("pstatus%1").arg(s);
    }
    sql += QStringLiteral("CREATE INDEX %1_unprinted ON %1 (tnetwork, indexrt, counta) WHERE (%2);\n")
               .arg(name, unused.join(QStringLiteral(" OR ")));
    sql += QStringLiteral("CREATE INDEX %1_printed ON %1 (tnetwork, indexrt, counta, %2) WHERE (%3);\n")
               .arg(name, statuses.join(QStringLiteral(", ")), printed.join(QStringLiteral(" OR ")));
    if (slots == 2) {
        // The counters and the stock check count a network's rows by slot-0 status.
        sql += QStringLiteral("CREATE INDEX %1_net_status ON %1 (tnetwork, pstatus);\n").arg(name);
        // Only the newest load of a network is "Latest": marking it older on the
        // next load touches those rows alone, however much older stock there is.
        sql += QStringLiteral("CREATE INDEX %1_latest ON %1 (tnetwork) WHERE lstatus = 'Latest';\n").arg(name);
        // The counters count each row as two vouchers of its slot-0 status and
        // correct from the few rows where slot 1 is empty or differs.
        sql += QStringLiteral("CREATE INDEX %1_slot1_odd ON %1 (tnetwork) WHERE counta1 = 0 OR pstatus1 IS NOT pstatus;\n")
                   .arg(name);
        // The batch index check compares the trimmed index without regard to case
        // (lower() folds the same letters NOCASE does; an expression index with a
        // collation is not used by this engine).
        sql += QStringLiteral("CREATE INDEX %1_index_trim ON %1 (lower(trim(indexrt)));\n").arg(name);
    }
    return sql;
}

}  // namespace

QString ShippedSchema()
{
    QString sql;
    sql += voucherTable(QStringLiteral("LoadedPin"), 2);
    sql += voucherTable(QStringLiteral("LoadedPin_Suppl"), 3);
    sql += voucherTable(QStringLiteral("LoadedPin_Suppl_2"), 4);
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
