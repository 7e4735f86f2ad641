#pragma once
// The register of the PINs this database holds and has printed: a digest of
// each PIN, and of each serial within its network, never either in clear. A
// key stays while a voucher holds it and, once a voucher holding it was
// printed, for good: a load passes over a voucher whose PIN or serial the
// register holds, so no PIN is stored twice and none is sold twice. A flush
// of unprinted vouchers takes their keys out (they were never sold); a flush
// of printed ones keeps them.
//
// Each key counts the vouchers it stands for (`copies`): one, but in a
// database an older program filled, where one PIN may stand in several
// vouchers. A key goes only once no voucher holding it is left, and a
// printed voucher's flush never counts down.
#include "platform/Database.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <compare>
#include <vector>

namespace lv {

// A 128-bit digest (SipHash-2-4, fixed keys): equal texts give equal keys,
// and a key does not give its text back at a glance.
struct RegisterKey {
    quint64 high = 0;
    quint64 low = 0;
    friend auto operator<=>(const RegisterKey&, const RegisterKey&) = default;
    // The 16 bytes the register stores, high first: they sort as the keys do.
    QByteArray bytes() const;
    std::array<char, 16> raw() const;
    static RegisterKey fromBytes(QByteArrayView bytes);
};

// The key of a PIN as stored ("1234-5678-9012-3456"): its characters without
// the grouping dashes and the blanks at its ends, so one PIN grouped two ways
// is one key. The same digest the extractor's record keeps of a PIN field.
RegisterKey PinKey(QStringView pin);
RegisterKey PinKey(QByteArrayView pin);
// The key of a serial of a network (its code, letter case aside): serials
// are each network's own.
RegisterKey SerialKey(QStringView network, QStringView serial);
RegisterKey SerialKey(QByteArrayView network, QByteArrayView serial);
// False for a PIN or serial of nothing but dashes and blanks (an empty slot,
// a voucher an older program stored empty): no key stands for it.
bool HasKey(QStringView pinOrSerial);

enum class KeyKind { Pin, Serial };
// "PinRegister" and "SerialRegister": one row a key (key, the batch index
// that stored it first, copies).
QString RegisterTable(KeyKind kind);
// The key column: "pin" or "serial".
QString RegisterKeyColumn(KeyKind kind);

// The register's tables, as larkvane-newdb makes them.
QString PinRegisterSchema();

// A database made before the register gets it, filled from every voucher it
// holds (each voucher once, in whichever tables it stands); a database that
// has it is left as it is. Inside the caller's transaction, so the register
// comes whole or not at all. Throws DbError.
void UpgradePinRegister(Database& db);

// Counts one voucher fewer under each of `keys` (a key given twice counts
// twice); a key that stands for none any more goes. Throws DbError.
void ReleaseKeys(Database& db, KeyKind kind, std::vector<RegisterKey> keys);

}  // namespace lv
