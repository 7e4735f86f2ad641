#include "platform/Settings.h"

#include "platform/DurableFile.h"
#include "platform/ProgramFolder.h"
#include "platform/SystemText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QStringDecoder>
#include <QtDebug>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace lv::Settings {

namespace {

// A setting: its key in larkvane.ini and the default that an absent or empty
// value leaves in force.
struct SettingDef {
    const char* key;
    const char* fallback;
};

// Every setting the program reads, side by side. The key's entry is const, not
// constexpr: its default is a pointer variable, which is no constant expression.
const SettingDef kDatabasePassword{"DatabasePassword", kDefaultDatabasePassword};
constexpr SettingDef kSupplierWebAddress{"SupplierWebAddress", "https://www.larkvane.example"};
constexpr SettingDef kSupplierPhone{"SupplierPhone", "+234 800 000 0000"};
constexpr SettingDef kSupplierEmail{"SupplierEmail", "sales@larkvane.example"};
// Its default, "Larkvane Extracts" in the user's home folder, is worked out.
constexpr SettingDef kExtractFolder{"ExtractFolder", ""};
// "" means the extractor keeps its stock where it first did.
constexpr SettingDef kStockFolder{"StockFolder", ""};
// Written by the extractor alone: "" until it has a stock.
constexpr SettingDef kStockKeptAt{"StockKeptAt", ""};
// Written after each print; "" means no printer chosen yet.
constexpr SettingDef kLastPrinter{"LastPrinter", ""};
constexpr SettingDef kLastPaper{"LastPaper", "A4"};
// Where the PDF and PIN file dialogs open next; "" (or a folder gone) means the home folder.
constexpr SettingDef kLastExportFolder{"LastExportFolder", ""};
constexpr SettingDef kLastPinFolder{"LastPinFolder", ""};

// A value the plain form cannot carry (control characters, CR/LF, broken
// UTF-16, or text that would itself read as this form) is written between
// these, with backslash escapes. Only a value of exactly this form reads
// otherwise than it did before; every other value, backslashes and all, is
// still taken as it stands.
const QString kEscapedOpen = QStringLiteral("@Escaped(\"");
const QString kEscapedClose = QStringLiteral("\")");

// One line of larkvane.ini as the one grammar sees it; reading and writing
// both go through it.
struct IniLine {
    enum class Kind { Other, Section, Setting };  // Other: blank or comment
    QString text;                                 // as it stands, without its end
    QString end;                                  // "\n", "\r\n", "\r", or "" for a last line without one
    Kind kind = Kind::Other;
    bool general = false;  // a section that opens General, or a setting that lies in it
    QString key;           // a setting's key, as written
    QString value;         // a setting's value, as read
};

// The one rule by which a key in the file names a setting, for the reader and
// the writer alike: letter case does not count (case folding: "LaſtPrinter"
// is LastPrinter).
QString KeyOf(const QString& key) { return key.toCaseFolded(); }

struct IniFile {
    QList<IniLine> lines;
    bool byteOrderMark = false;
    QString error;  // why the file cannot be read whole

