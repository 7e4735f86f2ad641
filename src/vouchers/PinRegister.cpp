#include "vouchers/PinRegister.h"

#include "vouchers/VoucherSchema.h"

#include <QVarLengthArray>
#include <algorithm>
#include <map>
#include <sodium.h>
#include <unordered_map>
#include <unordered_set>

namespace lv {

namespace {

// Fixed keys: a digest must be the same in every run and every shop. The
// PINs' is the extractor's record's, so the two agree on a PIN.
constexpr unsigned char kPinKey[crypto_shorthash_siphashx24_KEYBYTES] = {'l', 'a', 'r', 'k', 'v', 'a', 'n', 'e',
                                                                         '-', 'p', 'i', 'n', 's', '-', 'v', '1'};
constexpr unsigned char kSerialKey[crypto_shorthash_siphashx24_KEYBYTES] = {'l', 'a', 'r', 'k', 'v', 'a', 'n', 'e',
                                                                            '-', 's', 'e', 'r', 'l', '-', 'v', '1'};

quint64 load64(const unsigned char* p)
{
    quint64 v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

using KeyText = QVarLengthArray<char, 64>;

RegisterKey digest(const KeyText& text, const unsigned char* key)
{
    unsigned char out[crypto_shorthash_siphashx24_BYTES];
    crypto_shorthash_siphashx24(out, reinterpret_cast<const unsigned char*>(text.constData()),
                                static_cast<unsigned long long>(text.size()), key);
    return RegisterKey{load64(out), load64(out + 8)};
}

// The characters of `s` as UTF-8, but its dashes (when `dropDashes`) and the
// blanks at its ends.
void appendKeyText(KeyText& out, QByteArrayView s, bool dropDashes)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    for (qsizetype i = b; i < e; ++i)
        if (!dropDashes || s[i] != '-') out.append(s[i]);
}

void appendKeyText(KeyText& out, QStringView s, bool dropDashes)
{
    const bool ascii = std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        appendKeyText(out, QByteArrayView(s.toUtf8()), dropDashes);
        return;
    }
    // Digits, as a load reads them: no text is made.
    QVarLengthArray<char, 64> bytes;
    for (QChar c : s) bytes.append(static_cast<char>(c.unicode()));
    appendKeyText(out, QByteArrayView(bytes.constData(), bytes.size()), dropDashes);
}

template <typename View>
RegisterKey serialKey(View network, View serial)
{
    KeyText text;
    appendKeyText(text, network, false);
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    // No network code holds this byte: the two parts cannot run into each other.
    text.append('\x1f');
    appendKeyText(text, serial, false);
    return digest(text, kSerialKey);
}

struct KeyHash {
    size_t operator()(const RegisterKey& k) const noexcept { return static_cast<size_t>(k.low ^ (k.high >> 7)); }
};

bool TableExists(Database& db, const QString& name)
{
    return !db.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {name}).empty();
}

// A key's vouchers while the register is filled: how many, and the batch of the first.
struct Held {
    qint64 copies = 0;
    QString indexrt;
};
using HeldKeys = std::unordered_map<RegisterKey, Held, KeyHash>;

void Count(HeldKeys& keys, const RegisterKey& key, const QString& indexrt)
{
    Held& h = keys[key];
    if (h.copies++ == 0) h.indexrt = indexrt;
}

// Every voucher of every table, each once: a voucher stands in each table
// under its network, batch and running number.
void CountHeldVouchers(Database& db, HeldKeys& pins, HeldKeys& serials)
{
    std::map<std::pair<QString, QString>, quint64> batches;  // (network, index) -> a number of its own
    std::unordered_set<quint64> seen;
    constexpr int kRowsAtATime = 4096;
    for (const VoucherTable& table : VoucherTables()) {
        QStringList cols{QStringLiteral("rowid"), QStringLiteral("tnetwork"), QStringLiteral("indexrt")};
        for (int k = 0; k < table.slots; ++k)
            cols << SlotColumn(QStringLiteral("counta"), k) << SlotColumn(QStringLiteral("RPin"), k)
                 << SlotColumn(QStringLiteral("serial"), k);
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid > ? ORDER BY rowid LIMIT %3")
                                .arg(cols.join(QStringLiteral(", ")), table.name)
                                .arg(kRowsAtATime);
        qint64 after = 0;
        for (;;) {
            const ResultSet rows = db.query(sql, {after});
            for (int r = 0; r < rows.size(); ++r) {
                const QString network = rows.value(r, 1).toString().toUpper();
                const QString indexrt = rows.value(r, 2).toString();
                const quint64 batch = batches.try_emplace({network, indexrt}, quint64(batches.size())).first->second;
                for (int k = 0; k < table.slots; ++k) {
                    const qint64 number = rows.value(r, 3 + 3 * k).toLongLong();
                    if (number <= 0) continue;
                    if (!seen.insert((batch << 40) ^ quint64(number)).second) continue;
                    const QString pin = rows.value(r, 4 + 3 * k).toString();
                    const QString serial = rows.value(r, 5 + 3 * k).toString();
                    if (HasKey(pin)) Count(pins, PinKey(pin), indexrt);
                    if (HasKey(serial)) Count(serials, SerialKey(network, serial), indexrt);
                }
            }
            if (rows.size() < kRowsAtATime) break;
            after = rows.value(rows.size() - 1, 0).toLongLong();
        }
    }
}

