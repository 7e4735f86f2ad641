#include "extract/BulkLine.h"

#include "vouchers/Networks.h"

#include <QVarLengthArray>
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

// Why a serial or PIN is none; empty when it is one. The PIN itself is
// never named.
QString digitsProblem(QByteArrayView s, const char* what, bool nameIt)
{
    if (allDigits(s)) return {};
    const QString name = QString::fromLatin1(what);
    for (char c : s)
        if (c == ' ' || c == '\t') return QStringLiteral("its %1 holds a blank").arg(name);
    if (nameIt)
        return QStringLiteral("its %1 \"%2\" is not digits alone").arg(name, QString::fromLatin1(s.toByteArray()));
    return QStringLiteral("its %1 holds a character other than a digit").arg(name);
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

}  // namespace

bool HoldsPinDigits(QByteArrayView line)
{
    int run = 0;
    for (char c : line) {
        run = isDigit(c) ? run + 1 : 0;
        if (run >= 10) return true;
    }
    return false;
}

BulkLineReading ReadBulkLine(QByteArrayView line, BulkLayout layout)
{
    BulkLineReading r;
    ReadBulkLine(line, layout, r);
    return r;
}

namespace {

// `to` holds `from`, in the storage it has when that is large enough.
void assign(QByteArray& to, QByteArrayView from)
{
    to.resize(from.size());
    if (!from.isEmpty()) std::memcpy(to.data(), from.data(), size_t(from.size()));
}

}  // namespace

void ReadBulkLine(QByteArrayView line, BulkLayout layout, BulkLineReading& r)
{
    r.kind = BulkLineReading::Kind::NoPin;
    r.why.clear();
    for (QByteArray* field : {&r.record.number, &r.record.batch, &r.record.network, &r.record.amount,
                              &r.record.serial, &r.record.pin})
        field->resize(0);
    if (!HoldsPinDigits(line)) return;
    r.kind = BulkLineReading::Kind::Refused;
    // Marks and blanks after the last field (a ";" ending each line) are none.
    qsizetype end = line.size();
    while (end > 0 && !isAlnum(line[end - 1]) && line[end - 1] != '"') --end;
    Fields fields;
    if (!Splitter(line.first(end), layout == BulkLayout::Csv ? ',' : '\t').split(fields, r.why)) return;
    // The batch may be missing where a network's name stands in its place.
    const int numbered = layout == BulkLayout::Txt ? 1 : 0;
    const bool full = fields.size() == 5 + numbered;
    const bool noBatch = fields.size() == 4 + numbered &&
                         FindBulkNetwork(QString::fromLatin1(fields[numbered].text.toByteArray())) != nullptr;
    if (!full && !noBatch) {
        r.why = countProblem(line, fields, layout);
        return;
    }
    if (numbered && !allDigits(fields[0].text)) {
        r.why = QStringLiteral("its first field is not the line's number");
        return;
    }
    qsizetype at = numbered;
    BulkRecord& rec = r.record;
    if (numbered) assign(rec.number, fields[0].text);
    if (full) withoutSeparators(fields[at++].text, rec.batch);
    const QByteArrayView network = fields[at].text, amount = fields[at + 1].text, serial = fields[at + 2].text,
                         pin = fields[at + 3].text;
    // The stock's own fields are separated by commas; CleanLine drops tabs.
    for (const auto& [text, name] : {std::pair{network, "network"}, std::pair{amount, "denomination"}})
        if (text.contains(',') || text.contains('\t')) {
            r.why = QStringLiteral("its %1 holds a %2")
                        .arg(QLatin1String(name), text.contains(',') ? QStringLiteral("comma") : QStringLiteral("tab"));
            return;
        }
    if (QString why = digitsProblem(serial, "serial", true); !why.isEmpty()) {
        r.why = why;
        return;
    }
    if (QString why = digitsProblem(pin, "PIN", false); !why.isEmpty()) {
        r.why = why;
        return;
    }
    assign(rec.network, network);
    assign(rec.amount, amount);
    assign(rec.serial, serial);
    assign(rec.pin, pin);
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
    for (int word = 0; word < 8; ++word) {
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
