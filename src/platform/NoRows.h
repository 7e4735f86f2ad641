#pragma once
// Where a window treats a failed query as finding nothing (as it is designed
// to), the failure still leaves a trace in the log, so a broken database does
// not pass for an empty one unnoticed.
#include "platform/Database.h"

#include <QDebug>

namespace lv {

// Logs the engine's text (qWarning) for a failed `lookup` taken as no rows.
inline void TreatAsNoRows(const DbError& e, const char* lookup)
{
    qWarning().noquote() << lookup << "failed; taken as finding nothing:" << e.description();
}

}  // namespace lv
