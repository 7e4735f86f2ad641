#pragma once
// One load of a PIN file into the voucher tables: the checks the loading
// window makes against the database, and the load itself.
#include "loading/LoadChecks.h"
#include "loading/PinReading.h"
#include "loading/VoucherPacking.h"
#include "platform/Database.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace lv {

// True when LoadedPin holds a batch under this index, compared without
// regard to case or to blanks at either end.
bool IndexInUse(Database& db, const QString& typedIndex);
// True when the network still has unprinted vouchers in LoadedPin.
bool HasUnprintedStock(Database& db, const QString& network);
// True when a print run not yet settled names a batch under this index (its
// vouchers flushed since): a new batch under it must wait until the run is
// settled, which finds its vouchers by index and number.
bool IndexNamedByOpenRun(Database& db, const QString& typedIndex);

// What keeps a new batch out, in the order the windows check: the index is
// taken, or named by a run not yet settled, or the network still has
// unprinted stock.
enum class LoadConflict { None, IndexInUse, IndexOfOpenRun, UnprintedStock };
LoadConflict FindLoadConflict(Database& db, const QString& typedIndex, const QString& network);

// An index is used once: besides the batches LoadedPin holds, the database
// keeps every index a load stored under (UsedIndexTable), so one whose batch
// was flushed since is still taken. Compared as IndexInUse compares.
QString UsedIndexTable();  // "UsedBatchIndex"
QString UsedIndexSchema();
// True when a load stored under this index before. Throws DbError.
bool IndexUsedBefore(Database& db, const QString& typedIndex);
// Inside a load's transaction: FindLoadConflict, and when nothing keeps the
// load out, the index written down as used (it stays so once the load
// commits, and goes with the transaction when nothing is stored). A database
// made before the record gains it first, filled from the indexes its voucher
// tables and its PIN register hold. Throws DbError.
LoadConflict ClaimNewBatch(Database& db, const QString& typedIndex, const QString& network);

// A load ended with nothing of its file stored (the database gave up the
// transaction, the disk filled, the file could not be read whole); every
// table is as it was. message() is what the operator reads.
class NothingStored : public std::runtime_error {
public:
    explicit NothingStored(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};
// The operator's words for a database failure that ended a load: a plain
// sentence, then the engine's own text ("The disk is full: nothing of this
// file was stored." stands alone).
QString NothingStoredText(const DbError& e);

// Told how many units of the file a load has read so far, every
// kProgressEvery units, on the load's own thread. A load, once begun, is one
// transaction the shop wants finished, so nothing answers it to stop.
using LoadProgress = std::function<void(qint64 unitsRead)>;
inline constexpr qint64 kProgressEvery = 4096;

// While a load writes, the engine's page cache is kept small, and given back
// as it was when the load ends. A load only appends: a large cache holds
// nothing it reads again, and filling it costs the load more than it saves.
class LoadPageCache {
public:
    explicit LoadPageCache(Database& db);
    ~LoadPageCache();
    LoadPageCache(const LoadPageCache&) = delete;
    LoadPageCache& operator=(const LoadPageCache&) = delete;

private:
    Database& db_;
    std::optional<qint64> kept_;  // the connection's own setting
};

// The batch of a load started at `now`, the index as typed: its load date
// and time are both taken from that one reading of the clock, so a load
// started as the day turns stores one moment.
LoadBatch BatchLoadedAt(const QString& network, const QString& indexrt, const QString& loadby, const QDateTime& now);

struct PinLoadRequest {
    LoadBatch batch;     // network code, index as typed, date, time, user
    bool range = false;  // LOAD RANGE: only running numbers from..to are stored
    qint64 from = 1;
    qint64 to = 0;
    VoucherPacker::Tables tables = VoucherPacker::Tables::AllThree;
    LoadProgress progress;  // may be empty
};

// What the load counted (LoadTally), its own: nothing of an earlier load.
struct PinLoadOutcome : LoadTally {
    // Set when the checks, made again inside the load's write transaction,
    // refuse the batch (another copy of the program got there first); then
    // nothing was read or written.
    LoadConflict conflict = LoadConflict::None;
};

// Names the unit read on `line` among the tally's first lines passed over,
// with why the network's parser refuses it, while fewer are named.
void NamePassedOver(LoadTally& tally, qint64 line, const QString& network, const QString& unit);

// Reads the whole file and stores its accepted units as one batch, in one
// write transaction begun at once: the index and stock checks are made again
// inside it, then the network's earlier LoadedPin rows become "Older", then
// every accepted (and in-range) unit is packed. A unit is accepted only
// when the network's parser takes it (each field whole, at the lengths the
// network's cards have); the outcome counts the accepted units, the stored
// and those passed over (naming the first, NamePassedOver), and holds the
// denomination of the last voucher packed.
//
// A load that stores nothing changes nothing, earlier batches included. A row
// the database refuses is passed over, except in a range load of "MTN" or
// "MTNN", which stops there, keeps what it stored and throws the refusal
// (DbError). The recency update, where it may not fail, throws DbError with
// nothing changed. Any failure of the database itself (disk full, I/O error,
// lock, a transaction the engine gave up), a commit that fails and a file
// that cannot be read whole throw NothingStored with every table unchanged.
PinLoadOutcome LoadPinFile(Database& db, PinFile& file, const PinLoadRequest& request);

}  // namespace lv
