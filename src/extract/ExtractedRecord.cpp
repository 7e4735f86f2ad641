#include "extract/ExtractedRecord.h"

#include "extract/PrivateFiles.h"
#include "extract/TextSource.h"
#include "platform/SystemText.h"
#include "vouchers/Networks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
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
    quint64 half[2] = {0, 0};
    for (qsizetype i = 0; i < 32; ++i) {
        const char c = text[i];
        int nibble;
        if (c >= '0' && c <= '9')
            nibble = c - '0';
        else if (c >= 'a' && c <= 'f')
            nibble = c - 'a' + 10;
        else
            return std::nullopt;
        half[i / 16] = (half[i / 16] << 4) | quint64(nibble);
    }
    return PinDigest{half[0], half[1]};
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
    return RecordLineOf(serial, DigestOfPin(pin), NetworkKey(network), mark);
}

QByteArray RecordLineOf(QByteArrayView serial, const std::optional<PinDigest>& pin, QByteArrayView networkKey,
                        QByteArrayView mark)
{
    QByteArray line;
    line.reserve(serial.size() + networkKey.size() + mark.size() + 40);
    line += serial;
    // A field the reader would refuse empty is left out, with those after it.
    if (pin) {
        line += '\t';
        line += DigestText(*pin);
        if (!networkKey.isEmpty()) {
            line += '\t';
            line += networkKey;
            if (!mark.isEmpty()) {
                line += '\t';
                line += mark;
            }
        }
    }
    line += '\n';
    return line;
}

namespace {

// A record line cut at its tabs: the serial, then the digest, the network
// and the mark as far as the line has them. The one cut of the line's
// fields, for its reader and for mending a line a stop cut short.
struct RecordFields {
    QByteArrayView part[4];
    int count = 0;
    bool tooMany = false;  // a fifth field: no line of the record
};

RecordFields cutRecordLine(QByteArrayView line)
{
    RecordFields f;
    for (qsizetype from = 0;;) {
        const qsizetype tab = line.indexOf('\t', from);
        if (f.count == 4) {
            f.tooMany = true;
            return f;
        }
        f.part[f.count++] = line.sliced(from, (tab < 0 ? line.size() : tab) - from);
        if (tab < 0) return f;
        from = tab + 1;
    }
}

}  // namespace

bool ParseRecordLine(QByteArrayView line, RecordView& v)
{
    const RecordFields f = cutRecordLine(line);
    if (f.tooMany) return false;
    const int n = f.count;
    const QByteArrayView* parts = f.part;
    v.serial = parts[0];
    v.hasPin = false;
    v.network = {};
    v.mark = {};
    if (n == 1) return true;
    const auto digest = DigestFromText(parts[1]);
    if (!digest) return false;
    v.hasPin = true;
    v.pin = *digest;
    if (n >= 3) {
        v.network = parts[2];
        if (v.network.isEmpty()) return false;
    }
    if (n == 4) {
        v.mark = parts[3];
        if (!IsRunMark(v.mark)) return false;
    }
    return true;
}

bool ScanRecord(const QString& path, const std::function<void(const RecordView&)>& each, QString& problem)
{
    problem.clear();
    if (!QFileInfo::exists(path)) return true;
    TextSource source(path, TextSource::Origin::Own);
    if (!source.isOpen()) {
        problem = source.problem();
        return false;
    }
    QByteArray line;
    RecordView v;
    while (source.next(line)) {
        if (line.isEmpty()) continue;
        v.line = source.lineNumber();
        if (!ParseRecordLine(line, v)) {
            problem = QStringLiteral("Line %1 of %2 is not a line of the record.").arg(v.line).arg(path);
            return false;
        }
        each(v);
    }
    problem = source.problem();
    return problem.isEmpty();
}

namespace {

RecordEntry entryOf(const RecordView& v)
{
    RecordEntry e;
    e.line = v.line;
    e.serial = v.serial.toByteArray();
    if (v.hasPin) e.pin = v.pin;
    e.network = v.network.toByteArray();
    e.mark = v.mark.toByteArray();
    return e;
}

}  // namespace

bool ReadRecord(const QString& path, const std::function<void(const RecordEntry&)>& each, QString& problem)
{
    return ScanRecord(
        path, [&](const RecordView& v) { each(entryOf(v)); }, problem);
}

bool ExtractedSet::load(const QString& path, QString& problem)
{
    return ScanRecord(
        path, [this](const RecordView& v) { add(entryOf(v)); }, problem);
}

