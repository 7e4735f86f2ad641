#include "platform/DurableFile.h"

#include "platform/SystemText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lv {

namespace {

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

constexpr int kTempLetters = 6;
// Writes reach the system in pieces this large.
constexpr qsizetype kBufferSize = 1 << 18;
// A new temporary name taken from under the writer before it could lock it
// (a cleaner's mistake) is given up for another this many times.
constexpr int kTempAttempts = 10;

bool IsNameLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

bool TempName::matches(const QString& fileName) const
{
    if (fileName.size() != prefix.size() + kTempLetters + suffix.size() || !fileName.startsWith(prefix) ||
        !fileName.endsWith(suffix))
        return false;
    for (qsizetype i = prefix.size(); i < prefix.size() + kTempLetters; ++i)
        if (!IsNameLetter(fileName[i].unicode())) return false;
    return true;
}

QString TempName::freshPath(const QString& folder, QString& error) const
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (;;) {
        QString name = prefix;
        for (int i = 0; i < kTempLetters; ++i)
            name += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
        const QString path = folder + QLatin1Char('/') + name + suffix;
        struct stat st {};
        if (::lstat(Native(path).constData(), &st) == 0) continue;
        if (errno == ENOENT) return path;
        // Another name would meet the same refusal: no right to the folder,
        // no folder, a name too long.
        error = SystemText(errno);
        return {};
    }
}

DurableFile::DurableFile(const QString& folder, const TempName& name, mode_t mode)
{
    const QByteArray suffix = Native(name.suffix);
    for (int attempt = 0; attempt < kTempAttempts && fd_ < 0 && !failed(); ++attempt) {
        QByteArray pattern = Native(folder + QLatin1Char('/') + name.prefix + QStringLiteral("XXXXXX") + name.suffix);
        // Never an existing file; the mode is set below, whatever the umask.
        const int fd = ::mkostemps(pattern.data(), int(suffix.size()), O_CLOEXEC);
        if (fd < 0) {
            fail(errno);
            return;
        }
        open(QFile::decodeName(pattern), fd, mode);
    }
    if (fd_ < 0 && !failed()) fail(ENOENT);
}

