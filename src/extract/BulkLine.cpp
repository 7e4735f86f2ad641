#include "extract/BulkLine.h"

#include "extract/SellableRecord.h"
#include "vouchers/Networks.h"

#include <QStringList>
#include <algorithm>

#include <QVarLengthArray>

namespace lv::extract {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c)
{
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
}
bool allDigits(QByteArrayView s)
{
    if (s.isEmpty()) return false;
    for (char c : s)
        if (!isDigit(c)) return false;
    return true;
}

// One field of a line; `own` holds the text when quotes had to be undoubled.
struct Field {
    QByteArrayView text;
    QByteArray own;
    bool quoted = false;
};
using Fields = QVarLengthArray<Field, 8>;

class Splitter {
public:
    Splitter(QByteArrayView line, char sep) : line_(line), sep_(sep) {}
    // False, with why, when a quote is not closed or text follows one.
    bool split(Fields& fields, QString& why)
    {
        qsizetype i = 0;
        const qsizetype n = line_.size();
        for (;;) {
            while (i < n && isBlank(line_[i])) ++i;
            Field f;
            if (i < n && line_[i] == '"') {
                f.quoted = true;
                qsizetype start = ++i;
                bool undoubled = false;
                for (;;) {
                    const qsizetype q = line_.indexOf('"', i);
                    if (q < 0) {
                        why = QStringLiteral("a quote in it is not closed");
                        return false;
                    }
                    if (q + 1 < n && line_[q + 1] == '"') {
                        f.own += line_.sliced(start, q + 1 - start);
                        undoubled = true;
                        i = start = q + 2;
                        continue;
                    }
                    if (undoubled) {
                        f.own += line_.sliced(start, q - start);
                        f.text = f.own;
                    } else {
                        f.text = line_.sliced(start, q - start);
                    }
                    i = q + 1;
                    break;
                }
                while (i < n && isBlank(line_[i])) ++i;
                if (i < n && line_[i] != sep_) {
                    why = QStringLiteral("text follows the closing quote of one of its fields");
                    return false;
                }
            } else {
                const qsizetype start = i;
                while (i < n && line_[i] != sep_) ++i;
                f.text = line_.sliced(start, i - start);
            }
            f.text = trimmed(f.text);
            if (isField(f.text)) fields.append(std::move(f));
            if (i >= n) return true;
            ++i;
        }
    }

private:
    // A tab is a blank only where it does not separate the fields.
    bool isBlank(char c) const { return c == ' ' || (c == '\t' && sep_ != '\t'); }
    QByteArrayView trimmed(QByteArrayView s) const
    {
        qsizetype b = 0, e = s.size();
        while (b < e && isBlank(s[b])) ++b;
        while (e > b && isBlank(s[e - 1])) --e;
        return s.sliced(b, e - b);
    }
    // Empty columns and marks after the PIN are no fields.
    static bool isField(QByteArrayView s)
    {
        for (char c : s)
            if (isAlnum(c)) return true;
        return false;
    }

    QByteArrayView line_;
    char sep_;
};

// The other separator that seems to stand between a line's fields, in words;
// empty when none does.
QString otherSeparator(QByteArrayView text, char sep)
{
    struct Candidate {
        char c;
        const char* words;
    };
    static const Candidate candidates[] = {
        {'\t', "tabs"}, {';', "\";\""}, {',', "commas"}, {'|', "\"|\""}, {' ', "spaces"}};
    for (const Candidate& k : candidates) {
        if (k.c == sep) continue;
        // Between two runs of text, not at a field's ends.
        for (qsizetype at = text.indexOf(k.c); at > 0 && at < text.size() - 1; at = text.indexOf(k.c, at + 1))
            if (isAlnum(text[at - 1]) && isAlnum(text[at + 1])) return QString::fromLatin1(k.words);
    }
    return {};
}

QString layoutWords(BulkLayout layout)
{
    return layout == BulkLayout::Csv
               ? QStringLiteral("five (batch, network, denomination, serial, PIN) separated by commas")
               : QStringLiteral("six (its number, batch, network, denomination, serial, PIN) separated by tabs");
}

