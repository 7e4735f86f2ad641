#pragma once
// Files that hold PINs in clear: readable by their owner only (0600), written
// under a temporary name in their final folder and published whole
// (DurableFile), and the folders that hold them.
#include "platform/DurableFile.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace lv::extract {

// The names of the extractor's temporary files: ".larkvane-" and six letters
// or digits.
inline const TempName kPrivateTempName{QStringLiteral(".larkvane-"), {}};

// A new owner-only file under a temporary name (kPrivateTempName) in
// `folder`. Nothing it writes is seen under a real name until publish() or
// replace(); a writer destroyed before either removes its temporary file.
class PrivateFileWriter : public DurableFile {
public:
    explicit PrivateFileWriter(const QString& folder) : DurableFile(folder, kPrivateTempName) {}
    // A new owner-only file at exactly `path`, which must not exist yet.
    PrivateFileWriter(const QString& path, AtPath at) : DurableFile(path, at) {}

    // Flushes and syncs the file, keeping it under its temporary name.
    [[nodiscard]] bool close() { return finish(); }
};

// A name for a new temporary file in `folder` that nothing holds yet; empty,
// with the system's description in `error`, when the folder cannot be looked into.
inline QString NewTempName(const QString& folder, QString& error) { return kPrivateTempName.freshPath(folder, error); }
// True for the names the temporary files above are given.
inline bool IsTempName(const QString& fileName) { return kPrivateTempName.matches(fileName); }
// Removes the temporary files a stopped run left in `folder` (never another
// account's, nor one a writer still holds); false with the system's
// description in `error` when one cannot be removed.
[[nodiscard]] inline bool RemoveLeftovers(const QString& folder, QString& error)
{
    return lv::RemoveLeftovers(folder, kPrivateTempName, error, LeftoverOwners::Self);
}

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

// The locks of several folders, taken in one order so two copies never wait
// on each other; held() only when every one is held.
class FolderLocks {
public:
    explicit FolderLocks(QStringList folders);
    bool held() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }

private:
    std::vector<std::unique_ptr<FolderLock>> locks_;
    QString error_;
};

// True when a file can be created in `folder` (it exists and is writable).
bool FolderWritable(const QString& folder);

// Creates `folder` and its parents, owner-only for the ones it makes, and
// syncs the folders that hold the new names.
[[nodiscard]] bool MakeFolder(const QString& folder, QString& error);

}  // namespace lv::extract
