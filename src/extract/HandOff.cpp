#include "extract/HandOff.h"

#include "extract/BulkConversion.h"
#include "extract/ExtractedRecord.h"
#include "extract/Extraction.h"
#include "extract/PrivateFiles.h"
#include "extract/TextSource.h"
#include "loading/PinParsing.h"
#include "platform/SystemText.h"
#include "vouchers/Networks.h"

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

constexpr char kHeader[] = "Larkvane extractor hand-off 1\n";
constexpr qint64 kLargestNumber = qint64(1) << 48;

QByteArray native(const QString& path) { return QFile::encodeName(path); }
QByteArray encoded(const QString& path) { return native(path).toPercentEncoding(); }
QString decoded(const QByteArray& text) { return QFile::decodeName(QByteArray::fromPercentEncoding(text)); }
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

bool statOf(const QString& path, struct stat& st) { return ::lstat(native(path).constData(), &st) == 0; }

bool writeNote(const QString& path, const QByteArray& text, QString& error)
{
    PrivateFileWriter note(QFileInfo(path).absolutePath());
    note.write(text);
    if (!note.isOpen() || !note.replace(path)) {
        error = note.error();
        return false;
    }
    return true;
}

// Reads "name value" lines and one block of bytes, in the order written.
class NoteReader {
public:
    explicit NoteReader(QByteArray text) : text_(std::move(text)) {}
    bool line(const char* name, QByteArray& value)
    {
        const qsizetype end = text_.indexOf('\n', at_);
        if (end < 0) return false;
        const QByteArray l = text_.mid(at_, end - at_);
        const QByteArray prefix = QByteArray(name) + ' ';
        if (!l.startsWith(prefix) && l != name) return false;
        value = l.mid(prefix.size());
        at_ = end + 1;
        return true;
    }
    // A count or a size; a damaged note may hold any number, so one past
    // what a file could hold is refused before anything adds to it.
    bool number(const char* name, qint64& value)
    {
        QByteArray text;
        bool ok = false;
        if (!line(name, text)) return false;
        value = text.toLongLong(&ok);
        return ok && value >= 0 && value <= kLargestNumber;
    }
    bool block(qint64 size, QByteArray& bytes)
    {
        if (size < 0 || size > text_.size() - at_) return false;
        bytes = text_.mid(at_, size);
        at_ += size;
        return true;
    }
    bool atEnd() const { return at_ == text_.size(); }

private:
    QByteArray text_;
    qsizetype at_ = 0;
};

using Pending = std::variant<PendingExtraction, PendingConversion>;

// What a note that cannot be read whole still names, in lines it holds
// whole (a line cut short would name another file).
struct Salvaged {
    QString temp, target, bulk, renamed;
};

Salvaged salvage(const QByteArray& text)
{
    Salvaged s;
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast();  // what follows the last line end
    for (const QByteArray& l : lines) {
        const qsizetype space = l.indexOf(' ');
        if (space <= 0) continue;
        const QByteArray name = l.left(space);
        const QString value = decoded(l.mid(space + 1));
        if (name == "temp" && s.temp.isEmpty()) s.temp = value;
        if (name == "target" && s.target.isEmpty()) s.target = value;
        if (name == "bulk" && s.bulk.isEmpty()) s.bulk = value;
        if (name == "renamed" && s.renamed.isEmpty()) s.renamed = value;
    }
    return s;
}

