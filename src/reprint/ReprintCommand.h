#pragma once
// The re-print command's run, from the operator's checked choice to the card
// layout bound to the vouchers it shows. No widgets.
#include "platform/Database.h"
#include "platform/report/ReportModel.h"
#include "reprint/ReprintCheck.h"

#include <QString>
#include <optional>
#include <vector>

namespace lv::reprint {

struct ReprintRequest {
    QString network;          // Label9
    QString batch;            // Combo1
    QString paperType;        // Combo2
    bool range = false;       // Check2 ticked; RE-PRINT ALL otherwise
    QString fromText;         // TextF
    QString toText;           // TextT
    QString lastPrintedText;  // Text1: the vouchers of the batch printed
    QString programFolder;    // where the logos are; empty: beside the program
};

struct ReprintRun {
    // Set when the run stops before the output window: a failure (critical
    // icon) or an empty selection (only a notice).
    std::optional<Refusal> refusal;
    report::ReportRun run;         // prepared layout with the rows it shows
    QString printMode;             // "Print" whole batch, "RPrint" range
    std::vector<qint64> vouchers;  // running numbers shown, ascending
};

// "<network> Vouchers @ N100.00 - <quantity> units.": the quantity is the
// text of Last Quantity Printed for a whole batch, To - From + 1 for a range.
QString ReprintCaption(const ReprintRequest& request);

// Prepares the cards for the paper type and mode (company line, customized
// hiding, the network's re-print texts and logo), then selects the printed
// vouchers asked for. A database failure, missing company details on plain
// paper, a failed selection or an empty one stop the run with the reason.
ReprintRun PrepareReprintRun(Database& db, const ReprintRequest& request);

}  // namespace lv::reprint
