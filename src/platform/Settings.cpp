#include "platform/Settings.h"

#include "platform/DurableFile.h"
#include "platform/ProgramFolder.h"
#include "platform/SystemText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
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
#include <functional>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

void WriteKeptValuesSoon(const QString& file);

// Read afresh on each call: the settings are few and read rarely, and an
// operator who mends the file sees it taken at once.
IniFile readFile()
{
    WriteKeptValuesSoon(FilePath());
    return ReadFile(FilePath());
}

// The names our temporary files take beside `file`: a kill while one is
// being written may leave it behind, and the next write removes it.
TempName TempNameOf(const QString& file)
{
    return {QFileInfo(file).fileName() + QStringLiteral(".being-written-"), {}};
}

// How long an asker (a window's thread) waits for what it asked to be
// written: a moment, for a window must not freeze.
constexpr std::chrono::milliseconds kAskerLockWait{200};

// How long SettingsLock waits while another keeps the lock: until `until`
// (when given) or `stop` is set, calling `longWait` (when given) now and
// then once it has waited longer than an asker does.
struct LockWait {
    const std::atomic<bool>* stop = nullptr;
    std::optional<std::chrono::steady_clock::time_point> until;
    std::function<void()> longWait;
};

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
        const auto started = std::chrono::steady_clock::now();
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
            const bool longHold = now - started > kAskerLockWait;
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

// The file with `key` set to `value`: the last line of the key in General is
// rewritten, or a line added to General, every other line kept byte for
// byte. Nothing when the reader would not read it back as meant.
std::optional<IniFile> WithValue(IniFile file, const QString& key, const QString& value, const QString& name)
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
    IniFile check = Parse(bytes, name);
    if (!check.error.isEmpty() || check.values() != expected) return std::nullopt;
    return check;
}

// A setting asked to be remembered: its key as the program names it, and its value.
struct Setting {
    QString key;
    QString value;
};

// The settings file a path names: a file linked from elsewhere is changed
// where it lies, and its lock and kept file lie beside it there.
QString WherePath(const QString& file)
{
    const QFileInfo link(file);
    if (link.isSymLink() && !link.canonicalFilePath().isEmpty()) return link.canonicalFilePath();
    return file;
}

QString KeptPathOf(const QString& path) { return path + QStringLiteral(".waiting"); }

