#include "platform/Settings.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <QStringDecoder>
#include <QtDebug>

#include <algorithm>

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
// Written after each print; "" means no printer chosen yet.
constexpr SettingDef kLastPrinter{"LastPrinter", ""};
constexpr SettingDef kLastPaper{"LastPaper", "A4"};
// Where the PDF and PIN file dialogs open next; "" (or a folder gone) means the home folder.
constexpr SettingDef kLastExportFolder{"LastExportFolder", ""};
constexpr SettingDef kLastPinFolder{"LastPinFolder", ""};

struct IniFile {
    QHash<QString, QString> values;  // keys of the top level or [General], by lower-case name
    QString error;                   // why the file cannot be read whole
};

// Read afresh on each call: the settings are few and read rarely, and an
// operator who mends the file sees it taken at once.
IniFile readFile()
{
    IniFile r;
    const QString path = FilePath();
    QFile f(path);
    if (!f.exists()) return r;
    const QString name = QDir::toNativeSeparators(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("The settings file %1 cannot be read: %2").arg(name, f.errorString());
        return r;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.error = QStringLiteral("The settings file %1 cannot be read: %2").arg(name, f.errorString());
        return r;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError() || bytes.contains('\0')) {
        r.error = QStringLiteral("The settings file %1 is not plain UTF-8 text.").arg(name);
        return r;
    }
    const QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    QString section;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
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
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        if (section.isEmpty() || section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
            r.values.insert(key.toLower(), value);
    }
    return r;
}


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
    const QString v = r.values.value(key.toLower());
    return v.isEmpty() ? fallback : v;
}

QString DatabasePassword()
{
    const IniFile r = readFile();
    if (!r.error.isEmpty()) throw SettingsError(r.error);
    const auto it = r.values.constFind(QString::fromLatin1(kDatabasePassword.key).toLower());
    if (it == r.values.constEnd()) return QString::fromLatin1(kDatabasePassword.fallback);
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

// Best effort: the file is rewritten whole (through a temporary file) with
// every other line kept as it was; a file that cannot be read whole is never
// rewritten.
void Write(const SettingDef& def, const QString& value)
{
    const QString key = QString::fromLatin1(def.key);
    QStringList lines;
    QString lineEnd = QStringLiteral("\n");
    QFile in(FilePath());
    if (in.exists()) {
        if (!readFile().error.isEmpty() || !in.open(QIODevice::ReadOnly)) return;
        QByteArray bytes = in.readAll();
        const bool mark = bytes.startsWith("\xEF\xBB\xBF");
        if (mark) bytes.remove(0, 3);
        if (bytes.contains("\r\n")) lineEnd = QStringLiteral("\r\n");
        lines = QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    }
    QString text = value;
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Quotes keep blanks at the ends, and a value that is itself quoted.
    if (text != text.trimmed() || (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))))
        text = QLatin1Char('"') + text + QLatin1Char('"');
    const QString entry = key + QLatin1Char('=') + text;

    // The place of the key: its line in the top level or [General], else
    // after the last setting of [General], else before the first section.
    qsizetype found = -1;
    qsizetype generalEnd = -1;
    qsizetype firstSection = -1;
    bool ours = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            if (firstSection < 0) firstSection = i;
            ours = line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
            if (ours) generalEnd = i;
            continue;
        }
        if (!ours || line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (firstSection >= 0) generalEnd = i;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) found = i;
    }
    if (found >= 0) lines[found] = entry;
    else if (generalEnd >= 0) lines.insert(generalEnd + 1, entry);
    else if (firstSection >= 0) lines.insert(firstSection, entry);
    else lines.append(entry);

    QSaveFile out(FilePath());
    if (!out.open(QIODevice::WriteOnly)) return;
    out.write((lines.join(lineEnd) + lineEnd).toUtf8());
    out.commit();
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