std::optional<Pending> readNote(const QString& path, QString& error, Salvaged& salvaged)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return std::nullopt;
    }
    const QByteArray text = f.readAll();
    salvaged = salvage(text);
    error = QStringLiteral("it is not a note the extractor wrote.");
    if (!text.startsWith(kHeader)) return std::nullopt;
    NoteReader r(text.mid(qsizetype(sizeof kHeader) - 1));
    QByteArray kind, a, b;
    if (r.line("extraction", kind)) {
        PendingExtraction w;
        qint64 size = 0;
        if (!r.line("temp", a) || !r.line("target", b) || !r.number("record-size", w.recordSize) ||
            !r.number("count", w.count) || !r.number("lines", size) || !r.block(size, w.lines) ||
            !r.line("end", kind) || !r.atEnd() || w.lines.count('\n') != w.count || !w.lines.endsWith('\n'))
            return std::nullopt;
        w.temp = decoded(a);
        w.target = decoded(b);
        error.clear();
        return w;
    }
    if (r.line("conversion", kind)) {
        PendingConversion w;
        QByteArray staging;
        if (!r.line("bulk", a) || !r.line("renamed", b) || !r.line("staging", staging) || !r.line("end", kind) ||
            !r.atEnd())
            return std::nullopt;
        const QList<QByteArray> ids = staging.split(' ');
        bool ok1 = false, ok2 = false;
        if (ids.size() != 2) return std::nullopt;
        w.stagingDevice = ids[0].toULongLong(&ok1);
        w.stagingInode = ids[1].toULongLong(&ok2);
        if (!ok1 || !ok2) return std::nullopt;
        w.bulk = decoded(a);
        w.renamed = decoded(b);
        error.clear();
        return w;
    }
    return std::nullopt;
}

// The name the extract file of `w` was published under: the first of the
// names it could take whose lines are its records (its first and last
// serial, its count); empty when none is.
QString publishedName(const PendingExtraction& w)
{
    const QList<QByteArray> lines = w.lines.split('\n');
    if (w.count <= 0 || lines.size() < 2) return {};
    const QByteArray first = lines.front().left(lines.front().indexOf('\t'));
    const QByteArray last = lines[lines.size() - 2].left(lines[lines.size() - 2].indexOf('\t'));
    const QString stem = w.target.endsWith(QStringLiteral(".txt")) ? w.target.chopped(4) : w.target;
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? w.target : QStringLiteral("%1 (%2).txt").arg(stem).arg(n);
        QFile f(name);
        if (!f.exists()) break;
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> records = f.readAll().split('\n');
        // Each record ends in CR LF, so the last piece is empty.
        if (records.size() == w.count + 1 && records.front().contains(first) && records[w.count - 1].contains(last))
            return name;
    }
    return {};
}

// Two files hold the same bytes: a file and its copy (a hard link split by a
// copy that did not keep links).
bool sameBytes(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size()) return false;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(1 << 16);
        if (x.isEmpty() || x != fb.read(x.size())) return false;
    }
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool unlinkSynced(const QString& path, QString& error)
{
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT) {
        error = SystemText(errno);
        return false;
    }
    SyncFolder(QFileInfo(path).absolutePath());
    return true;
}

// ---- Settling from the files themselves ----

// The record as it stands on disk, for settling: each whole line's serial
// and digest, by where it starts.
struct RecordOnDisk {
    QByteArray bytes;
    QHash<QByteArray, qint64> lineAt;  // "serial<TAB>digest" -> the line's first byte
    qsizetype wholeEnd = 0;            // the end of the last whole line
    qint64 wholeLines = 0;
    bool load(const QString& path, QString& error)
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
            const qsizetype tab = line.indexOf('\t');
            if (tab > 0) lineAt.insert(line.first(std::min(line.size(), tab + 33)).toByteArray(), at);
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
            sameBytes(f.absoluteFilePath(), temp))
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

