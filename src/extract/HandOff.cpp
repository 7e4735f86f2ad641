#include "extract/HandOff.h"

#include "extract/ExtractedRecord.h"
#include "extract/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace lv::extract {

namespace {

constexpr char kHeader[] = "Larkvane extractor hand-off 1\n";

QString systemText(int err) { return QString::fromLocal8Bit(std::strerror(err ? err : EIO)); }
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
    bool number(const char* name, qint64& value)
    {
        QByteArray text;
        bool ok = false;
        if (!line(name, text)) return false;
        value = text.toLongLong(&ok);
        return ok && value >= 0;
    }
    bool block(qint64 size, QByteArray& bytes)
    {
        if (size < 0 || at_ + size > text_.size()) return false;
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

std::optional<Pending> readNote(const QString& path, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return std::nullopt;
    }
    const QByteArray text = f.readAll();
    error = QStringLiteral("it is not a note the extractor wrote.");
    if (!text.startsWith(kHeader)) return std::nullopt;
    NoteReader r(text.mid(qsizetype(sizeof kHeader) - 1));
    QByteArray kind, a, b;
    if (r.line("extraction", kind)) {
        PendingExtraction w;
        qint64 size = 0;
        if (!r.line("temp", a) || !r.line("target", b) || !r.number("record-size", w.recordSize) ||
            !r.number("count", w.count) || !r.number("lines", size) || !r.block(size, w.lines) ||
            !r.line("end", kind) || !r.atEnd())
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

}  // namespace

bool KeepOnlyUnder(const QString& from, const QString& to, QString& error)
{
    struct stat f {
    }, t{};
    if (!statOf(from, f)) return true;
    if (statOf(to, t)) {
        if (f.st_dev != t.st_dev || f.st_ino != t.st_ino) return true;
        if (::unlink(native(from).constData()) != 0 && errno != ENOENT) {
            error = systemText(errno);
            return false;
        }
        SyncFolder(QFileInfo(from).absolutePath());
        return true;
    }
    bool existed = false;
    if (!RenameNoReplace(from, to, existed, error)) return existed;
    SyncFolder(QFileInfo(to).absolutePath());
    return true;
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

bool RemovePending(const QString& path, QString& error)
{
    if (::unlink(native(path).constData()) != 0) {
        if (errno == ENOENT) return true;
        error = systemText(errno);
        return false;
    }
    SyncFolder(QFileInfo(path).absolutePath());
    return true;
}

std::optional<QString> PublishExtract(const QString& temp, const QString& target, QString& error)
{
    struct stat t {};
    if (!statOf(temp, t)) {
        error = systemText(errno);
        return std::nullopt;
    }
    const QString folder = QFileInfo(target).absolutePath();
    const QString stem = target.endsWith(QStringLiteral(".txt")) ? target.chopped(4) : target;
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? target : QStringLiteral("%1 (%2).txt").arg(stem).arg(n);
        struct stat e {};
        if (statOf(name, e)) {
            if (e.st_dev != t.st_dev || e.st_ino != t.st_ino) continue;
            // Linked already; only the hidden name was left.
            if (::unlink(native(temp).constData()) != 0 && errno != ENOENT) {
                error = systemText(errno);
                return std::nullopt;
            }
            SyncFolder(folder);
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
    if (size > w.recordSize && !CutRecord(places.extracted, w.recordSize, error)) return false;
    if (::unlink(native(w.temp).constData()) != 0 && errno != ENOENT) return false;
    SyncFolder(QFileInfo(w.temp).absolutePath());
    return RemovePending(PendingFile(places), error);
}

QString Settlement::note() const
{
    if (finishedFile.isEmpty()) return {};
    return QStringLiteral("An extraction that was stopped before it had finished has been completed: %1 Pins in %2")
        .arg(finishedCount)
        .arg(shown(finishedFile));
}

Settlement SettleStoppedWork(const ExtractorPlaces& places)
{
    Settlement s;
    const QString note = PendingFile(places);
    QString error;
    struct stat st {};
    if (statOf(note, st)) {
        const auto work = readNote(note, error);
        if (!work) {
            s.failure = Failure(QStringLiteral("The note of a stopped extraction %1 cannot be read: %2 Nothing "
                                               "was changed.")
                                    .arg(shown(note), error));
            return s;
        }
        if (const auto* w = std::get_if<PendingExtraction>(&*work)) {
            if (RecordEndsWith(places.extracted, w->recordSize, w->lines)) {
                // Recorded as extracted: the hidden file is their extract file.
                if (statOf(w->temp, st)) {
                    const auto name = PublishExtract(w->temp, w->target, error);
                    if (!name) {
                        s.failure = Failure(QStringLiteral("The extract file of a stopped extraction cannot be put "
                                                           "in place as %1: %2")
                                                .arg(shown(w->target), error));
                        return s;
                    }
                    s.finishedFile = *name;
                } else {
                    // Published before the stop, but the operator was never told.
                    s.finishedFile = publishedName(*w);
                }
                s.finishedCount = s.finishedFile.isEmpty() ? 0 : w->count;
            } else if (!UndoExtraction(places, *w)) {
                s.failure = Failure(QStringLiteral("A stopped extraction cannot be taken back: %1 or %2 cannot be "
                                                   "changed.")
                                        .arg(shown(places.extracted), shown(w->temp)));
                return s;
            }
        } else {
            const auto& c = std::get<PendingConversion>(*work);
            const bool converted = ::stat(native(places.staging).constData(), &st) == 0 &&
                                   quint64(st.st_dev) == c.stagingDevice && quint64(st.st_ino) == c.stagingInode;
            const bool ok =
                converted ? KeepOnlyUnder(c.bulk, c.renamed, error) : KeepOnlyUnder(c.renamed, c.bulk, error);
            if (!ok) {
                s.failure = Failure(QStringLiteral("The bulk file %1 of a stopped conversion cannot be renamed: %2")
                                        .arg(shown(converted ? c.bulk : c.renamed), error));
                return s;
            }
        }
        if (!RemovePending(note, error)) {
            s.failure = Failure(
                QStringLiteral("The note of a stopped extraction %1 cannot be removed: %2").arg(shown(note), error));
            return s;
        }
    }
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

Settlement SettleOnStart(const ExtractorPlaces& places)
{
    FolderLock lock(QFileInfo(places.staging).absolutePath());
    if (!lock.held()) return {};
    return SettleStoppedWork(places);
}

}  // namespace lv::extract
