#pragma once
// What a printing or re-printing window hands to the output window: set just
// before the output window is shown, read by it when the operator proceeds.
#include "platform/report/ReportModel.h"

#include <QString>

namespace lv {

// PrintMode of a whole-stock run (PRINT ALL, RE-PRINT ALL).
inline const QString kPrintModeAll = QStringLiteral("Print");
// PrintMode of a range run (PRINT RANGE in either window); not a re-print.
inline const QString kPrintModeRange = QStringLiteral("RPrint");
// ReprintMark: written into FrmOut's Label1 by the re-printing window only.
inline const QString kReprintMark = QStringLiteral("reprint");

// "Print" or "RPrint"; empty until the first run, then the last run's mode.
inline QString PrintMode;
// The run: the prepared card layout with the rows it prints bound to it. The
// vouchers in its filled slots are exactly the vouchers the run records.
inline report::ReportRun ActiveReport;

}  // namespace lv
