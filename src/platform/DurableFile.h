#pragma once
// Files put in place whole: written under a temporary name beside the file
// they become, synced, then renamed or linked to their name, the folder
// synced after. A kill or a full disk leaves the old file or the new one,
// never a part of one.
#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>

namespace lv {

// The names a writer's temporary files take in a folder: the prefix, six
// letters or digits, the suffix.
struct TempName {
    QString prefix;
    QString suffix;

    // True for a file name (without its folder) of this pattern.
    bool matches(const QString& fileName) const;
    // A path in `folder` with a name of this pattern that nothing stands at
    // yet; empty, with the system's description in `error`, when the folder
    // cannot be looked into (no right to it, not a folder, a name too long).
    QString freshPath(const QString& folder, QString& error) const;
};

// Owner-only: for files that hold PINs in clear or the database key.
constexpr mode_t kPrivateMode = 0600;

// One file being written. It is made with exactly the mode asked for (the
// umask does not count) and holds an OS lock on its temporary file until it
// is put in place or given up, so that RemoveLeftovers leaves it alone. A
// writer destroyed before replace() or publish() removes its temporary file,
// unless keep() was called.
class DurableFile {
public:
    // A new file under a temporary name of `name` in `folder`.
    DurableFile(const QString& folder, const TempName& name, mode_t mode = kPrivateMode);
    // A new file at exactly `path`, which must not exist yet: for a temporary
    // name written down before the file is made.
    struct AtPath {};
    DurableFile(const QString& path, AtPath, mode_t mode = kPrivateMode);
    ~DurableFile();
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    // Made, and still taking writes (not yet finished).
    bool isOpen() const { return fd_ >= 0 && !finished_; }
    // The system's description of the first failure; empty while all went well.
    const QString& error() const { return error_; }
    bool failed() const { return !error_.isEmpty(); }
    // The bytes written so far.
    qint64 size() const { return size_; }

    // Gives the file `owner` and `group`, or the group alone when the owner
    // is not ours to give. False, with the system's description in `why`,
    // when neither could be given; the file is written all the same.
    [[nodiscard]] bool setOwner(uid_t owner, gid_t group, QString& why);

    // Buffered; a failure is kept and shows in error(), and later writes are dropped.
    void write(const char* data, qsizetype length);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    // The same writes for code that wants a device (QPdfWriter): open for
    // writing only, in order, and owned by this writer.
    QIODevice& device();

    // Writes out what is buffered and syncs it to disk. The file keeps its
    // temporary name (and its lock) until replace() or publish().
    [[nodiscard]] bool finish();
    // The temporary name; empty once the file has its own name or was kept.
    const QString& tempPath() const { return temp_; }
    // Finishes the file and hands it back in pieces from its start, for a
    // digest taken before it has its name. False (with error()) when it
    // cannot be read.
    [[nodiscard]] bool readBack(const std::function<void(QByteArrayView piece)>& each);
    // Leaves the file under its temporary name when the writer goes: someone
    // else now answers for it.
    void keep() { temp_.clear(); }

    // Finishes the file and renames it to `path`, replacing whatever stood
    // there. False (with error()) leaves `path` as it was.
    [[nodiscard]] bool replace(const QString& path);
    // The same, but never over an existing file: `existed` tells that case
    // apart from the others (error() is not set for it), and `path` stays as
    // it was.
    [[nodiscard]] bool publish(const QString& path, bool& existed);

private:
    void open(const QString& path, int fd, mode_t mode);
    void fail(int err);
    bool flushBuffer();
    void placed(const QString& path);

    class Device;
    std::unique_ptr<Device> device_;
    int fd_ = -1;
    bool finished_ = false;
    QString temp_;
    QString error_;
    QByteArray buffer_;
    qint64 size_ = 0;
};

// Moves `from` to `to` only when nothing stands at `to` (`existed` then
// true). False with the system's description in `error`; `to` is never
// replaced. Where the file system has hard links, `to` is a link made first.
[[nodiscard]] bool RenameNoReplace(const QString& from, const QString& to, bool& existed, QString& error);

// Makes the names made, renamed or removed in `folder` durable. Best effort:
// nothing is said when it cannot.
void SyncFolder(const QString& folder);

// Whose temporary files RemoveLeftovers may remove.
enum class LeftoverOwners {
    Self,    // only the program's own account's
    Anyone,  // any account's it may remove (a folder several accounts share)
};

// Removes the temporary files of `name` in `folder` that writers left when
// they were stopped: regular files (never through a link) whose writer no
// longer holds their lock. Another writer's file, still being written, stays.
// A file whose path (folder, '/', name) `keep` answers true for stays too.
// False, with the system's description in `error`, when one cannot be removed.
[[nodiscard]] bool RemoveLeftovers(const QString& folder, const TempName& name, QString& error,
                                   LeftoverOwners owners = LeftoverOwners::Self,
                                   const std::function<bool(const QString& path)>& keep = {});

}  // namespace lv
