#include "platform/Settings.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QSettings>

namespace lv::Settings {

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

QString DatabasePassword() { return Value(QStringLiteral("DatabasePassword"), QString::fromLatin1(kDefaultDatabasePassword)); }

QString SupplierWebAddress()
{
    QString v = Value(QStringLiteral("SupplierWebAddress"), QStringLiteral("https://www.larkvane.example"));
    while (v.endsWith(QLatin1Char('/'))) v.chop(1);
    return v;
}

QString SupplierPhone() { return Value(QStringLiteral("SupplierPhone"), QStringLiteral("+234 800 000 0000")); }
QString SupplierEmail() { return Value(QStringLiteral("SupplierEmail"), QStringLiteral("sales@larkvane.example")); }

QString ExtractFolder()
{
    const QString fallback = QDir::homePath() + QStringLiteral("/Larkvane Extracts");
    const QString v = Value(QStringLiteral("ExtractFolder"), fallback);
    // A relative path would follow the current folder, which file dialogs move.
    return QDir::isAbsolutePath(v) ? QDir::cleanPath(v) : fallback;
}

}  // namespace lv::Settings
