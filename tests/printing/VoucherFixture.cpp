/*
 * Builds test vouchers through WriteVoucherBatch and reads back the print state of each slot.
 * LoadBatch fills a VoucherBatch whose slot callback gives number n its PinOf PIN and the serial
 * "SN" followed by n. SlotStates walks every slot of every row of the batch, and PrintedNumbers
 * keeps the numbers whose state is kPrinted.
 */
#include "VoucherFixture.h"

#include "support/VoucherRows.h"
#include "vouchers/VoucherSchema.h"

#include <map>

namespace lv::test {

using namespace stored;

void LoadBatch(Database& db, const QString& network, const QString& batch, qint64 from, qint64 to, bool pairTableOnly)
{
    VoucherBatch b;
    b.network = network;
    b.batch = batch;
    b.from = from;
    b.to = to;
    b.loadedPinOnly = pairTableOnly;
    // The callback captures batch by reference, which is sound because b is used only by the
    // WriteVoucherBatch call below.
    b.slot = [&](qint64 n) {
        SlotValues s;
        s.pin = PinOf(batch, n);
        s.serial = QStringLiteral("SN%1").arg(n);
        return s;
    };
    WriteVoucherBatch(db, b);
}

printing::PrintCommand PrintAllOnTen(qint64 left)
{
    printing::PrintCommand command;
    command.paperType = QStringLiteral("Plain Paper (10/page)");
    command.printAll = true;
    command.fromText = QStringLiteral("1");
    command.toText = QStringLiteral("10");
    command.quantityLeftText = QString::number(left);
    return command;
}

QStringList SlotStates(Database& db, const QString& table, const QString& batch)
{
    const VoucherTable t = FindVoucherTable(table);
    const ResultSet rows = db.query(QStringLiteral("SELECT * FROM %1 WHERE indexrt = ?").arg(table), {batch});
    std::map<qint64, QString> states;
    // A row holds t.slots vouchers, each in columns named by SlotColumn. A running number of 0 or
    // less marks an empty slot and is skipped.
    for (int r = 0; r < rows.size(); ++r)
        for (int k = 0; k < t.slots; ++k) {
            const qint64 n = rows.integer(r, SlotColumn(QStringLiteral("counta"), k));
            if (n > 0) states[n] = rows.text(r, SlotColumn(QStringLiteral("pstatus"), k));
        }
    // The map is ordered by running number, so the output follows running order whatever order the
    // rows came back in.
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