// The settings of a kept file's text, in order. Only whole lines count: an
// append cut short by a kill is not read. Nothing, with `why` set, when the
// text is not the settings grammar.
std::optional<QList<Setting>> KeptSettings(QByteArray bytes, const QString& name, QString& why)
{
    bytes.truncate(bytes.lastIndexOf('\n') + 1);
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

// The kept file of the settings file at `path`, opened and locked (an OS lock
// on the file itself, held only while a program appends to it or writes it
// into the settings): KeepLaterWrites appends to it while the settings lock
// is another's, the writer of the settings empties it.
class KeptFile {
public:
    enum class Mode { Apply, Append };
    KeptFile(const QString& path, Mode mode) : path_(KeptPathOf(path))
    {
        const QByteArray name = QFile::encodeName(path_);
        // Read by an append too: it looks for a line cut short at the end.
        const int flags = mode == Mode::Append ? O_RDWR | O_APPEND | O_CREAT : O_RDWR | O_APPEND;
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
            // Emptied and removed by the settings' writer while this waited:
            // what is written now must go to a file that will be read.
            if (::fstat(fd_, &st) == 0 && st.st_nlink > 0) return;
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~KeptFile()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

    bool exists() const { return fd_ >= 0; }
    const QString& error() const { return error_; }

    // What it holds; nothing, with `why` set, when it cannot be read as settings.
    std::optional<QList<Setting>> read(QString& why)
    {
        QByteArray bytes;
        if (!readAll(bytes)) {
            why = SystemText(errno);
            return std::nullopt;
        }
        return KeptSettings(bytes, QDir::toNativeSeparators(path_), why);
    }

    // Appends `settings` as whole lines and syncs them, all or none: the
    // file's size before them goes into `from` (cutBack takes them back).
    // False with error(), the file as it was.
    bool append(const QList<Setting>& settings, qint64* from = nullptr)
    {
        // A line a kill or a full disk cut short never counted: it goes, or
        // what follows would make it whole, with a value nobody asked for.
        QByteArray held;
        if (!readAll(held)) return fail();
        const qsizetype whole = held.lastIndexOf('\n') + 1;
        if (whole < held.size() && ::ftruncate(fd_, whole) != 0) return fail();
        if (from) *from = whole;
        QByteArray bytes;
        for (const Setting& s : settings) bytes += (s.key + QLatin1Char('=') + WriteValue(s.value)).toUtf8() + '\n';
        // Half of what belongs together (a printer without its paper) is never left.
        const auto undo = [&] {
            const int err = errno;
            [[maybe_unused]] const int cut = ::ftruncate(fd_, whole);
            errno = err;
            return fail();
        };
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n = ::write(fd_, bytes.constData() + at, bytes.size() - at);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return undo();
            at += n;
        }
        if (::fsync(fd_) != 0) return undo();
        SyncFolder(QFileInfo(path_).absolutePath());
        return true;
    }

    // Takes back what was appended from `size` on.
    void cutBack(qint64 size)
    {
        if (::ftruncate(fd_, size) == 0 && ::fsync(fd_) == 0) return;
        qWarning().noquote() << QStringLiteral("%1 cannot be cut back to what it held: %2")
                                    .arg(QDir::toNativeSeparators(path_), SystemText(errno));
    }

    // Once what it held is in the settings file.
    void remove()
    {
        if (::unlink(QFile::encodeName(path_).constData()) == 0)
            SyncFolder(QFileInfo(path_).absolutePath());
        else
            qWarning().noquote() << QStringLiteral("%1 cannot be removed: %2; what it holds is written again.")
                                        .arg(QDir::toNativeSeparators(path_), SystemText(errno));
    }

private:
    // Its bytes, whole; false, with errno set, when they cannot be read.
    bool readAll(QByteArray& bytes) const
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

    bool fail()
    {
        error_ = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path_), SystemText(errno));
        return false;
    }

    QString path_;
    int fd_ = -1;
    QString error_;
};

// The values kept for the settings file at `file`, read without its lock
// (only whole lines count); empty when there are none or they cannot be read.
QList<Setting> KeptValues(const QString& file)
{
    const QString kept = KeptPathOf(WherePath(file));
    if (!QFileInfo(kept).isFile()) return {};
    QFile f(kept);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString why;
    return KeptSettings(f.readAll(), QDir::toNativeSeparators(kept), why).value_or(QList<Setting>());
}

struct Remembered {
    QString why;           // why nothing was written, "" when it was
    bool stopped = false;  // only because the wait for the lock ended first: nothing was taken
};

// Sets in the settings file at `file` (WithValue), in order and in one
// write, the values its kept file holds (asked before any other) and those
// `take` gives, called once SettingsLock is held, and empties the kept file.
Remembered Remember(const QString& file, const std::function<QList<Setting>()>& take, const LockWait& wait)
{
    const QString path = WherePath(file);
    const QString name = QDir::toNativeSeparators(path);

    const SettingsLock lock(path, wait);
    if (!lock.error().isEmpty()) return {lock.error(), lock.stopped()};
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
    const QList<Setting> asked = take();
    all += asked;
    if (all.isEmpty()) {
        // An empty one (a keep that found the disk full) holds nothing to write.
        if (kept.exists()) kept.remove();
        return {};
    }
    // A program killed after the settings file is written and before the
    // kept file is removed leaves the kept values to the next start: what is
    // asked now follows them there, or they would be written over it.
    std::optional<qint64> appendedFrom;
    if (keptRead && !asked.isEmpty()) {
        qint64 from = 0;
        if (!kept.append(asked, &from))
            return {QStringLiteral("The values kept for the settings file cannot be written: %1").arg(kept.error())};
        appendedFrom = from;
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
        if (appendedFrom) kept.cutBack(*appendedFrom);
        return r;
    }
    if (kept.exists()) kept.remove();
    // Once the value is in place: a failure here costs nothing of it.
    // Any account's, for the shop may share the program folder.
    QString why;
    (void)RemoveLeftovers(QFileInfo(path).absolutePath(), TempNameOf(path), why, LeftoverOwners::Anyone);
    return {};
}

