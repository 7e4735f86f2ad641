#include "extract/ExtractedRecord.h"

#include "extract/PrivateFiles.h"
#include "extract/TextSource.h"
#include "platform/SystemText.h"
#include "vouchers/Networks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lv::extract {

namespace {

// A fixed key: the digests must be the same in every run and every shop.
constexpr unsigned char kPinKey[crypto_shorthash_siphashx24_KEYBYTES] = {'l', 'a', 'r', 'k', 'v', 'a', 'n', 'e',
                                                                         '-', 'p', 'i', 'n', 's', '-', 'v', '1'};

QByteArrayView trimmedBlanks(QByteArrayView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.sliced(b, e - b);
}

quint64 load64(const unsigned char* p)
{
    quint64 v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

PinDigest DigestOfPin(QByteArrayView pin)
{
    const QByteArrayView t = trimmedBlanks(pin);
    unsigned char out[crypto_shorthash_siphashx24_BYTES];
    crypto_shorthash_siphashx24(out, reinterpret_cast<const unsigned char*>(t.data()),
                                static_cast<unsigned long long>(t.size()), kPinKey);
    return PinDigest{load64(out), load64(out + 8)};
}

// Never stored, so the quickest hash the process has will do.
quint64 SerialHash(QByteArrayView serial) { return qHashBits(serial.data(), size_t(serial.size()), 0); }

QByteArray DigestText(const PinDigest& d)
{
    QByteArray bytes(16, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<char>(d.high >> (56 - 8 * i));
        bytes[8 + i] = static_cast<char>(d.low >> (56 - 8 * i));
    }
    return bytes.toHex();
}

std::optional<PinDigest> DigestFromText(QByteArrayView text)
{
    if (text.size() != 32) return std::nullopt;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    const QByteArray bytes = QByteArray::fromHex(text.toByteArray());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    return PinDigest{load64(p), load64(p + 8)};
}

QByteArray NetworkKey(QByteArrayView field)
{
    QByteArray name;
    name.reserve(field.size());
    for (char c : field)
        if (static_cast<unsigned char>(c) > ' ') name += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    if (const Network* n = FindBulkNetwork(QString::fromLatin1(name))) return n->choice.toLatin1();
    return name;
}

QByteArray NewRunMark()
{
    QByteArray bytes(8, Qt::Uninitialized);
    const quint64 n = QRandomGenerator::system()->generate64();
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(n >> (8 * i));
    return bytes.toHex();
}

bool IsRunMark(QByteArrayView text)
{
    if (text.size() != 16) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

QByteArray RecordLine(QByteArrayView network, QByteArrayView serial, QByteArrayView pin, QByteArrayView mark)
{
    QByteArray line;
    line.reserve(serial.size() + 64);
    line += serial;
    line += '\t';
    line += DigestText(DigestOfPin(pin));
    line += '\t';
    line += NetworkKey(network);
    if (!mark.isEmpty()) {
        line += '\t';
        line += mark;
    }
    line += '\n';
    return line;
}

namespace {

// One line of the record without its end; false when it is none.
bool parseRecordLine(const QByteArray& line, RecordEntry& e)
{
    const QList<QByteArray> parts = line.split('\t');
    if (parts.size() > 4) return false;
    e.serial = parts[0];
    e.pin.reset();
    e.network.clear();
    e.mark.clear();
    if (parts.size() == 1) return true;
    e.pin = DigestFromText(parts[1]);
    if (!e.pin) return false;
    if (parts.size() >= 3) {
        e.network = parts[2];
        if (e.network.isEmpty()) return false;
    }
    if (parts.size() == 4) {
        e.mark = parts[3];
        if (!IsRunMark(e.mark)) return false;
    }
    return true;
}

}  // namespace

bool ReadRecord(const QString& path, const std::function<void(const RecordEntry&)>& each, QString& problem)
{
    problem.clear();
    if (!QFileInfo::exists(path)) return true;
    TextSource source(path, TextSource::Origin::Own);
    if (!source.isOpen()) {
        problem = source.problem();
        return false;
    }
    QByteArray line;
    RecordEntry e;
    while (source.next(line)) {
        if (line.isEmpty()) continue;
        e.line = source.lineNumber();
        if (!parseRecordLine(line, e)) {
            problem = QStringLiteral("Line %1 of %2 is not a line of the record.").arg(e.line).arg(path);
            return false;
        }
        each(e);
    }
    problem = source.problem();
    return problem.isEmpty();
}

bool ExtractedSet::load(const QString& path, QString& problem)
{
    return ReadRecord(
        path, [this](const RecordEntry& e) { add(e); }, problem);
}

void ExtractedSet::add(const RecordEntry& e)
{
    serials_.emplace(e.serial, Recorded{e.network, e.pin});
    if (e.pin) pins_.emplace(*e.pin, e.serial);
}

ExtractedSet::Seen ExtractedSet::find(QByteArrayView network, const QByteArray& serial, const PinDigest& pin) const
{
    Seen seen = Seen::No;
    const auto [from, to] = serials_.equal_range(serial);
    if (from != to) {
        const QByteArray key = NetworkKey(network);
        for (auto it = from; it != to; ++it) {
            if (!it->second.network.isEmpty() && it->second.network != key) continue;
            if (!it->second.pin || *it->second.pin == pin) return Seen::Same;
            if (seen != Seen::Clash) seen = it->second.network.isEmpty() ? Seen::OlderLineClash : Seen::Clash;
        }
    }
    if (const auto it = pins_.find(pin); it != pins_.end()) return it->second == serial ? Seen::Same : Seen::Clash;
    return seen;
}

bool AppendToRecord(const QString& path, const QByteArray& lines, qint64& sizeBefore, QString& error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = SystemText(errno);
        return false;
    }
    sizeBefore = ::lseek(fd, 0, SEEK_END);
    bool ok = sizeBefore >= 0;
    int err = ok ? 0 : errno;
    // An append starts on a line of its own, also after a record cut short.
    char last = '\n';
    QByteArray text;
    if (ok && sizeBefore > 0 && ::pread(fd, &last, 1, sizeBefore - 1) == 1 && last != '\n' && last != '\r') text = "\n";
    text += lines;
    qsizetype done = 0;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, static_cast<size_t>(text.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            ok = false;
        } else {
            done += n;
        }
    }
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        error = SystemText(err);
        if (sizeBefore >= 0 && ::ftruncate(fd, sizeBefore) == 0) (void)::fsync(fd);
    }
    ::close(fd);
    // A record made just now needs its name kept as well.
    if (ok && sizeBefore == 0) SyncFolder(QFileInfo(path).absolutePath());
    return ok;
}

