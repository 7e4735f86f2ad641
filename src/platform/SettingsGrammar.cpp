#include "platform/SettingsGrammar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace lv::Settings::detail {

namespace {

// A value the plain form cannot carry (control characters, CR/LF, broken
// UTF-16, or text that would itself read as this form) is written between
// these, with backslash escapes. Only a value of exactly this form reads
// otherwise than it did before; every other value, backslashes and all, is
// still taken as it stands.
const QString kEscapedOpen = QStringLiteral("@Escaped(\"");
const QString kEscapedClose = QStringLiteral("\")");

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

}  // namespace

// The one rule by which a key in the file names a setting, for the reader and
// the writer alike: letter case does not count (case folding: "LaſtPrinter"
// is LastPrinter).
QString KeyOf(const QString& key) { return key.toCaseFolded(); }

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
        // A CR before a blank line ending at LF would read as one CRLF, and
        // the blank line would be lost.
        if (added.end == QLatin1String("\r") && at < file.lines.size() && file.lines[at].text.isEmpty() &&
            file.lines[at].end.startsWith(QLatin1Char('\n')))
            added.end = QStringLiteral("\r\n");
        file.lines.insert(at, added);
    }

    // Nothing goes to disk that the reader would not read back as meant:
    // every line as it was given, ends and all, and the values expected.
    const QByteArray bytes = Serialise(file);
    expected.insert(KeyOf(key), value);
    IniFile check = Parse(bytes, name);
    if (!check.error.isEmpty() || check.values() != expected || check.lines.size() != file.lines.size())
        return std::nullopt;
    for (qsizetype i = 0; i < file.lines.size(); ++i)
        if (check.lines[i].text != file.lines[i].text || check.lines[i].end != file.lines[i].end) return std::nullopt;
    return check;
}

}  // namespace lv::Settings::detail
