#include "extract/BulkLine.h"

#include "extract/SellableRecord.h"
#include "vouchers/Networks.h"

#include <QStringList>
#include <QVarLengthArray>
#include <algorithm>
#include <bit>
#include <cstring>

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

// `to` holds `from`, in the storage it has when that is large enough.
void assign(QByteArray& to, QByteArrayView from)
{
    to.resize(from.size());
    if (!from.isEmpty()) std::memcpy(to.data(), from.data(), size_t(from.size()));
}

// `s` without its commas and tabs, into `out`.
void withoutSeparators(QByteArrayView s, QByteArray& out)
{
    out.resize(s.size());
    qsizetype n = 0;
    for (char c : s)
        if (c != ',' && c != '\t') out[n++] = c;
    out.resize(n);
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

// The digits of a serial or PIN field, into `digits`: the field itself when
// it is digits alone, its groups joined in order when it is written in
// groups. False, with why, for any other field; the PIN itself is never named.
bool fieldDigits(QByteArrayView s, const char* what, bool nameIt, QByteArray& digits, QString& why)
{
    if (allDigits(s)) {
        assign(digits, s);
        return true;
    }
    if (isGrouped(s)) {
        digits.resize(s.size());
        qsizetype n = 0;
        for (char c : s)
            if (isDigit(c)) digits[n++] = c;
        digits.resize(n);
        return true;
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
    return false;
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
    ReadBulkLine(line, layout, r);
    return r;
}

void ReadBulkLine(QByteArrayView line, BulkLayout layout, BulkLineReading& r)
{
    r.kind = BulkLineReading::Kind::NoPin;
    r.why.clear();
    BulkRecord& rec = r.record;
    for (QByteArray* field : {&rec.number, &rec.batch, &rec.network, &rec.amount, &rec.serial, &rec.pin,
                              &rec.serialWritten, &rec.pinWritten})
        field->resize(0);
    // Blank lines and headings hold no digit: no PIN can stand there.
    if (!holdsDigit(line)) return;
    r.kind = BulkLineReading::Kind::Refused;
    // Marks and blanks after the last field (a ";" ending each line) are none.
    qsizetype end = line.size();
    while (end > 0 && !isAlnum(line[end - 1]) && line[end - 1] != '"') --end;
    Fields fields;
    if (!Splitter(line.first(end), layout == BulkLayout::Csv ? ',' : '\t').split(fields, r.why)) return;
    const int numbered = layout == BulkLayout::Txt ? 1 : 0;
    // A TXT line of nothing but its own number is a blank line; a total is
    // no PIN line either.
    if ((numbered && fields.size() == 1 && allDigits(fields[0].text)) || isTotal(fields, numbered)) {
        r.kind = BulkLineReading::Kind::NoPin;
        return;
    }
    // The batch may be missing where a network's name stands in its place.
    const bool full = fields.size() == 5 + numbered;
    const bool noBatch = fields.size() == 4 + numbered && namesANetwork(fields[numbered].text);
    if (!full && !noBatch) {
        r.why = countProblem(line, fields, layout);
        return;
    }
    if (numbered && !allDigits(fields[0].text)) {
        r.why = QStringLiteral("its first field is not the line's number");
        return;
    }
    qsizetype at = numbered;
    if (numbered) assign(rec.number, fields[0].text);
    if (full) withoutSeparators(fields[at++].text, rec.batch);
    const QByteArrayView network = fields[at].text, amount = fields[at + 1].text, serial = fields[at + 2].text,
                         pin = fields[at + 3].text;
    // The stock's own fields are separated by commas; CleanLine drops tabs.
    if (network.contains(',') || network.contains('\t')) {
        r.why = QStringLiteral("its network holds a %1")
                    .arg(network.contains(',') ? QStringLiteral("comma") : QStringLiteral("tab"));
        return;
    }
    if (QString why = SaleProblem(network, amount); !why.isEmpty()) {
        r.why = why;
        return;
    }
    if (!fieldDigits(serial, "serial", true, rec.serial, r.why)) return;
    if (!fieldDigits(pin, "PIN", false, rec.pin, r.why)) return;
    if (QString why = CardProblem(network, rec.serial, rec.pin); !why.isEmpty()) {
        r.why = why;
        return;
    }
    assign(rec.network, network);
    assign(rec.amount, amount);
    // As written, only where that is not the digits themselves.
    if (serial != rec.serial) assign(rec.serialWritten, serial);
    if (pin != rec.pin) assign(rec.pinWritten, pin);
    r.kind = BulkLineReading::Kind::Record;
}

bool IsDigitRunOf(QByteArrayView line, QByteArrayView digits)
{
    if (digits.isEmpty()) return false;
    // Each place its first byte stands is a candidate; the bytes are compared
    // only where no digit stands just before it.
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const size_t size = size_t(digits.size());
    for (const char* at = begin; size_t(end - at) >= size; ++at) {
        at = static_cast<const char*>(std::memchr(at, digits.front(), size_t(end - at) - size + 1));
        if (!at) return false;
        if ((at != begin && isDigit(at[-1])) || std::memcmp(at, digits.data(), size) != 0) continue;
        if (at + size == end || !isDigit(at[size])) return true;
    }
    return false;
}

namespace {

// Bit i set when byte i of `bytes` (64 at most) is a digit, eight bytes
// looked at a time (bytes in the order a little-endian word holds them).
quint64 digitBits(QByteArrayView bytes)
{
    unsigned char padded[64] = {};
    std::memcpy(padded, bytes.data(), size_t(bytes.size()));
    constexpr quint64 kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
    quint64 bits = 0;
    // Only the words that hold its bytes: the padding holds no digit.
    const int words = int((bytes.size() + 7) / 8);
    for (int word = 0; word < words; ++word) {
        quint64 w;
        std::memcpy(&w, padded + 8 * word, 8);
        // A digit's byte becomes 0 to 9, any other byte 10 or more; the high
        // bit of each byte is then set for 10 or more, with no carry between bytes.
        const quint64 t = w ^ 0x3030303030303030ull;
        const quint64 notDigit = (t | ((t & kLow7) + 0x7676767676767676ull)) & kHigh;
        // The eight digit bits gathered into one byte, the first byte's lowest.
        bits |= ((((~notDigit & kHigh) >> 7) * 0x0102040810204080ull) >> 56) << (8 * word);
    }
    return bits;
}

}  // namespace

bool AreDigitRunsOf(QByteArrayView line, QByteArrayView first, QByteArrayView second)
{
    constexpr bool words = std::endian::native == std::endian::little;
    const auto digitsAlone = [](QByteArrayView s) {
        if (!words || s.size() > 64 || s.isEmpty()) return allDigits(s);
        return digitBits(s) == (s.size() == 64 ? ~quint64(0) : (quint64(1) << s.size()) - 1);
    };
    if (!digitsAlone(first) || !digitsAlone(second)) return IsDigitRunOf(line, first) && IsDigitRunOf(line, second);
    // Digits standing as a whole run are one of the line's runs of digits:
    // one walk over the runs serves both.
    bool firstFound = false, secondFound = false;
    if (words && line.size() <= 64) {
        // A line of a dealer's file fits a word, a bit a byte: the runs of
        // set bits are the runs of digits.
        const quint64 digits = digitBits(line);
        for (quint64 starts = digits & ~(digits << 1); starts; starts &= starts - 1) {
            const int at = std::countr_zero(starts);
            const QByteArrayView run = line.sliced(at, std::countr_one(digits >> at));
            firstFound = firstFound || run == first;
            secondFound = secondFound || run == second;
            if (firstFound && secondFound) return true;
        }
        return false;
    }
    for (qsizetype at = 0; at < line.size();) {
        if (!isDigit(line[at])) {
            ++at;
            continue;
        }
        qsizetype end = at + 1;
        while (end < line.size() && isDigit(line[end])) ++end;
        const QByteArrayView run = line.sliced(at, end - at);
        firstFound = firstFound || run == first;
        secondFound = secondFound || run == second;
        if (firstFound && secondFound) return true;
        at = end;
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
