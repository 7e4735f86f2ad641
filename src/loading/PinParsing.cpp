// The parsers cut views of the unit and make text only of what a voucher keeps.
#include "loading/PinParsing.h"

#include "platform/TextValue.h"

#include <QList>
#include <QStringView>
#include <algorithm>
#include <array>
#include <span>

namespace lv {

namespace {

struct DelimitedLayout {
    int pinLength;
    std::array<int, 4> groups;
    int amountFrom, amountTo;
};

}  // namespace

QStringView CutView(QStringView text, int from, int to)
{
    if (from < 1) from = 1;
    if (to < from || from > text.size()) return {};
    return text.mid(from - 1, to - from + 1);
}

QString CleanUnit(const QString& unit)
{
    QString s = unit;
    s.remove(QLatin1Char('\t'));
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' ')) ++b;
    while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}

QStringView CleanView(const QString& unit, QString& storage)
{
    QStringView s(unit);
    if (s.contains(QLatin1Char('\t'))) {
        storage = CleanUnit(unit);
        return storage;
    }
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' ')) ++b;
    while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}

namespace {
template <typename View>
bool blank(View unit)
{
    return std::all_of(unit.begin(), unit.end(),
                       [](auto c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}
}  // namespace

bool IsBlankUnit(QStringView unit) { return blank(unit); }
bool IsBlankUnit(QLatin1StringView unit) { return blank(unit); }

bool HasControlCharacters(QStringView s)
{
    // One well-predicted test per character: nearly every unit has none.
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 ? u != u'\t' : u == 0x7F) return true;
    }
    return false;
}

bool AllDigits(QStringView s)
{
    if (s.isEmpty()) return false;
    // Bitwise over the whole text: nearly every unit passes.
    unsigned odd = 0;
    for (const QChar c : s) odd |= unsigned(unsigned(c.unicode()) - unsigned(u'0') > 9u);
    return odd == 0;
}

bool AllDigitsAt(QStringView s, int from, int to)
{
    return to <= s.size() && from >= 1 && AllDigits(CutView(s, from, to));
}

QString AmountText(QStringView cut)
{
    // Plain digit runs, the usual case, skip the general number reading.
    qsizetype first = 0;
    for (; first < cut.size(); ++first) {
        const char16_t u = cut[first].unicode();
        if (u < u'0' || u > u'9') return NumberText(NumericValue(cut.toString()));
        if (u != u'0') break;
    }
    for (qsizetype i = first; i < cut.size(); ++i) {
        const char16_t u = cut[i].unicode();
        if (u < u'0' || u > u'9' || cut.size() - first > 15) return NumberText(NumericValue(cut.toString()));
    }
    return first == cut.size() ? QStringLiteral("0") : cut.mid(first).toString();
}

QString GroupPin(QStringView raw, std::span<const int> widths)
{
    // Sized first and written in place: every voucher's PIN is made here.
    // Group i takes what the raw text holds of its `widths[i]` characters.
    const auto taken = [&raw](qsizetype at, int width) {
        return std::max<qsizetype>(0, std::min<qsizetype>(raw.size() - at, width));
    };
    qsizetype size = widths.empty() ? 0 : static_cast<qsizetype>(widths.size()) - 1;
    qsizetype at = 0;
    for (int w : widths) {
        size += taken(at, w);
        at += w;
    }
    QString out(size, Qt::Uninitialized);
    QChar* d = out.data();
    at = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (i) *d++ = QLatin1Char('-');
        const qsizetype n = taken(at, widths[i]);
        if (n > 0) d = std::copy_n(raw.data() + at, n, d);
        at += widths[i];
    }
    return out;
}

QString GroupPin(QStringView raw, std::initializer_list<int> widths)
{
    return GroupPin(raw, std::span<const int>(widths.begin(), widths.size()));
}

QString PaddedAmount(QStringView field, int from, int to)
{
    const QStringView tail = CutView(field, from, to);
    const QStringView head = CutView(field, 1, from - 1);
    if (head.isEmpty()) return tail.toString();
    for (QChar c : head)
        if (!c.isDigit() || c.unicode() > 0x7F) return tail.toString();
    qsizetype zeros = 0;
    while (zeros < head.size() && head[zeros] == QLatin1Char('0')) ++zeros;
    const QStringView digits = head.mid(zeros);
    QString amount(digits.size() + tail.size(), Qt::Uninitialized);
    std::copy(tail.begin(), tail.end(), std::copy(digits.begin(), digits.end(), amount.data()));
    return amount;
}

std::optional<QString> GloAmount(QStringView field)
{
    const qsizetype eq = field.indexOf(QLatin1Char('='));
    if (eq < 0) return std::nullopt;
    QStringView piece = field.mid(eq + 1);
    const qsizetype next = piece.indexOf(QLatin1Char('='));
    if (next >= 0) piece = piece.left(next);
    return piece.toString().remove(QLatin1Char('"'));
}

std::optional<ParsedVoucher> ParseMtnnLine(const QString& item, QString& loaddenom)
{
    QString storage;
    const QStringView s = CleanView(item, storage);
    // Shorter than serial, PIN and a three-digit amount is not a voucher
    // (blank lines and stray fields would otherwise be stored).
    if (s.size() > 26 || s.size() < 23 || HasControlCharacters(s)) return std::nullopt;
    if (!AllDigitsAt(s, 1, 20)) return std::nullopt;  // serial and PIN side by side
    static constexpr int kPin[] = {3, 4, 3};
    ParsedVoucher v;
    v.serial = CutView(s, 1, 10).toString();
    v.pin = GroupPin(CutView(s, 11, 20), kPin);
    v.denom = AmountText(CutView(s, 21, s.size() == 26 ? 24 : 23));
    loaddenom = v.denom;
    return v;
}