// A process as the system names it: "flock (process 4242)"; empty when it is gone.
QString ProcessName(const QString& pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) return {};
    const QString name = QString::fromUtf8(comm.readAll()).trimmed();
    return name.isEmpty() ? QStringLiteral("process %1").arg(pid) : QStringLiteral("%1 (process %2)").arg(name, pid);
}

// The program that holds the OS lock on `path`, as the system names it
// ("flock (process 4242)"); empty when the system does not say.
QString LockHolder(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return {};
    // "1: FLOCK  ADVISORY  WRITE 4242 08:02:131090 0 EOF"; waiters are marked "->".
    const QString file = QStringLiteral("%1:%2:%3")
                             .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(st.st_ino);
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] == "->" || QString::fromLatin1(fields[5]) != file) continue;
        const QString taker = ProcessName(QString::fromLatin1(fields[4]));
        if (!taker.isEmpty()) return taker;
        // The one that took it ended and left it to a program it started
        // (`flock larkvane.ini.lock nano`): the programs that have it open.
        QStringList holders;
        const QString self = QString::number(::getpid());
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
            if (pid == self) continue;
            for (const QFileInfo& fd : QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                                           .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
                struct stat open {};
                if (::stat(QFile::encodeName(fd.filePath()).constData(), &open) == 0 && open.st_dev == st.st_dev &&
                    open.st_ino == st.st_ino) {
                    holders.append(ProcessName(pid));
                    break;
                }
            }
        }
        holders.removeAll(QString());
        return holders.join(QStringLiteral(", "));
    }
    return {};
}

// Every value asked to be remembered, in the order asked, written by one
// writer at a time: each write takes everything asked of its file up to
// then, so the file only ever holds the values of the asks up to some point.
// The asker writes its values itself while the lock comes within its moment
// (ask()); past that it hands them, and what is asked after them, to a
// thread of its own, which waits for the lock as long as another program
// keeps it.
class Writes {
public:
    static Writes& instance()
    {
        static Writes writes;
        return writes;
    }
    // True once the program's statics are being destroyed: instance() is gone.
    static bool ending() { return gone_.load(); }

