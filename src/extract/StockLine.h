#pragma once
// One line of the stock (aPins.txt): what a conversion writes for a record
// of a dealer's bulk file, and its fields read back by the extraction, the
// settling and the next conversion. The one writer and reader of its layout:
// "batch,network,denomination,serial,PIN", read once tabs are dropped and
// blanks trimmed at its ends.
#include "extract/BulkLine.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace lv::extract {

// What the stock receives for one record, each line ended by CR LF: for CSV
// "batch,network,denomination,serial,PIN"; for TXT "<number>,VORNA", then
// the same with an empty batch. A record shorter than the 45 characters the
// extraction reads as one gets a sixth field of dashes, which nothing reads.
// `recordAt`, when given, gets where the record's own line starts.
QByteArray StockText(const BulkRecord& record, BulkLayout layout, qsizetype* recordAt = nullptr);

// A staging line with every tab removed and blanks trimmed at both ends.
QByteArray CleanLine(const QByteArray& line);
// A cleaned staging line of this many characters or more is a PIN record.
constexpr qsizetype kStockRecordLength = 45;
inline bool IsRecord(QByteArrayView cleaned) { return cleaned.size() >= kStockRecordLength; }
// True when `line` is a record as it stands: CleanLine would leave it as it
// is, and it is long enough.
inline bool IsRecordAsWritten(QByteArrayView line)
{
    return IsRecord(line) && !line.contains('\t') && line.front() != ' ' && line.back() != ' ';
}

// The fields of a staging record: network, denomination, serial, PIN.
struct StagingFields {
    QByteArray network;
    // The denomination's face value in digits ("100" for "100.00",
    // FaceValue); a field that is none stays as it stands, blanks trimmed.
    QByteArray amount;
    QByteArray serial;
    QByteArray pin;
};
// The same as views into the cleaned line, as they stand.
struct StagingFieldViews {
    QByteArrayView network, amount, serial, pin;
};

// The fields of a cleaned record line; nothing when it has fewer than five.
// Whether an Extract button sells it as it stands is SellableRecord's.
std::optional<StagingFields> SplitRecord(const QByteArray& cleaned);
// The same without copying them; false when it has fewer than five.
bool SplitRecordViews(QByteArrayView cleaned, StagingFieldViews& fields);

}  // namespace lv::extract
