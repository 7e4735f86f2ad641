#pragma once
// The journal of values kept for the next start: larkvane.ini.waiting beside
// the settings file, which holds values asked while another program keeps
// the lock, until they are written.
#include "platform/SettingsGrammar.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace lv::Settings::detail {

// Where the values kept for the settings file at `path` lie.
inline QString KeptPathOf(const QString& path) { return path + QStringLiteral(".waiting"); }

// The kept file of the settings file at `path`, opened and locked (an OS lock
// on the file the name holds, held only while a program adds to it or writes
// it into the settings): KeepLaterWrites adds to it while the settings lock
// is another's, the writer of the settings empties it. It is only ever
// replaced whole (a temporary file beside it, synced, renamed), so a kill or
// a full disk leaves what it held or all that was added, never a part.
class KeptFile {
public:
    enum class Mode { Apply, Append };
    KeptFile(const QString& path, Mode mode);
    ~KeptFile();
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

    bool exists() const { return fd_ >= 0; }
    const QString& error() const { return error_; }

    // What it holds; nothing, with `why` set, when it cannot be read as settings.
    std::optional<QList<Setting>> read(QString& why);

    // Adds `settings` after what it holds, as lines of their own, all or
    // none: what it held before goes into `before` (putBack puts it back).
    // A file that cannot be read as settings (a hand edit gone wrong) is left
    // as it stands. False with error(), the file as it was.
    bool append(const QList<Setting>& settings, QByteArray* before = nullptr);

    // Puts back what it held before an append.
    void putBack(const QByteArray& before);

    // Once what it held is in the settings file.
    void remove();

private:
    // Its bytes, whole; false, with errno set, when they cannot be read.
    bool readAll(QByteArray& bytes) const;

    // Puts `bytes` in its place whole and goes on holding the lock, now on
    // the new file: it is locked before it takes the name, so no other
    // program comes between.
    bool replaceWith(const QByteArray& bytes);

    bool fail();

    QString path_;
    int fd_ = -1;
    QString error_;
};

// The values kept for the settings file at `file`, read without its lock
// (it is only ever replaced whole); empty when there are none or they cannot be read.
QList<Setting> KeptValues(const QString& file);

}  // namespace lv::Settings::detail
