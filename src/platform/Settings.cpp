#include "platform/Settings.h"

#include "platform/ProgramFolder.h"
#include "platform/SettingsGrammar.h"
#include "platform/SettingsKeptValues.h"
#include "platform/SettingsLockedWrite.h"
#include "platform/SettingsWriteQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QtDebug>

#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

namespace lv::Settings {

using namespace detail;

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

void WriteKeptValuesSoon(const QString& file);

// Read afresh on each call: the settings are few and read rarely, and an
// operator who mends the file sees it taken at once.
IniFile readFile()
{
    WriteKeptValuesSoon(FilePath());
    return ReadFile(FilePath());
}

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
    const Remembered r = Remember(FilePath(),
                                  [&] {
                                      return QList<Setting>{{QString::fromLatin1(kStockKeptAt.key), file}};
                                  },
                                  {nullptr, std::chrono::steady_clock::now() + kAskerLockWait, {}, {}});
    why = r.stopped ? QStringLiteral("another program keeps the lock of %1.").arg(lock) : r.why;
    return r.why.isEmpty();
}

QString StockFolder()
{
    const QString v = Read(kStockFolder).trimmed();
    return QDir::isAbsolutePath(v) ? QDir::cleanPath(v) : v;
}

}  // namespace lv::Settings
