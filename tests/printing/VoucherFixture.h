#pragma once
// Loads vouchers the way the loading windows store them, so printing can be
// tested without a PIN file.
#include "platform/Database.h"
#include "printing/PrintChecks.h"

#include <QString>
#include <QStringList>

namespace lv::test {

// The papers of three and four cards a row.
inline const QString kPaper33 = QStringLiteral("Plain Paper (33/page)");
inline const QString kPaper52 = QStringLiteral("Plain Paper (52/page)");

// The PIN of voucher `number` of batch `batch`; unique across batches.
inline QString PinOf(const QString& batch, qint64 number)
{
    return QStringLiteral("%1-%2").arg(batch).arg(number, 6, 10, QLatin1Char('0'));
}

// Stores the vouchers numbered from..to of a new batch: in all three tables
// (two, three and four to a row), or in LoadedPin only (the 17-digit load).
// The network's earlier LoadedPin rows become "Older" first.
void LoadBatch(Database& db, const QString& network, const QString& batch, qint64 from, qint64 to,
               bool pairTableOnly = false);

// The printing window's Print command for PRINT ALL on "Plain Paper (10/page)",
// with `left` vouchers left to print.
printing::PrintCommand PrintAllOnTen(qint64 left);

// "Printed"/"Unused" per running number in a table, as "n:status" items for
// every filled slot of the batch, in running order.
QStringList SlotStates(Database& db, const QString& table, const QString& batch);
// The running numbers of the batch whose slot is "Printed" in `table`.
QList<qint64> PrintedNumbers(Database& db, const QString& table, const QString& batch);

}  // namespace lv::test