// An extract file left under its hidden name with nothing (readable) to say
// what became of it. Its PINs are sold when the record holds them: it is
// published. When the record holds only the first of them (an append cut
// short), they are taken out of the record again and it goes. When the
// record holds none of them, it is this stock's only when this stock's note
// names it (`named`): its PINs are still in the stock and it goes. Any
// other is left alone: another stock (a copy of the program sharing the
// extract folder) answers for it.
void settleHiddenExtract(const ExtractorPlaces& places, const QString& temp, const QString& target, bool named,
                         Settlement& s)
{
    QString error;
    QFile f(temp);
    if (!f.open(QIODevice::ReadOnly)) return;
    QList<ExtractRecord> pins;
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (const auto r = ReadExtractRecord(line)) pins << *r;
    }
    f.close();
    RecordOnDisk record;
    if (!record.load(places.extracted, error)) {
        s.failure = Failure(
            QStringLiteral("The record of extracted PINs %1 cannot be read: %2").arg(shown(places.extracted), error));
        return;
    }
    QList<qint64> recordedAt;
    QByteArray missing, all;
    for (const ExtractRecord& r : pins) {
        const QByteArray line = RecordLine(r.network.toLatin1(), r.serial, r.pin);
        all += line;
        const auto it = record.lineAt.constFind(line.left(r.serial.size() + 33));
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
            const PendingExtraction w{temp, target, first, all, qint64(pins.size())};
            if (!WritePending(PendingFile(places), w, error) || !UndoExtraction(places, w)) {
                s.failure =
                    Failure(QStringLiteral("A stopped extraction cannot be taken back: %1 or %2 cannot be changed.")
                                .arg(shown(places.extracted), shownTemp));
                return;
            }
            s.told << takenBack(pins.size());
            return;
        } else {
            // A cut last line is mended first, or the append would make it a
            // whole line that no reader takes.
            QString told;
            if (!missing.isEmpty() && !EndRecordsLastLine(places.extracted, told, error)) {
                s.failure = Failure(QStringLiteral("The record of extracted PINs %1 cannot be written: %2")
                                        .arg(shown(places.extracted), error));
                return;
            }
            if (!told.isEmpty()) s.told << told;
            qint64 sizeBefore = 0;
            if (!missing.isEmpty() && !AppendToRecord(places.extracted, missing, sizeBefore, error)) {
                s.failure = Failure(QStringLiteral("The record of extracted PINs %1 cannot be written: %2")
                                        .arg(shown(places.extracted), error));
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
                    s.failure = Failure(QStringLiteral("The extract file of a stopped extraction %1 cannot be put in "
                                                       "place: %2")
                                            .arg(shownTemp, error));
                    return;
                }
                name = *published;
            } else if (!unlinkSynced(temp, error)) {
                s.failure = Failure(QStringLiteral("A temporary file of a stopped extraction cannot be removed: %1: %2")
                                        .arg(shownTemp, error));
                return;
            }
            s.told << QStringLiteral(
                          "An extraction that was stopped before it had finished has been completed: "
                          "%1 Pins in %2")
                          .arg(pins.size())
                          .arg(shown(name));
            s.soldPins += pins.size();
            return;
        }
    }
    if (!named && recordedAt.isEmpty()) {
        s.told << QStringLiteral(
                      "The hidden extract file %1 (%2 PINs) is named by no note or record of the stock in %3, so it "
                      "was left as it is: another copy of the extractor sharing the extract folder may answer "
                      "for it.")
                      .arg(shownTemp)
                      .arg(pins.size())
                      .arg(shown(QFileInfo(places.staging).absolutePath()));
        return;
    }
    if (!unlinkSynced(temp, error)) {
        s.failure = Failure(
            QStringLiteral("A temporary file of a stopped extraction cannot be removed: %1: %2").arg(shownTemp, error));
        return;
    }
    if (!pins.isEmpty())
        s.told << takenBack(pins.size());
}

