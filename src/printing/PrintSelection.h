#pragma once
// Choosing the vouchers of a print run and counting the stock the printing
// window shows.
#include "platform/Database.h"
#include "vouchers/VoucherSchema.h"

#include <QString>

namespace lv::printing {

struct SelectionRequest {
    VoucherTable table;  // the paper type's voucher table
    QString network;
    // PRINT ALL: every unprinted voucher of the network, in every batch.
    // PRINT RANGE: the unprinted vouchers of `batch` numbered from..to.
    bool all = true;
    QString batch;
    double from = 0;
    double to = 0;
};

// The rows a run prints: the unprinted vouchers asked for, in load and
// running order, laid out afresh as rows of the table's width (a batch always
// starts a new row; an unfilled slot holds the empty-slot values). A card
// shows a voucher of the run or nothing, so no printed voucher and none
// outside the range reaches the paper. Columns are the table's.
ResultSet SelectRunRows(Database& db, const SelectionRequest& request);

// The network's newest batch as the printing window counts it: its figures
// are what the batch holds, whatever order it was loaded in (a range starts
// its numbers at the range's first) or printed in.
struct PrintStock {
    bool anyVoucher = false;    // LoadedPin holds a row of the network
    QString batch;              // indexrt of its "Latest" rows; empty when none
    qint64 allLoaded = 0;       // highest running number of the batch
    qint64 lowest = 0;          // lowest running number of the batch
    qint64 firstUnprinted = 0;  // 0 when every voucher is printed (or held)
    qint64 openEnd = 0;         // the last of the unbroken stretch left to print from firstUnprinted
    qint64 unprinted = 0;       // vouchers of the batch not yet printed, and not held
    qint64 held = 0;            // vouchers of the batch held by open print runs

    bool hasBatch() const { return !batch.isEmpty(); }
    // Vouchers the batch holds ("All Loaded PINs"): a batch is numbered
    // without gaps from its lowest number to its highest.
    qint64 loaded() const { return hasBatch() ? allLoaded - lowest + 1 : 0; }
    // Vouchers of the batch printed ("Last Quantity Printed").
    qint64 printed() const { return loaded() - unprinted - held; }
    // The running number ranges start after: the voucher before the first
    // unprinted one, or the batch's end when all are printed.
    qint64 lastPrinted() const { return firstUnprinted > 0 ? firstUnprinted - 1 : allLoaded; }
};

// One batch in one table.
struct BatchCount {
    bool any = false;   // the table holds a row of the batch
    qint64 lowest = 0;  // running numbers
    qint64 highest = 0;
    qint64 firstUnprinted = 0;  // 0 when none is left
    qint64 unprinted = 0;       // not counting those held
    qint64 held = 0;            // unprinted, but held by open print runs
};
BatchCount CountBatch(Database& db, const VoucherTable& table, const QString& network, const QString& batch);

// Counts from LoadedPin, as the window's counters do.
PrintStock CountPrintStock(Database& db, const QString& network);
// Unprinted vouchers of `network` that open print runs hold, in every batch.
qint64 HeldVoucherCount(Database& db, const QString& network);
// Unprinted vouchers of one batch held in `table`.
qint64 CountUnprinted(Database& db, const VoucherTable& table, const QString& network, const QString& batch);
// Whether `table` holds a printed voucher of the batch numbered from..to.
bool RangeHasPrinted(Database& db, const VoucherTable& table, const QString& network, const QString& batch, double from,
                     double to);

}  // namespace lv::printing
