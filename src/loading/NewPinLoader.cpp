#include "loading/NewPinLoader.h"

#include "loading/PinReading.h"
#include "loading/VoucherPacking.h"

namespace lv {

namespace {

const QString kMarkOlder = QStringLiteral("UPDATE LoadedPin SET lstatus = ? WHERE tnetwork = ?");
const QString kNewRow = QStringLiteral(
    "INSERT INTO LoadedPin (tnetwork, indexrt, indexno, RPin, serial, ldate, ltime, denom, loadby, counta, "
    "pstatus, RPin1, serial1, printedby, rprintedby, lstatus, counta1) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
// The open row is reached by its id; the empty-slot test keeps a filled slot
// from ever being written over.
const QString kFillSlot1 = QStringLiteral(
    "UPDATE LoadedPin SET indexno1 = ?, RPin1 = ?, serial1 = ?, ldate1 = ?, ltime1 = ?, denom1 = ?, loadby1 = ?, "
    "counta1 = ?, pstatus1 = ? WHERE id = ? AND RPin1 = ? AND serial1 = ?");

const QString kBlank = QStringLiteral(" ");
const QString kUnused = QStringLiteral("Unused");

// Where a network starts to pass failures over instead of ending the run.
enum class PassOver { FromLoopStart, FromFirstRead, FromFirstCleaning, Never };

PassOver regimeOf(const QString& network, NewPinMode mode)
{
    const bool mtn = network == QLatin1String("MTN");
    if (mode == NewPinMode::LoadRange) return mtn ? PassOver::Never : PassOver::FromFirstCleaning;
    if (mtn) return PassOver::FromLoopStart;
    if (network == QLatin1String("ETISALAT") || network == QLatin1String("STARCOMMS")) return PassOver::FromFirstRead;
    return PassOver::FromFirstCleaning;
}

// Raised to end the run through the window's error handler.
struct Stop {
    QString description;
};

}  // namespace

NewPinRecordSource NewPinSource(const QString& network, PinFile& file)
{
    const bool byItem = network == QLatin1String("MTN");
    return [&file, byItem](QString& record) {
        if (file.AtEnd()) return false;
        record = byItem ? file.ReadMtnItem() : file.ReadPinLine();
        return true;
    };
}

NewPinResult NewPinLoader::LoadAllPins(const NewPinRecordSource& next, const LoadBatch& batch, QString& loaddenom)
{
    return run(next, batch, NewPinMode::LoadAll, 0, 0, loaddenom);
}

NewPinResult NewPinLoader::LoadPinRange(const NewPinRecordSource& next, const LoadBatch& batch, qint64 from,
                                        qint64 to, QString& loaddenom)
{
    return run(next, batch, NewPinMode::LoadRange, from, to, loaddenom);
}

int NewPinLoader::exec(NewPinStatement which, qint64 ordinal, const QString& sql, const Params& params)
{
    if (beforeStatement) beforeStatement(which, ordinal);
    return db_.exec(sql, params);
}

void NewPinLoader::store(const LoadBatch& batch, const ParsedVoucher& v, qint64 ordinal)
{
    const QString ref = batch.indexrt + QLatin1Char('-') + QString::number(ordinal);
    const bool fill = ordinal % 2 == 0 && openRowId_ != 0 && openRowOrdinal_ == ordinal - 1;
    const qint64 rowId = openRowId_;
    openRowId_ = 0;
    if (fill && exec(NewPinStatement::FillSlot1, ordinal, kFillSlot1,
                     {ref, v.pin, v.serial, batch.ldate, batch.ltime, v.denom, batch.loadby, ordinal, kUnused,
                      rowId, kBlank, kBlank}) == 1)
        return;
    // An odd ordinal starts a row; so does an even one that finds no row of
    // this load open before it (a range that starts on it, or a row start
    // that failed), leaving its slot 1 empty rather than losing the voucher.
    exec(NewPinStatement::NewRow, ordinal, kNewRow,
         {batch.network, batch.indexrt, ref, v.pin, v.serial, batch.ldate, batch.ltime, v.denom, batch.loadby,
          ordinal, kUnused, kBlank, kBlank, QStringLiteral("Nil"), QStringLiteral("Nil"), QStringLiteral("Latest"),
          0});
    openRowId_ = db_.lastInsertRowId();
    openRowOrdinal_ = ordinal;
}

NewPinResult NewPinLoader::run(const NewPinRecordSource& next, const LoadBatch& batch, NewPinMode mode,
                               qint64 from, qint64 to, QString& loaddenom)
{
    NewPinResult result;
    openRowId_ = 0;
    openRowOrdinal_ = 0;
    const PassOver regime = regimeOf(batch.network, mode);
    bool passing = regime == PassOver::FromLoopStart;

    Transaction tx(db_);
    // A failure the network passes over loses only its own statement; one it
    // does not pass over ends the run, keeping what was written before it.
    auto attempt = [&](auto&& step) {
        try {
            step();
            return true;
        } catch (const DbError& e) {
            if (!db_.inTransaction()) {
                // The engine gave up the whole transaction: nothing is stored.
                result.stored = 0;
                throw Stop{e.description()};
            }
            if (!passing) throw Stop{e.description()};
            return false;
        }
    };

    try {
        attempt([&] { exec(NewPinStatement::MarkOlder, 0, kMarkOlder, {QStringLiteral("Older"), batch.network}); });
        QString record;
        for (;;) {
            if (regime == PassOver::FromFirstRead) passing = true;
            if (!next(record)) break;
            if (regime == PassOver::FromFirstCleaning) passing = true;
            const NewPinRecord parsed = ParseNewPinRecord(batch.network, record, mode);
            if (parsed.denom) loaddenom = *parsed.denom;
            if (!parsed.accepted) continue;
            const qint64 ordinal = ++result.loadcount;
            if (mode == NewPinMode::LoadRange && (ordinal < from || ordinal > to)) continue;
            if (attempt([&] { store(batch, parsed.voucher, ordinal); })) ++result.stored;
        }
    } catch (const Stop& stop) {
        result.stopped = true;
        result.error = stop.description;
    }
    // Nothing stored: the earlier batches keep their recency too.
    if (result.stored > 0 && db_.inTransaction()) tx.commit();
    return result;
}

}  // namespace lv
