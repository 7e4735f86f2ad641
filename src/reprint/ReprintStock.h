#pragma once
// What the re-printing window reads of a network's printed stock: its printed
// batches, the default one, a batch's counters and its load date.
//
// A voucher counts as printed when the status of its own slot in LoadedPin is
// "Printed"; a batch counts as printed as soon as one of its vouchers is.
#include "platform/Database.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace lv::reprint {

// True when any voucher of the network is printed.
bool HasPrintedVouchers(Database& db, const QString& network);

// The network's printed batches, oldest load first (by LoadedPin row order),
// each once.
QStringList PrintedBatches(Database& db, const QString& network);

// The newest printed batch by load order, preferring the network's latest
// load; empty when nothing of the network is printed.
QString DefaultReprintBatch(Database& db, const QString& network);

// The counters of one batch. A value is absent when no row feeds it.
struct ReprintCounts {
    std::optional<qint64> available;    // highest running number of the batch
    std::optional<qint64> lastPrinted;  // highest running number printed
    std::optional<qint64> lowest;       // lowest running number of the batch
    qint64 printed = 0;                 // vouchers of the batch printed, whatever their numbers

    // Vouchers the batch holds: it is numbered without gaps from its lowest
    // number to its highest, wherever it started (a range load starts at the
    // range's first number).
    qint64 loaded() const { return available && lowest ? *available - *lowest + 1 : 0; }
};
ReprintCounts BatchCounts(Database& db, const QString& network, const QString& batch);

// The batch's load date as "dd/mm/yyyy"; absent when the batch has none.
std::optional<QString> BatchLoadDate(Database& db, const QString& network, const QString& batch);

}  // namespace lv::reprint
