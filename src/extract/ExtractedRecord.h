#pragma once
// The record of PINs already written to an extract file (aPins.extracted):
// one line a PIN, its serial, a tab, a digest of the PIN, a tab, the network,
// a tab and the mark of the run that wrote it, ended by LF. The PIN itself is
// never kept there. Lines written before runs were marked end after the
// network; lines written before networks were kept end after the digest, and
// lines written before digests were kept hold the serial alone; both of
// these stand for every network.
#include <QByteArray>
#include <QByteArrayView>
#include <QHashFunctions>
#include <QString>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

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

struct ByteArrayHash {
    size_t operator()(const QByteArray& b) const noexcept { return qHash(b); }
};

// The digest of a PIN field, blanks at its ends trimmed.
PinDigest DigestOfPin(QByteArrayView pin);
// A 64-bit hash of a serial, for grouping within one run; equal serials give
// equal hashes.
quint64 SerialHash(QByteArrayView serial);
// 32 lower-case hex digits, and back (nothing when it is not one).
QByteArray DigestText(const PinDigest& digest);
std::optional<PinDigest> DigestFromText(QByteArrayView text);

// The network a line's network field names, as the record keys serials by
// it: the network's choice in the networks' table ("MTN", "AIRTEL", "GLO",
// "9MOBILE" also for ETISALAT and EMTS), any other name in capitals without
// blanks.
QByteArray NetworkKey(QByteArrayView field);

// The mark of one run of the extractor: 16 lower-case hex digits, drawn at
// random. Its note, its hidden extract file's name and its lines in the
// record carry it, so that settling a stopped run acts on that run's own
// lines only.
QByteArray NewRunMark();
bool IsRunMark(QByteArrayView text);

// The line the record keeps for one PIN written: serial, tab, digest, tab,
// network key, tab, the run's mark (when one is given), LF.
QByteArray RecordLine(QByteArrayView network, QByteArrayView serial, QByteArrayView pin, QByteArrayView mark = {});
// A line of any of the record's layouts from its fields, as ParseRecordLine
// reads it back: the serial, then the digest when there is one, the network
// key when there are both and the mark when there are all three; LF. The
// one writer of the record's line layout.
QByteArray RecordLineOf(QByteArrayView serial, const std::optional<PinDigest>& pin, QByteArrayView networkKey = {},
                        QByteArrayView mark = {});

// One line of the record.
struct RecordEntry {
    qint64 line = 0;  // from 1
    QByteArray serial;
    std::optional<PinDigest> pin;  // nothing for a line of a serial alone
    QByteArray network;            // empty: a line from before networks were kept, for every network
    QByteArray mark;               // empty: a line from before runs were marked
};

// One line of the record as it stands in a buffer, without copying it.
struct RecordView {
    qint64 line = 0;  // from 1
    QByteArrayView serial;
    bool hasPin = false;  // false for a line of a serial alone
    PinDigest pin;
    QByteArrayView network;  // empty: for every network
    QByteArrayView mark;     // empty: a line from before runs were marked
};
// Reads one line of the record (without its end) into `view`; false when it
// is no line of the record. The view's fields point into `line`'s bytes, so
// they are read only while those bytes stand (never a temporary's). The one reader of the record's line layout (a
// line cut by a stop is mended by EndRecordsLastLine, beside it).
bool ParseRecordLine(QByteArrayView line, RecordView& view);

// Calls `each` for every line of the record. A missing record is an empty
// one. The record is read back as written: its first bytes are never taken
// for a byte-order mark. False with `problem` when it cannot be read whole.
bool ReadRecord(const QString& path, const std::function<void(const RecordEntry&)>& each, QString& problem);
// The same without a copy of each line: `each` sees it only while it runs.
bool ScanRecord(const QString& path, const std::function<void(const RecordView&)>& each, QString& problem);

// The record held in memory, for looking up the lines of a stock: a serial
// counts within its network, a PIN under any serial of any network.
class ExtractedSet {
public:
    // False with `problem` when the record cannot be read whole.
    bool load(const QString& path, QString& problem);
    // Only the lines of the record that find() could answer with for lines
    // whose serial hashes (SerialHash) and PIN digests' lower halves are
    // among those given (both sorted): the same answers for those lines,
    // without holding a large record in memory. False as load() is.
    bool loadFor(const QString& path, const std::vector<quint64>& serialHashes, const std::vector<quint64>& pinLows,
                 QString& problem);
    void add(const RecordEntry& entry);
    enum class Seen {
        No,
        Same,   // this PIN under this serial, or this serial recorded alone
        Clash,  // this PIN under another serial, or this serial with another PIN
        // Only this serial with another PIN on lines written before networks
        // were kept: perhaps another network's serial, so nothing sure.
        OlderLineClash,
    };
    Seen find(QByteArrayView network, const QByteArray& serial, const PinDigest& pin) const;

private:
    struct Recorded {
        QByteArray network;  // empty: every network
        std::optional<PinDigest> pin;
    };
    // By serial, so that a lookup builds no key: most lines find nothing.
    std::unordered_multimap<QByteArray, Recorded, ByteArrayHash> serials_;
    std::unordered_map<PinDigest, QByteArray, PinDigestHash> pins_;  // the serial it was recorded under
};

// Appends `lines` to the record and syncs it; `sizeBefore` is its size
// before. On failure the record is cut back to that size and `error` says why.
[[nodiscard]] bool AppendToRecord(const QString& path, const QByteArray& lines, qint64& sizeBefore, QString& error);
// True when the record holds exactly `lines` from byte `at` to its end.
bool RecordEndsWith(const QString& path, qint64 at, const QByteArray& lines);
// True when the record's last bytes are exactly `lines`, wherever they start.
bool RecordEndsWith(const QString& path, const QByteArray& lines);
// True when what the record holds from byte `at` on is the start of `lines`
// (an append of them, perhaps cut short, perhaps followed by bytes a power
// cut left, see WithoutCutEnd), or nothing: cutting it back to `at` takes
// out only those lines. Each line carries its run's mark, so another run's
// lines are never the start of them.
bool RecordTailIsStartOf(const QString& path, qint64 at, const QByteArray& lines);
// Calls `each` for every line of `bytes` as the record's reader splits them
// (ended by LF, CR LF or CR), with its first byte; `ended` is false for a
// last line that lost its end.
void ForEachRecordLine(QByteArrayView bytes,
                       const std::function<void(qsizetype start, QByteArrayView line, bool ended)>& each);
// A record whose last line lost its end (a stop or a copy cut it) gets it
// back, so the next append starts on a line of its own: a whole line is only
// ended; a line cut in its network keeps its serial and digest (for every
// network); a line cut before is rewritten as what it still tells (its
// serial, recorded for every network), and `told` says so. Lines end as the
// reader reads them (LF, CR LF or CR): only the unfinished last line is ever
// changed. The record is replaced whole. False with `error` when it cannot
// be written.
// Bytes a power cut or a stop may leave where an append was to stand (NUL
// and other bytes no line holds) end what is read of the record there.
[[nodiscard]] bool EndRecordsLastLine(const QString& path, QString& told, QString& error);
// `tail` up to the first byte no line of the record holds.
QByteArrayView WithoutCutEnd(QByteArrayView tail);
// The record's size in bytes (0 when it is missing); -1 when it cannot be
// looked at.
qint64 RecordSize(const QString& path);
// Cuts the record back to `size` bytes and syncs it.
[[nodiscard]] bool CutRecord(const QString& path, qint64 size, QString& error);

}  // namespace lv::extract