std::optional<ParsedVoucher> ParseMtnLine(const QString& item, QString& loaddenom)
{
    QString storage;
    const QStringView s = CleanView(item, storage);
    if (s.size() < 43 || s.size() > 45 || HasControlCharacters(s)) return std::nullopt;
    // Serial and PIN stand side by side: 32, 33 or 34 characters.
    if (!AllDigitsAt(s, 1, static_cast<int>(s.size()) - 11)) return std::nullopt;
    static constexpr int k16[] = {4, 4, 4, 4};
    static constexpr int k17[] = {4, 4, 4, 5};
    ParsedVoucher v;
    if (s.size() == 43) {
        v.serial = CutView(s, 1, 16).toString();
        v.pin = GroupPin(CutView(s, 17, 32), k16);
        v.denom = AmountText(CutView(s, 33, 41));
    } else if (s.size() == 44) {
        v.serial = CutView(s, 1, 16).toString();
        v.pin = GroupPin(CutView(s, 17, 33), k17);
        v.denom = AmountText(CutView(s, 34, 42));
    } else {
        v.serial = CutView(s, 1, 17).toString();
        v.pin = GroupPin(CutView(s, 18, 34), k17);
        v.denom = AmountText(CutView(s, 35, 43));
    }
    loaddenom = v.denom;
    return v;
}

namespace {

// The first fields of a comma-separated line as views into it, and how many
// fields it has (empty ones included; none for an empty line). No layout
// reads past the sixth, and a line is cut without allocating.
struct Fields {
    std::array<QStringView, 6> at;
    qsizetype count = 0;
    qsizetype size() const { return count; }
    bool isEmpty() const { return count == 0; }
    QStringView operator[](qsizetype i) const { return at[static_cast<size_t>(i)]; }
};

Fields SplitFields(QStringView s)
{
    Fields out;
    if (s.isEmpty()) return out;
    const char16_t* u = s.utf16();
    for (qsizetype from = 0;;) {
        // A plain scan: fields are short, and a general search costs more to set up.
        qsizetype end = from;
        while (end < s.size() && u[end] != u',') ++end;
        if (out.count < static_cast<qsizetype>(out.at.size()))
            out.at[static_cast<size_t>(out.count)] = s.sliced(from, end - from);
        ++out.count;
        if (end == s.size()) return out;
        from = end + 1;
    }
}

}  // namespace

std::optional<ParsedVoucher> ParseDelimitedLine(const QString& network, const QString& line, QString& loaddenom)
{
    QString storage;
    const QStringView s = CleanView(line, storage);
    if (HasControlCharacters(s)) return std::nullopt;
    const Fields f = SplitFields(s);

    ParsedVoucher v;
    bool complete = true;  // every field the layout reads is there
    if (network == QLatin1String("GLO")) {
        static constexpr int kGlo[] = {3, 4, 4, 4};
        complete = f.size() >= 6;
        QString pin;
        if (complete) {
            pin = CutView(f[3], 8, 17).toString();
            pin += CutView(f[2], 6, 10);
        }
        v.pin = GroupPin(pin, kGlo);
        if (complete) v.serial = CutView(f[4], 8, 22).toString();
        const std::optional<QString> amount = complete ? GloAmount(f[5]) : std::nullopt;
        complete = complete && amount && AllDigits(pin) && AllDigits(v.serial);
        if (amount) v.denom = *amount;
    } else {
        DelimitedLayout layout{};
        if (network == QLatin1String("AIRTEL"))
            layout = {16, {4, 4, 4, 4}, 5, 7};
        else if (network == QLatin1String("ETISALAT"))
            layout = {15, {4, 4, 4, 3}, 8, 10};
        else if (network == QLatin1String("VISAFONE"))
            layout = {14, {4, 4, 4, 2}, 8, 10};
        else
            return std::nullopt;
        complete = f.size() >= 3;
        const QStringView pin = f.isEmpty() ? QStringView() : CutView(f[0], 1, layout.pinLength);
        v.pin = GroupPin(pin, layout.groups);
        if (f.size() >= 2) v.serial = f[1].toString();
        if (complete) v.denom = PaddedAmount(f[2], layout.amountFrom, layout.amountTo);
        complete = complete && AllDigits(pin) && AllDigits(f[1]);
    }
    // Every line read leaves its denomination, whether it is taken or not.
    loaddenom = v.denom;
    // A line lacking a field it should hold, or without a PIN, is no voucher.
    if (s.size() < 30 || !complete) return std::nullopt;
    return v;
}

bool ReadsByItem(const QString& network) { return network == QLatin1String("MTN") || network == QLatin1String("MTNN"); }

std::optional<ParsedVoucher> ParseUnit(const QString& network, const QString& unit, QString& loaddenom)
{
    if (network == QLatin1String("MTNN")) return ParseMtnnLine(unit, loaddenom);
    if (network == QLatin1String("MTN")) return ParseMtnLine(unit, loaddenom);
    return ParseDelimitedLine(network, unit, loaddenom);
}

}  // namespace lv
