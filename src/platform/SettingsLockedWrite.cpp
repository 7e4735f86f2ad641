#include "platform/SettingsLockedWrite.h"

#include "platform/SettingsKeptValues.h"
#include "platform/SystemText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace lv::Settings::detail {

// The names our temporary files take beside `file`: a kill while one is
// being written may leave it behind, and the next write removes it.
TempName TempNameOf(const QString& file)
{
    return {QFileInfo(file).fileName() + QStringLiteral(".being-written-"), {}};
}

namespace {

// Held over reading, editing and writing the settings file: another copy of
// the program remembering a setting waits for it, and so does a hand edit
// made under it (`flock larkvane.ini.lock nano larkvane.ini`). It is an OS
// lock on a file beside the settings, gone with the process that held it;
// the lock file itself stays.
class SettingsLock {
public:
    // Waits for the lock as `wait` says.
    SettingsLock(const QString& file, const LockWait& wait)
    {
        const QString path = file + QStringLiteral(".lock");
        const QString name = QDir::toNativeSeparators(path);
        // Reading is enough to lock it, so another account may lock it too;
        // not blocking, so that a pipe put there cannot hold the program.
        fd_ =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            error_ = QStringLiteral("The lock file %1 cannot be opened: %2").arg(name, SystemText(errno));
            return;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            error_ = QStringLiteral("The lock file %1 is not a file.").arg(name);
            return;
        }
        const auto longFrom = wait.longFrom.value_or(std::chrono::steady_clock::now() + kAskerLockWait);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (err == EINTR) continue;
            if (err != EWOULDBLOCK) {
                error_ = QStringLiteral("The lock file %1 cannot be locked: %2").arg(name, SystemText(err));
                return;
            }
            const auto now = std::chrono::steady_clock::now();
            if ((wait.stop && wait.stop->load()) || (wait.until && now >= *wait.until)) {
                error_ = QStringLiteral("Another program kept the settings file locked (%1).").arg(name);
                stopped_ = true;
                return;
            }
            // Soon after a short hold (another copy writing), seldom through a long one (a hand edit).
            const bool longHold = now >= longFrom;
            if (longHold && wait.longWait) wait.longWait();
            std::this_thread::sleep_for(std::chrono::milliseconds(longHold ? 20 : 2));
        }
    }
    ~SettingsLock()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    // Why the lock is not held; "" when it is.
    const QString& error() const { return error_; }
    // Not held only because the wait ended while another kept it.
    bool stopped() const { return stopped_; }

private:
    int fd_ = -1;
    QString error_;
    bool stopped_ = false;
};

// The settings file as stat() sees it: a change made by hand since shows in
// its inode, size or times.
struct FileState {
    bool exists = false;
    struct stat st {};
    bool operator==(const FileState& o) const
    {
        const auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        if (exists != o.exists) return false;
        return !exists || (st.st_dev == o.st.st_dev && st.st_ino == o.st.st_ino && st.st_size == o.st.st_size &&
                           same(st.st_mtim, o.st.st_mtim) && same(st.st_ctim, o.st.st_ctim));
    }
};

// The state of `path`; false, with `why` set, when it cannot be told.
bool StateOf(const QString& path, FileState& state, QString& why)
{
    state = {};
    if (::stat(QFile::encodeName(path).constData(), &state.st) == 0) {
        state.exists = true;
        return true;
    }
    if (errno == ENOENT) return true;
    why = SystemText(errno);
    return false;
}

enum class Replaced { Done, Failed, ChangedMeanwhile };

// Puts `bytes` at `path` whole (DurableFile), so a kill or a full disk
// leaves the old file or the new one, never a part. The new file keeps the
// mode and, as far as allowed, the owner of the file `read` describes (when
// there was one). Only while `path` is still as `read` describes it: a file
// changed meanwhile (by hand) is left as it is (ChangedMeanwhile). Failed
// puts why in `why`; on any outcome but Done `path` is as it was.
Replaced ReplaceFile(const QString& path, const QByteArray& bytes, const FileState& read, QString& why)
{
    const struct stat* old = read.exists ? &read.st : nullptr;
    // The file may hold the database key: owner-only unless the shop chose otherwise.
    DurableFile out(QFileInfo(path).absolutePath(), TempNameOf(path), old ? (old->st_mode & 07777) : kPrivateMode);
    QString ownerWhy;
    if (!out.failed() && old && (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
        !out.setOwner(old->st_uid, old->st_gid, ownerWhy))
        qWarning().noquote() << QStringLiteral("larkvane.ini keeps the program's own group: %1").arg(ownerWhy);
    out.write(bytes);
    if (!out.finish()) {
        why = out.error();
        return Replaced::Failed;
    }
    // The last look before the rename: a hand edit saved while this was
    // written is not written over.
    FileState now;
    if (!StateOf(path, now, why)) return Replaced::Failed;
    if (!(now == read)) return Replaced::ChangedMeanwhile;
    if (!out.replace(path)) {
        why = out.error();
        return Replaced::Failed;
    }
    return Replaced::Done;
}

}  // namespace