bool ExtractedSet::loadFor(const QString& path, const std::vector<quint64>& serialHashes,
                           const std::vector<quint64>& pinLows, QString& problem)
{
    return ScanRecord(
        path,
        [&](const RecordView& v) {
            // find() looks a line up by its serial and by its PIN: a line
            // sharing neither with any line asked about answers nothing.
            if (std::binary_search(serialHashes.cbegin(), serialHashes.cend(), SerialHash(v.serial)) ||
                (v.hasPin && std::binary_search(pinLows.cbegin(), pinLows.cend(), v.pin.low)))
                add(entryOf(v));
        },
        problem);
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
    // An append after a line cut short starts with the end it gave that
    // line; a power cut may leave bytes no line holds (NUL) after what was
    // written, or in its place, but no whole line.
    if (f.size() - at > lines.size() + 1 + (1 << 24) || !f.seek(at)) return false;
    QByteArray tail = f.readAll();
    if (tail.startsWith('\n') && !lines.startsWith('\n')) tail.remove(0, 1);
    const QByteArrayView written = WithoutCutEnd(tail);
    if (QByteArrayView(tail).sliced(written.size()).contains('\n')) return false;
    return lines.startsWith(written);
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

QByteArrayView WithoutCutEnd(QByteArrayView tail)
{
    for (qsizetype i = 0; i < tail.size(); ++i) {
        const auto c = static_cast<unsigned char>(tail[i]);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return tail.first(i);
    }
    return tail;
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
    // Only the last line is looked at: the record may hold millions.
    const qint64 size = f.size();
    qint64 start = size;
    QByteArray cut;
    bool found = false;
    while (start > 0 && !found) {
        const qint64 n = std::min<qint64>(start, 1 << 16);
        QByteArray block;
        if (!f.seek(start - n) || (block = f.read(n)).size() != n) {
            error = f.errorString();
            return false;
        }
        qsizetype end = block.size();
        while (end > 0 && block[end - 1] != '\n' && block[end - 1] != '\r') --end;
        found = end > 0;
        cut.prepend(block.sliced(end));
        start -= n - end;
    }
    if (cut.isEmpty()) return true;
    // A power cut during an append may leave NUL bytes (or others no line
    // holds) where the line was to stand: they go, whatever they are.
    const QByteArray garbage = cut.sliced(WithoutCutEnd(cut).size());
    const QByteArray tail = cut.first(cut.size() - garbage.size());
    QByteArray ended;
    const RecordFields parts = cutRecordLine(tail);
    const auto digest = parts.count >= 2 && !parts.tooMany ? DigestFromText(parts.part[1]) : std::nullopt;
    if (tail.isEmpty()) {
        told = QStringLiteral(
                   "The record of extracted PINs %1 ended in %2 byte(s) that are no line (left by a power cut or a "
                   "stop); they were removed.")
                   .arg(QDir::toNativeSeparators(path), QString::number(garbage.size()));
    } else if (digest) {
        // Only the end was lost, or part of the network or the mark: a
        // network the extractor does not write may be cut, and then the
        // serial and its whole digest stand for every network; a cut mark is
        // dropped, and the line then proves no run's work.
        const QByteArrayView network = parts.count >= 3 ? parts.part[2] : QByteArrayView();
        const Network* known = FindBulkNetwork(QString::fromLatin1(network));
        const bool networkWhole =
            !network.isEmpty() && (parts.count == 4 || (known && known->choice.toLatin1() == network));
        const bool markWhole = networkWhole && parts.count == 4 && IsRunMark(parts.part[3]);
        ended = RecordLineOf(parts.part[0], digest, networkWhole ? network : QByteArrayView(),
                             markWhole ? parts.part[3] : QByteArrayView());
    } else {
        // Whatever follows the serial may be cut; a serial without a tab may
        // be cut too, and is kept all the same: a PIN sold twice costs more
        // than a serial that matches nothing.
        const QByteArrayView serial = parts.part[0];
        ended = RecordLineOf(serial, std::nullopt);
        told = QStringLiteral(
                   "The last line of the record of extracted PINs %1 was cut short (by a stop or a copy). Its "
                   "serial %2%3 stays recorded as extracted, for every network.")
                   .arg(QDir::toNativeSeparators(path), QString::fromLatin1(serial),
                        parts.count == 1 ? QStringLiteral(" (perhaps cut short too)") : QString());
    }
    // The record is replaced whole, its lines before the cut one copied as they are.
    PrivateFileWriter out(QFileInfo(path).absolutePath());
    if (!f.seek(0)) {
        error = f.errorString();
        return false;
    }
    for (qint64 copied = 0; copied < start;) {
        const QByteArray block = f.read(std::min<qint64>(start - copied, 1 << 20));
        if (block.isEmpty()) {
            error = f.errorString();
            return false;
        }
        out.write(block);
        copied += block.size();
    }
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
