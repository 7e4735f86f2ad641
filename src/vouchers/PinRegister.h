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
//
// A kind's keys stand in two tables, each key in one of them: the register
// and its newer part. A load adds its keys to the newer part, among the keys
// of the loads since the last merge rather than among every older one (a
// load's keys fall all over the key order, so adding them to a large table
// rewrote nearly all its pages); once the newer part took more keys than
// the register holds, it is merged into it. A filter of the register's keys
// ("RegisterFilter") spares a load looking up in the register the keys it
// surely does not hold.
#include "platform/Database.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <compare>
#include <memory>
#include <optional>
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
// Its newer part, rows alike: "PinRegisterRecent", "SerialRegisterRecent".
QString RecentRegisterTable(KeyKind kind);
// Both, the register first.
QStringList RegisterTables(KeyKind kind);
// The key column: "pin" or "serial".
QString RegisterKeyColumn(KeyKind kind);

// The register's tables, as larkvane-newdb makes them.
QString PinRegisterSchema();

// The vouchers `key` stands for in the register; 0 when it holds no such key.
// Throws DbError.
qint64 RegisteredCopies(Database& db, KeyKind kind, const RegisterKey& key);

class KeyFilter;

// Adds the keys of one load, each once and in ascending order, for its batch.
// Throws DbError: a load stores nothing its keys are not registered for.
class KeyAdder {
public:
    KeyAdder(Database& db, KeyKind kind, const QByteArray& indexrt);
    ~KeyAdder();
    KeyAdder(const KeyAdder&) = delete;
    KeyAdder& operator=(const KeyAdder&) = delete;
    // Adds keys, distinct and ascending (after those added before); the
    // answer's i-th is true when the register held no such key and now holds
    // it for the batch, false when it held it already.
    std::vector<bool> add(const std::vector<RegisterKey>& keys);
    // The load's keys are all added: the newer part is merged into the
    // register once it holds more keys.
    void finish();

private:
    Database& db_;
    KeyKind kind_;
    // An empty register (both tables) takes the keys itself: in order, they
    // land at its end.
    bool intoRegister_ = false;
    std::array<char, 16> bytes_{};  // bound once: each key is written here
    std::optional<Statement> held_, insert_, fed_;
    std::unique_ptr<KeyFilter> filter_;  // of the register, when the keys go to the newer part
    qint64 registered_ = 0;              // the keys the filter was made of
    qint64 since_ = 0;                   // the keys the newer part took since, this load's too
    qint64 sinceBefore_ = 0;
    std::vector<RegisterKey> added_;  // to the register itself
    bool keyByKey_ = false;           // the last run met a key held already
    void added(const RegisterKey& key);
};

// A database made before the register gets it, filled from every voucher it
// holds (each voucher once, in whichever tables it stands); one made before
// its newer part gets that, empty; a database that has both is left as it
// is. Inside the caller's transaction, so the register comes whole or not at
// all. Throws DbError.
void UpgradePinRegister(Database& db);

// Counts one voucher fewer under each of `keys` (a key given twice counts
// twice), in whichever table holds it; a key that stands for none any more
// goes. Throws DbError.
void ReleaseKeys(Database& db, KeyKind kind, std::vector<RegisterKey> keys);

}  // namespace lv
