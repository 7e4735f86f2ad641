#include "loading/LoadedBefore.h"

#include "loading/PinReading.h"

#include <algorithm>
#include <numeric>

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

LoadedBefore::Keys LoadedBefore::keysOf(QStringView pin, QStringView serial) const
{
    return {PinKey(pin), SerialKey(QStringView(network_), serial)};
}

LoadedBefore::Keys LoadedBefore::keysOf(QByteArrayView pin, QByteArrayView serial) const
{
    return {PinKey(pin), SerialKey(QByteArrayView(networkBytes_), serial)};
}

void LoadedBefore::note(QStringView pin, QStringView serial) { noted_.push_back(keysOf(pin, serial)); }

void LoadedBefore::note(QByteArrayView pin, QByteArrayView serial) { noted_.push_back(keysOf(pin, serial)); }

void LoadedBefore::decide()
{
    fate_.assign(noted_.size(), 0);
    std::vector<std::uint32_t> order(noted_.size());
    decideKind(KeyKind::Pin, order);
    decideKind(KeyKind::Serial, order);
    // A voucher passed over for one key gives back the other it took.
    std::vector<std::uint32_t> passed;
    for (std::uint32_t i = 0; i < fate_.size(); ++i)
        if (fate_[i] & kPassedOver) {
            ++passedOver_;
            passed.push_back(i);
        }
    release(passed);
}

void LoadedBefore::decideKind(KeyKind kind, std::vector<std::uint32_t>& order)
{
    const bool pins = kind == KeyKind::Pin;
    auto key = [&](std::uint32_t i) -> const RegisterKey& { return pins ? noted_[i].pin : noted_[i].serial; };
    std::iota(order.begin(), order.end(), 0u);
    // Equal keys stand together, the earliest in the file first.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const auto c = key(a) <=> key(b);
        return c != 0 ? c < 0 : a < b;
    });
    Statement insert = db_.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (%2, indexrt, copies) VALUES (?, ?, 1)")
                                       .arg(RegisterTable(kind), RegisterKeyColumn(kind)));
    insert.bindText(2, indexrt_);
    QByteArray bytes;
    const std::uint8_t owns = pins ? kOwnsPin : kOwnsSerial;
    for (std::size_t g = 0; g < order.size();) {
        const std::uint32_t first = order[g];
        std::size_t end = g + 1;
        while (end < order.size() && key(order[end]) == key(first)) fate_[order[end++]] |= kPassedOver;
        bytes = key(first).bytes();
        insert.bindBlob(1, bytes);
        if (insert.runKeepingValues() == 1) {
            fate_[first] |= owns;
        } else {
            fate_[first] |= kPassedOver;
            noteHolder(kind, bytes);
        }
        g = end;
    }
    insert.clearValues();
}

void LoadedBefore::noteHolder(KeyKind kind, const QByteArray& key)
{
    if (holders_.size() >= 2) return;
    const ResultSet held = db_.query(
        QStringLiteral("SELECT indexrt FROM %1 WHERE %2 = ?").arg(RegisterTable(kind), RegisterKeyColumn(kind)), {key});
    if (held.empty()) return;
    const QString batch = held.text(0, QStringLiteral("indexrt"));
    // Batch indexes compare as the index check compares them.
    for (const QString& h : holders_)
        if (h.trimmed().compare(batch.trimmed(), Qt::CaseInsensitive) == 0) return;
    holders_ << batch;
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

bool LoadedBefore::againAt(const Keys& keys)
{
    if (again_ >= noted_.size()) throw PinFileError(kFileChanged);
    const std::size_t i = again_++;
    if (keys.pin != noted_[i].pin || keys.serial != noted_[i].serial) throw PinFileError(kFileChanged);
    if (fate_[i] & kPassedOver) return true;
    through_.push_back(static_cast<std::uint32_t>(i));
    return false;
}

bool LoadedBefore::passesOver(QStringView pin, QStringView serial) { return againAt(keysOf(pin, serial)); }

bool LoadedBefore::passesOver(QByteArrayView pin, QByteArrayView serial) { return againAt(keysOf(pin, serial)); }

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
