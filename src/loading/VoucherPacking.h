#pragma once
// Storing the vouchers of one load in the voucher tables: LoadedPin (two to a
// row), LoadedPin_Suppl (three) and LoadedPin_Suppl_2 (four). The k-th voucher
// packed lies in slot (k-1) mod N of the load's row (k-1) div N + 1; only a
// load's last row can have empty slots, and no load ever fills another's row.
//
// Rows are written whole. Each table's rows are kept here until a run of
// them is full (or the load finishes), then inserted by one statement; when
// the database refuses a row of the run, nothing of the run stays and its
// rows are written one by one, so that only the refused ones are missing.
// Written each as it fills, a row is inserted once its last slot is packed.
// An empty slot holds " " in RPin and serial, 0 in counta and nothing in its
// other columns. The caller runs the load in a transaction.
#include "loading/PinParsing.h"
#include "platform/Database.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace lv {

struct LoadBatch {
    QString network;  // tnetwork
    QString indexrt;  // the index exactly as typed
    QString ldate;    // "dd/mm/yyyy"
    QString ltime;    // "hh:mm:ss AM"
    QString loadby;   // the loading user
};

class VoucherPacker {
public:
    enum class Tables { AllThree, LoadedPinOnly };
    // In runs, a refusal is thrown when the run it is in is written, some
    // vouchers later; a load that stops at its first refusal writes each row
    // as it fills, so that nothing after the refused voucher is written.
    enum class Writing { InRuns, EachRowAsItFills };

    // Rows of a table written by one statement, when written in runs: about
    // a thousand, where the statement's own start costs little and the
    // run's vouchers still fit the processor's cache.
    static constexpr int kRowsPerRun = 1024;

    explicit VoucherPacker(Database& db, int rowsPerRun = kRowsPerRun);
    ~VoucherPacker();
    VoucherPacker(const VoucherPacker&) = delete;
    VoucherPacker& operator=(const VoucherPacker&) = delete;

    // Starts a load: remembers the batch; no row is open.
    void BeginLoadBatch(const LoadBatch& batch, Tables tables = Tables::AllThree,
                        Writing writing = Writing::InRuns);
    // Packs one accepted voucher with its running number into every table.
    // When the database refuses a row, the vouchers of that row are missing
    // from that table only, the other tables still get them, and the first
    // refusal is then thrown (DbError) for the caller to carry on or stop.
    // A failure of the database itself, or one after which the transaction is
    // no longer open, is thrown at once: no further row is written.
    void PackVoucher(const ParsedVoucher& voucher, qint64 loadcount);
    // The same for a voucher's texts made UTF-8 already.
    struct VoucherBytes {
        QByteArrayView pin, serial, denom;
    };
    void PackVoucherBytes(const VoucherBytes& voucher, qint64 loadcount);
    // Writes the load's half-filled last rows. Throws the first refusal.
    void FinishLoadBatch();

    // Vouchers handed to PackVoucher in this load.
    qint64 packed() const { return static_cast<qint64>(missing_.size()); }
    // Vouchers written to every table, so far.
    qint64 stored() const { return written_; }
    // Whether the `seq`-th voucher packed (from 0) stands in some table,
    // once the load has finished.
    bool inSomeTable(qint64 seq) const
    {
        return static_cast<std::size_t>(missing_.at(static_cast<std::size_t>(seq))) < tables_.size();
    }

private:
    // A voucher as the rows bind it: UTF-8 made once, shared by the three tables.
    struct Slot {
        QByteArray indexno;
        QByteArray pin;
        QByteArray serial;
        QByteArray denom;  // shared with the vouchers of the same denomination
        qint64 loadcount = 0;
    };
    struct Table {
        QString insertSql;  // one row, bound
        QString fedSql;     // a run of rows, fed
        int slots = 0;
        qint64 openFrom = 0;              // seq of the first voucher not yet written to it
        int open = 0;                     // the vouchers packed but not yet written to it
        std::optional<Statement> insert;  // prepared at the first row
        std::optional<Statement> fed;     // prepared at the first run
        // The values every full row shares (the batch's, the slots' load
        // words) are bound: only each voucher's own are bound per row.
        bool sharedBound = false;
        // Each slot's own texts, copied in for every row: they keep their
        // buffers, so the statement mostly needs no new binding.
        struct SlotTexts {
            QByteArray indexno, pin, serial, denom;
            BoundText boundIndexno, boundPin, boundSerial, boundDenom;
            void forget()
            {
                for (BoundText* b : {&boundIndexno, &boundPin, &boundSerial, &boundDenom}) b->forget();
            }
        };
        std::vector<SlotTexts> texts;
    };
    // The batch's values, bound to every row.
    struct BatchText {
        QByteArray network, indexrt, ldate, ltime, loadby;
    };

    const QByteArray& denomBytes(QStringView denom);
    const QByteArray& denomBytes(QByteArrayView denom);
    template <typename Text>
    void pack(Text pin, Text serial, Text denom, qint64 loadcount);
    // The slot of the next voucher, its running number written; then, once
    // its texts are in, packed into every table's open row.
    Slot& nextSlot(qint64 loadcount);
    void packSlot();
    Slot& slotOf(qint64 seq) { return ring_[static_cast<size_t>(seq) % ring_.size()]; }
    // The table's open vouchers written: one row bound, or a run of rows fed.
    void writeOpen(Table& table);
    void writeRow(Table& table);
    void writeRun(Table& table);
    void writeRowByRow(Table& table);
    class RunFeed;
    void bindShared(Table& table);
    // No statement keeps pointers to this load's texts.
    void releaseStatements();
    void giveUpUnlessOneRow(const DbError& e) const;
    void markMissing(const Table& table);
    void settle(qint64 upToSeq);

    Database& db_;
    LoadBatch batch_;
    BatchText text_;
    std::vector<Table> tables_;
    const int runRows_;  // in runs
    int rowsPerRun_ = 1;  // in this load
    // The vouchers not yet written to every table: as many as a run of the
    // widest rows holds, each slot's storage reused by the voucher that
    // comes that many later.
    std::vector<Slot> ring_;
    QByteArray indexPrefix_;  // indexrt and "-", before each running number
    // The denominations of this load made UTF-8: equal ones share their bytes.
    std::vector<std::pair<QString, QByteArray>> denoms_;
    std::vector<unsigned char> missing_;  // per packed voucher: the tables it is missing from
    qint64 settled_ = 0;         // vouchers whose rows are all written or refused
    qint64 written_ = 0;
    bool inTransaction_ = false;  // the load began inside a transaction
};

}  // namespace lv
