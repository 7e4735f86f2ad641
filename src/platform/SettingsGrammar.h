#pragma once
// The grammar of larkvane.ini, the one by which it is read and written: its
// lines (ending at LF, CRLF or CR) and what each is, a setting's value as
// written, the text that reads back as a value, and a value set in a file
// with every other line kept.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace lv::Settings::detail {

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
QString KeyOf(const QString& key);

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

// A setting asked to be remembered: its key as the program names it, and its value.
struct Setting {
    QString key;
    QString value;
};

// The text after "=" that reads back as `v`: the value as it stands where it
// can (in quotes when it has blanks at its ends or quotes of its own), else
// the escaped form.
QString WriteValue(const QString& v);

// The file's bytes as lines, each classified; error() says why they are not
// a settings file. `name` names the file in that text.
IniFile Parse(QByteArray bytes, const QString& name);

// The bytes of `file`: each line as it stands with its end, the mark first when it had one.
QByteArray Serialise(const IniFile& file);

// Reads the file at `path` whole; a missing file reads as one without
// settings (every default holds).
IniFile ReadFile(const QString& path);

// The file with `key` set to `value`: the last line of the key in General is
// rewritten, or a line added to General, every other line kept byte for
// byte. Nothing when the reader would not read it back as meant.
std::optional<IniFile> WithValue(IniFile file, const QString& key, const QString& value, const QString& name);

}  // namespace lv::Settings::detail