bool RecordEndsWith(const QString& path, qint64 at, const QByteArray& lines)
{
    QFile f(path);
    // Compared without adding: `at` may come from a damaged note.
    if (at < 0 || !f.open(QIODevice::ReadOnly) || f.size() < lines.size() || f.size() - lines.size() != at ||
        !f.seek(at))
        return false;
    return f.read(lines.size()) == lines;
}

bool RecordEndsWith(const QString& path, const QByteArray& lines)
{
    QFile f(path);
    if (lines.isEmpty() || !f.open(QIODevice::ReadOnly) || f.size() < lines.size() || !f.seek(f.size() - lines.size()))
        return false;
    return f.read(lines.size()) == lines;
}

bool RecordTailIsStartOf(const QString& path, qint64 at, const QByteArray& lines)
{
    QFile f(path);
    if (!f.exists()) return true;
    if (at < 0 || !f.open(QIODevice::ReadOnly)) return false;
    if (f.size() <= at) return true;
    // An append after a line cut short starts with the end it gave that line.
    if (f.size() - at > lines.size() + 1 || !f.seek(at)) return false;
    QByteArray tail = f.readAll();
    if (tail.startsWith('\n') && !lines.startsWith('\n')) tail.remove(0, 1);
    return lines.startsWith(tail);
}

void ForEachRecordLine(QByteArrayView bytes,
                       const std::function<void(qsizetype start, QByteArrayView line, bool ended)>& each)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = at;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
        if (end == bytes.size()) {
            each(at, bytes.sliced(at), false);
            return;
        }
        each(at, bytes.sliced(at, end - at), true);
        at = end + 1;
        if (bytes[end] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
    }
}

bool EndRecordsLastLine(const QString& path, QString& told, QString& error)
{
    told.clear();
    QFile f(path);
    if (!f.exists() || f.size() == 0) return true;
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    const QByteArray all = f.readAll();
    f.close();
    qsizetype start = -1;
    QByteArray tail;
    ForEachRecordLine(all, [&](qsizetype at, QByteArrayView line, bool ended) {
        if (!ended) {
            start = at;
            tail = line.toByteArray();
        }
    });
    if (start < 0) return true;
    const QList<QByteArray> parts = tail.split('\t');
    const auto digest = parts.size() >= 2 && parts.size() <= 4 ? DigestFromText(parts[1]) : std::nullopt;
    QByteArray ended;
    if (digest) {
        // Only the end was lost, or part of the network or the mark: a
        // network the extractor does not write may be cut, and then the
        // serial and its whole digest stand for every network; a cut mark is
        // dropped, and the line then proves no run's work.
        const QByteArray network = parts.size() >= 3 ? parts[2] : QByteArray();
        const Network* known = FindBulkNetwork(QString::fromLatin1(network));
        const bool networkWhole =
            !network.isEmpty() && (parts.size() == 4 || (known && known->choice.toLatin1() == network));
        ended = parts[0] + '\t' + DigestText(*digest);
        if (networkWhole) ended += '\t' + network;
        if (networkWhole && parts.size() == 4 && IsRunMark(parts[3])) ended += '\t' + parts[3];
        ended += '\n';
    } else {
        // Whatever follows the serial may be cut; a serial without a tab may
        // be cut too, and is kept all the same: a PIN sold twice costs more
        // than a serial that matches nothing.
        const qsizetype tab = tail.indexOf('\t');
        const QByteArray serial = tab < 0 ? tail : tail.left(tab);
        ended = serial + '\n';
        told = QStringLiteral(
                   "The last line of the record of extracted PINs %1 was cut short (by a stop or a copy). Its "
                   "serial %2%3 stays recorded as extracted, for every network.")
                   .arg(QDir::toNativeSeparators(path), QString::fromLatin1(serial),
                        tab < 0 ? QStringLiteral(" (perhaps cut short too)") : QString());
    }
    PrivateFileWriter out(QFileInfo(path).absolutePath());
    out.write(all.constData(), start);
    out.write(ended);
    if (!out.replace(path)) {
        error = out.error();
        told.clear();
        return false;
    }
    return true;
}

qint64 RecordSize(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) return st.st_size;
    return errno == ENOENT ? 0 : -1;
}

bool CutRecord(const QString& path, qint64 size, QString& error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT && size == 0) return true;
        error = SystemText(errno);
        return false;
    }
    const bool ok = ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
    if (!ok) error = SystemText(errno);
    ::close(fd);
    return ok;
}

}  // namespace lv::extract
