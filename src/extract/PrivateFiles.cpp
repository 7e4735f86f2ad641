#include "extract/PrivateFiles.h"

#include "platform/SystemText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lv::extract {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

}  // namespace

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

FolderLocks::FolderLocks(QStringList folders)
{
    folders.sort();
    folders.removeDuplicates();
    for (const QString& folder : folders) {
        locks_.push_back(std::make_unique<FolderLock>(folder));
        if (!locks_.back()->held()) {
            error_ = locks_.back()->error();
            locks_.clear();
            return;
        }
    }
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
        error = SystemText(ENOTDIR);
        return false;
    }
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !MakeFolder(parent, error)) return false;
    if (::mkdir(native(folder).constData(), 0700) != 0) {
        if (errno == EEXIST) return true;
        error = SystemText(errno);
        return false;
    }
    // The new folder's name must outlive a power cut as the files in it do.
    SyncFolder(parent);
    return true;
}

}  // namespace lv::extract
