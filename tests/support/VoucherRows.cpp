/*
 * Writes voucher rows straight into the voucher tables with SQL built from the voucher schema's
 * names. WriteVoucherBatch cuts a number range into rows of each table's slot count and hands each
 * row to WriteVoucherRow, all inside one transaction, and NumberedBatch supplies the per-number
 * slot function it calls. The other helpers rewrite slot status columns, empty the PIN registers,
 * or read PINs and serials back from LoadedPin for a test's expectations.
 */
#include "support/VoucherRows.h"

namespace lv::test {

qint64 WriteVoucherRow(Database& db, const VoucherTable& table, const RowValues& row,
                       const std::vector<SlotValues>& slots)
{
    // The row-level columns come first, and `values` lists their values in the same order.
    QStringList columns{QStringLiteral("tnetwork"), QStringLiteral("indexrt"), QStringLiteral("lstatus"),
                        QStringLiteral("printedby"), QStringLiteral("rprintedby")};
    Params values{row.network, row.batch, row.lstatus, row.printedby, row.rprintedby};
    // Slots past the given ones take EmptySlotValue; a null there leaves the column out of the
    // insert.
    for (int k = 0; k < table.slots; ++k) {
        const bool filled = k < static_cast<int>(slots.size());
        for (const QString& c : SlotColumnNames()) {
            QVariant v;
            if (!filled) {
                v = EmptySlotValue(c);
                if (v.isNull()) continue;
            } else {
                const SlotValues& s = slots[k];
                // With no indexno the slot gets batch and number, for example batch "B7" and
                // number 12 give "B7-12".
                if (c == QLatin1String("indexno"))
                    v = s.indexno.isEmpty() ? row.batch + QLatin1Char('-') + QString::number(s.number) : s.indexno;
                else if (c == QLatin1String("RPin"))
                    v = s.pin;
                else if (c == QLatin1String("serial"))
                    v = s.serial;
                else if (c == QLatin1String("ldate"))
                    v = s.ldate;
                else if (c == QLatin1String("ltime"))
                    v = s.ltime;
                else if (c == QLatin1String("denom"))
                    v = s.denom;
                else if (c == QLatin1String("loadby"))
                    v = s.loadby;
                else if (c == QLatin1String("counta"))
                    v = s.number;
                else if (c == QLatin1String("pstatus"))
                    v = s.status;
                else
                    continue;  // a slot column this writer does not know stays empty
            }
            // A column and its value are appended together, so both lists stay aligned for the
            // placeholders.
            columns << SlotColumn(c, k);
            values.push_back(v);
        }
    }
    // One "?" per column, so three columns give "?, ?, ?".
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table.name, columns.join(QStringLiteral(", ")),
                     QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
            values);
    // Read straight after the insert, so it is this row's id.
    return db.lastInsertRowId();
}

void WriteVoucherBatch(Database& db, const VoucherBatch& b)
{
    // Every statement below becomes visible only at commit().
    Transaction tx(db);
    // Earlier rows of the network in the main table become Older before the new rows go in with
    // their own lstatus.
    if (b.markEarlierOlder)
        db.exec(QStringLiteral("UPDATE %1 SET lstatus = ? WHERE tnetwork = ?").arg(MainVoucherTable().name),
                {stored::kOlder, b.network});
    const RowValues row{b.network, b.batch, b.lstatus};
    for (const VoucherTable& t : VoucherTables()) {
        // A LoadedPin-only batch skips every other table.
        if (b.loadedPinOnly && t.name != MainVoucherTable().name) continue;
        std::vector<SlotValues> slots;
        // Numbers are packed in table-sized runs: from 1 to 7 in a three-slot table give rows 1–3,
        // 4–6 and a last row holding 7 with two empty slots.
        for (qint64 n = b.from; n <= b.to; ++n) {
            SlotValues s = b.slot(n);
            // The number is set after slot(n), so a slot function need not set it.
            s.number = n;
            slots.push_back(std::move(s));
            if (static_cast<int>(slots.size()) == t.slots) {
                WriteVoucherRow(db, t, row, slots);
                slots.clear();
            }
        }
        if (!slots.empty()) WriteVoucherRow(db, t, row, slots);
    }
    tx.commit();
}

VoucherBatch NumberedBatch(const QString& network, const QString& batch, qint64 from, qint64 to,
                           const QString& pinPrefix)
{
    VoucherBatch b{network, batch, from, to};
    // pinPrefix is captured by copy, so the function still works after the caller's string is
    // gone; prefix "P" and number 5 give PIN "P5" and serial "SN5".
    b.slot = [pinPrefix](qint64 n) {
        SlotValues s;
        s.pin = pinPrefix + QString::number(n);
        s.serial = QStringLiteral("SN%1").arg(n);
        return s;
    };
    return b;
}

void LoadBesideUnprinted(Database& db, const QString& network, const std::function<void()>& load)
{
    static const QString kHeld = QStringLiteral("Held");
    // Rewrites every slot's pstatus in every voucher table, only in the network's rows and only
    // where it equals `from`.
    const auto swap = [&](const QString& from, const QString& to) {
        for (const VoucherTable& table : VoucherTables())
            for (int slot = 0; slot < table.slots; ++slot) {
                const QString column = SlotColumn(QStringLiteral("pstatus"), slot);
                db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE tnetwork = ? AND %2 = ?").arg(table.name, column),
                        {to, network, from});
            }
    };
    // The network's unprinted slots no longer read as unused while `load` runs, and are put back
    // afterwards.
    swap(stored::kUnused, kHeld);
    load();
    swap(kHeld, stored::kUnused);
}

QByteArray OtherPins(QByteArray file)
{
    // Only digits change, so "A09" becomes "A10" and the file's length and layout stay the same.
    for (char& c : file)
        if (c >= '0' && c <= '9') c = c == '9' ? '0' : char(c + 1);
    return file;
}

void ForgetStoredPins(Database& db)
{
    // Empties every register table for both PINs and serials.
    for (KeyKind kind : {KeyKind::Pin, KeyKind::Serial})
        for (const QString& table : RegisterTables(kind)) db.exec(QStringLiteral("DELETE FROM %1").arg(table));
}

std::vector<printing::ShownVoucher> AsShown(Database& db, const std::vector<printing::VoucherKey>& vouchers)
{
    std::vector<printing::ShownVoucher> shown;
    for (const printing::VoucherKey& key : vouchers) {
        // Searches only the first two slots' columns of LoadedPin; the numbered placeholders ?1 to
        // ?3 each serve both halves of the union.
        const ResultSet rows = db.query(
            QStringLiteral("SELECT RPin, serial FROM LoadedPin WHERE tnetwork = ?1 AND indexrt = ?2 AND counta = ?3 "
                           "UNION ALL SELECT RPin1, serial1 FROM LoadedPin WHERE tnetwork = ?1 AND indexrt = ?2 "
                           "AND counta1 = ?3"),
            {key.network, key.batch, key.number});
        // The first matching row gives the PIN and serial; a voucher with no match is shown with
        // both empty.
        shown.push_back({key, rows.empty() ? QString() : rows.value(0, 0).toString(),
                         rows.empty() ? QString() : rows.value(0, 1).toString()});
    }
    return shown;
}

}  // namespace lv::test
