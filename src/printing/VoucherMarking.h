#pragma once
// Recording a run once it has left the program: the vouchers it showed, and
// only those, become "Printed" (or, for a re-print run, carry the re-printer).
#include "platform/Database.h"
#include "vouchers/VoucherSchema.h"

#include <QString>
#include <vector>

namespace lv::printing {

// One voucher, the same in all three tables: network, batch index, running number.
struct VoucherKey {
    QString network;
    QString batch;
    qint64 number = 0;
    bool operator==(const VoucherKey&) const = default;
};

// The vouchers of a run: every filled slot (running number above 0) of its
// rows, with the row's tnetwork and indexrt, in row and slot order.
std::vector<VoucherKey> RunVouchers(const ResultSet& rows);

// A voucher as a run shows it: which one, and the PIN and serial on its card.
struct ShownVoucher {
    VoucherKey key;
    QString pin;  // RPin of its slot
    QString serial;
};
// The same vouchers as RunVouchers, with what their cards carry.
std::vector<ShownVoucher> ShownVouchers(const ResultSet& rows);

// Marks each voucher "Printed" by `user` in every table and slot that holds
// it unprinted (pstatus/printedby of the slot; the slots without a
// printed-by column get their status only). One transaction: on failure
// nothing is marked and the DbError goes to the caller. Returns the slots marked.
int MarkVouchersPrinted(Database& db, const std::vector<VoucherKey>& vouchers, const QString& user);

// Stamps `user` as re-printer (rprintedby, RPrintedby1 of LoadedPin) of each
// printed voucher of the list. One transaction, as above. Returns the slots stamped.
int StampVouchersReprinted(Database& db, const std::vector<VoucherKey>& vouchers, const QString& user);

// The same two inside a transaction the caller holds open and commits.
int MarkVouchersPrintedWithin(Database& db, const std::vector<VoucherKey>& vouchers, const QString& user);
// The marking of one table alone, inside the caller's transaction: the slots marked there.
int MarkVouchersPrintedIn(Database& db, const VoucherTable& table, const std::vector<VoucherKey>& vouchers,
                          const QString& user);
int StampVouchersReprintedWithin(Database& db, const std::vector<VoucherKey>& vouchers, const QString& user);

}  // namespace lv::printing
