#pragma once
// Records of the PIN files that the 17-digit loading window takes: the tests
// that accept them and the cuts that make a voucher of them.
#include <QString>
#include <array>
#include <optional>

namespace lv {

// LOAD ALL and LOAD RANGE test STARCOMMS lines differently.
enum class NewPinMode { LoadAll, LoadRange };

struct NewPinVoucher {
    QString serial;
    QString pin;    // grouped with "-"
    QString denom;  // as stored
};

struct NewPinRecord {
    bool accepted = false;
    NewPinVoucher voucher;  // meaningful when accepted
    // The denomination the record leaves behind for the completion message;
    // empty when the record did not get as far as cutting one.
    std::optional<QString> denom;
};

// The six network codes this window loads.
bool IsNewPinNetwork(const QString& code);
// Tabs removed wherever they stand, then blanks removed at both ends.
QString CleanNewPinRecord(const QString& record);
// Four consecutive groups of the given widths joined by "-"; characters past
// the last group are dropped, a short PIN gives short or empty groups.
QString GroupPin(const QString& raw, const std::array<int, 4>& widths);
// One record as read (an MTN item or a whole line of the comma networks).
NewPinRecord ParseNewPinRecord(const QString& network, const QString& record, NewPinMode mode);

}  // namespace lv
