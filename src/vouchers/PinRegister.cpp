#include "vouchers/PinRegister.h"

#include "vouchers/VoucherSchema.h"

#include <QVarLengthArray>
#include <QtEndian>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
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

}  // namespace

// Which keys the register may hold: a key whose bits are not all set is
// surely not in it, so a load looks up in the register itself only the few
// keys that pass. It is made anew whenever keys go into the register (at a
// fill, into an empty register, and at a merge), from every key it then
// holds; a key taken out leaves its bits, which cost a needless lookup at most.
class KeyFilter {
public:
    explicit KeyFilter(std::size_t keys) : words_((std::max<std::size_t>(kLeastBits, keys * kBitsAKey) + 63) / 64, 0) {}
    static std::optional<KeyFilter> fromBytes(QByteArrayView bytes)
    {
        if (bytes.isEmpty() || bytes.size() % 8 != 0) return std::nullopt;
        KeyFilter f(0);
        f.words_.assign(std::size_t(bytes.size() / 8), 0);
        for (std::size_t w = 0; w < f.words_.size(); ++w)
            f.words_[w] = qFromLittleEndian<quint64>(bytes.data() + 8 * w);
        return f;
    }
    QByteArray bytes() const
    {
        QByteArray out(qsizetype(words_.size() * 8), Qt::Uninitialized);
        for (std::size_t w = 0; w < words_.size(); ++w) qToLittleEndian(words_[w], out.data() + 8 * w);
        return out;
    }
    void add(const RegisterKey& key)
    {
        forEachBit(key, [this](quint64 bit) {
            words_[bit / 64] |= quint64(1) << (bit % 64);
            return true;
        });
    }
    bool mayHold(const RegisterKey& key) const
    {
        return forEachBit(key, [this](quint64 bit) { return (words_[bit / 64] >> (bit % 64)) & 1; });
    }

private:
    // About one key in a hundred that the register does not hold passes.
    static constexpr std::size_t kBitsAKey = 10, kProbes = 7, kLeastBits = 1 << 16;

    // The key is a digest already: its two halves give every probe.
    template <typename Visit>
    bool forEachBit(const RegisterKey& key, Visit visit) const
    {
        const quint64 bits = quint64(words_.size()) * 64;
        quint64 at = key.low % bits;
        const quint64 step = (key.high % bits) | 1;
        for (std::size_t i = 0; i < kProbes; ++i) {
            if (!visit(at)) return false;
            at = (at + step) % bits;
        }
        return true;
    }

    std::vector<quint64> words_;
};

