#include "printing/PrintChecks.h"

#include "platform/Database.h"
#include "platform/Rounding.h"
#include "platform/TextValue.h"

#include <cmath>

namespace lv::printing {

double StrictNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) throw DbError(kTypeMismatch);
    return v;
}

namespace {

QString Num(double v) { return NumberText(v); }

// The next multiple of `unit` above q.
double NextMultiple(double q, double unit) { return q + unit - std::fmod(q, unit); }

// The unit rules count in whole vouchers from the two boxes, strictly read.
double StrictQuantity(const PrintCommand& c)
{
    return RoundHalfEven(StrictNumber(c.toText) - StrictNumber(c.fromText) + 1);
}

}  // namespace

std::optional<Refusal> CheckPrintCommand(const PrintCommand& c, const StockLookups& lookups)
{
    const double from = NumericValue(c.fromText);
    const double to = NumericValue(c.toText);
    const double q = RoundHalfEven(to - from + 1);
    const bool is33 = c.paperType == kPaper33;
    const bool is52 = c.paperType == kPaper52;

    if (c.paperType.isEmpty()) return Refusal{kSelectPaperType, MsgIcon::Exclamation, PrintField::PaperType};
    if (!c.portrait && !c.landscape) return Refusal{kSelectPaperLayout};
    if (!c.printAll && !c.printRange) return Refusal{kSpecifyQuantity};
    if (c.printRange) {
        if (from > to) return Refusal{kInvalidRange, MsgIcon::Exclamation, PrintField::RangeEnd, true};
        // On the 33 and 52 a page papers the stock left is counted on the
        // paper's own table: that is what a run on it can print.
        if (is52 || is33) {
            const double unit = is52 ? 4 : 3;
            const double left = lookups.paperLeft();
            if (q < left && left > 1 && std::fmod(q, unit) != 0) {
                const QString s = Num(NextMultiple(StrictQuantity(c), unit));
                const QString text =
                    is52 ? QStringLiteral(
                               "The 52 Pages option only allow vouchers to be printed in units of four (4)! "
                               "Increase value to make it %1 vouchers.")
                               .arg(s)
                         : QStringLiteral(
                               "The 33 Pages option only allows vouchers to be printed in units of (3)! "
                               "Increase value to make %1 vouchers.")
                               .arg(s);
                return Refusal{text, MsgIcon::Exclamation, PrintField::RangeEnd, true};
            }
        } else if (std::fmod(q, 2) != 0) {
            const QString s = Num(StrictQuantity(c) + 1);
            return Refusal{QStringLiteral("Vouchers can only be printed in units of (2) to avoid paper wastage! "
                                          "Increase value by 1 to make %1 vouchers.")
                               .arg(s),
                           MsgIcon::Exclamation, PrintField::RangeEnd, true};
        }
    }
    if (NumericValue(c.quantityLeftText) < 1) return Refusal{kAllPrinted, MsgIcon::Critical};
    if ((is33 || is52) && lookups.paperLeft() < 1) return Refusal{kNoneForPaper, MsgIcon::Critical};
    if (lookups.rangeHasPrinted(StrictNumber(c.fromText), StrictNumber(c.toText)))
        return Refusal{kRangePrinted, MsgIcon::Critical};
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