DurableFile::DurableFile(const QString& path, AtPath, mode_t mode)
{
    const int fd = ::open(Native(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        fail(errno);
        return;
    }
    open(path, fd, mode);
    if (fd_ < 0 && !failed()) fail(ENOENT);
}

void DurableFile::open(const QString& path, int fd, mode_t mode)
{
    fd_ = fd;
    temp_ = path;
    while (::flock(fd_, LOCK_EX) != 0)
        if (errno != EINTR) {
            fail(errno);
            return;
        }
    // A cleaner may have taken the new name away before the lock was held:
    // then the name is no longer ours to write, nor to remove.
    struct stat held {};
    struct stat named {};
    if (::fstat(fd_, &held) != 0 || ::lstat(Native(path).constData(), &named) != 0 || !SameFile(held, named)) {
        ::close(fd_);
        fd_ = -1;
        temp_.clear();
        return;
    }
    if (::fchmod(fd_, mode) != 0) fail(errno);
}

// Forwards to the writer: its buffer, its size and its first failure.
class DurableFile::Device : public QIODevice {
public:
    explicit Device(DurableFile& file) : file_(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        file_.write(data, length);
        if (!file_.failed()) return length;
        setErrorString(file_.error());
        return -1;
    }

private:
    DurableFile& file_;
};

QIODevice& DurableFile::device()
{
    if (!device_) device_ = std::make_unique<Device>(*this);
    return *device_;
}

DurableFile::~DurableFile()
{
    // Removed while still locked, so that no cleaner sees it unheld.
    if (!temp_.isEmpty()) ::unlink(Native(temp_).constData());
    if (fd_ >= 0) ::close(fd_);
}

void DurableFile::fail(int err)
{
    if (error_.isEmpty()) error_ = SystemText(err);
}

bool DurableFile::setOwner(uid_t owner, gid_t group, QString& why)
{
    if (fd_ < 0) {
        why = SystemText(EBADF);
        return false;
    }
    if (::fchown(fd_, owner, group) == 0 || ::fchown(fd_, static_cast<uid_t>(-1), group) == 0) return true;
    why = SystemText(errno);
    return false;
}

namespace {

// Writes all of `data` to `fd`; 0, or the error that stopped it.
int WriteAll(int fd, const char* data, qsizetype length)
{
    for (qsizetype done = 0; done < length;) {
        const ssize_t n = ::write(fd, data + done, static_cast<size_t>(length - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno ? errno : EIO;
        // Nothing written and no reason given: the disk has no room.
        if (n == 0) return ENOSPC;
        done += n;
    }
    return 0;
}

}  // namespace

bool DurableFile::flushBuffer()
{
    const int err = WriteAll(fd_, buffer_.constData(), buffer_.size());
    buffer_.clear();
    if (err) fail(err);
    return !err;
}

void DurableFile::write(const char* data, qsizetype length)
{
    if (!isOpen() || failed() || length <= 0) return;
    if (buffer_.size() + length > kBufferSize && !flushBuffer()) return;
    if (length >= kBufferSize) {
        if (const int err = WriteAll(fd_, data, length)) {
            fail(err);
            return;
        }
    } else {
        buffer_.append(data, length);
    }
    size_ += length;
}

bool DurableFile::finish()
{
    if (fd_ < 0) {
        fail(EBADF);
        return false;
    }
    if (finished_) return !failed();
    finished_ = true;
    if (!failed()) flushBuffer();
    if (!failed() && ::fsync(fd_) != 0) fail(errno);
    return !failed();
}

bool DurableFile::readBack(const std::function<void(QByteArrayView piece)>& each)
{
    if (!finish()) return false;
    QByteArray piece(kBufferSize, Qt::Uninitialized);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd_, piece.data(), static_cast<size_t>(piece.size()), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fail(errno);
            return false;
        }
        if (n == 0) return true;
        each(QByteArrayView(piece.constData(), n));
        at += n;
    }
}

void DurableFile::placed(const QString& path)
{
    temp_.clear();
    SyncFolder(QFileInfo(path).absolutePath());
    // The bytes were synced before the rename: closing can tell nothing new.
    ::close(fd_);
    fd_ = -1;
}

bool DurableFile::replace(const QString& path)
{
    if (!finish()) return false;
    if (::rename(Native(temp_).constData(), Native(path).constData()) != 0) {
        fail(errno);
        return false;
    }
    placed(path);
    return true;
}

bool DurableFile::publish(const QString& path, bool& existed)
{
    existed = false;
    if (!finish()) return false;
    QString error;
    if (!RenameNoReplace(temp_, path, existed, error)) {
        if (!existed) error_ = error;
        return false;
    }
    placed(path);
    return true;
}

bool RenameNoReplace(const QString& from, const QString& to, bool& existed, QString& error)
{
    existed = false;
    const QByteArray a = Native(from), b = Native(to);
    // A hard link is refused when the name exists, so nothing is ever replaced.
    if (::link(a.constData(), b.constData()) == 0) {
        if (::unlink(a.constData()) == 0 || errno == ENOENT) return true;
        // Two names would hold one file: the new one goes again, and the
        // move has not happened.
        const int unlinkErr = errno;
        ::unlink(b.constData());
        error = SystemText(unlinkErr);
        return false;
    }
    int err = errno;
    if (err == EEXIST) {
        existed = true;
        error = SystemText(err);
        return false;
    }
#ifdef RENAME_NOREPLACE
    // File systems without hard links may still rename without replacing.
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return true;
    err = errno;
    existed = err == EEXIST;
    if (err != EINVAL && err != ENOSYS) {
        error = SystemText(err);
        return false;
    }
#endif
    // Neither is offered here (FAT sticks on older systems): look, then rename.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
        existed = true;
        error = SystemText(EEXIST);
        return false;
    }
    if (::rename(a.constData(), b.constData()) == 0) return true;
    error = SystemText(errno);
    return false;
}

void SyncFolder(const QString& folder)
{
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool RemoveLeftovers(const QString& folder, const TempName& name, QString& error, LeftoverOwners owners,
                     const std::function<bool(const QString& path)>& keep)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    bool removed = false;
    int err = 0;
    for (const QString& n : names) {
        if (!name.matches(n)) continue;
        const QString whole = folder + QLatin1Char('/') + n;
        if (keep && keep(whole)) continue;
        const QByteArray path = Native(whole);
        // Never through a link; not blocking, so that a pipe cannot hold us.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        struct stat named {};
        bool stale = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
                     (owners == LeftoverOwners::Anyone || held.st_uid == ::geteuid());
        // A writer holds its lock until the file has its name. Where the file
        // system has no locks nothing can tell, and a file of the pattern goes.
        if (stale && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) stale = false;
        // Still the file that was locked, not a new writer's under the same name.
        if (stale && (::lstat(path.constData(), &named) != 0 || !SameFile(held, named))) stale = false;
        if (stale) {
            if (::unlink(path.constData()) == 0)
                removed = true;
            else if (errno != ENOENT)
                err = errno;
        }
        ::close(fd);
        if (err) break;
    }
    if (removed) SyncFolder(folder);
    if (err) error = SystemText(err);
    return !err;
}

}  // namespace lv
