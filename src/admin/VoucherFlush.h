#pragma once
// Flushing vouchers for good from the three voucher tables, and what the
// flushing window shows while the operator chooses.
//
// A flush works on one status ("Unused" for loaded stock, "Printed" for
// printed stock) and removes exactly the vouchers of that status it was asked
// for, slot by slot: a row whose filled slots all hold that status goes; in a
// row that also holds vouchers of the other status, only the slots of the
// flushed status are emptied, and what is left moves to the front of the row
// so that a row's first slot always holds a voucher and slot k holds running
// number counta + k.
#include "platform/Database.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace lv::admin {

inline const QString kFlushCaption = QStringLiteral("Vouchers Flushing Window");

enum class FlushMode { Loaded, Printed };

// "Loaded" or "Printed", as the main window hands it over; nothing for another text.
std::optional<FlushMode> FlushModeFromText(const QString& text);
// The voucher status a mode works on: "Unused" or "Printed".
QString FlushStatus(FlushMode mode);
// "All Loaded PINs" / "All Printed Vouchers".
QString AllOptionCaption(FlushMode mode);
// "No loaded PINs available for flushing." / "No printed PINs ...".
QString NoStockText(FlushMode mode);

// Whether any voucher table holds a voucher of the mode's status, in any slot.
// Throws DbError.
bool HasStockToFlush(Database& db, FlushMode mode);

// A network item: one (network, denomination) of the stock of the status: the
// denomination of each row's first voucher of the status. The stock of every
// voucher table counts; a batch's is read from the first table that holds
// vouchers of the status of it (LoadedPin, unless the batch is left only in
// the supplementary tables).
struct NetworkItem {
    QString network;  // tnetwork
    QString denom;
    // "MTN 10 Digits - N100" for MTNN; the stored code for other networks.
    QString text() const;
};
// The items, ordered by network and denomination. Throws DbError.
std::vector<NetworkItem> FlushNetworkItems(Database& db, FlushMode mode);

// When the item's stock of the status was loaded ("ldate - ltime"), and who
// loaded it (mode Loaded) or printed it (mode Printed), from the first table
// that holds it; nothing when it has none. Throws DbError.
struct LoadFacts {
    QString dateLoaded;
    QString by;
};
std::optional<LoadFacts> FirstLoadFacts(Database& db, FlushMode mode, const NetworkItem& item);
// How many of the item's vouchers are printed ("Quantities Printed"), by the
// denomination of their row's first voucher; nothing when none is. A count,
// not a running number: batches loaded by range or printed out of order
// count as they are. Throws DbError.
std::optional<qint64> PrintedUnits(Database& db, const NetworkItem& item);
// How many vouchers the network has ("Total Units"), printed or not, of every
// denomination and batch. Throws DbError.
qint64 TotalUnits(Database& db, const QString& network);

// The batch references (indexrt) of which any voucher table holds vouchers
// of the status: of the item when one is chosen (its network, and its
// denomination as the network items read it), of every network otherwise.
// Each reference once, in the engine's order. Throws DbError.
QStringList FlushReferences(Database& db, FlushMode mode, const std::optional<NetworkItem>& item);

struct FlushRequest {
    FlushMode mode = FlushMode::Loaded;
    bool all = false;  // every network; else one batch of one network
    QString network;   // tnetwork of the batch
    QString batch;     // indexrt of the batch, matched whole
};

// The confirmation question, naming what will really go.
QString FlushQuestionText(const FlushRequest& request);

// Rows removed or emptied in part, per table in VoucherTables() order.
struct FlushResult {
    std::array<qint64, 3> rows{};
    qint64 total() const { return rows[0] + rows[1] + rows[2]; }
    // Print runs not yet settled that hold vouchers of the flushed status
    // (print runs for loaded stock, re-print runs for printed stock): while
    // there is one, nothing is flushed. RunText of each.
    QStringList openRuns;
    // The progress asked to stop: nothing was flushed.
    bool stopped = false;
};

// Told the flush's work done out of all (in steps of its own: rows read,
// rows removed, keys given back; the total may grow as the flush learns
// more), on the flush's thread, every few thousand steps. False stops the
// flush, which then changes nothing.
using FlushProgress = std::function<bool(qint64 done, qint64 total)>;

// Removes the asked vouchers from all three tables in one transaction. On
// failure nothing is removed and the DbError goes to the caller; nothing
// either when `progress` asks to stop (FlushResult::stopped). Nothing is
// removed while a run not yet settled holds vouchers it would remove: their
// PINs may be on paper, and settling must find them as it left them.
//
// A voucher stands in each of the three tables; it is judged as a whole.
// It is printed when any mark the tables keep calls it so: a "Printed"
// status, or a printed-by or re-printed-by stamp naming someone, in any
// table (an older program marked only slots 0 and 1 of a row printed and
// left slots 2 and 3 "Unused"). A flush of printed vouchers takes every
// copy of such a voucher, "Unused" ones too. A flush of loaded vouchers
// takes every "Unused" copy, and gives its PIN and serial back to the
// register of PINs (PinRegister.h) only for a voucher that LoadedPin holds
// "Unused" and that no table holds otherwise or marks printed: it was never
// sold, so its file may be loaded again. Every other key stays: a printed
// voucher's for good, and one whose LoadedPin row is gone, whose own status
// went with that row.
FlushResult FlushVouchers(Database& db, const FlushRequest& request, const FlushProgress& progress = {});
// The open runs FlushVouchers waits for: RunText of each. A flush of printed
// vouchers that takes "Unused" copies of them (`unprintedToo`) waits for print
// runs too: one may hold such a copy. Throws DbError.
QStringList RunsHoldingFlushedStock(Database& db, const FlushRequest& request, bool unprintedToo = false);

}  // namespace lv::admin
