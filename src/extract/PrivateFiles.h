#pragma once
// Files that hold PINs in clear: readable by their owner only (0600), written
// under a temporary name in their final folder and published whole.
#include <QByteArray>
#include <QString>
#include <cstdio>

namespace lv::extract {

// A new owner-only file under a temporary name in `folder`. Nothing it writes
// is seen under a real name until publish() or replace(); a writer destroyed
// before either removes its temporary file.
class PrivateFileWriter {
public:
    explicit PrivateFileWriter(const QString& folder);
    // A new owner-only file at exactly `path`, which must not exist yet.
    struct AtPath {};
    PrivateFileWriter(const QString& path, AtPath);
    ~PrivateFileWriter();
    PrivateFileWriter(const PrivateFileWriter&) = delete;
    PrivateFileWriter& operator=(const PrivateFileWriter&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // The system's description of the first failure; empty while all went well.
    const QString& error() const { return error_; }
    bool failed() const { return !error_.isEmpty(); }
    // The size written so far.
    qint64 size() const { return size_; }

    // Buffered writes; a failure is kept and shows in error().
    void write(const char* data, qsizetype length);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }

    // Flushes, syncs and closes the file, keeping it under its temporary name.
    [[nodiscard]] bool close() { return finish(); }
    // The temporary name; empty once the file was put in place.
    const QString& tempPath() const { return temp_; }
    // Leaves the file under its temporary name when the writer goes (someone
    // else now answers for it).
    void keep() { temp_.clear(); }

    // Flushes and syncs to disk, then puts the file at `path`, replacing what
    // stood there. False (with error()) leaves `path` as it was.
    [[nodiscard]] bool replace(const QString& path);
    // The same, but never over an existing file: `existed` tells that case
    // apart from other failures, and `path` stays as it was.
    [[nodiscard]] bool publish(const QString& path, bool& existed);

private:
    bool finish();
    void fail(int err);

    std::FILE* file_ = nullptr;
    QString temp_;
    QString error_;
    qint64 size_ = 0;
};

// A name for a new temporary file in `folder`, ".larkvane-" and six letters or
// digits, that nothing holds yet.
QString NewTempName(const QString& folder);
// True for the names the temporary files above are given.
bool IsTempName(const QString& fileName);
// Removes the temporary files a stopped run left in `folder`; false with the
// system's description in `error` when one cannot be removed.
[[nodiscard]] bool RemoveLeftovers(const QString& folder, QString& error);

// Makes a new or renamed name in `folder` durable.
void SyncFolder(const QString& folder);

// One copy of the extractor at a time works on a stock: held while the
// object lives. held() is false when another copy holds the folder.
class FolderLock {
public:
    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return held_; }
    // Why the lock is not held: another copy, or the system's description.
    const QString& error() const { return error_; }

private:
    int fd_ = -1;
    bool held_ = false;
    QString error_;
};

// Moves `from` to `to` only when nothing stands at `to` (`existed` then true).
// False with the system's description in `error`.
[[nodiscard]] bool RenameNoReplace(const QString& from, const QString& to, bool& existed, QString& error);

// True when a file can be created in `folder` (it exists and is writable).
bool FolderWritable(const QString& folder);

// Creates `folder` and its parents, owner-only for the ones it makes, and
// syncs the folders that hold the new names.
[[nodiscard]] bool MakeFolder(const QString& folder, QString& error);

}  // namespace lv::extract
