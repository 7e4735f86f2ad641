#pragma once
// Records of the PIN files that the 17-digit loading window takes: the tests
// that accept them and the cuts that make a voucher of them.
#include "loading/PinParsing.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace lv {

// LOAD ALL and LOAD RANGE test STARCOMMS lines differently.
enum class NewPinMode { LoadAll, LoadRange };

struct NewPinRecord {
    bool accepted = false;
    ParsedVoucher voucher;  // meaningful when accepted
};

// The cuts of one network and mode, chosen once for a whole load.
class NewPinParser {
public:
    // A network this window does not load accepts no record.
    NewPinParser(const QString& network, NewPinMode mode);
    // One record as read (an MTN item or a whole line of the comma networks),
    // by the main loading window's parsers: each field taken whole at the
    // lengths the network's cards have. MTN records hold 17-digit PINs. A
    // refused record gives `why`, when asked for, in a shop's words.
    NewPinRecord parse(const QString& record, QString* why = nullptr) const;

    // What the quick reading made of a record.
    enum class Quick { Accepted, Refused, General };
    // A plain ASCII MTN record of 44 characters cut straight into the UTF-8
    // texts a row binds, with no text made on the way: the same serial, PIN
    // and denomination as parse(); Refused where parse() refuses. General
    // when the record needs parse() (other layouts and lengths, tabs,
    // control characters, other than ASCII); the outputs are then
    // unspecified.
    Quick parseQuick(QStringView record, QByteArray& serial, QByteArray& pin, QByteArray& denom) const;
    // The same for a record read as Latin-1 bytes.
    Quick parseQuick(QLatin1StringView record, QByteArray& serial, QByteArray& pin, QByteArray& denom) const;

private:
    enum class Layout { None, Mtn, Delimited };
    Layout layout_ = Layout::None;
    QString network_;
    // The comma layouts' test of a line's length (not of STARCOMMS in LOAD ALL).
    bool testLength_ = true;
};

// The same for a single record.
NewPinRecord ParseNewPinRecord(const QString& network, const QString& record, NewPinMode mode);

}  // namespace lv
