#include "extract/RepeatedPins.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace lv::extract {

void RepeatedPins::add(PinSource source, qint64 line, QByteArrayView serial, std::optional<PinDigest> pin)
{
    const quint32 at = static_cast<quint32>(std::min<qint64>(line, std::numeric_limits<quint32>::max()));
    entries_.push_back(Entry{pin.value_or(PinDigest{}), SerialHash(serial), at, source, pin.has_value()});
}

namespace {

// Whether a key stands twice among those `key` gives for the entries: an
// open-addressed table of twice their number, filled once. The keys are
// hashes already, so their low bits pick the slot.
template <typename Key>
bool anyTwice(const std::vector<RepeatedPins::Entry>& entries, Key key)
{
    size_t size = 16;
    while (size < entries.size() * 2) size *= 2;
    std::vector<quint64> table(size, 0);
    bool zeroSeen = false;  // 0 marks a free slot
    for (const auto& e : entries) {
        const std::optional<quint64> k = key(e);
        if (!k) continue;
        if (*k == 0) {
            if (zeroSeen) return true;
            zeroSeen = true;
            continue;
        }
        for (size_t at = *k & (size - 1);; at = (at + 1) & (size - 1)) {
            if (table[at] == 0) {
                table[at] = *k;
                break;
            }
            if (table[at] == *k) return true;
        }
    }
    return false;
}

}  // namespace

std::optional<PinClash> RepeatedPins::firstClash()
{
    // Most files repeat neither a PIN nor a serial: a table of keys says so
    // much quicker than sorting the lines.
    const bool pinTwice =
        anyTwice(entries_, [](const Entry& e) { return e.hasPin ? std::optional<quint64>(e.pin.low) : std::nullopt; });
    if (!pinTwice && !anyTwice(entries_, [](const Entry& e) { return std::optional<quint64>(e.serial); }))
        return std::nullopt;

    std::optional<PinClash> best;
    auto consider = [&best](const Entry& e, const Entry& other, bool samePin) {
        if (!best || e.line < best->line || (e.line == best->line && samePin && !best->samePin))
            best = PinClash{e.line, samePin, other.source, other.line};
    };
    // Groups are walked in the order the lines stand: what was extracted,
    // the stock, then the bulk file.
    auto inOrder = [](const Entry& a, const Entry& b) {
        return std::tie(a.source, a.line) < std::tie(b.source, b.line);
    };

    // One PIN under two serials.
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
                    consider(*k, *i, true);
                else if (otherSerial)
                    consider(*k, *otherSerial, true);
            }
            if (!otherSerial && k->serial != i->serial) otherSerial = &*k;
        }
        i = j;
    }

    // One serial over two PINs; lines that kept only a serial cannot tell.
    std::sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) {
        if (a.serial != b.serial) return a.serial < b.serial;
        return inOrder(a, b);
    });
    for (auto i = entries_.begin(); i != entries_.end();) {
        auto j = i + 1;
        while (j != entries_.end() && j->serial == i->serial) ++j;
        const Entry* first = nullptr;
        const Entry* otherPin = nullptr;
        for (auto k = i; k != j; ++k) {
            if (!k->hasPin) continue;
            if (!first) {
                first = &*k;
                continue;
            }
            if (k->source == PinSource::Bulk) {
                if (!(k->pin == first->pin))
                    consider(*k, *first, false);
                else if (otherPin)
                    consider(*k, *otherPin, false);
            }
            if (!otherPin && !(k->pin == first->pin)) otherPin = &*k;
        }
        i = j;
    }
    return best;
}

}  // namespace lv::extract
