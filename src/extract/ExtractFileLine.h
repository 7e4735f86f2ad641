#pragma once
// One line of an extract file: the record an Extract button writes for a
// stock record, in its network's loading layout, and that line read back.
// The one writer and reader of those layouts: a line is written only when
// it reads back as the button's network with the record's serial, PIN and
// amount, so a file left under its hidden name is read as it was written.
#include "extract/StockLine.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

namespace lv::extract {

// The four Extract buttons.
enum class ExtractNetwork { Mtn, Airtel, Glo, NineMobile };

// The network code whose loader reads the button's records back ("ETISALAT"
// for 9MOBILE).
QString LoaderNetwork(ExtractNetwork network);

// Today plus three calendar years (29 February gives 28 February).
QDate ExpiryDate(QDate today);
// The record the button writes for one staging record, without its line
// end: its PIN and serial whole, its amount's face value (FaceValue); a
// record the layout cannot carry is never cut, and does not read back.
QByteArray FormatRecord(ExtractNetwork network, const StagingFields& fields, QDate today);

// What one line of an extract file carries, read by the loading window's
// parser of the layout it has.
struct ExtractRecord {
    QByteArray serial, pin;
    QString network, amount;  // the network's choice ("9MOBILE") whose layout the line has, and its amount
};
// Nothing for a line of no layout (a line cut by a stop).
std::optional<ExtractRecord> ReadExtractRecord(const QByteArray& record);

// True when `record` reads back, by the loading window's parser of the
// button's network and by ReadExtractRecord alike, as a voucher of that
// network with the record's serial, its whole PIN and its amount.
bool ReadsBack(ExtractNetwork network, const QByteArray& record, const StagingFields& fields);
// True when the record belongs to the button's network and its face value
// is the amount chosen.
bool Matches(ExtractNetwork network, const StagingFields& fields, qint64 denomination);

}  // namespace lv::extract
