#pragma once
// Turning a dealer's bulk PIN file (comma- or tab-separated) into lines of the
// staging file, whose records the extraction reads.
#include "extract/ExtractTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace lv::extract {

enum class BulkLayout { Csv, Txt };

// The CSV rule for one bulk line: the text the line becomes (it may hold CR LF
// where a line was broken), or nothing when the line has fewer than four
// commas. The line's last character is dropped only when it is not part of
// the PIN field (a trailing separator), so the last PIN digit stays.
std::optional<QByteArray> CsvRule(const QByteArray& line);
// The TXT rule for one bulk line. The line's tab-separated fields are its
// number, batch, network, denomination, serial and PIN (blank fields after
// the PIN do not count); the batch is dropped as a field, never by text
// search, so the line gives "<number>,VORNA", a line break and the record
// ",network,denomination,serial,PIN". Nothing for a line with fewer than four
// tabs or a heading (not numbered, no run of ten digits after its first
// field); nothing, with why in `problem`, for any other line that does not
// have those six fields.
std::optional<QByteArray> TxtRule(const QByteArray& line, QString* problem = nullptr);
// True when the line holds a run of ten digits or more: a serial or a PIN.
bool HoldsPinDigits(QByteArrayView line);
// What the staging file receives for one rule result: the result followed by
// CR LF, or nothing for a result that is only a line break between blanks.
QByteArray StagingText(const QByteArray& result);

// A staging line with every tab removed and blanks trimmed at both ends.
QByteArray CleanLine(const QByteArray& line);
// A cleaned staging line of 45 characters or more is a PIN record.
inline bool IsRecord(const QByteArray& cleaned) { return cleaned.size() >= 45; }

// Why a name typed by the operator or read from a file cannot be part of a
// file name (blank, a leading ".", a path separator, "..", a control character); nothing
// when it can. `what` names it in the message ("business name").
std::optional<QString> NameProblem(const QString& name, const QString& what);

// The bulk file's new name after its conversion: the business name as typed,
// "_", the date as m.d.yy, "_", the time as h.m.s and the layout's extension.
QString ConvertedBulkName(const QString& business, const QDateTime& when, BulkLayout layout);

struct ConversionRequest {
    BulkLayout layout = BulkLayout::Csv;
    QString bulkFile;        // the picked file
    QString business;        // as typed; names the converted bulk file
    ExtractorPlaces places;  // the stock (appended to only when the whole file converted), the record, the note
};

struct ConversionResult {
    std::optional<Refusal> refusal;  // set when nothing was appended
    qint64 records = 0;              // PIN records appended to the staging file (joined the stock)
    QString renamedTo;               // the bulk file's new path
    qint64 setAside = 0;             // records of PINs that stood already, not appended
    QString setAsideText;            // which lines those were and why; empty when none
    QString settled;                 // an earlier run, stopped half-way, that this one settled
};

// Stock::convert's work on a stock locked and settled already; the
// request's places name the record.
ConversionResult ConvertIntoSettledStock(const ConversionRequest& request, std::optional<QDateTime> when);

}  // namespace lv::extract
