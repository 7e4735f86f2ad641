#pragma once
// Per-network stock of the main window's counters: true counts of vouchers in
// LoadedPin (slots 0 and 1) by status, over all batches.
#include "vouchers/Networks.h"  // CountedNetworks

#include <QString>
#include <map>

namespace lv {

class Database;

struct NetworkStock {
    qint64 unused = 0;  // unprinted and free to print
    qint64 printed = 0;
    qint64 held = 0;  // unprinted, but held by print runs not yet settled
    bool operator==(const NetworkStock&) const = default;
};

// Counts of every counted network (CountedNetworks), keyed by its code in capitals.
using StockCounts = std::map<QString, NetworkStock>;

// Slot 0 is counted by pstatus, slot 1 by pstatus1 where it holds a voucher
// (an empty slot has counta1 = 0, whatever its status column says); an
// unprinted voucher that an open print run holds counts as held, not as
// unused. Throws DbError.
StockCounts CountStock(Database& db);

}  // namespace lv