    // The settings of the top level and of General, by KeyOf; of a key given
    // twice the last one counts.
    QHash<QString, QString> values() const
    {
        QHash<QString, QString> r;
        for (const IniLine& l : lines)
            if (l.kind == IniLine::Kind::Setting && l.general) r.insert(KeyOf(l.key), l.value);
        return r;
    }
};

// Settings before the first section, and in a section named General (in any
// letter case) or not named at all, are the program's.
bool IsGeneral(const QString& section)
{
    return section.isEmpty() || section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
}

bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Controls (C0, DEL, C1) and halves of surrogate pairs standing alone.
bool NeedsEscape(const QString& v, qsizetype i)
{
    const QChar c = v[i];
    if (IsControl(c.unicode())) return true;
    if (c.isHighSurrogate()) return i + 1 >= v.size() || !v[i + 1].isLowSurrogate();
    if (c.isLowSurrogate()) return i == 0 || !v[i - 1].isHighSurrogate();
    return false;
}

// The text of an escaped value between its marks: \\ \" \t \n \r and \uXXXX
// (one UTF-16 unit). Anything else after a backslash is refused, so a mistyped
// escape shows instead of giving a value nobody meant.
std::optional<QString> Unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\\')) {
            out.append(c);
            continue;
        }
        if (++i >= text.size()) return std::nullopt;
        switch (text[i].unicode()) {
        case u'\\':
            out.append(QLatin1Char('\\'));
            break;
        case u'"':
            out.append(QLatin1Char('"'));
            break;
        case u't':
            out.append(QLatin1Char('\t'));
            break;
        case u'n':
            out.append(QLatin1Char('\n'));
            break;
        case u'r':
            out.append(QLatin1Char('\r'));
            break;
        case u'u': {
            if (i + 4 >= text.size()) return std::nullopt;
            const QStringView hex = text.mid(i + 1, 4);
            const auto isHex = [](QChar h) {
                return (h >= QLatin1Char('0') && h <= QLatin1Char('9')) ||
                       (h >= QLatin1Char('a') && h <= QLatin1Char('f')) ||
                       (h >= QLatin1Char('A') && h <= QLatin1Char('F'));
            };
            if (!std::all_of(hex.begin(), hex.end(), isHex)) return std::nullopt;
            out.append(QChar(static_cast<char16_t>(hex.toUInt(nullptr, 16))));
            i += 4;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

// The value of a setting from the text after its "=", its blanks at the ends
// already dropped; nullopt for an escaped value that cannot be read.
std::optional<QString> ReadValue(const QString& text)
{
    if (text.size() >= kEscapedOpen.size() + kEscapedClose.size() && text.startsWith(kEscapedOpen) &&
        text.endsWith(kEscapedClose))
        return Unescape(
            QStringView(text).mid(kEscapedOpen.size(), text.size() - kEscapedOpen.size() - kEscapedClose.size()));
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

QString Escape(const QString& v, bool asciiOnly)
{
    QString out = kEscapedOpen;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        switch (c.unicode()) {
        case u'\\':
            out += QLatin1String("\\\\");
            continue;
        case u'"':
            out += QLatin1String("\\\"");
            continue;
        case u'\t':
            out += QLatin1String("\\t");
            continue;
        case u'\n':
            out += QLatin1String("\\n");
            continue;
        case u'\r':
            out += QLatin1String("\\r");
            continue;
        default:
            break;
        }
        if (NeedsEscape(v, i) || (asciiOnly && c.unicode() > 0x7E))
            out +=
                QLatin1String("\\u") + QString::number(c.unicode(), 16).rightJustified(4, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out + kEscapedClose;
}

// The text after "=" that reads back as `v`: the value as it stands where it
// can (in quotes when it has blanks at its ends or quotes of its own), else
// the escaped form.
QString WriteValue(const QString& v)
{
    bool plain = true;
    for (qsizetype i = 0; i < v.size() && plain; ++i) plain = !NeedsEscape(v, i);
    if (plain) {
        QString text = v;
        if (text != text.trimmed() ||
            (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))))
            text = QLatin1Char('"') + text + QLatin1Char('"');
        if (ReadValue(text.trimmed()) == v) return text;
    }
    const QString escaped = Escape(v, false);
    if (ReadValue(escaped) == v) return escaped;
    return Escape(v, true);
}

// The file's bytes as lines, each classified; error() says why they are not
// a settings file. `name` names the file in that text.
IniFile Parse(QByteArray bytes, const QString& name)
{
    IniFile r;
    r.byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    if (r.byteOrderMark) bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError() || bytes.contains('\0')) {
        r.error = QStringLiteral("The settings file %1 is not plain UTF-8 text.").arg(name);
        return r;
    }
    // A line ends at LF, CRLF or CR, as in every text file the program reads.
    for (qsizetype at = 0; at < text.size();) {
        IniLine l;
        qsizetype stop = at;
        while (stop < text.size() && text[stop] != QLatin1Char('\n') && text[stop] != QLatin1Char('\r')) ++stop;
        l.text = text.mid(at, stop - at);
        if (stop < text.size()) {
            const bool crlf =
                text[stop] == QLatin1Char('\r') && stop + 1 < text.size() && text[stop + 1] == QLatin1Char('\n');
            l.end = text.mid(stop, crlf ? 2 : 1);
        }
        at = stop + l.end.size();
        r.lines.append(l);
    }
    bool general = true;
    for (qsizetype i = 0; i < r.lines.size(); ++i) {
        IniLine& l = r.lines[i];
        const QString line = l.text.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            l.kind = IniLine::Kind::Section;
            l.general = general = IsGeneral(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq > 0 ? line.left(eq).trimmed() : QString();
        const bool control = std::any_of(line.begin(), line.end(), [](QChar c) {
            return (c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F;
        });
        if (key.isEmpty() || control) {
            r.error = QStringLiteral("The settings file %1 cannot be read: line %2 is not a setting (key=value).")
                          .arg(name)
                          .arg(i + 1);
            return r;
        }
        const std::optional<QString> value = ReadValue(line.mid(eq + 1).trimmed());
        if (!value) {
            r.error = QStringLiteral(
                          "The settings file %1 cannot be read: line %2 holds an escape other than "
                          "\\\\, \\\", \\t, \\n, \\r or \\uXXXX.")
                          .arg(name)
                          .arg(i + 1);
            return r;
        }
        l.kind = IniLine::Kind::Setting;
        l.general = general;
        l.key = key;
        l.value = *value;
    }
    return r;
}

QByteArray Serialise(const IniFile& file)
{
    QString text;
    for (const IniLine& l : file.lines) text += l.text + l.end;
    return (file.byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
}

// Reads the file at `path` whole; a missing file reads as one without
// settings (every default holds).
IniFile ReadFile(const QString& path)
{
    const QString name = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists()) return {};
    IniFile r;
    // A pipe or device in its place would never end.
    if (!info.isFile()) {
        r.error = QStringLiteral("The settings file %1 cannot be read: it is not a file.").arg(name);
        return r;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("The settings file %1 cannot be read: %2").arg(name, f.errorString());
        return r;
    }
    const QByteArray bytes = f.readAll();
    // A failure the system reports only as the file is closed counts too.
    f.close();
    if (f.error() != QFileDevice::NoError) {
        r.error = QStringLiteral("The settings file %1 cannot be read: %2").arg(name, f.errorString());
        return r;
    }
    return Parse(bytes, name);
}

// Read afresh on each call: the settings are few and read rarely, and an
// operator who mends the file sees it taken at once.
IniFile readFile() { return ReadFile(FilePath()); }

// The names our temporary files take beside `file`: a kill while one is
// being written may leave it behind, and the next write removes it.
TempName TempNameOf(const QString& file)
{
    return {QFileInfo(file).fileName() + QStringLiteral(".being-written-"), {}};
}

// How long remembering a setting waits for another writer of the file: a
// moment on the thread that asked (a window's: it must not freeze), then,
// on a thread of its own, as long as a hand edit may reasonably take.
constexpr std::chrono::milliseconds kAskerLockWait{200};
constexpr std::chrono::milliseconds kLaterLockWait{10 * 60 * 1000};
// Once the program is ending, a value still waiting waits this much longer.
constexpr std::chrono::milliseconds kEndingLockWait{10000};

// Held over reading, editing and writing the settings file: another copy of
// the program remembering a setting waits for it, and so does a hand edit
// made under it (`flock larkvane.ini.lock nano larkvane.ini`). It is an OS
// lock on a file beside the settings, gone with the process that held it;
// the lock file itself stays.
class SettingsLock {
public:
    // `ending`, when given, is when the program began to end (0 while it
    // runs, steady_clock ticks): the wait is then cut to kEndingLockWait.
    SettingsLock(const QString& file, std::chrono::milliseconds wait, const std::atomic<qint64>* ending = nullptr)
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
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (err == EINTR) continue;
            if (err != EWOULDBLOCK) {
                error_ = QStringLiteral("The lock file %1 cannot be locked: %2").arg(name, SystemText(err));
                return;
            }
            const auto now = std::chrono::steady_clock::now();
            const qint64 endedAt = ending ? ending->load() : 0;
            if (now >= deadline || (endedAt != 0 && now >= std::chrono::steady_clock::time_point(
                                                               std::chrono::steady_clock::duration(endedAt)) +
                                                               kEndingLockWait)) {
                error_ = QStringLiteral("Another program kept the settings file locked (%1).").arg(name);
                busy_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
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
    // Not held only because another kept it past the wait.
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    QString error_;
    bool busy_ = false;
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

// The file's bytes with `key` set to `value`: the last line of the key in
// General is rewritten, or a line added to General, every other line kept byte
// for byte. Nothing when the reader would not read them back as meant.
std::optional<QByteArray> WithValue(IniFile file, const QString& key, const QString& value, const QString& name)
{
    QHash<QString, QString> expected = file.values();
    const QString entry = key + QLatin1Char('=') + WriteValue(value);
    QString lineEnd = QStringLiteral("\n");
    for (const IniLine& l : file.lines)
        if (!l.end.isEmpty()) {
            lineEnd = l.end;
            break;
        }
    // The place of the key: its line in General (the last, which is the one
    // read), else after the last setting of General, else after a General
    // section line, else before the first section.
    qsizetype found = -1, lastSetting = -1, generalSection = -1, firstSection = -1;
    for (qsizetype i = 0; i < file.lines.size(); ++i) {
        const IniLine& l = file.lines[i];
        if (l.kind == IniLine::Kind::Section) {
            if (firstSection < 0) firstSection = i;
            if (l.general) generalSection = i;
        } else if (l.kind == IniLine::Kind::Setting && l.general) {
            lastSetting = i;
            if (KeyOf(l.key) == KeyOf(key)) found = i;
        }
    }
    if (found >= 0) {
        file.lines[found].text = entry;
    } else {
        qsizetype at = file.lines.size();
        if (lastSetting >= 0)
            at = lastSetting + 1;
        else if (generalSection >= 0)
            at = generalSection + 1;
        else if (firstSection >= 0)
            at = firstSection;
        if (at > 0 && file.lines[at - 1].end.isEmpty()) file.lines[at - 1].end = lineEnd;
        IniLine added;
        added.text = entry;
        added.end = lineEnd;
        file.lines.insert(at, added);
    }

    // Nothing goes to disk that the reader would not read back as meant.
    const QByteArray bytes = Serialise(file);
    expected.insert(KeyOf(key), value);
    const IniFile check = Parse(bytes, name);
    if (!check.error.isEmpty() || check.values() != expected) return std::nullopt;
    return bytes;
}

struct Remembered {
    QString why;        // why nothing was written, "" when it was
    bool busy = false;  // only because another kept the lock past the wait
};

// Sets `key` in the settings file at `file` to `value` (WithValue), under
// SettingsLock, waiting for it at most `wait`.
Remembered Remember(const QString& file, const QString& key, const QString& value, std::chrono::milliseconds wait,
                    const std::atomic<qint64>* ending = nullptr)
{
    // A file linked from elsewhere is changed where it lies.
    QString path = file;
    const QFileInfo link(path);
    if (link.isSymLink() && !link.canonicalFilePath().isEmpty()) path = link.canonicalFilePath();
    const QString name = QDir::toNativeSeparators(path);

    const SettingsLock lock(path, wait, ending);
    if (!lock.error().isEmpty()) return {lock.error(), lock.busy()};
    // A hand edit saved while the value was being written is read afresh.
    for (int attempt = 0; attempt < 5; ++attempt) {
        FileState read;
        QString why;
        if (!StateOf(path, read, why))
            return {QStringLiteral("The settings file %1 cannot be written: %2").arg(name, why), false};
        const IniFile file = ReadFile(path);
        if (!file.error.isEmpty()) return {file.error, false};
        // A file without write permission was made read-only on purpose, even for root.
        if (read.exists && (::access(QFile::encodeName(path).constData(), W_OK) != 0 || (read.st.st_mode & 0222) == 0))
            return {QStringLiteral("The settings file %1 is read-only.").arg(name), false};
        const std::optional<QByteArray> bytes = WithValue(file, key, value, name);
        if (!bytes) return {QStringLiteral("The value cannot be written so that it reads back the same."), false};
        switch (ReplaceFile(path, *bytes, read, why)) {
        case Replaced::Done:
            // Once the value is in place: a failure here costs nothing of it.
            // Any account's, for the shop may share the program folder.
            (void)RemoveLeftovers(QFileInfo(path).absolutePath(), TempNameOf(path), why, LeftoverOwners::Anyone);
            return {QString(), false};
        case Replaced::Failed:
            return {QStringLiteral("The settings file %1 cannot be written: %2").arg(name, why), false};
        case Replaced::ChangedMeanwhile:
            break;
        }
    }
    return {QStringLiteral("The settings file %1 kept changing while it was being written.").arg(name), false};
}

// Values a window asked to remember while another program kept the lock:
// written in the order asked, on a thread of their own, each waiting for the
// lock up to kLaterLockWait, then logged as not remembered. A value asked
// again before it was written takes the place of the one waiting. Ending
// the program waits for what is left up to kEndingLockWait more.
class LaterWrites {
public:
    static LaterWrites& instance()
    {
        static LaterWrites writes;
        return writes;
    }
    // True when `key` of `file` waits here: `value` takes its place.
    bool replace(const QString& file, const QString& key, const QString& value)
    {
        const std::lock_guard hold(mutex_);
        for (Item& item : queue_)
            if (item.file == file && item.key == key) {
                item.value = value;
                return true;
            }
        return false;
    }
    void add(const QString& file, const QString& key, const QString& value)
    {
        const std::lock_guard hold(mutex_);
        queue_.push_back({file, key, value});
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
        wake_.notify_one();
    }
    // The value waiting for `key` of `file`, if one does.
    std::optional<QString> waiting(const QString& file, const QString& key)
    {
        const std::lock_guard hold(mutex_);
        for (auto it = queue_.rbegin(); it != queue_.rend(); ++it)
            if (it->file == file && it->key == key) return it->value;
        return std::nullopt;
    }
    // Returns once nothing waits.
    void flush()
    {
        std::unique_lock hold(mutex_);
        idle_.wait(hold, [this] { return queue_.empty(); });
    }
    ~LaterWrites()
    {
        {
            const std::lock_guard hold(mutex_);
            ending_ = true;
            endingAt_ = std::chrono::steady_clock::now().time_since_epoch().count();
        }
        wake_.notify_one();
        if (worker_.joinable()) worker_.join();
    }

private:
    struct Item {
        QString file, key, value;
    };
    LaterWrites() = default;
    void run()
    {
        std::unique_lock hold(mutex_);
        for (;;) {
            wake_.wait(hold, [this] { return ending_ || !queue_.empty(); });
            if (queue_.empty()) return;
            const Item item = queue_.front();
            hold.unlock();
            const Remembered r = Remember(item.file, item.key, item.value, kLaterLockWait, &endingAt_);
            hold.lock();
            // A value asked meanwhile took the item's place: it is written next.
            if (queue_.front().value == item.value) queue_.pop_front();
            if (!r.why.isEmpty())
                qWarning().noquote() << QStringLiteral("%1 is not remembered.").arg(item.key) << r.why;
            if (queue_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Item> queue_;
    std::thread worker_;
    bool ending_ = false;
    std::atomic<qint64> endingAt_{0};
};

}  // namespace

QString FilePath() { return BesideProgram(QStringLiteral("larkvane.ini")); }

void Check()
{
    const IniFile r = readFile();
    if (!r.error.isEmpty()) throw SettingsError(r.error);
}

QString Value(const QString& key, const QString& fallback)
{
    const IniFile r = readFile();
    if (!r.error.isEmpty()) {
        qWarning().noquote() << r.error;
        return fallback;
    }
    const QString v = r.values().value(KeyOf(key));
    return v.isEmpty() ? fallback : v;
}

QString DatabasePassword()
{
    const IniFile r = readFile();
    if (!r.error.isEmpty()) throw SettingsError(r.error);
    const QHash<QString, QString> values = r.values();
    const auto it = values.constFind(KeyOf(QString::fromLatin1(kDatabasePassword.key)));
    if (it == values.constEnd()) return QString::fromLatin1(kDatabasePassword.fallback);
    if (it->isEmpty())
        throw SettingsError(QStringLiteral("The settings file %1 names an empty DatabasePassword.")
                                .arg(QDir::toNativeSeparators(FilePath())));
    return *it;
}

namespace {
QString Read(const SettingDef& def)
{
    // A value still waiting to be written is the one remembered.
    if (const auto waiting = LaterWrites::instance().waiting(FilePath(), QString::fromLatin1(def.key)))
        return waiting->isEmpty() ? QString::fromUtf8(def.fallback) : *waiting;
    return Value(QString::fromLatin1(def.key), QString::fromUtf8(def.fallback));
}

// A remembered folder while it is still there; the home folder otherwise.
QString Folder(const SettingDef& def)
{
    const QString v = Read(def);
    if (v.isEmpty() || !QDir::isAbsolutePath(v) || !QDir(v).exists()) return QDir::homePath();
    return QDir::cleanPath(v);
}

// Best effort: a file that cannot be read whole or written is left as it
// was, and only the log says the value was not remembered. The asker waits
// for the lock a moment at most; past that the value is written later.
void Write(const SettingDef& def, const QString& value)
{
    const QString file = FilePath();
    const QString key = QString::fromLatin1(def.key);
    LaterWrites& later = LaterWrites::instance();
    // An earlier value of the key still waits: this one takes its place, in order.
    if (later.replace(file, key, value)) return;
    const Remembered r = Remember(file, key, value, kAskerLockWait);
    if (r.busy)
        later.add(file, key, value);
    else if (!r.why.isEmpty())
        qWarning().noquote() << QStringLiteral("%1 is not remembered.").arg(key) << r.why;
}
}  // namespace

QString SupplierWebAddress()
{
    QString v = Read(kSupplierWebAddress);
    while (v.endsWith(QLatin1Char('/'))) v.chop(1);
    return v;
}

QString SupplierPhone() { return Read(kSupplierPhone); }
QString SupplierEmail() { return Read(kSupplierEmail); }

QString LastExportFolder() { return Folder(kLastExportFolder); }
void SetLastExportFolder(const QString& folder) { Write(kLastExportFolder, QDir(folder).absolutePath()); }
QString LastPinFolder() { return Folder(kLastPinFolder); }
void SetLastPinFolder(const QString& folder) { Write(kLastPinFolder, QDir(folder).absolutePath()); }

void WaitForLaterWrites() { LaterWrites::instance().flush(); }

QString LastPrinter() { return Read(kLastPrinter); }
void SetLastPrinter(const QString& printer) { Write(kLastPrinter, printer); }

QPageSize LastPaper()
{
    // The papers the card layouts are made for; anything else reads as the default.
    const QString key = Read(kLastPaper);
    for (const QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::Letter})
        if (key.compare(QPageSize::key(id), Qt::CaseInsensitive) == 0) return QPageSize(id);
    return QPageSize(QPageSize::A4);
}
void SetLastPaper(const QPageSize& paper) { Write(kLastPaper, QPageSize::key(paper.id())); }

QString ExtractFolder()
{
    const QString fallback = QDir::homePath() + QStringLiteral("/Larkvane Extracts");
    const QString v = Value(QString::fromLatin1(kExtractFolder.key), fallback);
    // A relative path would follow the current folder, which file dialogs move.
    return QDir::isAbsolutePath(v) ? QDir::cleanPath(v) : fallback;
}

QString StockKeptAt() { return Read(kStockKeptAt).trimmed(); }

bool SetStockKeptAt(const QString& file, QString& why)
{
    // Written at once, not later: the caller goes on only once it stands.
    const Remembered r = Remember(FilePath(), QString::fromLatin1(kStockKeptAt.key), file, kAskerLockWait);
    why = r.busy ? QStringLiteral("another program keeps the lock of %1.")
                       .arg(QDir::toNativeSeparators(FilePath() + QStringLiteral(".lock")))
                 : r.why;
    return r.why.isEmpty();
}

QString StockFolder()
{
    const QString v = Read(kStockFolder).trimmed();
    return QDir::isAbsolutePath(v) ? QDir::cleanPath(v) : v;
}

}  // namespace lv::Settings