// The settings file a path names: a file linked from elsewhere is changed
// where it lies, and its lock and kept file lie beside it there.
QString WherePath(const QString& file)
{
    const QFileInfo link(file);
    if (link.isSymLink() && !link.canonicalFilePath().isEmpty()) return link.canonicalFilePath();
    return file;
}

// Sets in the settings file at `file` (WithValue), in order and in one
// write, the values its kept file holds (asked before any other) and those
// `take` gives, called once SettingsLock is held (before the kept file is
// opened), and empties the kept file.
Remembered Remember(const QString& file, const std::function<QList<Setting>()>& take, const LockWait& wait)
{
    const QString path = WherePath(file);
    const QString name = QDir::toNativeSeparators(path);

    const SettingsLock lock(path, wait);
    if (!lock.error().isEmpty()) return {lock.error(), lock.stopped()};
    const QList<Setting> asked = take();
    KeptFile kept(path, KeptFile::Mode::Apply);
    if (!kept.error().isEmpty())
        return {QStringLiteral("The values kept for the settings file cannot be read: %1").arg(kept.error())};
    QList<Setting> all;
    bool keptRead = false;
    if (kept.exists()) {
        QString why;
        if (const auto earlier = kept.read(why)) {
            all = *earlier;
            keptRead = true;
        } else {
            // Said in the log, then removed as a kept file is once written:
            // what is asked now is written all the same.
            qWarning().noquote()
                << QStringLiteral("The values kept for the settings file %1 are not written: %2").arg(name, why);
        }
    }
    all += asked;
    const QString folder = QFileInfo(path).absolutePath();
    const auto removeKept = [&] {
        if (!kept.exists()) return;
        // Under the kept file's lock, which every program replacing it holds.
        QString why;
        (void)RemoveLeftovers(folder, TempNameOf(KeptPathOf(path)), why, LeftoverOwners::Anyone);
        kept.remove();
    };
    if (all.isEmpty()) {
        // An empty one (a keep that found the disk full) holds nothing to write.
        removeKept();
        return {};
    }
    // A program killed after the settings file is written and before the
    // kept file is removed leaves the kept values to the next start: what is
    // asked now follows them there, or they would be written over it.
    std::optional<QByteArray> keptBefore;
    if (keptRead && !asked.isEmpty()) {
        QByteArray before;
        if (!kept.append(asked, &before))
            return {QStringLiteral("The values kept for the settings file cannot be written: %1").arg(kept.error())};
        keptBefore = before;
    }
    // A hand edit saved while the value was being written is read afresh.
    const auto write = [&]() -> Remembered {
        for (int attempt = 0; attempt < 5; ++attempt) {
            FileState read;
            QString why;
            if (!StateOf(path, read, why))
                return {QStringLiteral("The settings file %1 cannot be written: %2").arg(name, why)};
            std::optional<IniFile> file = ReadFile(path);
            if (!file->error.isEmpty()) return {file->error};
            // A file without write permission was made read-only on purpose, even for root.
            if (read.exists &&
                (::access(QFile::encodeName(path).constData(), W_OK) != 0 || (read.st.st_mode & 0222) == 0))
                return {QStringLiteral("The settings file %1 is read-only.").arg(name)};
            for (const Setting& s : all)
                if (!(file = WithValue(*file, s.key, s.value, name)))
                    return {QStringLiteral("The value cannot be written so that it reads back the same.")};
            switch (ReplaceFile(path, Serialise(*file), read, why)) {
            case Replaced::Done:
                return {};
            case Replaced::Failed:
                return {QStringLiteral("The settings file %1 cannot be written: %2").arg(name, why)};
            case Replaced::ChangedMeanwhile:
                break;
            }
        }
        return {QStringLiteral("The settings file %1 kept changing while it was being written.").arg(name)};
    };
    const Remembered r = write();
    if (!r.why.isEmpty()) {
        // Not remembered: not kept for the next start either.
        if (keptBefore) kept.putBack(*keptBefore);
        return r;
    }
    // Once the value is in place: a failure here costs nothing of it.
    // Any account's, for the shop may share the program folder.
    removeKept();
    QString why;
    (void)RemoveLeftovers(folder, TempNameOf(path), why, LeftoverOwners::Anyone);
    return {};
}

}  // namespace lv::Settings::detail
