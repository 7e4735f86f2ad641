#pragma once
#include <QDateTime>
#include <QString>

namespace lv {

// A load's date as stored: "dd/mm/yyyy".
QString LoadDateText(const QDate& date);
// A load's time as stored: "hh:mm:ss AM" (12-hour clock).
QString LoadTimeText(const QTime& time);
// A stored load date read back; invalid when it is not "dd/mm/yyyy".
QDate ParseLoadDate(const QString& text);

}  // namespace lv
