#pragma once
// The read loops of the 17-digit loading window: every accepted record of a
// PIN file, or those of a range of running numbers, stored two to a
// `LoadedPin` row as one batch. The other voucher tables get nothing.
#include "loading/LoadedBefore.h"
#include "loading/NewPinParser.h"
#include "loading/PinLoad.h"
#include "platform/Database.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace lv {

class PinFile;
struct LoadBatch;

// A record as read: an MTN item as its bytes, each one Latin-1 character (valid
// until the next read), or a line of the comma networks as text.
struct NewPinRecordText {
    bool isLatin1 = false;
    QByteArrayView latin1;
    QString text;
    bool endsLine = true;  // false for an MTN item that a comma ended
    // The record as text, made from its bytes where it was read as bytes.
    const QString& asText()
    {
        if (isLatin1) text = QLatin1StringView(latin1);
        return text;
    }
};
// The records of a file, read twice by a load (LoadedBefore): `next` gives
// the next record, false at the end; `rewind` starts the second reading.
struct NewPinRecordSource {
    std::function<bool(NewPinRecordText& record)> next;
    std::function<void()> rewind;
};
// MTN files are read item by item, the comma networks line by line. At the
// end, and when it cannot be read again, it throws PinFileError when the
// file could not be read whole.
NewPinRecordSource NewPinSource(const QString& network, PinFile& file);

// What the run counted (LoadTally: accepted records of the whole file, the
// vouchers written, the lines passed over and those loaded before), its own;
// and how it ended.
struct NewPinResult : LoadTally {
    bool stopped = false;  // ended by a failure that this network does not pass over
    QString error;         // the failure's description when stopped
    // Set when the checks, made again inside the load's write transaction,
    // refuse the batch; then nothing was read or written.
    LoadConflict conflict = LoadConflict::None;
};

class NewPinLoader {
public:
    explicit NewPinLoader(Database& db) : db_(db) {}

    // Told the records read so far as the runs go (see LoadProgress).
    void onProgress(LoadProgress progress) { progress_ = std::move(progress); }

    // One write transaction, begun at once; the index and stock checks are
    // made again inside it. What was written before a refused statement that
    // stops the load stays written; a load that stores nothing changes
    // nothing, the earlier batches' recency included. A failure of the
    // database itself (disk full, I/O error, lock, a transaction the engine
    // gave up), a failed commit and a file that cannot be read whole throw
    // NothingStored with `LoadedPin` unchanged. A record is accepted only
    // when the network's parser takes it (NewPinParser: each field whole,
    // at the lengths the network's cards have), and stored only when
    // neither its PIN nor its serial was loaded before (LoadedBefore): the
    // file is read twice. The first lines passed over are named with why.
    // A range's vouchers are numbered on from its first number without a gap.
    NewPinResult LoadAllPins(const NewPinRecordSource& next, const LoadBatch& batch);
    NewPinResult LoadPinRange(const NewPinRecordSource& next, const LoadBatch& batch, qint64 from, qint64 to);

private:
    struct Stop;
    // A voucher's texts as the statements bind them. Records are cut into
    // these buffers, kept from voucher to voucher, so a load makes no text
    // per record.
    struct VoucherTexts {
        QByteArray pin, serial, denom;
    };

    NewPinResult run(const NewPinRecordSource& source, const LoadBatch& batch, NewPinMode mode, qint64 from, qint64 to);
    // The first reading: every voucher the run would store, noted.
    void noteVouchers(const NewPinRecordSource& source, const NewPinParser& parser, NewPinMode mode, qint64 from,
                      qint64 to, LoadedBefore& before) const;
    // The voucher numbered `ordinal` was stored.
    void markStored(qint64 ordinal);
    // A refusal the network passes over costs its statement; one it does not
    // pass over ends the run (Stop), keeping what was written before it.
    void refused(const DbError& e);
    template <typename Step>
    bool attempt(Step&& step);
    qint64 startRow(const VoucherTexts& v, qint64 ordinal);
    void fillSlot1(qint64 rowId, const VoucherTexts& v, qint64 ordinal);
    void storeAlone(const VoucherTexts& v, qint64 ordinal);
    // The vouchers in pairSlots_ (`ordinal` - 1 and `ordinal`) as one row.
    void storePair(qint64 ordinal);

    // The nine columns of a slot in the order indexno, RPin, serial, ldate,
    // ltime, denom, loadby, counta, pstatus, from parameter `first` on.
    void bindSlot(Statement& s, int first, const QByteArray& indexno, const VoucherTexts& v, qint64 ordinal) const;
    // A slot of pairRow_: the voucher cut into it and the reference made for
    // it, each in its own buffer from row to row, and how they are bound.
    struct PairSlot {
        VoucherTexts texts;
        QByteArray indexno;
        qint64 numbered = 0;  // the ordinal indexno holds
        BoundText boundIndexno, boundPin, boundSerial, boundDenom;
        void forget()
        {
            numbered = 0;
            for (BoundText* b : {&boundIndexno, &boundPin, &boundSerial, &boundDenom}) b->forget();
        }
    };
    // Binds a voucher's own values (indexno, RPin, serial, denom, counta) to
    // the slot whose columns start at parameter `first`.
    void bindPairSlot(PairSlot& slot, int first, qint64 ordinal);

    Database& db_;
    // The batch's texts, bound to every row.
    QByteArray network_, indexrt_, ldate_, ltime_, loadby_;
    QByteArray indexPrefix_;            // indexrt and "-", before each ordinal
    std::optional<Statement> pairRow_;  // the statement of almost every row
    PairSlot pairSlots_[2];
    NewPinResult* result_ = nullptr;
    // Per voucher let through, from the run's first number on: stored.
    std::vector<char> stored_;
    qint64 firstNumber_ = 1;
    bool passing_ = false;
    LoadProgress progress_;
};

}  // namespace lv