namespace {

const QString kFilterTable = QStringLiteral("RegisterFilter");

QString RegisterTableSql(const QString& table, const QString& column)
{
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS %1 (\n"
               "  %2 BLOB NOT NULL PRIMARY KEY,\n"
               "  indexrt TEXT NOT NULL,\n"
               "  copies INTEGER NOT NULL\n"
               ") WITHOUT ROWID;\n")
        .arg(table, column);
}

// The filter of the register's keys, stored with how many they are: the
// newer part is merged once more keys went into it since.
KeyFilter SaveFilter(Database& db, KeyKind kind, const std::vector<RegisterKey>& keys)
{
    KeyFilter filter(keys.size());
    for (const RegisterKey& k : keys) filter.add(k);
    db.exec(QStringLiteral("INSERT OR REPLACE INTO %1 (name, bits, keys, since) VALUES (?, ?, ?, 0)").arg(kFilterTable),
            {RegisterTable(kind), filter.bytes(), qint64(keys.size())});
    return filter;
}

// Every key the register holds, read a part at a time.
std::vector<RegisterKey> RegisteredKeys(Database& db, KeyKind kind)
{
    const QString column = RegisterKeyColumn(kind);
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 > ? ORDER BY %1 LIMIT 8192").arg(column, RegisterTable(kind));
    std::vector<RegisterKey> keys;
    QByteArray after("");
    for (;;) {
        const ResultSet part = db.query(sql, {after});
        for (int r = 0; r < part.size(); ++r) keys.push_back(RegisterKey::fromBytes(part.value(r, 0).toByteArray()));
        if (part.size() < 8192) break;
        after = part.value(part.size() - 1, 0).toByteArray();
    }
    return keys;
}

struct StoredFilter {
    KeyFilter filter;
    qint64 keys = 0, since = 0;
};

// The register's filter as stored; made from the register when it has none.
StoredFilter FilterOf(Database& db, KeyKind kind)
{
    const QString sql = QStringLiteral("SELECT bits, keys, since FROM %1 WHERE name = ?").arg(kFilterTable);
    const ResultSet r = db.query(sql, {RegisterTable(kind)});
    if (!r.empty())
        if (auto f = KeyFilter::fromBytes(r.value(0, 0).toByteArray()))
            return {std::move(*f), r.integer(0, QStringLiteral("keys")), r.integer(0, QStringLiteral("since"))};
    const std::vector<RegisterKey> keys = RegisteredKeys(db, kind);
    return {SaveFilter(db, kind, keys), qint64(keys.size()), 0};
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
    std::vector<RegisterKey> filled;
    filled.reserve(sorted.size());
    for (const auto* entry : sorted) filled.push_back(entry->first);
    SaveFilter(db, kind, filled);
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

QString RecentRegisterTable(KeyKind kind) { return RegisterTable(kind) + QStringLiteral("Recent"); }

QStringList RegisterTables(KeyKind kind) { return {RegisterTable(kind), RecentRegisterTable(kind)}; }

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
        for (const QString& table : RegisterTables(kind)) sql += RegisterTableSql(table, RegisterKeyColumn(kind));
    // Of each register: its filter, the keys it was made of, and the keys
    // the newer part took since.
    sql += QStringLiteral(
               "CREATE TABLE IF NOT EXISTS %1 (\n  name TEXT NOT NULL PRIMARY KEY,\n  bits BLOB NOT NULL,\n"
               "  keys INTEGER NOT NULL,\n  since INTEGER NOT NULL\n);\n")
               .arg(kFilterTable);
    return sql;
}

void UpgradePinRegister(Database& db)
{
    bool whole = true, filled[2] = {true, true};
    for (KeyKind kind : {KeyKind::Pin, KeyKind::Serial}) {
        const bool held = TableExists(db, RegisterTable(kind));
        const bool recent = TableExists(db, RecentRegisterTable(kind));
        whole = whole && held && recent;
        filled[int(kind)] = held;
        // The register is filled anew from the vouchers: a newer part left
        // without it would stand a key twice.
        if (!held && recent) db.exec(QStringLiteral("DROP TABLE %1").arg(RecentRegisterTable(kind)));
    }
    if (whole && TableExists(db, kFilterTable)) return;
    db.execScript(PinRegisterSchema());
    if (filled[0] && filled[1]) return;
    HeldKeys pinKeys, serialKeys;
    CountHeldVouchers(db, pinKeys, serialKeys);
    if (!filled[int(KeyKind::Pin)]) Fill(db, KeyKind::Pin, pinKeys);
    if (!filled[int(KeyKind::Serial)]) Fill(db, KeyKind::Serial, serialKeys);
}

qint64 RegisteredCopies(Database& db, KeyKind kind, const RegisterKey& key)
{
    for (const QString& table : RegisterTables(kind)) {
        const ResultSet r = db.query(
            QStringLiteral("SELECT copies FROM %1 WHERE %2 = ?").arg(table, RegisterKeyColumn(kind)), {key.bytes()});
        if (!r.empty()) return r.integer(0, QStringLiteral("copies"));
    }
    return 0;
}

KeyAdder::KeyAdder(Database& db, KeyKind kind, const QByteArray& indexrt) : db_(db), kind_(kind)
{
    const QString held = RegisterTable(kind), column = RegisterKeyColumn(kind);
    // Only while both are empty: a key the newer part holds must not stand in the register too.
    intoRegister_ = db.query(QStringLiteral("SELECT 1 FROM %1 UNION ALL SELECT 1 FROM %2 LIMIT 1")
                                 .arg(held, RecentRegisterTable(kind)))
                        .empty();
    const QByteArrayView key(bytes_.data(), qsizetype(bytes_.size()));
    if (!intoRegister_) {
        StoredFilter stored = FilterOf(db, kind);
        filter_ = std::make_unique<KeyFilter>(std::move(stored.filter));
        registered_ = stored.keys;
        since_ = sinceBefore_ = stored.since;
        held_ = db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(held, column));
        held_->bindBlob(1, key);
    }
    const QString into = intoRegister_ ? held : RecentRegisterTable(kind);
    insert_ = db.prepare(
        QStringLiteral("INSERT OR IGNORE INTO %1 (%2, indexrt, copies) VALUES (?, ?, 1)").arg(into, column));
    insert_->bindBlob(1, key);
    insert_->bindText(2, indexrt);
    fed_ = db.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (%2, indexrt, copies) SELECT c0, ?, 1 FROM %3")
                          .arg(into, column, QLatin1String(kFedRows)));
    fed_->bindText(1, indexrt);
}

KeyAdder::~KeyAdder() = default;

namespace {

// The keys at `at` of a run, fed as rows of one column.
class KeysFeed : public RowFeed {
public:
    KeysFeed(const std::vector<RegisterKey>& keys, const std::vector<std::size_t>& at)
    {
        bytes_.reserve(at.size());
        for (std::size_t i : at) bytes_.push_back(keys[i].raw());
    }
    qint64 rowCount() const override { return qint64(bytes_.size()); }
    void value(qint64 row, int, FedValue& out) const override
    {
        const std::array<char, 16>& b = bytes_[std::size_t(row)];
        out.setBlob(QByteArrayView(b.data(), qsizetype(b.size())));
    }

private:
    std::vector<std::array<char, 16>> bytes_;
};

const QString kKeysSavepoint = QStringLiteral("SAVEPOINT register_keys");
const QString kKeysRelease = QStringLiteral("RELEASE register_keys");
const QString kKeysRollback = QStringLiteral("ROLLBACK TO register_keys");

}  // namespace

