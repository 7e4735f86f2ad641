#pragma once
// The words a printing or re-printing window hands to the output window with
// its run (OutputWindow's PrintMode and ReprintMark).
#include <QString>

namespace lv {

// PrintMode of a whole-stock run (PRINT ALL, RE-PRINT ALL).
inline const QString kPrintModeAll = QStringLiteral("Print");
// PrintMode of a range run (PRINT RANGE in either window); not a re-print.
inline const QString kPrintModeRange = QStringLiteral("RPrint");
// ReprintMark: written into OutputWindow's Label1 by the re-printing window only.
inline const QString kReprintMark = QStringLiteral("reprint");

}  // namespace lv