// Why a line whose fields do not count up to a record gives none.
QString countProblem(QByteArrayView line, const Fields& fields, BulkLayout layout)
{
    const char sep = layout == BulkLayout::Csv ? ',' : '\t';
    const QString own = layout == BulkLayout::Csv ? QStringLiteral("commas") : QStringLiteral("tabs");
    const int wanted = layout == BulkLayout::Csv ? 5 : 6;
    if (fields.size() < wanted) {
        if (!line.contains(sep)) {
            const QString other = otherSeparator(line, sep);
            if (!other.isEmpty()) return QStringLiteral("its fields are separated by %1, not %2").arg(other, own);
        }
        for (const Field& f : fields) {
            if (f.quoted) continue;
            const QString other = otherSeparator(f.text, sep);
            if (!other.isEmpty())
                return QStringLiteral(
                           "some of its fields are separated by %1, not %2 (it has %3 fields, where a "
                           "PIN line has %4)")
                    .arg(other, own)
                    .arg(fields.size())
                    .arg(layoutWords(layout));
        }
    }
    return QStringLiteral("it has %1 fields, where a PIN line has %2").arg(fields.size()).arg(layoutWords(layout));
}

QByteArray withoutSeparators(QByteArrayView s)
{
    QByteArray out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ',' && c != '\t') out += c;
    return out;
}

// A number a spreadsheet wrote in E-notation ("1.0E+15", "2.91418E+16"):
// the digits past its first few are lost.
bool isENotation(QByteArrayView s)
{
    qsizetype i = 0;
    if (i >= s.size() || !isDigit(s[i++])) return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        const qsizetype from = i;
        while (i < s.size() && isDigit(s[i])) ++i;
        if (i == from) return false;
    }
    if (i >= s.size() || (s[i] != 'E' && s[i] != 'e')) return false;
    ++i;
    if (i < s.size() && s[i] == '+') ++i;
    const qsizetype from = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    return i == s.size() && i > from;
}

// A PIN or serial written in groups of 3 to 5 digits, separated by single
// dashes or single blanks (one kind in one field), as cards print them.
constexpr qsizetype kMinGroup = 3, kMaxGroup = 5;
bool isGrouped(QByteArrayView s)
{
    char sep = 0;
    qsizetype run = 0, groups = 0;
    for (char c : s) {
        if (isDigit(c)) {
            ++run;
            continue;
        }
        if ((c != '-' && c != ' ') || (sep && c != sep) || run < kMinGroup || run > kMaxGroup) return false;
        sep = c;
        run = 0;
        ++groups;
    }
    return groups > 0 && run >= kMinGroup && run <= kMaxGroup;
}

// The digits of a serial or PIN field: the field itself when it is digits
// alone, its groups joined in order when it is written in groups. Nothing,
// with why, for any other field; the PIN itself is never named.
std::optional<QByteArray> fieldDigits(QByteArrayView s, const char* what, bool nameIt, QString& why)
{
    if (allDigits(s)) return s.toByteArray();
    if (isGrouped(s)) {
        QByteArray digits;
        digits.reserve(s.size());
        for (char c : s)
            if (isDigit(c)) digits += c;
        return digits;
    }
    const QString name = QString::fromLatin1(what);
    if (isENotation(s))
        why = QStringLiteral("its %1 was written by a spreadsheet as %2: its digits are lost; ask the dealer for the "
                             "file as text")
                  .arg(name, nameIt ? QString::fromLatin1(s.toByteArray()) : QStringLiteral("a number like 1.0E+15"));
    else if (s.contains(' ') || s.contains('\t'))
        why = QStringLiteral("its %1 holds a blank where no group of 3 to 5 digits ends").arg(name);
    else if (s.contains('-'))
        why = QStringLiteral("its %1 holds a dash where no group of 3 to 5 digits ends").arg(name);
    else if (nameIt)
        why = QStringLiteral("its %1 \"%2\" is not digits alone").arg(name, QString::fromLatin1(s.toByteArray()));
    else
        why = QStringLiteral("its %1 holds a character other than a digit").arg(name);
    return std::nullopt;
}

bool holdsDigit(QByteArrayView s) { return std::any_of(s.begin(), s.end(), isDigit); }

// A network's name as any window or file gives it: "VISAFONE" is a
// network, though the extractor sells none of it.
bool namesANetwork(QByteArrayView text)
{
    QString key;
    for (char c : text)
        if (c > ' ') key += QChar::fromLatin1(c).toUpper();
    if (key.isEmpty()) return false;
    for (const Network& n : Networks()) {
        QStringList names = n.bulkNames;
        names << n.code << n.choice << QString(n.name).remove(QLatin1Char(' ')).toUpper();
        for (const QString& name : names)
            if (key.startsWith(name)) return true;
    }
    return false;
}

