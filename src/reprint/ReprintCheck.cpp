#include "reprint/ReprintCheck.h"

#include "platform/TextValue.h"
#include "printing/PaperTypes.h"
#include "printing/PrintChecks.h"

namespace lv::reprint {

double RangeQuantity(const QString& fromText, const QString& toText)
{
    return printing::UnitQuantity(printing::RangeCount::Reprinting, NumericValue(fromText), NumericValue(toText));
}

std::optional<Refusal> CheckReprintChoice(const ReprintChoice& c)
{
    auto refuse = [](const QString& text, ReprintField focus) {
        return Refusal{text, MsgIcon::Exclamation, focus, focus == ReprintField::RangeEnd};
    };
    if (c.paperType.isEmpty()) return refuse(printing::kSelectPaperType, ReprintField::PaperType);
    if (c.batch.isEmpty())
        return refuse(QStringLiteral("Select Index number of card to reprint."), ReprintField::Batch);
    if (!c.reprintAll && !c.printRange) return refuse(printing::kSpecifyQuantity, ReprintField::None);
    if (!c.printRange) return std::nullopt;

    if (NumericValue(c.fromText) > NumericValue(c.toText))
        return refuse(printing::kInvalidRange, ReprintField::RangeEnd);

    // A partial re-print on a paper of waivable unit must fill whole card
    // rows; one of the whole printed stock (L or more) may end on a part row.
    const printing::PaperType& paper = printing::PaperTypeForUnit(c.paperType);
    const double q = RangeQuantity(c.fromText, c.toText);
    const double last = NumericValue(c.lastPrintedText);
    if (printing::BreaksPrintUnit(paper, q, [last] { return last; }))
        return refuse(printing::PrintUnitRefusal(paper, q), ReprintField::RangeEnd);
    return std::nullopt;
}

}  // namespace lv::reprint
