#pragma once
// The eight card layouts the recharge cards print on. Each call makes a fresh
// copy of the design, so nothing one run writes reaches the next.
#include "platform/report/ReportModel.h"

#include <QString>
#include <QStringList>

namespace lv::printing {

// "DUser", "DUser2", "DUserRpt", "DUserRpt2", "DUser40", "DUser40R", "DUser50", "DUser50R".
QStringList CardLayoutNames();
bool IsCardLayoutName(const QString& name);
// The layout as designed; its detail band is "Section1". An unknown name
// gives an empty layout (no name, no band).
report::Layout MakeCardLayout(const QString& name);

}  // namespace lv::printing