// A total the README names: its first field (after a TXT line's number)
// begins with the word "Total", and it has fewer fields than a PIN line:
// so a record whose batch is called "Total" is still read as one.
bool isTotal(const Fields& fields, int numbered)
{
    // A TXT total may stand without a line number.
    const int at = numbered && !fields.isEmpty() && allDigits(fields[0].text) ? 1 : 0;
    if (fields.size() <= at || fields.size() >= 4 + numbered) return false;
    const QByteArrayView first = fields[at].text;
    if (first.size() < 5 || qstrnicmp(first.data(), "total", 5) != 0) return false;
    return first.size() == 5 || !isAlnum(first[5]);
}

}  // namespace

BulkLineReading ReadBulkLine(QByteArrayView line, BulkLayout layout)
{
    BulkLineReading r;
    // Blank lines and headings hold no digit: no PIN can stand there.
    if (!holdsDigit(line)) return r;
    r.kind = BulkLineReading::Kind::Refused;
    // Marks and blanks after the last field (a ";" ending each line) are none.
    qsizetype end = line.size();
    while (end > 0 && !isAlnum(line[end - 1]) && line[end - 1] != '"') --end;
    Fields fields;
    if (!Splitter(line.first(end), layout == BulkLayout::Csv ? ',' : '\t').split(fields, r.why)) return r;
    const int numbered = layout == BulkLayout::Txt ? 1 : 0;
    // A TXT line of nothing but its own number is a blank line; a total is
    // no PIN line either.
    if ((numbered && fields.size() == 1 && allDigits(fields[0].text)) || isTotal(fields, numbered)) {
        r.kind = BulkLineReading::Kind::NoPin;
        return r;
    }
    // The batch may be missing where a network's name stands in its place.
    const bool full = fields.size() == 5 + numbered;
    const bool noBatch = fields.size() == 4 + numbered && namesANetwork(fields[numbered].text);
    if (!full && !noBatch) {
        r.why = countProblem(line, fields, layout);
        return r;
    }
    if (numbered && !allDigits(fields[0].text)) {
        r.why = QStringLiteral("its first field is not the line's number");
        return r;
    }
    qsizetype at = numbered;
    BulkRecord& rec = r.record;
    if (numbered) rec.number = fields[0].text.toByteArray();
    if (full) rec.batch = withoutSeparators(fields[at++].text);
    const QByteArrayView network = fields[at].text, amount = fields[at + 1].text, serial = fields[at + 2].text,
                         pin = fields[at + 3].text;
    // The stock's own fields are separated by commas; CleanLine drops tabs.
    if (network.contains(',') || network.contains('\t')) {
        r.why = QStringLiteral("its network holds a %1")
                    .arg(network.contains(',') ? QStringLiteral("comma") : QStringLiteral("tab"));
        return r;
    }
    if (QString why = SaleProblem(network, amount); !why.isEmpty()) {
        r.why = why;
        return r;
    }
    const std::optional<QByteArray> serialDigits = fieldDigits(serial, "serial", true, r.why);
    if (!serialDigits) return r;
    const std::optional<QByteArray> pinDigits = fieldDigits(pin, "PIN", false, r.why);
    if (!pinDigits) return r;
    if (QString why = CardProblem(network, *serialDigits, *pinDigits); !why.isEmpty()) {
        r.why = why;
        return r;
    }
    rec.network = network.toByteArray();
    rec.amount = amount.toByteArray();
    rec.serial = *serialDigits;
    rec.pin = *pinDigits;
    // As written, only where that is not the digits themselves.
    if (serial != *serialDigits) rec.serialWritten = serial.toByteArray();
    if (pin != *pinDigits) rec.pinWritten = pin.toByteArray();
    r.kind = BulkLineReading::Kind::Record;
    return r;
}

bool IsDigitRunOf(QByteArrayView line, QByteArrayView digits)
{
    if (digits.isEmpty()) return false;
    for (qsizetype at = line.indexOf(digits); at >= 0; at = line.indexOf(digits, at + 1)) {
        const qsizetype end = at + digits.size();
        if ((at == 0 || !isDigit(line[at - 1])) && (end == line.size() || !isDigit(line[end]))) return true;
    }
    return false;
}

}  // namespace lv::extract

namespace lv::extract {

bool StandsAsWritten(QByteArrayView line, QByteArrayView written, QByteArrayView digits)
{
    if (written.isEmpty()) written = digits;
    // The digits of `written`, in order, compared where they stand.
    qsizetype k = 0;
    for (char c : written) {
        if (!isDigit(c)) continue;
        if (k >= digits.size() || digits[k] != c) return false;
        ++k;
    }
    return k == digits.size() && IsDigitRunOf(line, written);
}

}  // namespace lv::extract
