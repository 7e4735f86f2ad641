#include "loading/NewPinLoader.h"

#include "loading/PinReading.h"
#include "loading/VoucherPacking.h"
#include "vouchers/NewestLoads.h"
#include "vouchers/PinRegister.h"
#include "vouchers/VoucherSchema.h"

#include <algorithm>
#include <utility>

namespace lv {

namespace {

const QString kNewRow = QStringLiteral(
    "INSERT INTO LoadedPin (tnetwork, indexrt, indexno, RPin, serial, ldate, ltime, denom, loadby, counta, "
    "pstatus, RPin1, serial1, printedby, rprintedby, lstatus, counta1) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
// The row just started is reached by its id; the empty-slot test keeps a
// filled slot from ever being written over.
const QString kFillSlot1 = QStringLiteral(
    "UPDATE LoadedPin SET indexno1 = ?, RPin1 = ?, serial1 = ?, ldate1 = ?, ltime1 = ?, denom1 = ?, loadby1 = ?, "
    "counta1 = ?, pstatus1 = ? WHERE id = ? AND RPin1 = ? AND serial1 = ?");

const QString kPairRow = QStringLiteral(
    "INSERT INTO LoadedPin (tnetwork, indexrt, indexno, RPin, serial, ldate, ltime, denom, loadby, counta, "
    "pstatus, printedby, rprintedby, lstatus, indexno1, RPin1, serial1, ldate1, ltime1, denom1, loadby1, counta1, "
    "pstatus1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The stored words as the rows bind them.
const QByteArray kBlank = EmptySlotValue(QStringLiteral("RPin")).toString().toUtf8();
const QByteArray kUnused = stored::kUnused.toUtf8();
const QByteArray kNil = stored::kNil.toUtf8();
const QByteArray kLatest = stored::kLatest.toUtf8();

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

}  // namespace

// Raised to end the run through the window's error handler.
struct NewPinLoader::Stop {
    QString description;
};

NewPinRecordSource NewPinSource(const QString& network, PinFile& file)
{
    const bool byItem = network == QLatin1String("MTN");
    file.ExpectReadings(2);
    NewPinRecordSource source;
    source.next = [&file, byItem](NewPinRecordText& record) {
        if (file.AtEnd()) {
            file.ThrowIfFailed();
            return false;
        }
        // Items are cut from their bytes: no text is made of a usual record.
        record.isLatin1 = byItem;
        if (byItem)
            record.latin1 = file.ReadMtnItemView();
        else
            file.ReadPinLine(record.text);
        record.endsLine = !byItem || file.ItemEndedLine();
        return true;
    };
    source.rewind = [&file] {
        if (!file.Rewind()) throw PinFileError(file.error());
    };
    return source;
}

NewPinResult NewPinLoader::LoadAllPins(const NewPinRecordSource& next, const LoadBatch& batch)
{
    return run(next, batch, NewPinMode::LoadAll, 0, 0);
}

NewPinResult NewPinLoader::LoadPinRange(const NewPinRecordSource& next, const LoadBatch& batch, qint64 from, qint64 to)
{
    return run(next, batch, NewPinMode::LoadRange, from, to);
}

void NewPinLoader::refused(const DbError& e)
{
    // The database's own trouble, or the engine gave up the whole
    // transaction: nothing is stored, and not one more row may be written.
    if (!e.refusesStatementOnly() || !db_.inTransaction()) throw NothingStored(NothingStoredText(e));
    if (!passing_) throw Stop{e.description()};
}

template <typename Step>
bool NewPinLoader::attempt(Step&& step)
{
    try {
        step();
        return true;
    } catch (const DbError& e) {
        refused(e);
        return false;
    }
}

void NewPinLoader::bindSlot(Statement& s, int first, const QByteArray& indexno, const VoucherTexts& v,
                            qint64 ordinal) const
{
    s.bindText(first, indexno);
    s.bindText(first + 1, v.pin);
    s.bindText(first + 2, v.serial);
    s.bindText(first + 3, ldate_);
    s.bindText(first + 4, ltime_);
    s.bindText(first + 5, v.denom);
    s.bindText(first + 6, loadby_);
    s.bind(first + 7, ordinal);
    s.bindText(first + 8, kUnused);
}

void NewPinLoader::bindPairSlot(PairSlot& slot, int first, qint64 ordinal)
{
    Statement& s = *pairRow_;
    const VoucherTexts& t = slot.texts;
    AdvanceNumbered(slot.indexno, indexPrefix_, slot.numbered, ordinal);
    slot.numbered = ordinal;
    // The records of a file mostly have one shape: the texts, cut in place,
    // keep their buffers and lengths, and need no new binding.
    slot.boundIndexno.bind(s, first, slot.indexno);
    slot.boundPin.bind(s, first + 1, t.pin);
    slot.boundSerial.bind(s, first + 2, t.serial);
    slot.boundDenom.bind(s, first + 5, t.denom);
    s.bind(first + 7, ordinal);
}

qint64 NewPinLoader::startRow(const VoucherTexts& v, qint64 ordinal)
{
    Statement s = db_.prepare(kNewRow);
    s.bindText(1, network_);
    s.bindText(2, indexrt_);
    const QByteArray indexno = indexPrefix_ + QByteArray::number(ordinal);  // bound without a copy: kept until run()
    bindSlot(s, 3, indexno, v, ordinal);
    s.bindText(12, kBlank);
    s.bindText(13, kBlank);
    s.bindText(14, kNil);
    s.bindText(15, kNil);
    s.bindText(16, kLatest);
    s.bind(17, 0);
    s.run();
    return db_.lastInsertRowId();
}

void NewPinLoader::fillSlot1(qint64 rowId, const VoucherTexts& v, qint64 ordinal)
{
    Statement s = db_.prepare(kFillSlot1);
    const QByteArray indexno = indexPrefix_ + QByteArray::number(ordinal);
    bindSlot(s, 1, indexno, v, ordinal);
    s.bind(10, rowId);
    s.bindText(11, kBlank);
    s.bindText(12, kBlank);
    s.run();
}

void NewPinLoader::markStored(qint64 ordinal)
{
    ++result_->stored;
    const auto k = static_cast<std::size_t>(ordinal - firstNumber_);
    if (k < stored_.size()) stored_[k] = 1;
}

void NewPinLoader::storeAlone(const VoucherTexts& v, qint64 ordinal)
{
    if (attempt([&] { startRow(v, ordinal); })) markStored(ordinal);
}

void NewPinLoader::storePair(qint64 ordinal)
{
    const VoucherTexts& first = pairSlots_[0].texts;
    const VoucherTexts& second = pairSlots_[1].texts;
    // Both vouchers of a row go in with one statement: half the work of a
    // row start followed by its fill.
    try {
        if (!pairRow_) {
            pairRow_ = db_.prepare(kPairRow);
            // What every pair shares is bound once a load; run() clears it at the end.
            Statement& s = *pairRow_;
            s.bindText(1, network_);
            s.bindText(2, indexrt_);
            bindSlot(s, 3, {}, {}, 0);
            s.bindText(12, kNil);
            s.bindText(13, kNil);
            s.bindText(14, kLatest);
            bindSlot(s, 15, {}, {}, 0);
        }
        bindPairSlot(pairSlots_[0], 3, ordinal - 1);
        bindPairSlot(pairSlots_[1], 15, ordinal);
        pairRow_->runKeepingValues();
        markStored(ordinal - 1);
        markStored(ordinal);
        return;
    } catch (const DbError& e) {
        if (!e.refusesStatementOnly() || !db_.inTransaction()) refused(e);
    }
    // Refused: one statement per voucher, so a refusal costs only its own
    // voucher. A voucher whose row could not be started leaves the next one
    // to start a row of its own rather than be lost too.
    qint64 rowId = 0;
    if (attempt([&] { rowId = startRow(first, ordinal - 1); })) {
        markStored(ordinal - 1);
        if (attempt([&] { fillSlot1(rowId, second, ordinal); })) markStored(ordinal);
    } else {
        storeAlone(second, ordinal);
    }
}

void NewPinLoader::noteVouchers(const NewPinRecordSource& source, const NewPinParser& parser, NewPinMode mode,
                                qint64 from, qint64 to, LoadedBefore& before) const
{
    NewPinRecordText record;
    VoucherTexts cut;
    qint64 recordsRead = 0, fitting = 0;
    while (source.next(record)) {
        if (++recordsRead % kProgressEvery == 0 && progress_) progress_(recordsRead);
        const NewPinParser::Quick quick =
            record.isLatin1 ? parser.parseQuick(QLatin1StringView(record.latin1), cut.serial, cut.pin, cut.denom)
                            : parser.parseQuick(record.text, cut.serial, cut.pin, cut.denom);
        if (quick == NewPinParser::Quick::Refused) continue;
        if (quick == NewPinParser::Quick::General) {
            const NewPinRecord parsed = parser.parse(record.asText());
            if (!parsed.accepted) continue;
            AssignUtf8(cut.pin, parsed.voucher.pin);
            AssignUtf8(cut.serial, parsed.voucher.serial);
        }
        ++fitting;
        if (mode == NewPinMode::LoadRange && (fitting < from || fitting > to)) continue;
        before.note(QByteArrayView(cut.pin), QByteArrayView(cut.serial));
    }
}

NewPinResult NewPinLoader::run(const NewPinRecordSource& source, const LoadBatch& batch, NewPinMode mode, qint64 from,
                               qint64 to)
{
    NewPinResult result;
    result_ = &result;
    network_ = batch.network.toUtf8();
    indexrt_ = batch.indexrt.toUtf8();
    indexPrefix_ = indexrt_ + '-';
    ldate_ = batch.ldate.toUtf8();
    ltime_ = batch.ltime.toUtf8();
    loadby_ = batch.loadby.toUtf8();
    pairRow_.reset();
    for (PairSlot& slot : pairSlots_) slot.forget();
    // No statement keeps pointers to this load's texts once it ends.
    struct Release {
        std::optional<Statement>& row;
        ~Release()
        {
            if (row) row->clearValues();
            row.reset();
        }
    } release{pairRow_};
    const PassOver regime = regimeOf(batch.network, mode);
    passing_ = regime == PassOver::FromLoopStart;

    const NewPinParser parser(batch.network, mode);

    const LoadPageCache cache(db_);
    std::optional<Transaction> tx;
    try {
        tx.emplace(db_);
    } catch (const DbError& e) {
        throw NothingStored(NothingStoredText(e));
    }
    // Another copy of the program may have loaded since the window checked.
    result.conflict = ClaimNewBatch(db_, batch.indexrt, batch.network);
    if (result.conflict != LoadConflict::None) return result;
    // A range's vouchers are numbered on from its first number, without a
    // gap where one was passed over: a batch is numbered without gaps.
    firstNumber_ = mode == NewPinMode::LoadRange ? std::max<qint64>(from, 1) : 1;
    qint64 numbered = firstNumber_ - 1;
    LoadedBefore before(db_, batch);
    try {
        attempt([&] { MarkNetworkOlder(db_, batch.network); });
        try {
            // No voucher is stored unchecked: any failure of the register, a
            // refusal too, ends the load with nothing stored.
            UpgradePinRegister(db_);
            noteVouchers(source, parser, mode, from, to, before);
            before.decide();
        } catch (const DbError& e) {
            throw NothingStored(NothingStoredText(e));
        }
        result.loadedBeforeByPin = before.passedOverByPin();
        result.loadedBeforeBySerial = before.passedOverBySerial();
        source.rewind();
        stored_.assign(static_cast<std::size_t>(before.noted() - before.passedOver()), 0);
        // An odd number waits in slot 0 for the next one to share its row.
        // A record is cut straight into the slot its number would take;
        // one that cannot be stored is cut aside.
        qint64 pending = 0;
        VoucherTexts aside;
        // The denomination of the last voucher packed, as the quick cut gives it.
        QByteArray shownDenom;
        bool shownKnown = false;
        NewPinRecordText record;
        qint64 recordsRead = 0;
        // Lines are counted, not the items an MTN line is cut into.
        bool lineMisfit = false, lineLoadedBefore = false, lineEnded = false;
        qint64 lineNumber = 1;  // the line the record read stands on
        const auto endLine = [&] {
            result.passedOver += lineMisfit ? 1 : 0;
            result.alreadyLoaded += lineLoadedBefore ? 1 : 0;
            lineMisfit = lineLoadedBefore = false;
            ++lineNumber;
        };
        // A record no voucher: its line is named while few are.
        const auto misfit = [&] {
            if (!lineMisfit && result.firstPassedOver.size() < kNamedPassedOver) {
                QString why;
                (void)parser.parse(record.asText(), &why);
                result.firstPassedOver.push_back({lineNumber, why});
            }
            lineMisfit = true;
        };
        for (;;) {
            if (lineEnded) endLine();
            if (regime == PassOver::FromFirstRead) passing_ = true;
            if (!source.next(record)) break;
            lineEnded = record.endsLine;
            if (++recordsRead % kProgressEvery == 0 && progress_) progress_(recordsRead);
            if (regime == PassOver::FromFirstCleaning) passing_ = true;
            const qint64 coming = result.loadcount + 1;
            const bool inRange = mode != NewPinMode::LoadRange || (coming >= from && coming <= to);
            VoucherTexts& cut = inRange ? pairSlots_[(numbered + 1) % 2 == 1 ? 0 : 1].texts : aside;
            const NewPinParser::Quick quick =
                record.isLatin1 ? parser.parseQuick(QLatin1StringView(record.latin1), cut.serial, cut.pin, cut.denom)
                                : parser.parseQuick(record.text, cut.serial, cut.pin, cut.denom);
            if (quick == NewPinParser::Quick::Refused) {
                if (!(record.isLatin1 ? IsBlankUnit(QLatin1StringView(record.latin1)) : IsBlankUnit(record.text)))
                    misfit();
                continue;
            }
            if (quick == NewPinParser::Quick::General) {
                const NewPinRecord parsed = parser.parse(record.asText());
                if (!parsed.accepted) {
                    if (!IsBlankUnit(record.text)) misfit();
                    continue;
                }
                AssignUtf8(cut.pin, parsed.voucher.pin);
                AssignUtf8(cut.serial, parsed.voucher.serial);
                AssignUtf8(cut.denom, parsed.voucher.denom);
            }
            ++result.loadcount;
            if (!inRange) continue;
            ++result.inRange;
            if (before.passesOver(QByteArrayView(cut.pin), QByteArrayView(cut.serial))) {
                lineLoadedBefore = true;
                continue;
            }
            const qint64 ordinal = ++numbered;
            ++result.packed;
            if (!shownKnown || cut.denom != shownDenom) {
                AssignBytes(shownDenom, cut.denom);
                result.loaddenom = QString::fromUtf8(cut.denom);
                shownKnown = true;
            }
            if (ordinal % 2 == 1) {
                pending = ordinal;
            } else if (pending) {
                storePair(ordinal);
                pending = 0;
            } else {
                // A range that starts on an even number keeps its first
                // voucher in a row of its own, slot 1 left empty.
                storeAlone(cut, ordinal);
            }
        }
        endLine();
        if (pending) storeAlone(pairSlots_[0].texts, pending);
        before.checkEveryVoucherReadAgain();
    } catch (const Stop& stop) {
        result.stopped = true;
        result.error = stop.description;
    } catch (const PinFileError& e) {
        throw NothingStored(e.description());
    }
    // Vouchers the database refused are passed over too.
    if (!result.stopped) result.passedOver += result.packed - result.stored;
    try {
        // A voucher no row took leaves its PIN free for a later load.
        before.settle([this](qint64 k) { return k < qint64(stored_.size()) && stored_[std::size_t(k)]; });
        if (result.packed == 0 && result.alreadyLoaded > 0) {
            result.holders = before.holders();
            result.holderFlushed = result.holders.size() == 1 && !IndexInUse(db_, result.holders.front());
        }
    } catch (const DbError& e) {
        throw NothingStored(NothingStoredText(e));
    }
    // Nothing stored: the earlier batches keep their recency too.
    if (result.stored > 0) {
        try {
            tx->commit();
        } catch (const DbError& e) {
            throw NothingStored(NothingStoredText(e));
        }
    }
    return result;
}

}  // namespace lv