    // Asks for `key` of `file` to be set to `value` (an empty key: only the
    // kept file to be written); returns its number. Held back while `batch`
    // (a WrittenTogether) is open.
    quint64 add(const QString& file, const QString& key, const QString& value, quint64 batch = 0)
    {
        const std::lock_guard hold(mutex_);
        const quint64 seq = ++lastSeq_;
        queue_.push_back({seq, batch, file, key, value});
        return seq;
    }
    // Has the thread of its own write what waits, without an asker waiting for it.
    void handOver()
    {
        const std::lock_guard hold(mutex_);
        handOverLocked();
    }
    quint64 newBatch()
    {
        const std::lock_guard hold(mutex_);
        return ++lastBatch_;
    }
    // The values of `batch` may be written now.
    void release(quint64 batch)
    {
        const std::lock_guard hold(mutex_);
        for (Item& item : queue_)
            if (item.batch == batch) item.batch = 0;
    }
    // Writes `seqs` (and whatever was asked before them), waiting at most
    // `wait`. Not at all while values asked before could not be written
    // within an asker's wait: the lock is another's for longer, and the asker
    // is not held a moment more per value.
    void ask(const std::vector<quint64>& seqs, std::chrono::milliseconds wait)
    {
        const auto until = std::chrono::steady_clock::now() + wait;
        std::unique_lock hold(mutex_);
        const auto written = [&] {
            return std::none_of(queue_.begin(), queue_.end(), [&](const Item& item) {
                return std::find(seqs.begin(), seqs.end(), item.seq) != seqs.end();
            });
        };
        while (!held_ && !written()) {
            if (!writing_ && queue_.front().batch == 0) {
                if (round(hold, {nullptr, until, {}})) continue;
            } else if (done_.wait_until(hold, until) != std::cv_status::timeout) {
                continue;
            }
            if (written()) break;
            if (std::chrono::steady_clock::now() < until) continue;
            held_ = true;
        }
        if (!queue_.empty()) handOverLocked();
    }
    // True once nothing waits; false when `atMost` passed first.
    bool flush(std::chrono::milliseconds atMost)
    {
        std::unique_lock hold(mutex_);
        if (!queue_.empty()) handOverLocked();
        return done_.wait_for(hold, atMost, [this] { return queue_.empty(); });
    }
    // The value last asked for `key` of `file` and not yet written, if one was.
    std::optional<QString> waiting(const QString& file, const QString& key)
    {
        const std::lock_guard hold(mutex_);
        for (auto it = queue_.rbegin(); it != queue_.rend(); ++it)
            if (it->file == file && KeyOf(it->key) == KeyOf(key)) return it->value;
        return std::nullopt;
    }
    WaitingWrites state()
    {
        const std::lock_guard hold(mutex_);
        WaitingWrites r;
        for (const Item& item : queue_) {
            if (r.file.isEmpty()) r.file = WherePath(item.file);
            if (WherePath(item.file) == r.file && !item.key.isEmpty() && !r.keys.contains(item.key))
                r.keys.append(item.key);
        }
        if (r.file.isEmpty()) return {};
        r.lock = r.file + QStringLiteral(".lock");
        r.kept = KeptPathOf(r.file);
        r.holder = LockHolder(r.lock);
        return r;
    }
    // Appends every value not yet written, nor kept by an earlier call, to
    // its file's kept file. Why some could not be kept, or nothing.
    std::optional<QString> keep()
    {
        const std::lock_guard one(keeping_);
        std::vector<Item> items;
        quint64 upTo = 0;
        {
            const std::lock_guard hold(mutex_);
            upTo = lastSeq_;
            for (const Item& item : queue_) {
                // What a WrittenTogether still holds back is kept with the rest of it, later.
                if (item.batch != 0) {
                    upTo = item.seq - 1;
                    break;
                }
                if (item.seq > keptSeq_ && !item.key.isEmpty()) items.push_back(item);
            }
        }
        QStringList failed;
        while (!items.empty()) {
            const QString file = items.front().file;
            QList<Setting> settings;
            std::erase_if(items, [&](const Item& item) {
                if (item.file != file) return false;
                settings.append({item.key, item.value});
                return true;
            });
            KeptFile kept(WherePath(file), KeptFile::Mode::Append);
            if (!kept.error().isEmpty() || !kept.append(settings)) failed.append(kept.error());
        }
        if (!failed.isEmpty()) return failed.join(QStringLiteral("; "));
        const std::lock_guard hold(mutex_);
        keptSeq_ = std::max(keptSeq_, upTo);
        return std::nullopt;
    }

