/*
 * Maps network codes to operator-facing names by exact, case-sensitive match, passing any other
 * code through unchanged.
 */
#include "printing/NetworkNames.h"

namespace lv {

QString NetworkDisplayName(const QString& networkCode)
{
    if (networkCode == QLatin1String("MTNN")) return QStringLiteral("MTN 10 Digits");
    if (networkCode == QLatin1String("ETISALAT")) return QStringLiteral("9MOBILE");
    return networkCode;
}

}  // namespace lv
