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

QString Read(const SettingDef& def) { return Value(QString::fromLatin1(def.key), QString::fromUtf8(def.fallback)); }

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

QString ExtractFolder()
{
    const QString fallback = QDir::homePath() + QStringLiteral("/Larkvane Extracts");
    const QString v = Value(QString::fromLatin1(kExtractFolder.key), fallback);
    // A relative path would follow the current folder, which file dialogs move.
    return QDir::isAbsolutePath(v) ? QDir::cleanPath(v) : fallback;
}

}  // namespace lv::Settings
