#pragma once
// Records of the PIN files that the 17-digit loading window takes: the tests
// that accept them and the cuts that make a voucher of them.
#include "loading/PinParsing.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace lv {

// LOAD ALL and LOAD RANGE test STARCOMMS lines differently.
enum class NewPinMode { LoadAll, LoadRange };

struct NewPinRecord {
    bool accepted = false;
    ParsedVoucher voucher;  // meaningful when accepted
    // The denomination the record leaves behind for the completion message;
    // empty when the record did not get as far as cutting one.
    std::optional<QString> denom;
};

// The cuts of one network and mode, chosen once for a whole load.
class NewPinParser {
public:
    // A network this window does not load accepts no record.
    NewPinParser(const QString& network, NewPinMode mode);
    // One record as read (an MTN item or a whole line of the comma networks).
    NewPinRecord parse(const QString& record) const;

    // What the quick reading made of a record.
    enum class Quick { Accepted, Refused, General };
    // A plain ASCII record of the usual shape cut straight into the UTF-8
    // texts a row binds, with no text made on the way: the same serial, PIN
    // and denomination as parse(). Refused leaves no denomination behind.
    // General when the record needs parse() (other layouts, tabs, control
    // characters, other than ASCII, an amount not in plain digits); the
    // outputs are then unspecified.
    Quick parseQuick(QStringView record, QByteArray& serial, QByteArray& pin, QByteArray& denom) const;
    // The same for a record read as Latin-1 bytes.
    Quick parseQuick(QLatin1StringView record, QByteArray& serial, QByteArray& pin, QByteArray& denom) const;

private:
    enum class Layout { None, Mtn, Glo, Delimited };
    Layout layout_ = Layout::None;
    // The comma layouts: where the amount's last three digits start within
    // field 2, the PIN's groups, and whether only the PIN's length decides.
    int denomFirst_ = 0;
    std::array<int, 4> groups_{};
    bool testPinOnly_ = false;
};

// The same for a single record.
NewPinRecord ParseNewPinRecord(const QString& network, const QString& record, NewPinMode mode);

}  // namespace lv
