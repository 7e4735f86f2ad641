#pragma once
// One line of a dealer's bulk file read by its fields, and the stock line it
// becomes. A line is passed over only when it is blank, holds no digit at
// all (a heading), or is a total; every other line gives one record the
// extractor sells as it stands (SellableRecord), its serial and PIN the
// line's own, digit for digit, or says why it cannot.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace lv::extract {

enum class BulkLayout { Csv, Txt };

// The fields of one PIN line, blanks at their ends trimmed and quotes taken
// off.
struct BulkRecord {
    QByteArray number;  // TXT only: the line's own number
    QByteArray batch;   // may be empty
    QByteArray network, amount;
    QByteArray serial, pin;                   // digits alone
    QByteArray serialWritten{}, pinWritten{};  // as the line writes them in groups; empty: as the digits above
};

struct BulkLineReading {
    enum class Kind { NoPin, Record, Refused };
    Kind kind = Kind::NoPin;
    BulkRecord record;  // for Record
    QString why;        // for Refused: "its PIN holds a blank", never the PIN itself
};

// Reads a line of the layout. Fields are separated by commas (CSV) or tabs
// (TXT); a field between double quotes is taken without them ("" inside is
// one quote) and may hold the separator; blanks at a field's ends are
// dropped; an empty field, or one of marks alone (no letter or digit), is no
// field, so empty columns and a mark after the PIN count for nothing. A CSV
// PIN line has five fields: batch, network, denomination, serial, PIN; a TXT
// one six: its number, then the same five. The batch may be missing where
// the network follows in its place. Serial and PIN are digits, or digits in
// groups of 3 to 5 separated by single dashes or blanks, which are joined.
// No PIN: a line without any digit (blank, or a heading however worded), a
// TXT line of its number alone, and a total (its first field begins with
// the word "Total" and it has fewer fields than a PIN line).
BulkLineReading ReadBulkLine(QByteArrayView line, BulkLayout layout);

// True when `digits` stands in `line` as a whole run of digits (no digit
// before or after it).
bool IsDigitRunOf(QByteArrayView line, QByteArrayView digits);
// True when `written` (`digits` when empty) stands in `line` with no digit
// before or after it, and its digits, in order, are `digits`: the check
// that a serial or PIN reached the stock as the file holds it, nothing cut
// or added.
bool StandsAsWritten(QByteArrayView line, QByteArrayView written, QByteArrayView digits);

}  // namespace lv::extract
