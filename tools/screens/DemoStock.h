#pragma once
// Demo stock for the documentation pictures: PIN files written in each
// network's own layout, loaded the way the loading windows load them, so the
// cards show PINs and serials exactly as long as a real file gives them.
#include "platform/Database.h"

#include <QString>
#include <QStringList>

namespace lv::screens {

// The networks in the order the pictures take them ("MTNN" is MTN 10 Digits).
QStringList DemoNetworks();

// `count` lines of a PIN file of `network` (any code DemoNetworks gives),
// with made-up digits that are the same on every run.
QString DemoPinFile(const QString& network, int count, int batch);

// Writes a demo file of `count` vouchers into `folder` and loads it as batch
// `index`, as ZAV, into every table the network's loading window fills.
// Returns the vouchers stored; throws what the load throws.
qint64 LoadDemoBatch(Database& db, const QString& folder, const QString& network, const QString& index, int count,
                     int batch);

}  // namespace lv::screens
