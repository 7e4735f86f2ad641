#include "extract/RepeatedPins.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <sys/mman.h>
#include <tuple>

namespace lv::extract {

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

}  // namespace

void* AllocateLarge(std::size_t bytes)
{
    if (bytes < kLargePage) return ::operator new(bytes);
    // Mapped afresh, so it comes zeroed, and placed on a large page's
    // boundary: a mapping one large page longer is trimmed to it.
    const std::size_t rounded = (bytes + kLargePage - 1) & ~(kLargePage - 1);
    void* mapped = ::mmap(nullptr, rounded + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~(std::uintptr_t(kLargePage) - 1);
    if (aligned > start) ::munmap(mapped, aligned - start);
    if (const std::size_t after = kLargePage - (aligned - start))
        ::munmap(reinterpret_cast<void*>(aligned + rounded), after);
    // Advice only: where large pages are not to be had, small ones serve.
    (void)::madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void FreeLarge(void* block, std::size_t bytes) noexcept
{
    if (bytes < kLargePage) {
        ::operator delete(block);
        return;
    }
    ::munmap(block, (bytes + kLargePage - 1) & ~(kLargePage - 1));
}

quint16 RepeatedPins::networkId(QByteArrayView network, bool any)
{
    if (any) return 0;
    // Lines of one network mostly follow each other: the name as it stands
    // is looked up only when it changes.
    if (lastId_ && network == QByteArrayView(lastNetwork_)) return lastId_;
    lastNetwork_ = network.toByteArray();
    const QByteArray key = NetworkKey(network);
    const auto it = networks_.find(key);
    if (it != networks_.end()) return lastId_ = it->second;
    const auto id = static_cast<quint16>(std::min<size_t>(networks_.size() + 1, std::numeric_limits<quint16>::max()));
    networks_.emplace(key, id);
    return lastId_ = id;
}

void RepeatedPins::add(PinSource source, qint64 line, QByteArrayView network, bool anyNetwork, QByteArrayView serial,
                       std::optional<PinDigest> pin)
{
    const auto clamp = [](qint64 n) {
        return static_cast<quint32>(std::clamp<qint64>(n, 0, std::numeric_limits<quint32>::max()));
    };
    entries_.push_back(Entry{pin.value_or(PinDigest{}), SerialHash(serial), clamp(line), networkId(network, anyNetwork),
                             source, pin.has_value()});
}

namespace {

// The slots of anyTwice, all 0: fresh from the system the first time (it
// gives them zeroed), zeroed again for the next key.
class ZeroedTable {
public:
    using Slot = quint32;
    ZeroedTable() = default;
    ZeroedTable(const ZeroedTable&) = delete;
    ZeroedTable& operator=(const ZeroedTable&) = delete;
    ~ZeroedTable()
    {
        if (slots_) FreeLarge(slots_, size_ * sizeof(Slot));
    }
    void zero(size_t size)
    {
        if (size == size_ && slots_) {
            std::memset(slots_, 0, size * sizeof(Slot));
            return;
        }
        if (slots_) FreeLarge(slots_, size_ * sizeof(Slot));
        slots_ = nullptr;
        slots_ = static_cast<Slot*>(AllocateLarge(size * sizeof(Slot)));
        size_ = size;
        // Only a mapping made afresh is known to be zeroed.
        if (size * sizeof(Slot) < kLargePage) std::memset(slots_, 0, size * sizeof(Slot));
    }
    Slot& operator[](size_t at) { return slots_[at]; }

private:
    Slot* slots_ = nullptr;
    size_t size_ = 0;
};

// Whether a key may stand twice among those `key` gives for the entries:
// an open-addressed table of twice their number, filled once (and emptied
// first: one table serves each key in turn). The keys are hashes already:
// their low bits pick the slot, and the slot keeps their high half (never
// 0, which marks a free slot). Equal keys are always found; two keys that
// differ but share a slot's run and a high half (about once in a thousand
// files of a million lines) are taken for equal too, which only sends the
// caller to its exact look.
template <typename Entries, typename Key>
bool anyTwice(const Entries& entries, ZeroedTable& table, Key key)
{
    size_t size = 16;
    while (size < entries.size() * 2) size *= 2;
    table.zero(size);
    // The slots are far apart: the one a later entry needs is fetched while
    // this one is looked at.
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i + kAhead < entries.size())
            if (const std::optional<quint64> later = key(entries[i + kAhead]))
                __builtin_prefetch(&table[*later & (size - 1)], 1);
        const std::optional<quint64> k = key(entries[i]);
        if (!k) continue;
        const auto high = ZeroedTable::Slot(*k >> 32) | 1;
        for (size_t at = *k & (size - 1);; at = (at + 1) & (size - 1)) {
            if (table[at] == 0) {
                table[at] = high;
                break;
            }
            if (table[at] == high) return true;
        }
    }
    return false;
}

}  // namespace