// In key order, so the register's pages are each written once.
void Fill(Database& db, KeyKind kind, const HeldKeys& keys)
{
    std::vector<const HeldKeys::value_type*> sorted;
    sorted.reserve(keys.size());
    for (const auto& entry : keys) sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
    Statement insert = db.prepare(QStringLiteral("INSERT INTO %1 (%2, indexrt, copies) VALUES (?, ?, ?)")
                                      .arg(RegisterTable(kind), RegisterKeyColumn(kind)));
    for (const auto* entry : sorted) {
        const QByteArray key = entry->first.bytes();
        const QByteArray indexrt = entry->second.indexrt.toUtf8();
        insert.bindBlob(1, key);
        insert.bindText(2, indexrt);
        insert.bind(3, entry->second.copies);
        insert.run();
    }
}

}  // namespace

std::array<char, 16> RegisterKey::raw() const
{
    std::array<char, 16> out;
    for (int i = 0; i < 8; ++i) {
        out[size_t(i)] = static_cast<char>(high >> (56 - 8 * i));
        out[size_t(8 + i)] = static_cast<char>(low >> (56 - 8 * i));
    }
    return out;
}

QByteArray RegisterKey::bytes() const
{
    const std::array<char, 16> r = raw();
    return QByteArray(r.data(), qsizetype(r.size()));
}

RegisterKey RegisterKey::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() != 16) return {};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    return RegisterKey{load64(p), load64(p + 8)};
}

RegisterKey PinKey(QByteArrayView pin)
{
    KeyText text;
    appendKeyText(text, pin, true);
    return digest(text, kPinKey);
}

RegisterKey PinKey(QStringView pin)
{
    KeyText text;
    appendKeyText(text, pin, true);
    return digest(text, kPinKey);
}

RegisterKey SerialKey(QByteArrayView network, QByteArrayView serial) { return serialKey(network, serial); }
RegisterKey SerialKey(QStringView network, QStringView serial) { return serialKey(network, serial); }

bool HasKey(QStringView pinOrSerial)
{
    return std::any_of(pinOrSerial.begin(), pinOrSerial.end(),
                       [](QChar c) { return c != QLatin1Char('-') && c != QLatin1Char(' '); });
}

QString RegisterTable(KeyKind kind)
{
    return kind == KeyKind::Pin ? QStringLiteral("PinRegister") : QStringLiteral("SerialRegister");
}

QString RegisterKeyColumn(KeyKind kind)
{
    return kind == KeyKind::Pin ? QStringLiteral("pin") : QStringLiteral("serial");
}

QString PinRegisterSchema()
{
    // Keyed by the digest alone, without a row number: a key costs one entry
    // in one tree, which is all a load adds to it.
    QString sql;
    for (KeyKind kind : {KeyKind::Pin, KeyKind::Serial})
        sql += QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS %1 (\n"
                   "  %2 BLOB NOT NULL PRIMARY KEY,\n"
                   "  indexrt TEXT NOT NULL,\n"
                   "  copies INTEGER NOT NULL\n"
                   ") WITHOUT ROWID;\n")
                   .arg(RegisterTable(kind), RegisterKeyColumn(kind));
    return sql;
}

void UpgradePinRegister(Database& db)
{
    const bool pins = TableExists(db, RegisterTable(KeyKind::Pin));
    const bool serials = TableExists(db, RegisterTable(KeyKind::Serial));
    if (pins && serials) return;
    db.execScript(PinRegisterSchema());
    HeldKeys pinKeys, serialKeys;
    CountHeldVouchers(db, pinKeys, serialKeys);
    if (!pins) Fill(db, KeyKind::Pin, pinKeys);
    if (!serials) Fill(db, KeyKind::Serial, serialKeys);
}

void ReleaseKeys(Database& db, KeyKind kind, std::vector<RegisterKey> keys)
{
    std::sort(keys.begin(), keys.end());
    const QString table = RegisterTable(kind), column = RegisterKeyColumn(kind);
    // Almost every key stands for one voucher: its DELETE is the one
    // statement it needs, and only a key left standing for more counts down.
    Statement remove = db.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND copies <= ?").arg(table, column));
    Statement countDown =
        db.prepare(QStringLiteral("UPDATE %1 SET copies = copies - ? WHERE %2 = ?").arg(table, column));
    for (size_t i = 0; i < keys.size();) {
        size_t j = i + 1;
        while (j < keys.size() && keys[j] == keys[i]) ++j;
        const QByteArray key = keys[i].bytes();
        remove.bindBlob(1, key);
        remove.bind(2, qint64(j - i));
        if (remove.run() == 0) {
            countDown.bind(1, qint64(j - i));
            countDown.bindBlob(2, key);
            countDown.run();
        }
        i = j;
    }
}

}  // namespace lv
