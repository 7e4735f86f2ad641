/*
 * Writes and reads aPins.pending, the note of one extraction or conversion in progress, and
 * carries out the file moves that note describes. WritePending builds the note's text and
 * writeNote puts it in place through a PrivateFileWriter. ReadPending parses the note back with
 * NoteReader, and salvage pulls out whatever names survive in a note that fails to parse.
 * PublishExtract, KeepOnlyUnder and UndoExtraction finish or reverse the moves, and each treats a
 * step already done as done, so they can be run again after a stop. Removals and renames sync the
 * folder that held the name.
 */
#include "extract/PendingMoves.h"

#include "extract/ExtractedRecord.h"
#include "extract/PrivateFiles.h"
#include "extract/Stock.h"
#include "platform/SystemText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace lv::extract {

namespace {

// Notes of the first kind carry no run's mark; they are still read.
constexpr char kHeader[] = "Larkvane extractor hand-off 2\n";
constexpr char kUnmarkedHeader[] = "Larkvane extractor hand-off 1\n";
const QString kHiddenExtractPrefix = QStringLiteral(".larkvane-run-");
// 2^48 is the bound NoteReader::number puts on any count or size it reads back.
constexpr qint64 kLargestNumber = qint64(1) << 48;

QByteArray native(const QString& path) { return QFile::encodeName(path); }
QByteArray encoded(const QString& path) { return native(path).toPercentEncoding(); }
QString decoded(const QByteArray& text) { return QFile::decodeName(QByteArray::fromPercentEncoding(text)); }
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

bool statOf(const QString& path, struct stat& st) { return ::lstat(native(path).constData(), &st) == 0; }

// The text is written under a temporary name in the note's own folder and then put in place by
// replace(). A reader therefore finds the old note or the new one.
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
    // Takes the next line only when it is `name` followed by a space, or `name` alone. On a
    // mismatch the position stays put, so the caller can try another name. For the bare line
    // "end", mid(4) of a three-byte line gives an empty value.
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
        // The size comes from the note itself, so it is checked against the bytes still left
        // before any are taken.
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

// Only lines ending in '\n' are used, and for each name the first occurrence wins. A line with no
// space, or one that starts with a space, names nothing.
SalvagedNote salvage(const QByteArray& text)
{
    SalvagedNote s;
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

}  // namespace

std::optional<PendingWork> ReadPending(const QString& path, QString& error, SalvagedNote& salvaged)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return std::nullopt;
    }
    const QByteArray text = f.readAll();
    salvaged = salvage(text);
    // Set before parsing so that every refusal below returns this text; a successful parse clears
    // it.
    error = QStringLiteral("it is not a note the extractor wrote.");
    const bool marked = text.startsWith(kHeader);
    if (!marked && !text.startsWith(kUnmarkedHeader)) return std::nullopt;
    // Both headers have the same length, so one offset skips whichever header was found.
    NoteReader r(text.mid(qsizetype(sizeof kHeader) - 1));
    QByteArray kind, a, b;
    if (r.line("extraction", kind)) {
        PendingExtraction w;
        qint64 size = 0;
        // The block must hold exactly `count` lines and end with a line end, so a note whose block
        // is empty is refused. "end" must be the last line, with nothing after it.
        if ((marked && (!r.line("mark", w.mark) || !IsRunMark(w.mark))) || !r.line("temp", a) || !r.line("target", b) ||
            !r.number("record-size", w.recordSize) || !r.number("count", w.count) || !r.number("lines", size) ||
            !r.block(size, w.lines) || !r.line("end", kind) || !r.atEnd() || w.lines.count('\n') != w.count ||
            !w.lines.endsWith('\n'))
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
        // The staging line is "device inode"; for example, "2049 131" gives device 2049 and inode
        // 131. Anything other than two numbers is refused.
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

bool SameBytes(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    // Files of different sizes differ, and neither is read.
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size()) return false;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(1 << 16);
        // An empty read ends the loop on a read failure instead of spinning. Each chunk of up to
        // 64 KiB must match the same stretch of `b`.
        if (x.isEmpty() || x != fb.read(x.size())) return false;
    }
    return true;
}

bool RemoveSynced(const QString& path, QString& error)
{
    // A name that is already gone counts as removed, and the folder is still synced.
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT) {
        error = SystemText(errno);
        return false;
    }
    SyncFolder(QFileInfo(path).absolutePath());
    return true;
}

