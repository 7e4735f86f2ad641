/*
 * Writes and reads a load's stored date and time with the C locale, so the text never depends on
 * the user's language.
 */
#include "platform/DateText.h"

#include <QLocale>

namespace lv {

QString LoadDateText(const QDate& date) { return QLocale::c().toString(date, QStringLiteral("dd/MM/yyyy")); }

QString LoadTimeText(const QTime& time) { return QLocale::c().toString(time, QStringLiteral("hh:mm:ss AP")); }

// Trims spaces and accepts one- or two-digit day and month, so stored dates written with or
// without leading zeros both parse.
QDate ParseLoadDate(const QString& text) { return QLocale::c().toDate(text.trimmed(), QStringLiteral("d/M/yyyy")); }

}  // namespace lv
