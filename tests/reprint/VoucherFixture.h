#pragma once
// Batches of vouchers stored the way the loading window packs them, and
// marked printed the way a print run records them, for the re-print tests.
#include "support/ProgramFixture.h"

#include <QList>
#include <QString>

namespace lv::test {

// Stores the vouchers first..last of a batch in all three tables, rows packed
// two, three and four a row; earlier LoadedPin rows of the network turn
// "Older". PIN of voucher n: "<batch>-PIN-<n>", serial "<batch>-S<n>".
void LoadVoucherBatch(Database& db, const QString& network, const QString& batch, int first, int last,
                      const QString& ldate = QStringLiteral("05/03/2024"));

// Marks the vouchers printed by `user` in every table and slot that holds them.
void MarkVouchersPrinted(Database& db, const QString& network, const QString& batch, const QList<int>& vouchers,
                         const QString& user = QStringLiteral("ZAV"));
QList<int> Span(int first, int last);

// Every column of LoadedPin that re-printing must leave alone, row by row.
QStringList PrintStatusSnapshot(Database& db);

}  // namespace lv::test