    // At the very end of the program (after EndProgram, or a program that
    // has none): what still waits is kept for the next start, not waited for.
    ~Writes()
    {
        bool waits = false;
        {
            const std::lock_guard hold(mutex_);
            waits = !queue_.empty();
        }
        if (waits) {
            const WaitingWrites waiting = state();
            const std::optional<QString> failed = keep();
            const bool one = waiting.keys.size() == 1;
            const QString keys = waiting.keys.join(QStringLiteral(", "));
            if (failed)
                qWarning().noquote() << QStringLiteral(
                                            "%1 %2 not remembered: another program kept %3 locked, and they "
                                            "could not be kept for the next start: %4")
                                            .arg(keys, one ? QStringLiteral("is") : QStringLiteral("are"), waiting.lock,
                                                 *failed);
            else if (!waiting.keys.isEmpty())
                qWarning().noquote() << QStringLiteral(
                                            "%1 %2 kept in %3, as another program kept %4 locked; the next "
                                            "start writes %5.")
                                            .arg(keys, one ? QStringLiteral("is") : QStringLiteral("are"), waiting.kept,
                                                 waiting.lock, one ? QStringLiteral("it") : QStringLiteral("them"));
        }
        {
            const std::lock_guard hold(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (worker_.joinable()) worker_.join();
        gone_ = true;
    }

private:
    struct Item {
        quint64 seq = 0;
        quint64 batch = 0;  // a WrittenTogether still open; 0 once it may be written
        QString file, key, value;
    };
    Writes() = default;

    void handOverLocked()
    {
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
        wake_.notify_one();
    }

    // One write of what waits for the file of the first value in the queue,
    // by the one writer (`writing_`), with `hold` held on entry and on
    // return. False when the wait for the lock ended first: nothing was taken.
    bool round(std::unique_lock<std::mutex>& hold, const LockWait& wait)
    {
        writing_ = true;
        const QString file = queue_.front().file;
        std::vector<quint64> taken;
        QStringList keys;
        // Everything of the file asked up to now that may be written, in order.
        const auto take = [&] {
            QList<Setting> settings;
            for (const Item& item : queue_) {
                if (item.file != file) continue;
                if (item.batch != 0) break;
                taken.push_back(item.seq);
                if (item.key.isEmpty()) continue;
                settings.append({item.key, item.value});
                if (!keys.contains(item.key)) keys.append(item.key);
            }
            return settings;
        };
        hold.unlock();
        // The values are taken once the lock is held: what is asked while it is waited for goes into this write.
        const Remembered r = Remember(
            file,
            [&] {
                const std::lock_guard again(mutex_);
                return take();
            },
            wait);
        if (!r.stopped && taken.empty()) {
            // Refused before they were taken (the lock file cannot be opened): not remembered either.
            const std::lock_guard again(mutex_);
            take();
        }
        // Said before the asker hears its value is done with.
        if (!r.why.isEmpty() && !r.stopped)
            qWarning().noquote() << QStringLiteral("%1 %2 not remembered.")
                                        .arg(keys.isEmpty() ? QStringLiteral("The values kept for the settings file")
                                                            : keys.join(QStringLiteral(", ")),
                                             keys.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"))
                                 << r.why;
        hold.lock();
        std::erase_if(queue_,
                      [&](const Item& item) { return std::find(taken.begin(), taken.end(), item.seq) != taken.end(); });
        writing_ = false;
        if (!r.stopped) held_ = false;
        done_.notify_all();
        wake_.notify_one();
        return !r.stopped;
    }

    void run()
    {
        std::unique_lock hold(mutex_);
        // Kept while another keeps the lock: a program killed meanwhile loses none of it.
        const auto keepWhatWaits = [this] {
            {
                const std::lock_guard again(mutex_);
                if (keepTriedSeq_ == lastSeq_) return;
                keepTriedSeq_ = lastSeq_;
            }
            if (const std::optional<QString> failed = keep())
                qWarning().noquote() << QStringLiteral(
                                            "Values waiting for the settings file cannot be kept for the "
                                            "next start yet:")
                                     << *failed;
        };
        for (;;) {
            wake_.wait(hold,
                       [this] { return stop_.load() || (!writing_ && !queue_.empty() && queue_.front().batch == 0); });
            if (stop_) return;
            if (!round(hold, {&stop_, std::nullopt, keepWhatWaits})) return;  // the destructor keeps what waits
        }
    }

    static inline std::atomic<bool> gone_{false};
    std::mutex mutex_;
    std::mutex keeping_;  // one keep() at a time, so the kept file takes the values in order
    std::condition_variable wake_, done_;
    std::deque<Item> queue_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    bool writing_ = false;  // a round is under way (only one at a time, so the file takes the values in order)
    bool held_ = false;     // an asker's wait ended before its values were written
    quint64 lastSeq_ = 0, lastBatch_ = 0;
    quint64 keptSeq_ = 0;       // asks up to this one are in the kept file, or written
    quint64 keepTriedSeq_ = 0;  // the writer tried to keep asks up to this one
};

}  // namespace

QString FilePath() { return InShopFolder(QStringLiteral("larkvane.ini")); }

namespace {
// Values an earlier program kept for this file (KeepLaterWrites) are written
// by the next that reads the settings, once a program, without waiting.
void WriteKeptValuesSoon(const QString& file)
{
    // Not while the program ends: the writer is gone.
    if (Writes::ending()) return;
    static std::mutex mutex;
    static QSet<QString> asked;
    if (!QFileInfo(KeptPathOf(WherePath(file))).isFile()) return;
    {
        const std::lock_guard hold(mutex);
        if (asked.contains(file)) return;
        asked.insert(file);
    }
    Writes& writes = Writes::instance();
    writes.add(file, QString(), QString());
    writes.handOver();
}
}  // namespace

void Check()
{
    const IniFile r = readFile();
    if (!r.error.isEmpty()) throw SettingsError(r.error);
}

QString Value(const QString& key, const QString& fallback)
{
    const QString file = FilePath();
    WriteKeptValuesSoon(file);
    // A value asked and not yet written is the one remembered, then one kept for the next start.
    std::optional<QString> v = Writes::ending() ? std::nullopt : Writes::instance().waiting(file, key);
    if (!v) {
        const QList<Setting> kept = KeptValues(file);
        for (auto it = kept.rbegin(); it != kept.rend() && !v; ++it)
            if (KeyOf(it->key) == KeyOf(key)) v = it->value;
    }
    if (!v) {
        const IniFile r = readFile();
        if (!r.error.isEmpty()) {
            qWarning().noquote() << r.error;
            return fallback;
        }
        v = r.values().value(KeyOf(key));
    }
    return v->isEmpty() ? fallback : *v;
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
QString Read(const SettingDef& def) { return Value(QString::fromLatin1(def.key), QString::fromUtf8(def.fallback)); }

// A remembered folder while it is still there; the home folder otherwise.
QString Folder(const SettingDef& def)
{
    const QString v = Read(def);
    if (v.isEmpty() || !QDir::isAbsolutePath(v) || !QDir(v).exists()) return QDir::homePath();
    return QDir::cleanPath(v);
}

// The values a WrittenTogether open on this thread holds back.
struct Together {
    int depth = 0;
    quint64 batch = 0;
    std::vector<quint64> seqs;
};
thread_local Together t_together;

// Best effort: a file that cannot be read whole or written is left as it
// was, and only the log says the value was not remembered. The asker waits
// for its value a moment at most; past that it is written later.
void Write(const SettingDef& def, const QString& value)
{
    if (Writes::ending()) {
        qWarning().noquote() << QStringLiteral("%1 is not remembered: the program has ended.").arg(def.key);
        return;
    }
    Writes& writes = Writes::instance();
    if (t_together.depth > 0) {
        t_together.seqs.push_back(writes.add(FilePath(), QString::fromLatin1(def.key), value, t_together.batch));
        return;
    }
    writes.ask({writes.add(FilePath(), QString::fromLatin1(def.key), value)}, kAskerLockWait);
}
}  // namespace

WrittenTogether::WrittenTogether()
{
    if (t_together.depth++ == 0) {
        t_together.batch = Writes::instance().newBatch();
        t_together.seqs.clear();
    }
}

WrittenTogether::~WrittenTogether()
{
    if (--t_together.depth > 0) return;
    Writes& writes = Writes::instance();
    writes.release(t_together.batch);
    writes.ask(t_together.seqs, kAskerLockWait);
}

bool WaitForLaterWrites(std::chrono::milliseconds atMost) { return Writes::instance().flush(atMost); }
WaitingWrites LaterWrites() { return Writes::instance().state(); }
std::optional<QString> KeepLaterWrites() { return Writes::instance().keep(); }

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
    // Written at once, not later: the caller goes on only once it stands,
    // and a value it gave up on must never land afterwards. Values asked
    // before it go first, so the file still takes them in the order asked.
    const QString lock = QDir::toNativeSeparators(WherePath(FilePath()) + QStringLiteral(".lock"));
    if (!WaitForLaterWrites(kAskerLockWait)) {
        why = QStringLiteral("other settings still wait for another program to give up the lock of %1.").arg(lock);
        return false;
    }
    const Remembered r = Remember(
        FilePath(), [&] { return QList<Setting>{{QString::fromLatin1(kStockKeptAt.key), file}}; },
        {nullptr, std::chrono::steady_clock::now() + kAskerLockWait, {}});
    why = r.stopped ? QStringLiteral("another program keeps the lock of %1.").arg(lock) : r.why;
    return r.why.isEmpty();
}

QString StockFolder()
{
    const QString v = Read(kStockFolder).trimmed();
    return QDir::isAbsolutePath(v) ? QDir::cleanPath(v) : v;
}

}  // namespace lv::Settings
