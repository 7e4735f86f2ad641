#include "extract/ExtractedRecord.h"

#include "extract/PrivateFiles.h"
#include "extract/TextSource.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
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

QString systemText(int err) { return QString::fromLocal8Bit(std::strerror(err ? err : EIO)); }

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

QByteArray RecordLine(QByteArrayView serial, QByteArrayView pin)
{
    QByteArray line;
    line.reserve(serial.size() + 34);
    line += serial;
    line += '\t';
    line += DigestText(DigestOfPin(pin));
    line += '\n';
    return line;
}

bool ReadRecord(const QString& path,
                const std::function<void(qint64, const QByteArray&, std::optional<PinDigest>)>& each, QString& problem)
{
    problem.clear();
    if (!QFileInfo::exists(path)) return true;
    TextSource source(path);
    if (!source.isOpen()) {
        problem = source.problem();
        return false;
    }
    QByteArray line;
    while (source.next(line)) {
        if (line.isEmpty()) continue;
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0) {
            each(source.lineNumber(), line, std::nullopt);
            continue;
        }
        const auto digest = DigestFromText(QByteArrayView(line).sliced(tab + 1));
        if (!digest) {
            problem = QStringLiteral("Line %1 of %2 is not a line of the record.").arg(source.lineNumber()).arg(path);
            return false;
        }
        each(source.lineNumber(), line.left(tab), digest);
    }
    problem = source.problem();
    return problem.isEmpty();
}

bool ExtractedSet::load(const QString& path, QString& problem)
{
    return ReadRecord(
        path,
        [this](qint64, const QByteArray& serial, std::optional<PinDigest> pin) {
            serials.insert(serial);
            if (pin) pins.insert(*pin);
        },
        problem);
}

bool AppendToRecord(const QString& path, const QByteArray& lines, qint64& sizeBefore, QString& error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = systemText(errno);
        return false;
    }
    sizeBefore = ::lseek(fd, 0, SEEK_END);
    qsizetype done = 0;
    bool ok = sizeBefore >= 0;
    int err = ok ? 0 : errno;
    while (ok && done < lines.size()) {
        const ssize_t n = ::write(fd, lines.constData() + done, static_cast<size_t>(lines.size() - done));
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
        error = systemText(err);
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
    if (!f.open(QIODevice::ReadOnly) || f.size() != at + lines.size() || !f.seek(at)) return false;
    return f.read(lines.size()) == lines;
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
        error = systemText(errno);
        return false;
    }
    const bool ok = ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
    if (!ok) error = systemText(errno);
    ::close(fd);
    return ok;
}

}  // namespace lv::extract
