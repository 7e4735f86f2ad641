#pragma once
// The record of PINs already written to an extract file (aPins.extracted):
// one line a PIN, its serial, a tab and a digest of the PIN. The PIN itself is
// never kept there. Lines written before digests were kept hold the serial
// alone.
#include <QByteArray>
#include <QByteArrayView>
#include <QHashFunctions>
#include <QString>
#include <functional>
#include <optional>
#include <unordered_set>

namespace lv::extract {

// A 128-bit digest of a PIN (SipHash, fixed key): equal PINs give equal
// digests, and the digest does not give the PIN back at a glance.
struct PinDigest {
    quint64 high = 0;
    quint64 low = 0;
    friend bool operator==(const PinDigest&, const PinDigest&) = default;
};
struct PinDigestHash {
    size_t operator()(const PinDigest& d) const noexcept { return static_cast<size_t>(d.low); }
};

// The digest of a PIN field, blanks at its ends trimmed.
PinDigest DigestOfPin(QByteArrayView pin);
// A 64-bit hash of a serial, for grouping within one run; equal serials give
// equal hashes.
quint64 SerialHash(QByteArrayView serial);
// 32 lower-case hex digits, and back (nothing when it is not one).
QByteArray DigestText(const PinDigest& digest);
std::optional<PinDigest> DigestFromText(QByteArrayView text);

// The line the record keeps for one PIN written: serial, tab, digest, LF.
QByteArray RecordLine(QByteArrayView serial, QByteArrayView pin);

// Calls `each` for every line of the record: its number (from 1), its serial
// and its PIN's digest (nothing for a line of a serial alone). A missing
// record is an empty one. False with `problem` when it cannot be read whole.
bool ReadRecord(const QString& path,
                const std::function<void(qint64 line, const QByteArray& serial, std::optional<PinDigest> pin)>& each,
                QString& problem);

// The record held in memory, for looking up the lines of a stock.
struct ExtractedSet {
    struct ByteHash {
        size_t operator()(const QByteArray& b) const noexcept { return qHash(b); }
    };
    std::unordered_set<QByteArray, ByteHash> serials;
    std::unordered_set<PinDigest, PinDigestHash> pins;
    // False with `problem` when the record cannot be read whole.
    bool load(const QString& path, QString& problem);
};

// Appends `lines` to the record and syncs it; `sizeBefore` is its size
// before. On failure the record is cut back to that size and `error` says why.
[[nodiscard]] bool AppendToRecord(const QString& path, const QByteArray& lines, qint64& sizeBefore, QString& error);
// True when the record holds exactly `lines` from byte `at` to its end.
bool RecordEndsWith(const QString& path, qint64 at, const QByteArray& lines);
// The record's size in bytes (0 when it is missing); -1 when it cannot be
// looked at.
qint64 RecordSize(const QString& path);
// Cuts the record back to `size` bytes and syncs it.
[[nodiscard]] bool CutRecord(const QString& path, qint64 size, QString& error);

}  // namespace lv::extract
