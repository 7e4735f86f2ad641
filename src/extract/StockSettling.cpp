#include "extract/Stock.h"

#include "extract/BulkConversion.h"
#include "extract/ExtractFileLine.h"
#include "extract/ExtractedRecord.h"
#include "extract/Extraction.h"
#include "extract/PrivateFiles.h"
#include "extract/StockLine.h"
#include "extract/TextSource.h"
#include "platform/SystemText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace lv::extract {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }
bool statOf(const QString& path, struct stat& st) { return ::lstat(native(path).constData(), &st) == 0; }

// The name the extract file of `w` was published under: the first of the
// names it could take whose lines are its records (its first and last
// serial, its count); empty when none is.
QString publishedName(const PendingExtraction& w)
{
    const QList<QByteArray> lines = w.lines.split('\n');
    RecordView first, last;
    if (w.count <= 0 || lines.size() < 2 || !ParseRecordLine(lines.front(), first) ||
        !ParseRecordLine(lines[lines.size() - 2], last) || first.serial.isEmpty() || last.serial.isEmpty())
        return {};
    const auto serialOf = [](QByteArray record) {
        if (record.endsWith('\r')) record.chop(1);
        const auto r = ReadExtractRecord(record);
        return r ? r->serial : QByteArray();
    };
    const QString stem = w.target.endsWith(QStringLiteral(".txt")) ? w.target.chopped(4) : w.target;
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? w.target : QStringLiteral("%1 (%2).txt").arg(stem, QString::number(n));
        QFile f(name);
        if (!f.exists()) break;
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> records = f.readAll().split('\n');
        // Each record ends in CR LF, so the last piece is empty.
        if (records.size() == w.count + 1 && serialOf(records.front()) == first.serial &&
            serialOf(records[w.count - 1]) == last.serial)
            return name;
    }
    return {};
}

// A record line among a run's own: its serial, its digest and the run's
// mark (empty for a line written before runs were marked).
struct RunLine {
    QByteArray serial;
    PinDigest pin;
    QByteArray mark;
    friend bool operator==(const RunLine&, const RunLine&) = default;
};
size_t qHash(const RunLine& l, size_t seed = 0) noexcept { return qHashMulti(seed, l.serial, l.pin.low, l.mark); }

// The record as it stands on disk, for settling one run: each whole line
// of that run that holds a PIN, by where it starts. Only the run's own lines
// are held: no other line speaks for it, and the record may hold millions.
struct RecordOnDisk {
    QByteArray bytes;
    QHash<RunLine, qint64> lineAt;  // the line's first byte
    qsizetype wholeEnd = 0;         // the end of the last whole line
    qint64 wholeLines = 0;
    bool load(const QString& path, QByteArrayView mark, QString& error)
    {
        QFile f(path);
        if (!f.exists()) return true;
        if (!f.open(QIODevice::ReadOnly)) {
            error = f.errorString();
            return false;
        }
        bytes = f.readAll();
        ForEachRecordLine(bytes, [&](qsizetype at, QByteArrayView line, bool ended) {
            // A line cut by a stop: nothing sure in it.
            if (!ended) return;
            wholeEnd = at + line.size() + 1;
            if (wholeEnd < bytes.size() && bytes[wholeEnd - 1] == '\r' && bytes[wholeEnd] == '\n') ++wholeEnd;
            ++wholeLines;
            // A line of the run holds its mark's bytes (the reader's mark is
            // a view into the line): a line without them is not parsed.
            if (!mark.isEmpty() && !line.contains(mark)) return;
            RecordView v;
            if (ParseRecordLine(line, v) && v.hasPin && v.mark == mark)
                lineAt.insert(RunLine{v.serial.toByteArray(), v.pin, v.mark.toByteArray()}, at);
        });
        return true;
    }
    // Whole lines from byte `at` (the start of a line) on.
    qint64 wholeLinesFrom(qint64 at) const
    {
        qint64 n = 0;
        ForEachRecordLine(QByteArrayView(bytes).first(wholeEnd), [&](qsizetype start, QByteArrayView, bool ended) {
            if (ended && start >= at) ++n;
        });
        return n;
    }
};

