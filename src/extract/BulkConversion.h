#pragma once
// Turning a dealer's bulk PIN file (comma- or tab-separated) into lines of the
// staging file, whose records the extraction reads.
#include "extract/BulkLine.h"
#include "extract/ExtractTypes.h"
#include "extract/StockLine.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace lv::extract {

// Why a name typed by the operator or read from a file cannot be part of a
// file name (blank, a leading ".", a path separator, "..", a control character); nothing
// when it can. `what` names it in the message ("business name").
std::optional<QString> NameProblem(const QString& name, const QString& what);

// The bulk file's new name after its conversion: the business name as typed,
// "_", the date as m.d.yy, "_", the time as h.m.s and the layout's extension.
QString ConvertedBulkName(const QString& business, const QDateTime& when, BulkLayout layout);

struct ConversionResult {
    std::optional<Refusal> refusal;  // set when nothing was appended
    qint64 records = 0;              // PIN records appended to the staging file (joined the stock)
    QString renamedTo;               // the bulk file's new path
    qint64 setAside = 0;             // records of PINs that stood already, not appended
    QString setAsideText;            // which lines those were and why; empty when none
    QString heldBackText;            // lines that joined the stock but are held back from extraction; empty when none
    QString noteWarning;             // the conversion is whole, but its old name or its note is left for the next start
    QString settled;                 // an earlier run, stopped half-way, that this one settled
};

}  // namespace lv::extract