// The program's hidden files in the dated extract folders.
QStringList hiddenExtracts(const ExtractorPlaces& places)
{
    QStringList out;
    if (places.baseFolder.isEmpty()) return out;
    const QDir base(places.baseFolder);
    for (const QString& day : base.entryList({QStringLiteral("Extract-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = base.filePath(day);
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (!IsTempName(name)) continue;
            const QString path = folder + QLatin1Char('/') + name;
            struct stat st {};
            // Only the program's own files: never through a link, never another user's.
            if (statOf(path, st) && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) out << path;
        }
    }
    return out;
}

// Whether every PIN record of the bulk file stands in the stock (or was
// extracted before, and so was set aside); nothing when the bulk file or the
// record cannot be read.
std::optional<bool> stockHoldsBulk(const QString& bulk, BulkLayout layout, const ExtractorPlaces& places)
{
    ExtractedSet extracted;
    QString problem;
    TextSource source(bulk);
    if (!source.isOpen() || !extracted.load(places.extracted, problem)) return std::nullopt;
    QSet<QByteArray> wanted;
    QByteArray line;
    while (source.next(line)) {
        const auto t = layout == BulkLayout::Csv ? CsvRule(line) : TxtRule(line);
        if (!t) continue;
        for (const QByteArray& piece : t->split('\n')) {
            const QByteArray cleaned = CleanLine(piece.endsWith('\r') ? piece.chopped(1) : piece);
            const auto f = IsRecord(cleaned) ? SplitRecord(cleaned) : std::nullopt;
            if (f && extracted.find(f->network, f->serial, DigestOfPin(f->pin)) != ExtractedSet::Seen::Same)
                wanted.insert(f->serial + '\t' + f->pin.trimmed());
        }
    }
    if (!source.problem().isEmpty()) return std::nullopt;
    TextSource stock(places.staging, TextSource::Origin::Own);
    while (!wanted.isEmpty() && stock.next(line)) {
        const QByteArray cleaned = CleanLine(line);
        if (const auto f = IsRecord(cleaned) ? SplitRecord(cleaned) : std::nullopt)
            wanted.remove(f->serial + '\t' + f->pin.trimmed());
    }
    return wanted.isEmpty();
}

// A conversion stopped while its bulk file may have two names: the new name
// stays when the stock holds the file's lines, the old one when it does not.
bool settleConversion(const ExtractorPlaces& places, const QString& bulk, const QString& renamed,
                      std::optional<std::pair<quint64, quint64>> stagingId, QString& error, bool& converted)
{
    struct stat st {};
    converted = stagingId && ::stat(native(places.staging).constData(), &st) == 0 &&
                quint64(st.st_dev) == stagingId->first && quint64(st.st_ino) == stagingId->second;
    if (!converted) {
        // A stock restored from a copy has another inode: its lines tell.
        const QString file = statOf(bulk, st) ? bulk : renamed;
        const BulkLayout layout = renamed.endsWith(QStringLiteral(".txt")) ? BulkLayout::Txt : BulkLayout::Csv;
        converted = stockHoldsBulk(file, layout, places).value_or(false);
    }
    return converted ? KeepOnlyUnder(bulk, renamed, error) : KeepOnlyUnder(renamed, bulk, error);
}

}  // namespace

bool KeepOnlyUnder(const QString& from, const QString& to, QString& error)
{
    struct stat f {
    }, t{};
    if (!statOf(from, f)) return true;
    if (statOf(to, t)) {
        if (!sameFile(f, t) && !sameBytes(from, to)) return true;
        return unlinkSynced(from, error);
    }
    bool existed = false;
    if (!RenameNoReplace(from, to, existed, error)) return existed;
    SyncFolder(QFileInfo(to).absolutePath());
    return true;
}

std::optional<ExtractRecord> ReadExtractRecord(const QByteArray& record)
{
    QString network;
    if (record.startsWith("VORNAS2.scratch1.create,"))
        network = QStringLiteral("GLO");
    else if (!record.contains(','))
        network = QStringLiteral("MTN");
    else {
        const QList<QByteArray> fields = record.split(',');
        if (fields.size() < 3) return std::nullopt;
        network = fields[2].size() == 10 ? QStringLiteral("ETISALAT") : QStringLiteral("AIRTEL");
    }
    QString denom;
    const auto v = ParseUnit(network, QString::fromLatin1(record), denom);
    if (!v || v->serial.isEmpty()) return std::nullopt;
    return ExtractRecord{v->serial.toLatin1(), QString(v->pin).remove(QLatin1Char('-')).toLatin1(),
                         NetworkChoiceOf(network), v->denom};
}

QString PendingFile(const ExtractorPlaces& places)
{
    return QFileInfo(places.extracted).absolutePath() + QStringLiteral("/aPins.pending");
}

bool WritePending(const QString& path, const PendingExtraction& w, QString& error)
{
    QByteArray text = kHeader;
    text += "extraction\ntemp " + encoded(w.temp) + "\ntarget " + encoded(w.target) + "\nrecord-size " +
            QByteArray::number(w.recordSize) + "\ncount " + QByteArray::number(w.count) + "\nlines " +
            QByteArray::number(w.lines.size()) + '\n';
    text += w.lines;
    text += "end\n";
    return writeNote(path, text, error);
}

bool WritePending(const QString& path, const PendingConversion& w, QString& error)
{
    QByteArray text = kHeader;
    text += "conversion\nbulk " + encoded(w.bulk) + "\nrenamed " + encoded(w.renamed) + "\nstaging " +
            QByteArray::number(w.stagingDevice) + ' ' + QByteArray::number(w.stagingInode) + "\nend\n";
    return writeNote(path, text, error);
}

bool RemovePending(const QString& path, QString& error) { return unlinkSynced(path, error); }

std::optional<QString> PublishExtract(const QString& temp, const QString& target, QString& error)
{
    struct stat t {};
    if (!statOf(temp, t)) {
        error = SystemText(errno);
        return std::nullopt;
    }
    const QString folder = QFileInfo(target).absolutePath();
    const QString stem = target.endsWith(QStringLiteral(".txt")) ? target.chopped(4) : target;
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? target : QStringLiteral("%1 (%2).txt").arg(stem).arg(n);
        struct stat e {};
        if (statOf(name, e)) {
            if (!sameFile(e, t) && !sameBytes(name, temp)) continue;
            // Published already; only the hidden name was left.
            if (!unlinkSynced(temp, error)) return std::nullopt;
            return name;
        }
        bool existed = false;
        if (RenameNoReplace(temp, name, existed, error)) {
            SyncFolder(folder);
            return name;
        }
        if (!existed) return std::nullopt;
    }
    error = QStringLiteral("no free name was found in %1.").arg(shown(folder));
    return std::nullopt;
}

