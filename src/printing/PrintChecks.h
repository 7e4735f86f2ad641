#pragma once
// The checks of the printing window's Print command, in their order, with
// the quantities they suggest. No widgets: the window reads its controls
// into a PrintCommand and shows the refusal.
#include "platform/Interaction.h"
#include "platform/Refusal.h"

#include <QString>
#include <functional>
#include <optional>

namespace lv::printing {

inline const QString kSelectPaperType = QStringLiteral("Select Paper type.");
inline const QString kSelectPaperLayout = QStringLiteral("Select Paper Layout.");
inline const QString kSpecifyQuantity = QStringLiteral("Specify quantity to Print.");
inline const QString kInvalidRange = QStringLiteral("Invalid input! Increase value.");
inline const QString kAllPrinted = QStringLiteral("All Loaded vouchers are printed! Consider Re-printing.");
inline const QString kRangePrinted =
    QStringLiteral("Some/All vouchers within this range are printed! Pick range containing un-printed vouchers.");
// The 33 and 52 a page papers print from tables of their own, which hold no
// voucher of a 17-digit load.
inline const QString kNoneForPaper = QStringLiteral(
    "The vouchers left to print are not available on this paper type! Select a paper type of 10, 20 or 40 per page.");
inline const QString kNoneSelected =
    QStringLiteral("No un-printed vouchers to print! Pick range containing un-printed vouchers.");
// kAllPrinted's place when some of what is not printed is held by print runs
// not yet settled: they are neither printed nor to be printed again yet.
QString AllPrintedOrHeldText(qint64 held);
// What a range text that is not a number makes of the checks that need it.
inline const QString kTypeMismatch = QStringLiteral("Type mismatch");

// The Print command's inputs, as the window's controls hold them.
struct PrintCommand {
    QString paperType;         // Combo2
    bool portrait = true;      // Option1
    bool landscape = false;    // Option2
    bool printAll = false;     // Check1
    bool printRange = false;   // Check2
    QString fromText;          // TextF
    QString toText;            // TextT
    QString quantityLeftText;  // Text3
};

// What the checks ask of the database; either may throw DbError.
struct StockLookups {
    // Unprinted vouchers of the newest batch on the paper's own voucher table:
    // the stock a waivable unit is measured against.
    std::function<double()> paperLeft;
    // Whether the paper's table holds a printed voucher of the newest batch
    // numbered from..to.
    std::function<bool(double from, double to)> rangeHasPrinted;
};

// The fields a refusal of the Print command names: the paper type (Combo2)
// and the end of the range (TextT).
enum class PrintField { None, PaperType, RangeEnd };
using Refusal = lv::Refusal<PrintField>;

// A range box read strictly: a plain number, or nothing when the text is not one.
std::optional<double> StrictNumber(const QString& text);

// The first check that holds, or nothing when the run may go on. A range text
// that is not a number where one is needed is refused with kTypeMismatch
// (critical). A failed lookup throws DbError with its description.
std::optional<Refusal> CheckPrintCommand(const PrintCommand& command, const StockLookups& lookups);

}  // namespace lv::printing
