#include "platform/SettingsKeptValues.h"

#include "platform/DurableFile.h"
#include "platform/SettingsLockedWrite.h"
#include "platform/SystemText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace lv::Settings::detail {

namespace {

// The settings of a kept file's text, in order. Every line counts, ending at
// LF, CRLF or CR, the last one also without an end: the program puts the
// kept file in place whole, so none of its lines is ever cut short, and a
// last line without an end is a hand edit's. Nothing, with `why` set, when
// the text is not the settings grammar.
std::optional<QList<Setting>> KeptSettings(const QByteArray& bytes, const QString& name, QString& why)
{
    const IniFile kept = Parse(bytes, name);
    if (!kept.error.isEmpty()) {
        why = kept.error;
        return std::nullopt;
    }
    QList<Setting> r;
    for (const IniLine& l : kept.lines)
        if (l.kind == IniLine::Kind::Setting && l.general) r.append({l.key, l.value});
    return r;
}

}  // namespace

KeptFile::KeptFile(const QString& path, Mode mode) : path_(KeptPathOf(path))
{
    const QByteArray name = QFile::encodeName(path_);
    const int flags = mode == Mode::Append ? O_RDONLY | O_CREAT : O_RDONLY;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        fd_ = ::open(name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kPrivateMode);
        if (fd_ < 0) {
            if (errno != ENOENT || mode == Mode::Append) fail();
            return;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            error_ = QStringLiteral("%1 is not a file.").arg(QDir::toNativeSeparators(path_));
            return;
        }
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() > deadline) {
                fail();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Replaced by another program, or emptied and removed by the
        // settings' writer, while this waited: what is written now must
        // go to the file the name holds.
        struct stat named {};
        if (::fstat(fd_, &st) == 0 && st.st_nlink > 0 && ::lstat(name.constData(), &named) == 0 &&
            named.st_dev == st.st_dev && named.st_ino == st.st_ino)
            return;
        ::close(fd_);
        fd_ = -1;
    }
}

KeptFile::~KeptFile()
{
    if (fd_ >= 0) ::close(fd_);
}

std::optional<QList<Setting>> KeptFile::read(QString& why)
{
    QByteArray bytes;
    if (!readAll(bytes)) {
        why = SystemText(errno);
        return std::nullopt;
    }
    return KeptSettings(bytes, QDir::toNativeSeparators(path_), why);
}

bool KeptFile::append(const QList<Setting>& settings, QByteArray* before)
{
    QByteArray held;
    if (!readAll(held)) return fail();
    const IniFile kept = Parse(held, QDir::toNativeSeparators(path_));
    if (!kept.error.isEmpty()) {
        error_ = kept.error;
        return false;
    }
    // In the line end the file has, and after a last line that has none.
    QByteArray end = "\n";
    for (const IniLine& l : kept.lines)
        if (!l.end.isEmpty()) {
            end = l.end.toUtf8();
            break;
        }
    QByteArray bytes = held;
    if (!kept.lines.isEmpty() && kept.lines.last().end.isEmpty()) bytes += end;
    for (const Setting& s : settings) bytes += (s.key + QLatin1Char('=') + WriteValue(s.value)).toUtf8() + end;
    if (before) *before = held;
    return replaceWith(bytes);
}

void KeptFile::putBack(const QByteArray& before)
{
    if (replaceWith(before)) return;
    qWarning().noquote()
        << QStringLiteral("%1 cannot be put back as it was: %2").arg(QDir::toNativeSeparators(path_), error_);
}

void KeptFile::remove()
{
    if (::unlink(QFile::encodeName(path_).constData()) == 0)
        SyncFolder(QFileInfo(path_).absolutePath());
    else
        qWarning().noquote() << QStringLiteral("%1 cannot be removed: %2; what it holds is written again.")
                                    .arg(QDir::toNativeSeparators(path_), SystemText(errno));
}

bool KeptFile::readAll(QByteArray& bytes) const
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.append(buffer, n);
    }
}

bool KeptFile::replaceWith(const QByteArray& bytes)
{
    const QString folder = QFileInfo(path_).absolutePath();
    QString why;
    const QString temp = TempNameOf(path_).freshPath(folder, why);
    if (temp.isEmpty()) {
        error_ = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), why);
        return false;
    }
    const QByteArray tempName = QFile::encodeName(temp);
    const int fd = ::open(tempName.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateMode);
    if (fd < 0) return fail();
    const auto undo = [&] {
        const int err = errno;
        ::unlink(tempName.constData());
        ::close(fd);
        errno = err;
        return fail();
    };
    // Locked, the temporary file is another writer's to the cleaner of those a kill left behind.
    struct stat held {};
    struct stat named {};
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return undo();
    if (::fstat(fd, &held) != 0 || ::lstat(tempName.constData(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev) {
        ::close(fd);
        error_ = QStringLiteral("%1 was taken away while it was being written.").arg(QDir::toNativeSeparators(temp));
        return false;
    }
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return undo();
        at += n;
    }
    if (::fsync(fd) != 0) return undo();
    if (::rename(tempName.constData(), QFile::encodeName(path_).constData()) != 0) return undo();
    SyncFolder(folder);
    ::close(fd_);
    fd_ = fd;
    return true;
}

bool KeptFile::fail()
{
    error_ = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path_), SystemText(errno));
    return false;
}

// The values kept for the settings file at `file`, read without its lock
// (it is only ever replaced whole); empty when there are none or they cannot be read.
QList<Setting> KeptValues(const QString& file)
{
    const QString kept = KeptPathOf(WherePath(file));
    if (!QFileInfo(kept).isFile()) return {};
    QFile f(kept);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString why;
    return KeptSettings(f.readAll(), QDir::toNativeSeparators(kept), why).value_or(QList<Setting>());
}

}  // namespace lv::Settings::detail
