/*
 * Takes the Print command from its checks to a ready run without widgets. It counts the network's
 * stock, runs CheckPrintCommand with lookups bound to that count, and builds the card layout step
 * by step. It then selects the rows to print and names the run. Every failure returns a
 * PreparedRun holding only a refusal, so nothing is selected once a check or a layout step
 * refuses.
 */
#include "printing/PrintRun.h"

#include "platform/TextValue.h"
#include "printing/LayoutPreparation.h"
#include "printing/PaperTypes.h"
#include "printing/PrintModes.h"
#include "printing/PrintSelection.h"
#include "printing/VoucherMarking.h"
#include "vouchers/Networks.h"

namespace lv::printing {

namespace {

PreparedRun Refused(const QString& text, MsgIcon icon = MsgIcon::Critical)
{
    PreparedRun r;
    r.refusal = Refusal{text, icon};
    return r;
}

}  // namespace

QString RunCaption(const QString& network, qint64 vouchers)
{
    return network + QStringLiteral(" Vouchers @ N100.00 - ") + QString::number(vouchers) + QStringLiteral(" units.");
}

QString RunSubject(const ResultSet& rows)
{
    const auto first = [&](const QString& column) {
        // An empty result or a missing column gives an empty part, which removeAll drops so the
        // join leaves no stray space.
        return rows.size() > 0 && rows.hasColumn(column) ? rows.text(0, column).trimmed() : QString();
    };
    QStringList parts{NetworkChoiceOf(first(QStringLiteral("tnetwork"))), first(QStringLiteral("indexrt"))};
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

PreparedRun PreparePrintRun(Database& db, const PrintCommand& command, const QString& network,
                            const QString& programFolder)
{
    // With both boxes ticked, the run prints everything.
    const bool range = !command.printAll && command.printRange;
    const PaperType* paper = FindPaperType(command.paperType);
    const VoucherTable table = paper ? FindVoucherTable(paper->table) : MainVoucherTable();

    // Up to the plain-paper step a failure ends the run with its description.
    CardPreparation prep;
    PrintStock stock;
    std::optional<QString> company;
    try {
        stock = CountPrintStock(db, network);
        StockLookups lookups;
        // Both lambdas read stock by reference, so they are only valid once CountPrintStock has
        // filled it. Without a batch, the paper has nothing left and no range counts as printed.
        lookups.paperLeft = [&] {
            return stock.hasBatch() ? double(CountUnprinted(db, table, network, stock.batch)) : 0.0;
        };
        lookups.rangeHasPrinted = [&](double from, double to) {
            return stock.hasBatch() && RangeHasPrinted(db, table, network, stock.batch, from, to);
        };
        if (auto refusal = CheckPrintCommand(command, lookups)) {
            // A stock that is wholly printed apart from held vouchers gets the held count in its
            // message instead of the plain all-printed text.
            if (refusal->text == kAllPrinted && stock.held > 0) refusal->text = AllPrintedOrHeldText(stock.held);
            PreparedRun r;
            r.refusal = refusal;
            return r;
        }
        company = ReadCompanyLine(db);
        PlainPaperStep(prep, command.paperType, range, company);
    } catch (const DbError& e) {
        return Refused(e.description());
    } catch (const CompanyDetailsMissing& e) {
        return Refused(e.message());
    }

    // A control the layout lacks or a network without texts is passed over
    // inside these steps; a picture or font the cards need and cannot have
    // refuses the run before anything of it is written down.
    try {
        CustomizedPaperStep(prep, command.paperType, range, company);
        NetworkStep(prep, network, command.paperType, range, CardTexts::Printing, programFolder);
        RequireCardFonts(prep.layout);
    } catch (const CardFileUnreadable& e) {
        return Refused(e.message());
    }

    // The selection is the run: a failure or an empty one hands nothing over.
    SelectionRequest request;
    request.table = table;
    request.network = network;
    request.all = !range;
    request.batch = stock.batch;
    // The bounds are read leniently here; SelectRunRows rounds them inward to whole numbers.
    request.from = NumericValue(command.fromText);
    request.to = NumericValue(command.toText);
    PreparedRun r;
    try {
        r.run.rows = SelectRunRows(db, request);
    } catch (const DbError& e) {
        return Refused(e.description());
    }
    // Counted from the vouchers in the rows, not from the rows themselves, since one row carries
    // several slots.
    r.vouchers = int(RunVouchers(r.run.rows).size());
    if (r.vouchers == 0) return Refused(kNoneSelected);
    // The layout is moved in only once the selection holds vouchers. It then gets the table it is
    // bound to and a caption such as "X Vouchers @ N100.00 - 40 units.".
    r.run.layout = std::move(prep.layout);
    r.run.layout.table = table.name;
    r.run.layout.caption = RunCaption(network, r.vouchers);
    r.run.subject = RunSubject(r.run.rows);
    r.printMode = range ? kPrintModeRange : kPrintModeAll;
    return r;
}

}  // namespace lv::printing
