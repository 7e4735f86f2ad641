/*
 * Builds a re-print run: the paper type is looked up, the cards are prepared with the company line
 * and the re-print texts, the caption is set, and the printed vouchers asked for are selected and
 * bound to the layout. A failure or an empty selection returns early with only the refusal set.
 */
#include "reprint/ReprintCommand.h"

#include "platform/TextValue.h"
#include "printing/LayoutPreparation.h"
#include "printing/PaperTypes.h"
#include "printing/PrintRun.h"
#include "reprint/ReprintSelection.h"

namespace lv::reprint {

QString ReprintCaption(const ReprintRequest& r)
{
    // For a range the quantity is worked out from From and To; for a whole batch the Last Quantity
    // Printed text is used just as typed.
    const QString quantity = r.range ? NumberText(RangeQuantity(r.fromText, r.toText)) : r.lastPrintedText;
    return r.network + QStringLiteral(" Vouchers @ N100.00 - ") + quantity + QStringLiteral(" units.");
}

ReprintRun PrepareReprintRun(Database& db, const ReprintRequest& r)
{
    ReprintRun out;
    // Each early return hands back the run with only the refusal filled in; error chooses the
    // critical icon over the exclamation one.
    auto fail = [&out](const QString& why, bool error) {
        out.refusal = Refusal{why, error ? MsgIcon::Critical : MsgIcon::Exclamation};
        return out;
    };
    const printing::PaperType* paper = printing::FindPaperType(r.paperType);
    if (!paper) return fail(printing::kSelectPaperType, false);

    printing::CardPreparation prep;
    try {
        // The company line is read inside the try, so a database failure here is reported the same
        // way as one from preparing the cards.
        const std::optional<QString> company = printing::ReadCompanyLine(db);
        prep = printing::PrepareCards(r.paperType, r.range, r.network, company, printing::CardTexts::Reprinting,
                                      r.programFolder);
    } catch (const DbError& e) {
        return fail(e.description(), true);
    } catch (const printing::CompanyDetailsMissing& e) {
        return fail(e.message(), true);
    } catch (const printing::CardFileUnreadable& e) {
        return fail(e.message(), true);
    }
    prep.layout.caption = ReprintCaption(r);

    std::optional<RunningRange> range;
    if (r.range) range = RunningRange{NumericValue(r.fromText), NumericValue(r.toText)};
    ReprintSelection selection;
    try {
        selection = SelectReprintVouchers(db, paper->table, r.network, r.batch, range);
    } catch (const DbError& e) {
        return fail(e.description(), true);
    } catch (const UnknownVoucherTable& e) {
        return fail(QString::fromStdString(e.what()), true);
    }
    if (selection.vouchers.empty())
        return fail(QStringLiteral("None of the vouchers asked for was printed before: nothing to re-print."), false);

    out.run.layout = std::move(prep.layout);
    out.run.rows = std::move(selection.rows);
    out.run.subject = printing::RunSubject(out.run.rows);
    out.vouchers = std::move(selection.vouchers);
    out.printMode = r.range ? QStringLiteral("RPrint") : QStringLiteral("Print");
    return out;
}

}  // namespace lv::reprint
