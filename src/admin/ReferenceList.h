#pragma once
// The reference list: one line per batch reference and voucher status of
// LoadedPin, with the values of that pair's first row.
#include "platform/Database.h"

#include <QString>
#include <vector>

namespace lv::admin {

struct ReferenceLine {
    QString reference;     // indexrt
    QString network;       // tnetwork as stored
    QString denomination;  // "N" and denom
    QString dateLoaded;    // ldate " - " ltime
    QString printedBy;     // "Not Printed", the printer, or empty for another status
    QString reprintedBy;   // "Not Reprinted" or the re-printer
};

// One grouped query: for each (network, reference, status) of LoadedPin, its
// row with the lowest id, in the order the batches were loaded. A reference
// belongs to one load and so to one network. Throws DbError.
std::vector<ReferenceLine> ReferenceLines(Database& db);

}  // namespace lv::admin