namespace {

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

bool KeepOnlyUnder(const QString& from, const QString& to, QString& error)
{
    struct stat f {
    }, t{};
    // Nothing at `from` means it was already moved or removed.
    if (!statOf(from, f)) return true;
    if (statOf(to, t)) {
        // A different file with different bytes at `to` is left alone, and so is `from`.
        if (!sameFile(f, t) && !SameBytes(from, to)) return true;
        return RemoveSynced(from, error);
    }
    bool existed = false;
    // When the rename fails because `to` appeared in the meantime, that file is left alone and the
    // call succeeds. Any other failure returns false with the error.
    if (!RenameNoReplace(from, to, existed, error)) return existed;
    SyncFolder(QFileInfo(to).absolutePath());
    return true;
}

QString HiddenExtractPath(const QString& folder, QByteArrayView mark)
{
    return folder + QLatin1Char('/') + kHiddenExtractPrefix + QString::fromLatin1(mark);
}

std::optional<QByteArray> HiddenExtractMark(const QString& fileName)
{
    // The run prefix is tested first, since it also begins with the older temporary-file prefix
    // that IsTempName matches.
    if (fileName.startsWith(kHiddenExtractPrefix)) {
        const QByteArray mark = fileName.mid(kHiddenExtractPrefix.size()).toLatin1();
        if (IsRunMark(mark)) return mark;
        return std::nullopt;
    }
    if (IsTempName(fileName)) return QByteArray();
    return std::nullopt;
}

QStringList HiddenExtractFiles(const QString& baseFolder)
{
    QStringList out;
    if (baseFolder.isEmpty()) return out;
    const QDir base(baseFolder);
    for (const QString& day : base.entryList({QStringLiteral("Extract-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = base.filePath(day);
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (!HiddenExtractMark(name)) continue;
            const QString path = folder + QLatin1Char('/') + name;
            struct stat st {};
            // lstat does not follow links, so a link never counts as a regular file here. Files
            // owned by other accounts are skipped as well.
            if (statOf(path, st) && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) out << path;
        }
    }
    return out;
}

QString PendingFile(const ExtractorPlaces& places)
{
    return QFileInfo(places.extracted).absolutePath() + QStringLiteral("/aPins.pending");
}

bool WritePending(const QString& path, const PendingExtraction& w, QString& error)
{
    // A run from before marks (its hidden file's name carries none) is
    // written down as that version wrote it: a "mark" line without one would
    // not be read back.
    QByteArray text = w.mark.isEmpty() ? kUnmarkedHeader : kHeader;
    text += "extraction\n";
    if (!w.mark.isEmpty()) text += "mark " + w.mark + '\n';
    text += "temp " + encoded(w.temp) + "\ntarget " + encoded(w.target) + "\nrecord-size " +
            QByteArray::number(w.recordSize) + "\ncount " + QByteArray::number(w.count) + "\nlines " +
            QByteArray::number(w.lines.size()) + '\n';
    text += w.lines;
    text += "end\n";
    return writeNote(path, text, error);
}

bool WritePending(const QString& path, const PendingConversion& w, QString& error)
{
    // A conversion note always takes the marked header; it has no mark line to leave out.
    QByteArray text = kHeader;
    text += "conversion\nbulk " + encoded(w.bulk) + "\nrenamed " + encoded(w.renamed) + "\nstaging " +
            QByteArray::number(w.stagingDevice) + ' ' + QByteArray::number(w.stagingInode) + "\nend\n";
    return writeNote(path, text, error);
}

bool RemovePending(const QString& path, QString& error) { return RemoveSynced(path, error); }

std::optional<QString> PublishExtract(const QString& temp, const QString& target, QString& error)
{
    struct stat t {};
    // The identity of `temp` is taken first, so a candidate name that already holds the same file
    // is recognised below.
    if (!statOf(temp, t)) {
        error = SystemText(errno);
        return std::nullopt;
    }
    const QString folder = QFileInfo(target).absolutePath();
    // For example, target "Day.txt" gives "Day (2).txt", then "Day (3).txt". A target without
    // ".txt" keeps its whole name as the stem and still gets ".txt" after the number.
    const QString stem = target.endsWith(QStringLiteral(".txt")) ? target.chopped(4) : target;
    for (int n = 1; n < 10000; ++n) {
        // At once: a name holding "%1" stays as it is.
        const QString name = n == 1 ? target : QStringLiteral("%1 (%2).txt").arg(stem, QString::number(n));
        struct stat e {};
        if (statOf(name, e)) {
            if (!sameFile(e, t) && !SameBytes(name, temp)) continue;
            // Published already; only the hidden name was left.
            if (!RemoveSynced(temp, error)) return std::nullopt;
            return name;
        }
        bool existed = false;
        if (RenameNoReplace(temp, name, existed, error)) {
            SyncFolder(folder);
            return name;
        }
        // Only a name taken in the meantime moves the search on to the next number; any other
        // rename failure ends it.
        if (!existed) return std::nullopt;
    }
    error = QStringLiteral("no free name was found in %1.").arg(shown(folder));
    return std::nullopt;
}

bool UndoExtraction(const StockLock& lock, const PendingExtraction& w, QString& error)
{
    const ExtractorPlaces& places = lock.places();
    QString why;
    const auto failed = [&](const QString& file, const QString& text) {
        error = QStringLiteral("%1 cannot be changed: %2").arg(shown(file), text);
        return false;
    };
    // A negative size is a failure reported through errno.
    const qint64 size = RecordSize(places.extracted);
    if (size < 0) return failed(places.extracted, SystemText(errno));
    // Only the note's own lines are ever cut: a note naming another size
    // (damaged, or restored with an older copy) must not erase a PIN sold.
    if (!RecordTailIsStartOf(places.extracted, w.recordSize, w.lines))
        return failed(places.extracted, QStringLiteral("its end is not the extraction's own lines."));
    // The record is cut back to the note's recordSize only when it has grown past that size.
    if (size > w.recordSize && !CutRecord(places.extracted, w.recordSize, why)) return failed(places.extracted, why);
    if (!RemoveSynced(w.temp, why)) return failed(w.temp, why);
    // The note is removed last. If any earlier step fails, the note remains, and the next start
    // undoes the extraction again.
    if (!RemovePending(PendingFile(places), why)) return failed(PendingFile(places), why);
    return true;
}

}  // namespace lv::extract
