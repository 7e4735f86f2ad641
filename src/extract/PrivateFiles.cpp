#include "extract/PrivateFiles.h"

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

namespace lv::extract {

namespace {

QString systemText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// A rename is durable once the folder that holds the name is synced.
void syncFolder(const QString& path) { SyncFolder(QFileInfo(path).absolutePath()); }

constexpr char kTempPrefix[] = ".larkvane-";
constexpr int kTempLetters = 6;

}  // namespace

void SyncFolder(const QString& folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

QString NewTempName(const QString& folder)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (;;) {
        QString name = QString::fromLatin1(kTempPrefix);
        for (int i = 0; i < kTempLetters; ++i)
            name += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
        const QString path = folder + QLatin1Char('/') + name;
        struct stat st {};
        if (::lstat(native(path).constData(), &st) != 0 && errno == ENOENT) return path;
    }
}

bool IsTempName(const QString& fileName)
{
    const QLatin1StringView prefix(kTempPrefix);
    if (fileName.size() != prefix.size() + kTempLetters || !fileName.startsWith(prefix)) return false;
    for (qsizetype i = prefix.size(); i < fileName.size(); ++i) {
        const char16_t c = fileName[i].unicode();
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) return false;
    }
    return true;
}

bool RemoveLeftovers(const QString& folder, QString& error)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    bool removed = false;
    for (const QString& name : names) {
        if (!IsTempName(name)) continue;
        const QByteArray path = native(folder + QLatin1Char('/') + name);
        struct stat st {};
        // Only the program's own files: never through a link, never another user's.
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (::unlink(path.constData()) != 0 && errno != ENOENT) {
            error = systemText(errno);
            return false;
        }
        removed = true;
    }
    if (removed) SyncFolder(folder);
    return true;
}

FolderLock::FolderLock(const QString& folder)
{
    fd_ = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that is not there has nothing to guard; the work finds it missing.
    if (fd_ < 0) {
        held_ = true;
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR)) {
        // File systems without locks (some network shares) cannot be guarded.
        held_ = true;
        return;
    }
    error_ = QStringLiteral(
                 "Another copy of the extractor is working on the stock in %1. Try again when it has "
                 "finished.")
                 .arg(QDir::toNativeSeparators(folder));
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0) ::close(fd_);
}

PrivateFileWriter::PrivateFileWriter(const QString& folder)
{
    QByteArray pattern = native(folder + QStringLiteral("/.larkvane-XXXXXX"));
    // mkstemp makes the file 0600 and never opens an existing one.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        fail(errno);
        return;
    }
    temp_ = QFile::decodeName(pattern);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        fail(errno);
        ::close(fd);
        ::unlink(pattern.constData());
        temp_.clear();
        return;
    }
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 18);
}

PrivateFileWriter::PrivateFileWriter(const QString& path, AtPath)
{
    const QByteArray name = native(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail(errno);
        return;
    }
    temp_ = path;
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        fail(errno);
        ::close(fd);
        ::unlink(name.constData());
        temp_.clear();
        return;
    }
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 18);
}

PrivateFileWriter::~PrivateFileWriter()
{
    if (file_) std::fclose(file_);
    if (!temp_.isEmpty()) ::unlink(native(temp_).constData());
}

void PrivateFileWriter::fail(int err)
{
    if (error_.isEmpty()) error_ = systemText(err ? err : EIO);
}

void PrivateFileWriter::write(const char* data, qsizetype length)
{
    if (!file_ || failed() || length <= 0) return;
    if (std::fwrite(data, 1, static_cast<size_t>(length), file_) != static_cast<size_t>(length)) {
        fail(errno);
        return;
    }
    size_ += length;
}

bool PrivateFileWriter::finish()
{
    if (!file_) {
        if (error_.isEmpty()) error_ = systemText(EBADF);
        return false;
    }
    if (!failed() && std::fflush(file_) != 0) fail(errno);
    if (!failed() && ::fsync(::fileno(file_)) != 0) fail(errno);
    if (std::fclose(file_) != 0) fail(errno);
    file_ = nullptr;
    return !failed();
}

bool PrivateFileWriter::replace(const QString& path)
{
    if (!file_ && temp_.isEmpty()) return finish();
    if (file_ && !finish()) return false;
    if (::rename(native(temp_).constData(), native(path).constData()) != 0) {
        fail(errno);
        return false;
    }
    temp_.clear();
    syncFolder(path);
    return true;
}

bool PrivateFileWriter::publish(const QString& path, bool& existed)
{
    existed = false;
    if (!file_ && temp_.isEmpty()) return finish();
    if (file_ && !finish()) return false;
    QString error;
    if (!RenameNoReplace(temp_, path, existed, error)) {
        if (!existed) error_ = error;
        return false;
    }
    temp_.clear();
    syncFolder(path);
    return true;
}

bool RenameNoReplace(const QString& from, const QString& to, bool& existed, QString& error)
{
    existed = false;
    const QByteArray a = native(from), b = native(to);
    // A hard link is refused when the name exists, so nothing is ever replaced.
    if (::link(a.constData(), b.constData()) == 0) {
        ::unlink(a.constData());
        return true;
    }
    int err = errno;
    if (err == EEXIST) {
        existed = true;
        error = systemText(err);
        return false;
    }
#ifdef RENAME_NOREPLACE
    // File systems without hard links may still rename without replacing.
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return true;
    err = errno;
    existed = err == EEXIST;
    if (err != EINVAL && err != ENOSYS) {
        error = systemText(err);
        return false;
    }
#endif
    // Neither is offered here (FAT sticks on older systems): look, then rename.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
        existed = true;
        error = systemText(EEXIST);
        return false;
    }
    if (::rename(a.constData(), b.constData()) == 0) return true;
    error = systemText(errno);
    return false;
}

bool FolderWritable(const QString& folder)
{
    return ::access(native(folder).constData(), W_OK | X_OK) == 0 && QFileInfo(folder).isDir();
}

bool MakeFolder(const QString& folder, QString& error)
{
    const QFileInfo info(folder);
    if (info.isDir()) return true;
    if (info.exists()) {
        error = systemText(ENOTDIR);
        return false;
    }
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !MakeFolder(parent, error)) return false;
    if (::mkdir(native(folder).constData(), 0700) != 0) {
        if (errno == EEXIST) return true;
        error = systemText(errno);
        return false;
    }
    // The new folder's name must outlive a power cut as the files in it do.
    SyncFolder(parent);
    return true;
}

}  // namespace lv::extract