std::vector<bool> KeyAdder::add(const std::vector<RegisterKey>& keys)
{
    std::vector<bool> answer(keys.size(), false);
    std::vector<std::size_t> fresh;
    fresh.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        bytes_ = keys[i].raw();
        if (filter_ && filter_->mayHold(keys[i]) && held_->givesRowKeepingValues()) continue;
        fresh.push_back(i);
    }
    // One statement for the run, when the newer part (or the empty register)
    // takes every key of it; otherwise key by key, to tell which it held.
    // A file loaded again meets held keys run after run: after a run that
    // met one, the runs go key by key until one takes every key.
    if (fresh.size() > 1 && !keyByKey_) {
        // A failure ends the load, and its transaction goes back whole.
        db_.exec(kKeysSavepoint);
        if (std::size_t(fed_->runFed(KeysFeed(keys, fresh))) == fresh.size()) {
            db_.exec(kKeysRelease);
            for (std::size_t i : fresh) {
                answer[i] = true;
                added(keys[i]);
            }
            return answer;
        }
        db_.exec(kKeysRollback);
        db_.exec(kKeysRelease);
        keyByKey_ = true;
    }
    std::size_t taken = 0;
    for (std::size_t i : fresh) {
        bytes_ = keys[i].raw();
        if (insert_->runKeepingValues() != 1) continue;
        answer[i] = true;
        added(keys[i]);
        ++taken;
    }
    if (taken == fresh.size()) keyByKey_ = false;
    return answer;
}

void KeyAdder::added(const RegisterKey& key)
{
    if (intoRegister_)
        added_.push_back(key);
    else
        ++since_;
}

void KeyAdder::finish()
{
    // The texts bound belong to the caller and to this object.
    if (held_) held_->clearValues();
    insert_->clearValues();
    fed_->clearValues();
    if (intoRegister_) {
        SaveFilter(db_, kind_, added_);
        return;
    }
    const QString held = RegisterTable(kind_), recent = RecentRegisterTable(kind_), column = RegisterKeyColumn(kind_);
    // A key given back since counts still: at worst the merge comes early.
    if (since_ <= registered_) {
        if (since_ == sinceBefore_) return;
        db_.exec(QStringLiteral("UPDATE %1 SET since = ? WHERE name = ?").arg(kFilterTable), {since_, held});
        return;
    }
    // The two made into one table in key order, each page written once (the
    // newer part's keys put into the register one by one would rewrite
    // nearly every page of it); no key stands in both, so a plain key
    // refuses the merge, and the load, rather than let one key stand twice.
    const QString merged = held + QStringLiteral("Merged");
    db_.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(merged));
    db_.execScript(RegisterTableSql(merged, column));
    db_.exec(QStringLiteral("INSERT INTO %1 (%2, indexrt, copies) SELECT %2, indexrt, copies FROM %3 UNION ALL "
                            "SELECT %2, indexrt, copies FROM %4 ORDER BY 1")
                 .arg(merged, column, held, recent));
    db_.exec(QStringLiteral("DROP TABLE %1").arg(held));
    db_.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(merged, held));
    db_.exec(QStringLiteral("DELETE FROM %1").arg(recent));
    SaveFilter(db_, kind_, RegisteredKeys(db_, kind_));
}

void ReleaseKeys(Database& db, KeyKind kind, std::vector<RegisterKey> keys)
{
    std::sort(keys.begin(), keys.end());
    const QString column = RegisterKeyColumn(kind);
    // Almost every key stands for one voucher: its DELETE, in the table that
    // holds it, is all it needs, and only a key left standing for more
    // counts down. The newer part first: a flush mostly gives back the keys
    // of the latest loads.
    std::vector<Statement> removes, countDowns;
    for (const QString& table : {RecentRegisterTable(kind), RegisterTable(kind)}) {
        removes.push_back(db.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND copies <= ?").arg(table, column)));
        countDowns.push_back(
            db.prepare(QStringLiteral("UPDATE %1 SET copies = copies - ? WHERE %2 = ?").arg(table, column)));
    }
    for (size_t i = 0; i < keys.size();) {
        size_t j = i + 1;
        while (j < keys.size() && keys[j] == keys[i]) ++j;
        const QByteArray key = keys[i].bytes();
        const auto removed = [&](Statement& remove) {
            remove.bindBlob(1, key);
            remove.bind(2, qint64(j - i));
            return remove.run() > 0;
        };
        const auto countedDown = [&](Statement& countDown) {
            countDown.bind(1, qint64(j - i));
            countDown.bindBlob(2, key);
            return countDown.run() > 0;
        };
        if (!removed(removes[0]) && !removed(removes[1]) && !countedDown(countDowns[0])) countedDown(countDowns[1]);
        i = j;
    }
}

}  // namespace lv