RepeatedPins::Findings RepeatedPins::find()
{
    Findings found;
    // Most files repeat neither a PIN nor a serial: a table of keys says so
    // much quicker than sorting the lines.
    ZeroedTable table;
    const bool pinTwice = anyTwice(entries_, table, [](const Entry& e) {
        return e.hasPin ? std::optional<quint64>(e.pin.low) : std::nullopt;
    });
    if (!pinTwice && !anyTwice(entries_, table, [](const Entry& e) { return std::optional<quint64>(e.serial); }))
        return found;

    // The bulk file's records are numbered by their lines, which stand in
    // the order they were added.
    std::vector<quint32> bulkLines;
    for (const Entry& e : entries_)
        if (e.source == PinSource::Bulk) bulkLines.push_back(e.line);
    const auto recordOf = [&bulkLines](const Entry& e) {
        return qint64(std::lower_bound(bulkLines.cbegin(), bulkLines.cend(), e.line) - bulkLines.cbegin());
    };
    const auto lineOf = [](const Entry& e) -> qint64 { return e.line; };
    auto clash = [&](const Entry& e, const Entry& other, bool samePin) {
        const qint64 line = lineOf(e);
        auto& best = found.clash;
        if (!best || line < best->line || (line == best->line && samePin && !best->samePin))
            best = PinClash{line, samePin, other.source, lineOf(other)};
    };
    // A record is set aside once, for the first voucher it repeats.
    std::vector<bool> asideAlready(bulkLines.size(), false);
    auto aside = [&](const Entry& e, const Entry& other) {
        const qint64 record = recordOf(e);
        if (asideAlready[size_t(record)]) return;
        asideAlready[size_t(record)] = true;
        found.setAside.push_back(SetAside{record, lineOf(e), other.source, lineOf(other)});
    };
    // Groups are walked in the order the lines stand: what was extracted,
    // the stock, then the bulk file.
    auto inOrder = [](const Entry& a, const Entry& b) {
        return std::tie(a.source, a.line) < std::tie(b.source, b.line);
    };

    // One PIN: under one serial it is one voucher, under two a clash,
    // whatever the network.
    const auto withPin = std::partition(entries_.begin(), entries_.end(), [](const Entry& e) { return e.hasPin; });
    std::sort(entries_.begin(), withPin, [&](const Entry& a, const Entry& b) {
        if (a.pin.high != b.pin.high) return a.pin.high < b.pin.high;
        if (a.pin.low != b.pin.low) return a.pin.low < b.pin.low;
        return inOrder(a, b);
    });
    for (auto i = entries_.begin(); i != withPin;) {
        auto j = i + 1;
        while (j != withPin && j->pin == i->pin) ++j;
        const Entry* otherSerial = nullptr;
        for (auto k = i + 1; k != j; ++k) {
            if (k->source == PinSource::Bulk) {
                if (k->serial != i->serial)
                    clash(*k, *i, true);
                else if (otherSerial)
                    clash(*k, *otherSerial, true);
                else
                    aside(*k, *i);
            }
            if (!otherSerial && k->serial != i->serial) otherSerial = &*k;
        }
        i = j;
    }

    // One serial within a network (a record line from before networks were
    // kept stands for every one): over two PINs a clash; recorded without
    // its PIN, the same voucher.
    std::sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) {
        if (a.serial != b.serial) return a.serial < b.serial;
        return inOrder(a, b);
    });
    struct Seen {
        quint16 network;
        const Entry* first = nullptr;     // the first with a PIN
        const Entry* otherPin = nullptr;  // the first with another PIN than `first`
        const Entry* bare = nullptr;      // the first without its PIN
    };
    std::vector<Seen> seen;
    for (auto i = entries_.begin(); i != entries_.end();) {
        auto j = i + 1;
        while (j != entries_.end() && j->serial == i->serial) ++j;
        seen.clear();
        for (auto k = i; k != j; ++k) {
            if (k->source == PinSource::Bulk)
                for (const Seen& s : seen) {
                    if (s.network != 0 && s.network != k->network) continue;
                    const bool otherPin = (s.first && !(k->pin == s.first->pin)) || s.otherPin;
                    // Lines from before networks were kept prove no clash.
                    if (otherPin && s.network == 0)
                        found.heldBack.push_back(lineOf(*k));
                    else if (s.first && !(k->pin == s.first->pin))
                        clash(*k, *s.first, false);
                    else if (s.otherPin)
                        clash(*k, *s.otherPin, false);
                    else if (s.bare)
                        aside(*k, *s.bare);
                }
            auto s = std::find_if(seen.begin(), seen.end(), [&](const Seen& x) { return x.network == k->network; });
            if (s == seen.end()) s = seen.insert(seen.end(), Seen{k->network});
            if (!k->hasPin) {
                if (!s->bare) s->bare = &*k;
            } else if (!s->first) {
                s->first = &*k;
            } else if (!s->otherPin && !(k->pin == s->first->pin)) {
                s->otherPin = &*k;
            }
        }
        i = j;
    }
    std::sort(found.setAside.begin(), found.setAside.end(),
              [](const SetAside& a, const SetAside& b) { return a.record < b.record; });
    std::sort(found.heldBack.begin(), found.heldBack.end());
    found.heldBack.erase(std::unique(found.heldBack.begin(), found.heldBack.end()), found.heldBack.end());
    return found;
}

}  // namespace lv::extract
