/*
 * Runs the Print command's checks in a fixed order and returns the first refusal, or nothing when
 * the run may go on. Range texts are read leniently with NumericValue for comparing and sizing.
 * They are read strictly with StrictNumber only where a suggested quantity or the printed-range
 * lookup needs them. The database is reached only through the two StockLookups callbacks, and only
 * by the checks that get that far.
 */
#include "printing/PrintChecks.h"

#include "platform/TextValue.h"
#include "printing/PaperTypes.h"
#include "vouchers/VoucherSchema.h"

#include <cmath>

namespace lv::printing {

std::optional<double> StrictNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<Refusal> CheckPrintCommand(const PrintCommand& c, const StockLookups& lookups)
{
    const double from = NumericValue(c.fromText);
    const double to = NumericValue(c.toText);
    const double q = UnitQuantity(RangeCount::Printing, from, to);
    const PaperType& paper = PaperTypeForUnit(c.paperType);

    if (c.paperType.isEmpty()) return Refusal{kSelectPaperType, MsgIcon::Exclamation, PrintField::PaperType};
    if (!c.portrait && !c.landscape) return Refusal{kSelectPaperLayout};
    if (!c.printAll && !c.printRange) return Refusal{kSpecifyQuantity};
    if (c.printRange) {
        if (from > to) return Refusal{kInvalidRange, MsgIcon::Exclamation, PrintField::RangeEnd, true};
        // A waivable unit is measured against the stock left on the paper's
        // own table: that is what a run on it can print.
        if (BreaksPrintUnit(paper, q, lookups.paperLeft)) {
            // The suggestion counts the two boxes strictly read.
            const auto strictFrom = StrictNumber(c.fromText);
            const auto strictTo = StrictNumber(c.toText);
            if (!strictFrom || !strictTo) return Refusal{kTypeMismatch, MsgIcon::Critical};
            const double strict = UnitQuantity(RangeCount::Printing, *strictFrom, *strictTo);
            return Refusal{PrintUnitRefusal(paper, strict), MsgIcon::Exclamation, PrintField::RangeEnd, true};
        }
    }
    if (NumericValue(c.quantityLeftText) < 1) return Refusal{kAllPrinted, MsgIcon::Critical};
    // Papers that print from the main voucher table skip this lookup; the others need at least one
    // unprinted voucher on their own table.
    if (paper.table != MainVoucherTable().name && lookups.paperLeft() < 1)
        return Refusal{kNoneForPaper, MsgIcon::Critical};
    // This is reached with Print All as well, so even then both range boxes must hold plain
    // numbers.
    const auto strictFrom = StrictNumber(c.fromText);
    const auto strictTo = StrictNumber(c.toText);
    if (!strictFrom || !strictTo) return Refusal{kTypeMismatch, MsgIcon::Critical};
    if (lookups.rangeHasPrinted(*strictFrom, *strictTo)) return Refusal{kRangePrinted, MsgIcon::Critical};
    return std::nullopt;
}

QString AllPrintedOrHeldText(qint64 held)
{
    return QStringLiteral(
               "No vouchers are left to print: %1 are held by a print run not yet settled (another copy of the "
               "program is printing them, or a copy stopped before it knew whether they came out), and any others "
               "are printed. The held ones are offered again once it is known that they did not come out.")
        .arg(held);
}

}  // namespace lv::printing
