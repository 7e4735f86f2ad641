#pragma once
// Looking at the records of a bulk file being converted against the PINs
// extracted before, the stock and the file's own earlier records. A record
// that would put one PIN under two serials (whatever the network), or one
// serial of a network over two PINs, is a clash: the file is refused (a
// serial held only by record lines from before networks were kept is held
// back instead: it may be another network's). A
// record whose PIN already stands under the same serial (or whose serial was
// recorded as extracted without its PIN) is the same voucher again: it is set
// aside, so the stock holds each PIN once.
#include "extract/ExtractedRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

namespace lv::extract {

// Memory for the large arrays of one conversion (tens of MiB for a million
// lines): a block of 2 MiB or more is mapped afresh from the system (and so
// comes zeroed) and asked to be backed by its large pages, so that filling
// it faults in a page per 2 MiB, not per 4 KiB. Smaller blocks come from the
// heap; systems that decline large pages give ordinary ones.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* block, std::size_t bytes) noexcept;
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeLarge(p, n * sizeof(T)); }
    friend bool operator==(const LargeAllocator&, const LargeAllocator&) = default;
};
template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

enum class PinSource : quint8 { Extracted, Stock, Bulk };

struct PinClash {
    qint64 line = 0;                         // the bulk file's line
    bool samePin = true;                     // else: the same serial with another PIN
    PinSource other = PinSource::Extracted;  // where the PIN or serial stands before it
    qint64 otherLine = 0;                    // that file's line
};

// A record of the bulk file that stands already.
struct SetAside {
    qint64 record = 0;  // the bulk file's records counted from 0, in their order
    qint64 line = 0;    // the bulk file's line
    PinSource other = PinSource::Extracted;
    qint64 otherLine = 0;
};

class RepeatedPins {
public:
    // Adds one line of a source: its network as the line names it (ignored
    // with `anyNetwork`, for record lines written before networks were
    // kept), its serial and its
    // PIN's digest (nothing for a record line that only kept the serial).
    // Lines of one source come in their order; the sources in the order of
    // the enum. The bulk file's records are numbered as they are added.
    void add(PinSource source, qint64 line, QByteArrayView network, bool anyNetwork, QByteArrayView serial,
             std::optional<PinDigest> pin);
    // Room for `lines` lines, so that a large file is not copied as it grows.
    void reserve(qint64 lines) { entries_.reserve(static_cast<size_t>(lines)); }

    struct Findings {
        // The clash of the bulk file's lowest line, against what stands
        // before it (what was extracted, then the stock, then the bulk file's
        // earlier lines).
        std::optional<PinClash> clash;
        std::vector<SetAside> setAside;  // by record
        // The bulk file's lines whose serial only a record line from before
        // networks were kept holds, with another PIN: perhaps another
        // network's serial, so nothing sure. They join the stock, and the
        // extraction holds them back as it holds such stock lines back.
        std::vector<qint64> heldBack;
    };
    Findings find();

    struct Entry {
        PinDigest pin;
        quint64 serial;
        quint32 line;     // the line in its file
        quint16 network;  // 0: every network
        PinSource source;
        bool hasPin;
    };

private:
    quint16 networkId(QByteArrayView network, bool any);

    LargeVector<Entry> entries_;
    std::unordered_map<QByteArray, quint16, ByteArrayHash> networks_;
    QByteArray lastNetwork_;
    quint16 lastId_ = 0;
};

}  // namespace lv::extract