// A file beside the hidden extract file `temp` that holds its bytes; empty
// when there is none.
QString publishedCopy(const QString& temp)
{
    const QFileInfo hidden(temp);
    const QDir folder = hidden.absoluteDir();
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files)) {
        if (f.size() == hidden.size() && f.absoluteFilePath() != hidden.absoluteFilePath() &&
            SameBytes(f.absoluteFilePath(), temp))
            return f.absoluteFilePath();
    }
    return {};
}

// The name of an extract file whose note is lost: "Recovered" in place of
// the business, and what its records say.
QString recoveredName(const QString& folder, const QList<ExtractRecord>& records)
{
    return folder + QLatin1Char('/') +
           ExtractFileName(QStringLiteral("Recovered"), records.front().network, records.front().amount,
                           records.size());
}

QString takenBack(qint64 pins)
{
    return QStringLiteral(
               "An extraction that was stopped before it had finished has been taken back: its %1 PINs stay in the "
               "stock.")
        .arg(pins);
}

// Settles what stopped runs left, one named state after another. Each
// state works on the files it names and says which state comes next; a
// failure ends the settling with the failure set, and the stock is not used
// until it is put right.
class Settling {
public:
    explicit Settling(const StockLock& lock) : lock_(lock), places_(lock.places()), note_(PendingFile(places_)) {}
    Settlement run();

private:
    enum class State {
        ReadNote,         // aPins.pending: none, one that reads whole, or a damaged one
        FollowNote,       // the note's extraction or conversion is finished or undone as it says
        SalvageNote,      // a damaged note: the bulk file it still names keeps the name the stock agrees with
        HiddenExtracts,   // hidden extract files: published when the record holds their PINs, taken back when
                          // this stock's note names them, else left to the stock that does
        RemoveNote,       // aPins.pending goes, all it named being settled
        EndRecord,        // the record's last line, cut by a stop, gets its end
        PruneStock,       // aPins.txt loses the PINs that extractions completed now sold
        RemoveLeftovers,  // hidden copies of the stock and the record a run had not put in place go
        Done,
    };
    State step(State state);
    State readNote();
    State followNote();
    State salvageNote();
    State hiddenExtracts();
    State removeNote();
    State endRecord();
    State pruneStock();
    State removeLeftovers();
    // The next state, or Done once a step failed.
    State then(State next) const { return s_.failure ? State::Done : next; }

    void finishOrUndo(const PendingWork& work);
    void settleFromSalvage(const QString& why);
    void settleHiddenExtract(const QString& temp, const QString& target, bool named);
    QStringList hiddenExtractFiles();
    std::optional<bool> stockHoldsBulk(const QString& bulk, BulkLayout layout) const;
    bool stockHoldsAnyOf(const QByteArray& lines) const;
    bool settleConversion(const QString& bulk, const QString& renamed,
                          std::optional<std::pair<quint64, quint64>> stagingId, QString& error, bool& converted);
    bool pruneSold(QString& error);

    const StockLock& lock_;
    const ExtractorPlaces& places_;
    const QString note_;
    std::optional<PendingWork> work_;
    QString noteError_;  // why the note cannot be read
    SalvagedNote salvaged_;
    Settlement s_;
};

Settlement Settling::run()
{
    State state = State::ReadNote;
    while (state != State::Done) state = step(state);
    return s_;
}

Settling::State Settling::step(State state)
{
    switch (state) {
    case State::ReadNote:
        return readNote();
    case State::FollowNote:
        return followNote();
    case State::SalvageNote:
        return salvageNote();
    case State::HiddenExtracts:
        return hiddenExtracts();
    case State::RemoveNote:
        return removeNote();
    case State::EndRecord:
        return endRecord();
    case State::PruneStock:
        return pruneStock();
    case State::RemoveLeftovers:
        return removeLeftovers();
    case State::Done:
        break;
    }
    return State::Done;
}

