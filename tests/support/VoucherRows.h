#pragma once
// The tests' one writer of voucher rows: vouchers stored as the loading
// windows pack them, through the voucher schema, so fixtures never spell the
// tables' columns themselves.
#include "platform/Database.h"
#include "printing/VoucherMarking.h"
#include "vouchers/PinRegister.h"
#include "vouchers/VoucherSchema.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace lv::test {

// One filled slot.
struct SlotValues {
    qint64 number = 0;  // counta: the running number
    QString pin;
    QString serial;
    QVariant status = stored::kUnused;  // pstatus
    QString indexno;                    // empty: "<batch>-<number>"
    QString ldate = QStringLiteral("01/02/2024");
    QString ltime = QStringLiteral("10:00:00 AM");
    QString denom = QStringLiteral("100");
    QString loadby = QStringLiteral("ZAV");
};

// What a row holds once.
struct RowValues {
    QString network;  // tnetwork
    QString batch;    // indexrt
    QString lstatus = stored::kLatest;
    QVariant printedby = stored::kNil;
    QVariant rprintedby = stored::kNil;
};

// Inserts one row of `table`: `slots` fill its first slots in order, the
// rest stay empty as packing leaves them. Returns the row's id.
qint64 WriteVoucherRow(Database& db, const VoucherTable& table, const RowValues& row,
                       const std::vector<SlotValues>& slots);

// A batch of vouchers numbered from..to, packed into whole rows.
struct VoucherBatch {
    QString network;
    QString batch;
    qint64 from = 1;
    qint64 to = 0;
    bool loadedPinOnly = false;  // the 17-digit load: LoadedPin only
    // The network's earlier LoadedPin rows become "Older" first, as a load does.
    bool markEarlierOlder = true;
    QString lstatus = stored::kLatest;
    // The voucher's slot values from its number (pin, serial, dates, ...).
    std::function<SlotValues(qint64 number)> slot = {};
};

// Writes the batch in one transaction.
void WriteVoucherBatch(Database& db, const VoucherBatch& batch);
// A batch whose PINs are `pinPrefix` and the number, its serials "SN" and the number.
VoucherBatch NumberedBatch(const QString& network, const QString& batch, qint64 from, qint64 to,
                           const QString& pinPrefix);

// A load refuses a network that still holds unprinted vouchers. For fixtures
// that need a second batch beside unprinted stock, the network's unprinted
// slots wear another word while `load` runs, and are "Unused" again after.
void LoadBesideUnprinted(Database& db, const QString& network, const std::function<void()>& load);

// A PIN file like `file` with every digit one more (9 becomes 0): the same
// layout and line lengths, other PINs and serials, for a second batch of
// the same shape.
QByteArray OtherPins(QByteArray file);

// Empties the register of PINs stored (PinRegister.h), for fixtures that
// delete voucher rows by hand and load the same PINs again.
void ForgetStoredPins(Database& db);

// The vouchers as a run of them would show them: with the PIN and serial
// LoadedPin holds for each.
std::vector<printing::ShownVoucher> AsShown(Database& db, const std::vector<printing::VoucherKey>& vouchers);

}  // namespace lv::test
