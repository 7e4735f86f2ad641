#include "loading/LoadedBefore.h"

#include "loading/PinReading.h"

#include <QHashFunctions>

#include <algorithm>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <array>

namespace lv {

namespace {

const QString kFileChanged = QStringLiteral(
    "The file changed while it was being loaded: nothing of it was stored. Load it again once no other program "
    "writes to it.");

}  // namespace

LoadedBefore::LoadedBefore(Database& db, const LoadBatch& batch)
    : db_(db), network_(batch.network), networkBytes_(batch.network.toUtf8()), indexrt_(batch.indexrt.toUtf8())
{
}

quint64 LoadedBefore::asRead(QStringView pin, QStringView serial)
{
    return qHash(pin, qHash(serial, size_t(0x9e3779b97f4a7c15ULL)));
}

quint64 LoadedBefore::asRead(QByteArrayView pin, QByteArrayView serial)
{
    return qHashBits(pin.data(), size_t(pin.size()),
                     qHashBits(serial.data(), size_t(serial.size()), size_t(0x9e3779b97f4a7c15ULL)));
}

LoadedBefore::Keys LoadedBefore::keysOf(QStringView pin, QStringView serial) const
{
    return {PinKey(pin), SerialKey(QStringView(network_), serial), asRead(pin, serial)};
}

LoadedBefore::Keys LoadedBefore::keysOf(QByteArrayView pin, QByteArrayView serial) const
{
    return {PinKey(pin), SerialKey(QByteArrayView(networkBytes_), serial), asRead(pin, serial)};
}

void LoadedBefore::note(QStringView pin, QStringView serial) { noted_.push_back(keysOf(pin, serial)); }

void LoadedBefore::note(QByteArrayView pin, QByteArrayView serial) { noted_.push_back(keysOf(pin, serial)); }

void LoadedBefore::decide()
{
    fate_.assign(noted_.size(), 0);
    // The serials' keys are put in order on another thread while the PINs'
    // go into the register; the note is only read meanwhile.
    std::vector<Ordered> serials;
    std::exception_ptr failed;
    std::optional<std::jthread> sorting;
    try {
        sorting.emplace([this, &serials, &failed] {
            try {
                serials = orderOf(KeyKind::Serial);
            } catch (...) {
                failed = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        serials = orderOf(KeyKind::Serial);
    }
    decideKind(KeyKind::Pin, orderOf(KeyKind::Pin));
    sorting.reset();
    if (failed) std::rethrow_exception(failed);
    decideKind(KeyKind::Serial, std::move(serials));
    // A voucher passed over for one key gives back the other it took.
    std::vector<std::uint32_t> passed;
    for (std::uint32_t i = 0; i < fate_.size(); ++i)
        if (fate_[i] & kPassedOver) {
            ++passedOver_;
            if (fate_[i] & kPinBefore) ++passedOverByPin_;
            passed.push_back(i);
        }
    release(passed);
    // The batches holding them are named only when nothing is let through:
    // a message says so then, and a file that shares a few PINs with older
    // stock asks the register nothing more.
    if (passedOver_ == noted()) {
        noteHolders(KeyKind::Pin, heldPins_);
        noteHolders(KeyKind::Serial, heldSerials_);
    }
    heldPins_ = {};
    heldSerials_ = {};
}

std::vector<LoadedBefore::Ordered> LoadedBefore::orderOf(KeyKind kind) const
{
    const bool pins = kind == KeyKind::Pin;
    std::vector<Ordered> order;
    order.reserve(noted_.size());
    for (std::uint32_t i = 0; i < noted_.size(); ++i) order.push_back({pins ? noted_[i].pin : noted_[i].serial, i});
    // Equal keys stand together, the earliest in the file first.
    std::sort(order.begin(), order.end(), [](const Ordered& a, const Ordered& b) {
        const auto c = a.key <=> b.key;
        return c != 0 ? c < 0 : a.at < b.at;
    });
    return order;
}

void LoadedBefore::decideKind(KeyKind kind, std::vector<Ordered> order)
{
    const bool pins = kind == KeyKind::Pin;
    KeyAdder adder(db_, kind, indexrt_);
    const std::uint8_t owns = pins ? kOwnsPin : kOwnsSerial;
    // Passed over for this kind of key: the PIN's is told apart in messages.
    const std::uint8_t before = pins ? std::uint8_t(kPassedOver | kPinBefore) : std::uint8_t(kPassedOver);
    // The first voucher of each key, a run of keys at a time.
    constexpr std::size_t kKeysARun = 1024;
    std::vector<RegisterKey> keys;
    std::vector<std::uint32_t> firsts;
    const auto addRun = [&] {
        const std::vector<bool> added = adder.add(keys);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (added[i]) {
                fate_[firsts[i]] |= owns;
            } else {
                fate_[firsts[i]] |= before;
                (pins ? heldPins_ : heldSerials_).push_back(keys[i]);
            }
        }
        keys.clear();
        firsts.clear();
    };
    for (std::size_t g = 0; g < order.size();) {
        const Ordered& first = order[g];
        std::size_t end = g + 1;
        while (end < order.size() && order[end].key == first.key) fate_[order[end++].at] |= before;
        keys.push_back(first.key);
        firsts.push_back(first.at);
        if (keys.size() == kKeysARun) addRun();
        g = end;
    }
    addRun();
    adder.finish();
}

void LoadedBefore::noteHolders(KeyKind kind, const std::vector<RegisterKey>& keys)
{
    // A file loaded again asks after each of its PINs: one statement a key
    // cost a quarter of the whole refusal of a 500,000-PIN file.
    constexpr std::size_t kKeysAtATime = 400;
    for (std::size_t at = 0; at < keys.size() && holders_.size() < 2; at += kKeysAtATime) {
        const std::size_t n = std::min(kKeysAtATime, keys.size() - at);
        Params params;
        params.reserve(n);
        for (std::size_t k = at; k < at + n; ++k) params.emplace_back(keys[k].bytes());
        const QString marks = QStringLiteral("?,").repeated(qsizetype(n)).chopped(1);
        QStringList parts;
        for (const QString& table : RegisterTables(kind))
            parts
                << QStringLiteral("SELECT indexrt FROM %1 WHERE %2 IN (%3)").arg(table, RegisterKeyColumn(kind), marks);
        // Each part's marks are numbered on from the last: the keys are bound once a part.
        Params bound = params;
        for (qsizetype k = 1; k < parts.size(); ++k) bound.insert(bound.end(), params.begin(), params.end());
        const ResultSet held = db_.query(parts.join(QStringLiteral(" UNION ")), bound);
        for (int r = 0; r < held.size() && holders_.size() < 2; ++r) {
            const QString batch = held.text(r, QStringLiteral("indexrt"));
            // Batch indexes compare as the index check compares them.
            const bool known = std::any_of(holders_.begin(), holders_.end(), [&](const QString& h) {
                return h.trimmed().compare(batch.trimmed(), Qt::CaseInsensitive) == 0;
            });
            if (!known) holders_ << batch;
        }
    }
}

void LoadedBefore::release(const std::vector<std::uint32_t>& at)
{
    for (KeyKind kind : {KeyKind::Pin, KeyKind::Serial}) {
        const bool pins = kind == KeyKind::Pin;
        std::vector<RegisterKey> owned;
        for (std::uint32_t i : at)
            if (fate_[i] & (pins ? kOwnsPin : kOwnsSerial)) {
                owned.push_back(pins ? noted_[i].pin : noted_[i].serial);
                fate_[i] &= std::uint8_t(~(pins ? kOwnsPin : kOwnsSerial));
            }
        // Each taken by this load alone, once.
        ReleaseKeys(db_, kind, std::move(owned));
    }
}

bool LoadedBefore::againAt(quint64 read)
{
    if (again_ >= noted_.size()) throw PinFileError(kFileChanged);
    const std::size_t i = again_++;
    if (read != noted_[i].asRead) throw PinFileError(kFileChanged);
    if (fate_[i] & kPassedOver) return true;
    through_.push_back(static_cast<std::uint32_t>(i));
    return false;
}

bool LoadedBefore::passesOver(QStringView pin, QStringView serial) { return againAt(asRead(pin, serial)); }

bool LoadedBefore::passesOver(QByteArrayView pin, QByteArrayView serial) { return againAt(asRead(pin, serial)); }

void LoadedBefore::checkEveryVoucherReadAgain() const
{
    if (again_ != noted_.size()) throw PinFileError(kFileChanged);
}

void LoadedBefore::settle(const std::function<bool(qint64 k)>& stored)
{
    std::vector<std::uint32_t> gone;
    for (std::size_t k = 0; k < through_.size(); ++k)
        if (!stored(static_cast<qint64>(k))) gone.push_back(through_[k]);
    for (std::size_t i = again_; i < noted_.size(); ++i)
        if (!(fate_[i] & kPassedOver)) gone.push_back(static_cast<std::uint32_t>(i));
    release(gone);
}

}  // namespace lv
