#pragma once
// The rows of a network's newest load carry lstatus "Latest", every earlier
// load's "Older". A load writes all its rows with one status and the next load
// of the network turns them all older in the same transaction, so a batch's
// rows always share their recency: one row tells it for the whole batch, and
// no index of the newest rows has to be written on every row a load stores.
#include "platform/Database.h"

#include <QStringList>

namespace lv {

// The network's batches whose rows are "Latest" (one, unless a load could not
// mark the one before it older), found a few index seeks per batch.
QStringList NewestBatches(Database& db, const QString& network);

// Marks the network's "Latest" rows "Older"; returns the rows changed. Only
// the newest batches are touched, however much older stock there is.
int MarkNetworkOlder(Database& db, const QString& network);

}  // namespace lv
