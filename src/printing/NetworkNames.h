#pragma once
#include <QString>

namespace lv {

// A network code as the windows name it to the operator: "MTNN" reads
// "MTN 10 Digits", "ETISALAT" reads "9MOBILE"; other codes as they are.
QString NetworkDisplayName(const QString& networkCode);

}  // namespace lv
