#include "platform/Settings.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QSettings>

namespace lv::Settings {

namespace {

// A setting: its key in larkvane.ini and the default that an absent, empty
// or unreadable value leaves in force.
struct SettingDef {
    const char* key;
    const char* fallback;
};

// Every setting the program reads, side by side.
const SettingDef kDatabasePassword{"DatabasePassword", kDefaultDatabasePassword};
const SettingDef kSupplierWebAddress{"SupplierWebAddress", "https://www.larkvane.example"};
const SettingDef kSupplierPhone{"SupplierPhone", "+234 800 000 0000"};
const SettingDef kSupplierEmail{"SupplierEmail", "sales@larkvane.example"};
// Its default, "Larkvane Extracts" in the user's home folder, is worked out.
const SettingDef kExtractFolder{"ExtractFolder", ""};
// Written after each print; "" means no printer chosen yet.
const SettingDef kLastPrinter{"LastPrinter", ""};
const SettingDef kLastPaper{"LastPaper", "A4"};
// Where the PDF and PIN file dialogs open next; "" (or a folder gone) means the home folder.
const SettingDef kLastExportFolder{"LastExportFolder", ""};
const SettingDef kLastPinFolder{"LastPinFolder", ""};

QString Read(const SettingDef& def) { return Value(QString::fromLatin1(def.key), QString::fromUtf8(def.fallback)); }

void Write(const SettingDef& def, const QString& value)
{
    QSettings ini(FilePath(), QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) return;  // never rewrite a file we could not read whole
    ini.setValue(QString::fromLatin1(def.key), value);
}

// A remembered folder while it is still there; the home folder otherwise.
QString Folder(const SettingDef& def)
{
    const QString v = Read(def);
    if (v.isEmpty() || !QDir::isAbsolutePath(v) || !QDir(v).exists()) return QDir::homePath();
    return QDir::cleanPath(v);
}

}  // namespace

QString FilePath() { return BesideProgram(QStringLiteral("larkvane.ini")); }

QString Value(const QString& key, const QString& fallback)
{
    QSettings ini(FilePath(), QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) return fallback;
    const QVariant v = ini.value(key);
    if (!v.isValid() || v.typeId() != QMetaType::QString) return fallback;
    const QString s = v.toString();
    return s.isEmpty() ? fallback : s;
}

QString DatabasePassword() { return Read(kDatabasePassword); }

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

}  // namespace lv::Settings