Settling::State Settling::readNote()
{
    struct stat st {};
    if (!statOf(note_, st)) return State::HiddenExtracts;
    work_ = ReadPending(note_, noteError_, salvaged_);
    return work_ ? State::FollowNote : State::SalvageNote;
}

Settling::State Settling::followNote()
{
    finishOrUndo(*work_);
    return then(State::HiddenExtracts);
}

Settling::State Settling::salvageNote()
{
    settleFromSalvage(noteError_);
    return then(State::HiddenExtracts);
}

// Extract files that no note answers for any more, and the one a damaged
// note still names.
Settling::State Settling::hiddenExtracts()
{
    QStringList temps = hiddenExtractFiles();
    const QString& named = salvaged_.temp;
    struct stat st {};
    if (HiddenExtractMark(QFileInfo(named).fileName()) && !temps.contains(named) && statOf(named, st) &&
        S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        temps.prepend(named);
    for (const QString& temp : temps) {
        settleHiddenExtract(temp, temp == named ? salvaged_.target : QString(), temp == named);
        if (s_.failure) return State::Done;
    }
    return State::RemoveNote;
}

Settling::State Settling::removeNote()
{
    QString error;
    struct stat st {};
    if (statOf(note_, st) && !RemovePending(note_, error))
        s_.failure = Failure(
            QStringLiteral("The note of a stopped extraction %1 cannot be removed: %2").arg(shown(note_), error));
    return then(State::EndRecord);
}

Settling::State Settling::endRecord()
{
    QString told, error;
    if (!EndRecordsLastLine(places_.extracted, told, error))
        s_.failure = Failure(QStringLiteral("The record of extracted PINs %1 cannot be written: %2")
                                 .arg(shown(places_.extracted), error));
    else if (!told.isEmpty())
        s_.told << told;
    return then(State::PruneStock);
}

// The record keeps the PINs sold from being sold again should this fail.
Settling::State Settling::pruneStock()
{
    QString error;
    if (s_.soldPins > 0 && !pruneSold(error))
        s_.told << QStringLiteral(
                       "The staging file %1 could not be updated (%2); the PINs just extracted are kept from being "
                       "extracted again.")
                       .arg(shown(places_.staging), error);
    return State::RemoveLeftovers;
}

Settling::State Settling::removeLeftovers()
{
    QStringList folders{QFileInfo(places_.staging).absolutePath()};
    if (!places_.extracted.isEmpty() && !folders.contains(QFileInfo(places_.extracted).absolutePath()))
        folders << QFileInfo(places_.extracted).absolutePath();
    QString error;
    for (const QString& folder : folders)
        if (!RemoveLeftovers(folder, error)) {
            s_.failure = Failure(QStringLiteral("A temporary file of a stopped run cannot be removed from %1: %2")
                                     .arg(shown(folder), error));
            break;
        }
    return State::Done;
}

// A note that reads whole: its work is finished or undone as it says.
void Settling::finishOrUndo(const PendingWork& work)
{
    QString error;
    struct stat st {};
    if (const auto* w = std::get_if<PendingExtraction>(&work)) {
        // Its lines at the record's end are its lines, whatever size the note gives.
        if (RecordEndsWith(places_.extracted, w->lines)) {
            // Recorded as extracted: the hidden file is their extract file.
            if (statOf(w->temp, st)) {
                const auto name = PublishExtract(w->temp, w->target, error);
                if (!name) {
                    s_.failure = Failure(QStringLiteral("The extract file of a stopped extraction cannot be put "
                                                        "in place as %1: %2")
                                             .arg(shown(w->target), error));
                    return;
                }
                s_.finishedFile = *name;
            } else {
                // Published before the stop, but the operator was never told;
                // or finished whole, and only its note could not be removed.
                const QString published = publishedName(*w);
                if (!published.isEmpty() && !stockHoldsAnyOf(w->lines)) {
                    s_.told << QStringLiteral(
                                   "The note of an extraction that had finished (%1 Pins in %2) was still there, "
                                   "as it could not be removed then; it was removed now. Nothing else was left to "
                                   "do.")
                                   .arg(QString::number(w->count), shown(published));
                    return;
                }
                s_.finishedFile = published;
                if (s_.finishedFile.isEmpty())
                    s_.told << QStringLiteral(
                                   "An extraction stopped before it had finished recorded its %1 PINs as extracted, "
                                   "but its extract file %2 is gone (it was to be made from %3). Those PINs are in "
                                   "no file: find the file or its copy before they are sold again by hand.")
                                   .arg(w->count)
                                   .arg(shown(w->target), shown(w->temp));
            }
            s_.finishedCount = s_.finishedFile.isEmpty() ? 0 : w->count;
            s_.soldPins += w->count;
        } else if (!RecordTailIsStartOf(places_.extracted, w->recordSize, w->lines) ||
                   // A note from before runs were marked cuts only while its
                   // run's file is there: restored with an older copy, its
                   // lines might be another run's.
                   (w->mark.isEmpty() && RecordSize(places_.extracted) > w->recordSize && !statOf(w->temp, st))) {
            s_.told << QStringLiteral(
                           "The note of a stopped extraction names a size of the record of extracted PINs %1 that "
                           "does not match what the record holds, so the record was left as it stands and the "
                           "extract file was settled by what the record holds.")
                           .arg(shown(places_.extracted));
            settleHiddenExtract(w->temp, w->target, true);
        } else if (!UndoExtraction(lock_, *w, error)) {
            s_.failure = Failure(QStringLiteral("A stopped extraction cannot be taken back: %1").arg(error));
        } else {
            // The operator saw it start: say it made no file.
            s_.told << takenBack(w->count);
        }
        return;
    }
    const auto& c = std::get<PendingConversion>(work);
    bool converted = false;
    const bool oldNameLeft = statOf(c.bulk, st);
    if (!settleConversion(c.bulk, c.renamed, std::pair{c.stagingDevice, c.stagingInode}, error, converted)) {
        s_.failure = Failure(QStringLiteral("The bulk file %1 of a stopped conversion cannot be renamed: %2")
                                 .arg(shown(converted ? c.bulk : c.renamed), error));
        return;
    }
    if (!converted) {
        s_.told << QStringLiteral(
                       "A conversion that was stopped before it had finished has been taken back: the bulk file %1 "
                       "was not converted; convert it again.")
                       .arg(shown(c.bulk));
        return;
    }
    // Its PINs joined the stock: whether it was stopped just after, or told
    // as done and then could not remove its old name or its note, is not
    // known here, so neither is said.
    const QString done =
        QStringLiteral("A conversion had put the PINs of the bulk file %1 in the stock").arg(shown(c.renamed));
    if (statOf(c.bulk, st))
        s_.told << done + QStringLiteral("; %1 is another file now, and was left as it is.").arg(shown(c.bulk));
    else if (oldNameLeft)
        s_.told << done + QStringLiteral("; its old name %1 was still there, and was removed now.").arg(shown(c.bulk));
    else
        s_.told << done + QStringLiteral("; only its note was still there, and was removed now. Nothing else was left "
                                         "to do.");
}

// A note that cannot be read: what it still names, and the files, settle it.
void Settling::settleFromSalvage(const QString& why)
{
    s_.told << QStringLiteral(
                   "The note of a stopped run %1 could not be read: %2%3 The run was settled from the "
                   "files themselves.")
                   .arg(shown(note_), why, why.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."));
    struct stat st {};
    if (!salvaged_.bulk.isEmpty() && !salvaged_.renamed.isEmpty() &&
        (statOf(salvaged_.bulk, st) || statOf(salvaged_.renamed, st))) {
        QString error;
        bool converted = false;
        if (!settleConversion(salvaged_.bulk, salvaged_.renamed, std::nullopt, error, converted)) {
            s_.failure = Failure(QStringLiteral("The bulk file %1 of a stopped conversion cannot be renamed: %2")
                                     .arg(shown(converted ? salvaged_.bulk : salvaged_.renamed), error));
            return;
        }
        s_.told << (converted ? QStringLiteral("The PINs of the bulk file %1 are in the stock.")
                              : QStringLiteral("The bulk file %1 was not converted: convert it again."))
                       .arg(shown(converted ? salvaged_.renamed : salvaged_.bulk));
    } else if (salvaged_.temp.isEmpty()) {
        s_.told << QStringLiteral(
            "Should a bulk file have been converted just then, convert it again: lines "
            "already in the stock are set aside.");
    }
}

// An extract file left under its hidden name with nothing (readable) to say
// what became of it. Only the record's lines that carry its run's mark (the
// mark its name carries) speak for it: the same PINs recorded by another run
// prove nothing of it. Its PINs are sold when the record holds them under
// its mark: it is published. When the record holds only the first of them
// (an append cut short), they are taken out of the record again and it
// goes. When the record holds none of them, it is this stock's only when
// this stock's note names it (`named`): its PINs are still in the stock, or
// sold by another run, and it goes. Any other is left alone: another stock
// (a copy of the program sharing the extract folder) answers for it.
void Settling::settleHiddenExtract(const QString& temp, const QString& target, bool named)
{
    QString error;
    const std::optional<QByteArray> mark = HiddenExtractMark(QFileInfo(temp).fileName());
    QFile f(temp);
    if (!mark || !f.open(QIODevice::ReadOnly)) return;
    QList<ExtractRecord> pins;
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (const auto r = ReadExtractRecord(line)) pins << *r;
    }
    f.close();
    RecordOnDisk record;
    if (!record.load(places_.extracted, *mark, error)) {
        s_.failure = Failure(
            QStringLiteral("The record of extracted PINs %1 cannot be read: %2").arg(shown(places_.extracted), error));
        return;
    }
    QList<qint64> recordedAt;
    QByteArray missing, all;
    for (const ExtractRecord& r : pins) {
        const QByteArray line = RecordLine(r.network.toLatin1(), r.serial, r.pin, *mark);
        all += line;
        const auto it = record.lineAt.constFind(RunLine{r.serial, DigestOfPin(r.pin), *mark});
        if (it != record.lineAt.cend())
            recordedAt << *it;
        else
            missing += line;
    }
    const QString shownTemp = shown(temp);
    if (!recordedAt.isEmpty()) {
        const qint64 first = *std::min_element(recordedAt.cbegin(), recordedAt.cend());
        // What the record holds from there on is this file's, save a cut last line.
        const bool cutShort = !missing.isEmpty() && recordedAt.size() == record.wholeLinesFrom(first);
        if (cutShort) {
            // Written down first: once the record is cut, nothing else would
            // name the hidden file as this stock's should the taking back stop.
            const PendingExtraction w{temp, target, first, all, qint64(pins.size()), *mark};
            if (!WritePending(note_, w, error)) {
                s_.failure = Failure(QStringLiteral("A stopped extraction cannot be taken back: %1 cannot be "
                                                    "written: %2")
                                         .arg(shown(note_), error));
                return;
            }
            if (!UndoExtraction(lock_, w, error)) {
                s_.failure = Failure(QStringLiteral("A stopped extraction cannot be taken back: %1").arg(error));
                return;
            }
            s_.told << takenBack(pins.size());
            return;
        } else {
            // A cut last line is mended first, or the append would make it a
            // whole line that no reader takes.
            QString told;
            if (!missing.isEmpty() && !EndRecordsLastLine(places_.extracted, told, error)) {
                s_.failure = Failure(QStringLiteral("The record of extracted PINs %1 cannot be written: %2")
                                         .arg(shown(places_.extracted), error));
                return;
            }
            if (!told.isEmpty()) s_.told << told;
            qint64 sizeBefore = 0;
            if (!missing.isEmpty() && !AppendToRecord(places_.extracted, missing, sizeBefore, error)) {
                s_.failure = Failure(QStringLiteral("The record of extracted PINs %1 cannot be written: %2")
                                         .arg(shown(places_.extracted), error));
                return;
            }
            const QString folder = QFileInfo(temp).absolutePath();
            // Published before the stop and copied since, perhaps under a
            // name no note tells any more: its bytes do.
            QString name = publishedCopy(temp);
            if (name.isEmpty()) {
                const auto published =
                    PublishExtract(temp, target.isEmpty() ? recoveredName(folder, pins) : target, error);
                if (!published) {
                    s_.failure = Failure(QStringLiteral("The extract file of a stopped extraction %1 cannot be put in "
                                                        "place: %2")
                                             .arg(shownTemp, error));
                    return;
                }
                name = *published;
            } else if (!RemoveSynced(temp, error)) {
                s_.failure =
                    Failure(QStringLiteral("A temporary file of a stopped extraction cannot be removed: %1: %2")
                                .arg(shownTemp, error));
                return;
            }
            s_.told << QStringLiteral(
                           "An extraction that was stopped before it had finished has been completed: "
                           "%1 Pins in %2")
                           .arg(pins.size())
                           .arg(shown(name));
            s_.soldPins += pins.size();
            return;
        }
    }
    if (!named && recordedAt.isEmpty()) {
        s_.leftAlone << QStringLiteral(
                            "The hidden extract file %1 (%2 PINs) is named by no note or record of the stock in %3, so "
                            "it was left as it is: another copy of the extractor sharing the extract folder may "
                            "answer for it. If none does, its run never recorded its PINs (they are in the stock, or "
                            "were sold since by another run), and the file can be deleted.")
                            .arg(shownTemp, QString::number(pins.size()),
                                 shown(QFileInfo(places_.staging).absolutePath()));
        return;
    }
    if (!RemoveSynced(temp, error)) {
        s_.failure = Failure(
            QStringLiteral("A temporary file of a stopped extraction cannot be removed: %1: %2").arg(shownTemp, error));
        return;
    }
    if (!pins.isEmpty()) s_.told << takenBack(pins.size());
}

// The program's hidden files in the dated folders of every extract folder
// this stock wrote to: the one the settings name now, and those it is
// remembered to have written to before. One that is not there now is told,
// at the start: what a stop left in it waits until it is.
QStringList Settling::hiddenExtractFiles()
{
    QStringList out = HiddenExtractFiles(places_.baseFolder);
    for (const QString& earlier : RememberedExtractFolders(places_)) {
        if (QFileInfo(earlier).isDir()) {
            for (const QString& temp : HiddenExtractFiles(earlier))
                if (!out.contains(temp)) out << temp;
            continue;
        }
        s_.leftAlone << QStringLiteral(
                            "The extract folder %1, which extractions from this stock wrote to before, is not there "
                            "now (a drive not mounted?). A file a stopped extraction may have left in it is looked "
                            "at once it is there again.")
                            .arg(shown(earlier));
    }
    return out;
}

// Whether every PIN record of the bulk file stands in the stock (or was
// extracted before, and so was set aside); nothing when the bulk file or the
// record cannot be read.
std::optional<bool> Settling::stockHoldsBulk(const QString& bulk, BulkLayout layout) const
{
    ExtractedSet extracted;
    QString problem;
    TextSource source(bulk);
    if (!source.isOpen() || !extracted.load(places_.extracted, problem)) return std::nullopt;
    QSet<QByteArray> wanted;
    QByteArray line;
    while (source.next(line)) {
        const BulkLineReading read = ReadBulkLine(line, layout);
        if (read.kind != BulkLineReading::Kind::Record) continue;
        const BulkRecord& r = read.record;
        if (extracted.find(r.network, r.serial, DigestOfPin(r.pin)) != ExtractedSet::Seen::Same)
            wanted.insert(r.serial + '\t' + r.pin);
    }
    if (!source.problem().isEmpty()) return std::nullopt;
    TextSource stock(places_.staging, TextSource::Origin::Own);
    while (!wanted.isEmpty() && stock.next(line)) {
        const QByteArray cleaned = CleanLine(line);
        if (const auto f = IsRecord(cleaned) ? SplitRecord(cleaned) : std::nullopt)
            wanted.remove(f->serial + '\t' + f->pin.trimmed());
    }
    return wanted.isEmpty();
}

// Whether the stock still holds a PIN of these record lines under its serial.
bool Settling::stockHoldsAnyOf(const QByteArray& lines) const
{
    QSet<QByteArray> wanted;
    ForEachRecordLine(lines, [&](qsizetype, QByteArrayView line, bool) {
        RecordView v;
        if (ParseRecordLine(line, v) && v.hasPin) wanted.insert(v.serial.toByteArray() + '\t' + DigestText(v.pin));
    });
    TextSource stock(places_.staging, TextSource::Origin::Own);
    QByteArray line;
    while (stock.next(line)) {
        const QByteArray cleaned = CleanLine(line);
        if (const auto f = IsRecord(cleaned) ? SplitRecord(cleaned) : std::nullopt;
            f && wanted.contains(f->serial + '\t' + DigestText(DigestOfPin(f->pin))))
            return true;
    }
    // A stock that cannot be read is taken to hold them: it is pruned then.
    return !stock.problem().isEmpty();
}

// A conversion stopped while its bulk file may have two names: the new name
// stays when the stock holds the file's lines, the old one when it does not.
bool Settling::settleConversion(const QString& bulk, const QString& renamed,
                                std::optional<std::pair<quint64, quint64>> stagingId, QString& error, bool& converted)
{
    struct stat st {};
    converted = stagingId && ::stat(native(places_.staging).constData(), &st) == 0 &&
                quint64(st.st_dev) == stagingId->first && quint64(st.st_ino) == stagingId->second;
    if (!converted) {
        // A stock restored from a copy has another inode: its lines tell.
        const QString file = statOf(bulk, st) ? bulk : renamed;
        const BulkLayout layout = renamed.endsWith(QStringLiteral(".txt")) ? BulkLayout::Txt : BulkLayout::Csv;
        converted = stockHoldsBulk(file, layout).value_or(false);
    }
    return converted ? KeepOnlyUnder(bulk, renamed, error) : KeepOnlyUnder(renamed, bulk, error);
}

// The stock without the PINs the record holds as sold, so that they are not
// left in clear in it until the next extraction; a stock of no other PIN is
// left empty.
bool Settling::pruneSold(QString& error)
{
    if (!QFileInfo::exists(places_.staging)) return true;
    ExtractedSet extracted;
    if (!extracted.load(places_.extracted, error)) return false;
    TextSource stock(places_.staging, TextSource::Origin::Own);
    PrivateFileWriter rest(QFileInfo(places_.staging).absolutePath());
    QByteArray line;
    qint64 keptRecords = 0, dropped = 0;
    while (stock.next(line)) {
        const QByteArray cleaned = CleanLine(line);
        if (IsRecord(cleaned)) {
            const auto f = SplitRecord(cleaned);
            if (f && extracted.find(f->network, f->serial, DigestOfPin(f->pin)) == ExtractedSet::Seen::Same) {
                ++dropped;
                continue;
            }
            ++keptRecords;
        }
        rest.write(line);
        rest.write("\r\n", 2);
    }
    if (!stock.problem().isEmpty()) {
        error = stock.problem();
        return false;
    }
    if (dropped == 0) return true;
    // A stock of no other PIN stays, empty.
    std::optional<PrivateFileWriter> empty;
    if (keptRecords == 0) empty.emplace(QFileInfo(places_.staging).absolutePath());
    PrivateFileWriter& kept = empty ? *empty : rest;
    if (!kept.replace(places_.staging)) {
        error = kept.error();
        return false;
    }
    return true;
}

}  // namespace

QString Settlement::note(bool withLeftAlone) const
{
    QStringList parts;
    if (!finishedFile.isEmpty())
        parts << QStringLiteral(
                     "An extraction that was stopped before it had finished has been completed: %1 Pins "
                     "in %2")
                     .arg(finishedCount)
                     .arg(shown(finishedFile));
    parts << told;
    if (withLeftAlone) parts << leftAlone;
    return parts.join(QStringLiteral("\r\n\r\n"));
}

Settlement Stock::settle(const StockLock& lock) const
{
    Q_ASSERT(lock.locks(*this));
    return Settling(lock).run();
}

}  // namespace lv::extract
