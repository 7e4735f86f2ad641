#pragma once
// The re-print command's run: from the operator's choice to the prepared card
// layout bound to the vouchers it shows.
#include <QStringList>

namespace lv::reprint {

// The paper types the window's list offers, in order.
QStringList ReprintPaperTypeNames();

}  // namespace lv::reprint
