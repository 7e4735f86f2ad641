#include "reprint/ReprintCheck.h"

#include "platform/TextValue.h"

#include <cmath>

namespace lv::reprint {

double RangeQuantity(const QString& fromText, const QString& toText)
{
    return NumericValue(toText) - NumericValue(fromText) + 1;
}

std::optional<Refusal> CheckReprintChoice(const ReprintChoice& c)
{
    auto refuse = [](const QString& text, ReprintField focus) {
        return Refusal{text, MsgIcon::Exclamation, focus, focus == ReprintField::RangeEnd};
    };
    if (c.paperType.isEmpty()) return refuse(QStringLiteral("Select Paper type."), ReprintField::PaperType);
    if (c.batch.isEmpty())
        return refuse(QStringLiteral("Select Index number of card to reprint."), ReprintField::Batch);
    if (!c.reprintAll && !c.printRange) return refuse(QStringLiteral("Specify quantity to Print."), ReprintField::None);
    if (!c.printRange) return std::nullopt;

    const double from = NumericValue(c.fromText);
    const double to = NumericValue(c.toText);
    if (from > to) return refuse(QStringLiteral("Invalid input! Increase value."), ReprintField::RangeEnd);

    // A partial re-print on the 33 and 52 papers must fill whole card rows; one
    // of the whole printed stock (L or more) may end on a part row.
    const double q = to - from + 1;
    const double last = NumericValue(c.lastPrintedText);
    auto unitRefusal = [&](const QString& head, double figure) {
        return refuse(head + NumberText(figure) + QStringLiteral(" vouchers."), ReprintField::RangeEnd);
    };
    const bool is52 = c.paperType == QLatin1String("Plain Paper (52/page)");
    const bool is33 = c.paperType == QLatin1String("Plain Paper (33/page)");
    if (is52) {
        if (q < last && last > 1 && std::fmod(q, 4) != 0)
            return unitRefusal(QStringLiteral("The 52 Pages option only allow vouchers to be printed in units of "
                                              "four (4)! Increase value to make it "),
                               q + 4 - std::fmod(q, 4));
    } else if (is33) {
        if (q < last && last > 1 && std::fmod(q, 3) != 0)
            return unitRefusal(QStringLiteral("The 33 Pages option only allows vouchers to be printed in units of "
                                              "(3)! Increase value to make "),
                               q + 3 - std::fmod(q, 3));
    } else if (std::fmod(q, 2) != 0) {
        return unitRefusal(QStringLiteral("Vouchers can only be printed in units of (2) to avoid paper wastage! "
                                          "Increase value by 1 to make "),
                           q + 1);
    }
    return std::nullopt;
}

}  // namespace lv::reprint
