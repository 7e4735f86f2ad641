#pragma once
// A PIN is stored once. A load reads its file twice, both times in its one
// write transaction. The first reading notes each voucher the load would
// store, in file order (note). `decide` then passes over every voucher whose
// PIN, or whose serial in its network, the register holds (stored, printed
// or not, or printed and flushed since) or an earlier noted voucher shares,
// and adds the keys of the others to the register: sorted, so its pages are
// each walked once, however the PINs fall. The second reading stores what
// is let through, asking voucher by voucher (passesOver); `settle` takes out
// again the keys of the vouchers it could not store after all.
#include "loading/VoucherPacking.h"
#include "platform/Database.h"
#include "vouchers/PinRegister.h"

#include <QByteArrayView>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace lv {

class LoadedBefore {
public:
    LoadedBefore(Database& db, const LoadBatch& batch);

    // What a voucher is noted and read again by.
    struct Keys {
        RegisterKey pin, serial;
        // The PIN and serial as read, hashed: the second reading is held
        // to the first by this, at a fraction of the digests' cost.
        quint64 asRead = 0;
    };
    // Made on any thread while the load notes and reads: they only read
    // what the constructor set.
    Keys keysOf(QStringView pin, QStringView serial) const;
    Keys keysOf(QByteArrayView pin, QByteArrayView serial) const;
    static quint64 asRead(QStringView pin, QStringView serial);
    static quint64 asRead(QByteArrayView pin, QByteArrayView serial);

    // The first reading: the next voucher the load would store.
    void note(QStringView pin, QStringView serial);
    void note(QByteArrayView pin, QByteArrayView serial);
    void note(const Keys& keys) { noted_.push_back(keys); }
    // Room for about this many vouchers noted, made at once.
    void expect(qint64 vouchers) { noted_.reserve(static_cast<std::size_t>(std::max<qint64>(vouchers, 0))); }
    qint64 noted() const { return static_cast<qint64>(noted_.size()); }

    // Decides every noted voucher and registers the keys of those let
    // through. Throws DbError: the register must take each key, so a
    // refusal ends the load too.
    void decide();
    // Noted vouchers passed over: their PIN or serial was loaded before,
    // or stands earlier among them.
    qint64 passedOver() const { return passedOver_; }
    // Of those, the ones whose PIN was loaded before or stands earlier, and
    // the ones passed over for their serial alone.
    qint64 passedOverByPin() const { return passedOverByPin_; }
    qint64 passedOverBySerial() const { return passedOver_ - passedOverByPin_; }
    // When every noted voucher was passed over, the batches that hold (or
    // held, printed) the keys found in the register: none, one, or the first
    // two of several. Otherwise none.
    const QStringList& holders() const { return holders_; }

    // The second reading: the next noted voucher again; true when it is
    // passed over. Throws PinFileError when it is not the voucher noted at
    // that place (the file changed between the readings).
    bool passesOver(QStringView pin, QStringView serial);
    bool passesOver(QByteArrayView pin, QByteArrayView serial);
    // The same for the keys made of it (asRead alone is looked at).
    bool passesOver(const Keys& read) { return againAt(read.asRead); }
    // Throws PinFileError when the second reading found fewer vouchers than
    // the first.
    void checkEveryVoucherReadAgain() const;

    // The end of the load: `stored(k)` tells whether the k-th voucher let
    // through was stored (in some table); the keys of those that were not,
    // and of those the second reading never reached, go again. Throws DbError.
    void settle(const std::function<bool(qint64 k)>& stored);

private:
    // What decide() made of a noted voucher.
    enum : std::uint8_t { kPassedOver = 1, kOwnsPin = 2, kOwnsSerial = 4, kPinBefore = 8 };

    bool againAt(quint64 asRead);
    // A kind's keys beside their places, in key order: the sort compares
    // what lies next to it rather than reaching into the vouchers noted.
    struct Ordered {
        RegisterKey key;
        std::uint32_t at;
    };
    std::vector<Ordered> orderOf(KeyKind kind) const;
    void decideKind(KeyKind kind, std::vector<Ordered> order);
    // Adds the batches holding `keys` to holders_, up to two.
    void noteHolders(KeyKind kind, const std::vector<RegisterKey>& keys);
    // Takes out the keys `owned` notes of the vouchers at `at`.
    void release(const std::vector<std::uint32_t>& at);

    Database& db_;
    QString network_;  // tnetwork, as the serials' keys take it
    QByteArray networkBytes_;
    QByteArray indexrt_;  // the batch, as the register names it
    std::vector<Keys> noted_;
    std::vector<std::uint8_t> fate_;
    qint64 passedOver_ = 0;
    qint64 passedOverByPin_ = 0;
    QStringList holders_;
    // The keys the register held already, until decide() is done.
    std::vector<RegisterKey> heldPins_, heldSerials_;
    std::size_t again_ = 0;               // vouchers read again so far
    std::vector<std::uint32_t> through_;  // those let through, in file order
};

}  // namespace lv
