#pragma once
// The Print command of the printing window up to the hand-over: checks, card
// preparation, caption and the selection of the run's vouchers. No widgets.
#include "platform/Database.h"
#include "platform/report/ReportModel.h"
#include "printing/PrintChecks.h"

#include <QString>
#include <optional>

namespace lv::printing {

struct PreparedRun {
    // Set when the run ends before the hand-over: the message to show (the
    // checks' refusals, failures with their description, an empty selection).
    std::optional<Refusal> refusal;
    report::ReportRun run;  // the prepared layout with the rows it prints
    QString printMode;      // "Print" or "RPrint"
    int vouchers = 0;       // vouchers the run shows
};

// `command` holds the controls as the Print command reads them once; the
// mode is taken from it for the whole run. `network` is PrintNetwork.
PreparedRun PreparePrintRun(Database& db, const PrintCommand& command, const QString& network,
                            const QString& programFolder = QString());

// "<network> Vouchers @ N100.00 - <count> units."
QString RunCaption(const QString& network, qint64 vouchers);
// What a run of these rows holds, for its export's file name: the first
// row's network, as the loading windows name it ("9MOBILE" for ETISALAT),
// and batch index; empty when the rows carry neither.
QString RunSubject(const ResultSet& rows);

}  // namespace lv::printing
