#pragma once
// Records of the PIN files that the 17-digit loading window takes: the tests
// that accept them and the cuts that make a voucher of them.
#include "loading/PinParsing.h"

#include <QString>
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

// The six network codes this window loads.
bool IsNewPinNetwork(const QString& code);
// One record as read (an MTN item or a whole line of the comma networks).
NewPinRecord ParseNewPinRecord(const QString& network, const QString& record, NewPinMode mode);

}  // namespace lv