bool UndoExtraction(const ExtractorPlaces& places, const PendingExtraction& w)
{
    QString error;
    const qint64 size = RecordSize(places.extracted);
    if (size < 0) return false;
    // Only the note's own lines are ever cut: a note naming another size
    // (damaged, or restored with an older copy) must not erase a PIN sold.
    if (!RecordTailIsStartOf(places.extracted, w.recordSize, w.lines)) return false;
    if (size > w.recordSize && !CutRecord(places.extracted, w.recordSize, error)) return false;
    if (!unlinkSynced(w.temp, error)) return false;
    return RemovePending(PendingFile(places), error);
}

QString Settlement::note() const
{
    QStringList parts;
    if (!finishedFile.isEmpty())
        parts << QStringLiteral(
                     "An extraction that was stopped before it had finished has been completed: %1 Pins "
                     "in %2")
                     .arg(finishedCount)
                     .arg(shown(finishedFile));
    parts << told;
    return parts.join(QStringLiteral("\r\n\r\n"));
}

namespace {

// A note that reads whole: its work is finished or undone as it says.
void settleNote(const ExtractorPlaces& places, const Pending& work, Settlement& s)
{
    QString error;
    struct stat st {};
    if (const auto* w = std::get_if<PendingExtraction>(&work)) {
        // Its lines at the record's end are its lines, whatever size the note gives.
        if (RecordEndsWith(places.extracted, w->lines)) {
            // Recorded as extracted: the hidden file is their extract file.
            if (statOf(w->temp, st)) {
                const auto name = PublishExtract(w->temp, w->target, error);
                if (!name) {
                    s.failure = Failure(QStringLiteral("The extract file of a stopped extraction cannot be put "
                                                       "in place as %1: %2")
                                            .arg(shown(w->target), error));
                    return;
                }
                s.finishedFile = *name;
            } else {
                // Published before the stop, but the operator was never told.
                s.finishedFile = publishedName(*w);
                if (s.finishedFile.isEmpty())
                    s.told << QStringLiteral(
                                  "An extraction stopped before it had finished recorded its %1 PINs as extracted, "
                                  "but its extract file %2 is gone (it was to be made from %3). Those PINs are in "
                                  "no file: find the file or its copy before they are sold again by hand.")
                                  .arg(w->count)
                                  .arg(shown(w->target), shown(w->temp));
            }
            s.finishedCount = s.finishedFile.isEmpty() ? 0 : w->count;
            s.soldPins += w->count;
        } else if (!RecordTailIsStartOf(places.extracted, w->recordSize, w->lines)) {
            s.told << QStringLiteral(
                          "The note of a stopped extraction names a size of the record of extracted PINs %1 that "
                          "does not match what the record holds, so the record was left as it stands and the "
                          "extract file was settled by what the record holds.")
                          .arg(shown(places.extracted));
            settleHiddenExtract(places, w->temp, w->target, true, s);
        } else if (!UndoExtraction(places, *w)) {
            s.failure = Failure(QStringLiteral("A stopped extraction cannot be taken back: %1 or %2 cannot be "
                                               "changed.")
                                    .arg(shown(places.extracted), shown(w->temp)));
        } else {
            // The operator saw it start: say it made no file.
            s.told << takenBack(w->count);
        }
        return;
    }
    const auto& c = std::get<PendingConversion>(work);
    bool converted = false;
    if (!settleConversion(places, c.bulk, c.renamed, std::pair{c.stagingDevice, c.stagingInode}, error, converted)) {
        s.failure = Failure(QStringLiteral("The bulk file %1 of a stopped conversion cannot be renamed: %2")
                                .arg(shown(converted ? c.bulk : c.renamed), error));
        return;
    }
    s.told << (converted ? QStringLiteral("A conversion that was stopped before it had finished has been completed: "
                                          "the PINs of the bulk file %1 are in the stock.")
                               .arg(shown(c.renamed))
                         : QStringLiteral("A conversion that was stopped before it had finished has been taken back: "
                                          "the bulk file %1 was not converted; convert it again.")
                               .arg(shown(c.bulk)));
}

// A note that cannot be read: what it still names, and the files, settle it.
void settleDamagedNote(const ExtractorPlaces& places, const QString& note, const QString& why, const Salvaged& salvaged,
                       Settlement& s)
{
    s.told << QStringLiteral(
                  "The note of a stopped run %1 could not be read: %2%3 The run was settled from the "
                  "files themselves.")
                  .arg(shown(note), why, why.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."));
    struct stat st {};
    if (!salvaged.bulk.isEmpty() && !salvaged.renamed.isEmpty() &&
        (statOf(salvaged.bulk, st) || statOf(salvaged.renamed, st))) {
        QString error;
        bool converted = false;
        if (!settleConversion(places, salvaged.bulk, salvaged.renamed, std::nullopt, error, converted)) {
            s.failure = Failure(QStringLiteral("The bulk file %1 of a stopped conversion cannot be renamed: %2")
                                    .arg(shown(converted ? salvaged.bulk : salvaged.renamed), error));
            return;
        }
        s.told << (converted ? QStringLiteral("The PINs of the bulk file %1 are in the stock.")
                             : QStringLiteral("The bulk file %1 was not converted: convert it again."))
                      .arg(shown(converted ? salvaged.renamed : salvaged.bulk));
    } else if (salvaged.temp.isEmpty()) {
        s.told << QStringLiteral(
            "Should a bulk file have been converted just then, convert it again: lines "
            "already in the stock are set aside.");
    }
}

// The stock without the PINs the record holds as sold, so that they are not
// left in clear in it until the next extraction; a stock of no other PIN goes.
bool pruneStock(const ExtractorPlaces& places, QString& error)
{
    if (!QFileInfo::exists(places.staging)) return true;
    ExtractedSet extracted;
    if (!extracted.load(places.extracted, error)) return false;
    TextSource stock(places.staging, TextSource::Origin::Own);
    PrivateFileWriter rest(QFileInfo(places.staging).absolutePath());
    QByteArray line;
    qint64 kept = 0, dropped = 0;
    while (stock.next(line)) {
        const QByteArray cleaned = CleanLine(line);
        if (IsRecord(cleaned)) {
            const auto f = SplitRecord(cleaned);
            if (f && extracted.find(f->network, f->serial, DigestOfPin(f->pin)) == ExtractedSet::Seen::Same) {
                ++dropped;
                continue;
            }
            ++kept;
        }
        rest.write(line);
        rest.write("\r\n", 2);
    }
    if (!stock.problem().isEmpty()) {
        error = stock.problem();
        return false;
    }
    if (dropped == 0) return true;
    if (kept == 0) {
        if (::unlink(native(places.staging).constData()) != 0 && errno != ENOENT) {
            error = SystemText(errno);
            return false;
        }
        SyncFolder(QFileInfo(places.staging).absolutePath());
        return true;
    }
    if (!rest.replace(places.staging)) {
        error = rest.error();
        return false;
    }
    return true;
}

}  // namespace

Settlement SettleStoppedWork(const ExtractorPlaces& places)
{
    Settlement s;
    const QString note = PendingFile(places);
    QString error;
    Salvaged salvaged;
    struct stat st {};
    if (statOf(note, st)) {
        if (const auto work = readNote(note, error, salvaged))
            settleNote(places, *work, s);
        else
            settleDamagedNote(places, note, error, salvaged, s);
        if (s.failure) return s;
    }
    // Extract files that no note answers for any more.
    QStringList temps = hiddenExtracts(places);
    if (IsTempName(QFileInfo(salvaged.temp).fileName()) && !temps.contains(salvaged.temp) &&
        statOf(salvaged.temp, st) && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        temps.prepend(salvaged.temp);
    for (const QString& temp : temps) {
        settleHiddenExtract(places, temp, temp == salvaged.temp ? salvaged.target : QString(), temp == salvaged.temp,
                            s);
        if (s.failure) return s;
    }
    if (statOf(note, st) && !RemovePending(note, error)) {
        s.failure = Failure(
            QStringLiteral("The note of a stopped extraction %1 cannot be removed: %2").arg(shown(note), error));
        return s;
    }
    QString told;
    if (!EndRecordsLastLine(places.extracted, told, error)) {
        s.failure = Failure(QStringLiteral("The record of extracted PINs %1 cannot be written: %2")
                                .arg(shown(places.extracted), error));
        return s;
    }
    if (!told.isEmpty()) s.told << told;
    // The record keeps them from being sold again should this fail.
    if (s.soldPins > 0 && !pruneStock(places, error))
        s.told << QStringLiteral(
                      "The staging file %1 could not be updated (%2); the PINs just extracted are kept from being "
                      "extracted again.")
                      .arg(shown(places.staging), error);
    // Copies of stock or of extracts that a stopped run had not put in place.
    QStringList folders{QFileInfo(places.staging).absolutePath()};
    if (!places.extracted.isEmpty() && !folders.contains(QFileInfo(places.extracted).absolutePath()))
        folders << QFileInfo(places.extracted).absolutePath();
    for (const QString& folder : folders)
        if (!RemoveLeftovers(folder, error)) {
            s.failure = Failure(QStringLiteral("A temporary file of a stopped run cannot be removed from %1: %2")
                                    .arg(shown(folder), error));
            return s;
        }
    return s;
}

}  // namespace lv::extract
