#pragma once
// One load of a PIN file into the voucher tables: the checks the loading
// window makes against the database, and the load itself.
#include "loading/PinReading.h"
#include "loading/VoucherPacking.h"
#include "platform/Database.h"

#include <QString>

namespace lv {

// The network code a loading window's choice stands for ("9MOBILE" is
// stored as "ETISALAT"), and back for display.
QString NetworkCodeOf(const QString& choice);
QString NetworkChoiceOf(const QString& code);

// True when LoadedPin holds a batch under this index, compared without
// regard to case or to blanks at either end.
bool IndexInUse(Database& db, const QString& typedIndex);
// True when the network still has unprinted vouchers in LoadedPin.
bool HasUnprintedStock(Database& db, const QString& network);

struct PinLoadRequest {
    LoadBatch batch;      // network code, index as typed, date, time, user
    bool range = false;   // LOAD RANGE: only running numbers from..to are stored
    qint64 from = 1;
    qint64 to = 0;
    VoucherPacker::Tables tables = VoucherPacker::Tables::AllThree;
};

// Reads the whole file and stores its accepted units as one batch, in one
// transaction: the network's earlier LoadedPin rows become "Older", then every
// accepted (and in-range) unit is packed. `loadcount` ends as the number of
// accepted units, `loaddenom` as the parsers leave it. Returns the number of
// vouchers stored in every table.
//
// A load that stores nothing changes nothing, earlier batches included. A row
// the database refuses is passed over, except in a range load of "MTN" or
// "MTNN", which stops there, keeps what it stored and throws the refusal.
// Any other failure (the recency update where it may not fail, the commit)
// throws DbError with nothing changed.
qint64 LoadPinFile(Database& db, PinFile& file, const PinLoadRequest& request, qint64& loadcount, QString& loaddenom);

}  // namespace lv
