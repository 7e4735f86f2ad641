#include "loading/PinParsing.h"

#include "platform/TextValue.h"

#include <QStringList>
#include <array>
#include <span>

namespace lv {

namespace {


// The cut amount as a number written back in plain digits (000000100 is 100).
// Plain digit runs, the usual case, skip the general number reading.
QString amountValue(const QString& cut)
{
    qsizetype first = 0;
    for (; first < cut.size(); ++first) {
        const ushort u = cut[first].unicode();
        if (u < '0' || u > '9') return NumberText(NumericValue(cut));
        if (u != '0') break;
    }
    for (qsizetype i = first; i < cut.size(); ++i) {
        const ushort u = cut[i].unicode();
        if (u < '0' || u > '9' || cut.size() - first > 15) return NumberText(NumericValue(cut));
    }
    return first == cut.size() ? QStringLiteral("0") : cut.mid(first);
}

struct DelimitedLayout {
    int pinLength;
    std::array<int, 4> groups;
    int amountFrom, amountTo;
};

QString groupPin(const QString& raw, std::span<const int> widths)
{
    QString out;
    out.reserve(raw.size() + 3);
    int at = 1;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (i) out += QLatin1Char('-');
        out += CutText(raw, at, at + widths[i] - 1);
        at += widths[i];
    }
    return out;
}

}  // namespace

bool HasControlCharacters(const QString& s)
{
    for (QChar c : s)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F) return true;
    return false;
}

QString PaddedAmount(const QString& field, int from, int to)
{
    const QString tail = CutText(field, from, to);
    const QString head = CutText(field, 1, from - 1);
    if (head.isEmpty()) return tail;
    for (QChar c : head)
        if (!c.isDigit() || c.unicode() > 0x7F) return tail;
    qsizetype zeros = 0;
    while (zeros < head.size() && head[zeros] == QLatin1Char('0')) ++zeros;
    return head.mid(zeros) + tail;
}

std::optional<QString> GloAmount(const QString& field)
{
    const QStringList pieces = field.split(QLatin1Char('='));
    if (pieces.size() < 2) return std::nullopt;
    return QString(pieces[1]).remove(QLatin1Char('"'));
}

QString CutText(const QString& text, int from, int to)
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

QString GroupPin(const QString& raw, std::initializer_list<int> widths)
{
    return groupPin(raw, std::span<const int>(widths.begin(), widths.size()));
}

std::optional<ParsedVoucher> ParseMtnnLine(const QString& item, QString& loaddenom)
{
    const QString s = CleanUnit(item);
    // Shorter than serial, PIN and a three-digit amount is not a voucher
    // (blank lines and stray fields would otherwise be stored).
    if (s.size() > 26 || s.size() < 23 || HasControlCharacters(s)) return std::nullopt;
    ParsedVoucher v;
    v.serial = CutText(s, 1, 10);
    v.pin = GroupPin(CutText(s, 11, 20), {3, 4, 3});
    v.denom = amountValue(CutText(s, 21, s.size() == 26 ? 24 : 23));
    loaddenom = v.denom;
    return v;
}

std::optional<ParsedVoucher> ParseMtnLine(const QString& item, QString& loaddenom)
{
    const QString s = CleanUnit(item);
    if (s.size() < 43 || s.size() > 45 || HasControlCharacters(s)) return std::nullopt;
    ParsedVoucher v;
    if (s.size() == 43) {
        v.serial = CutText(s, 1, 16);
        v.pin = GroupPin(CutText(s, 17, 32), {4, 4, 4, 4});
        v.denom = CutText(s, 33, 41);
    } else if (s.size() == 44) {
        v.serial = CutText(s, 1, 16);
        v.pin = GroupPin(CutText(s, 17, 33), {4, 4, 4, 5});
        v.denom = CutText(s, 34, 42);
    } else {
        v.serial = CutText(s, 1, 17);
        v.pin = GroupPin(CutText(s, 18, 34), {4, 4, 4, 5});
        v.denom = CutText(s, 35, 43);
    }
    v.denom = amountValue(v.denom);
    loaddenom = v.denom;
    return v;
}

std::optional<ParsedVoucher> ParseDelimitedLine(const QString& network, const QString& line, QString& loaddenom)
{
    const QString s = CleanUnit(line);
    if (HasControlCharacters(s)) return std::nullopt;
    const QStringList f = s.isEmpty() ? QStringList() : s.split(QLatin1Char(','));

    ParsedVoucher v;
    bool complete = true;  // every field the layout reads is there
    if (network == QLatin1String("GLO")) {
        complete = f.size() >= 6;
        const QString pin = complete ? CutText(f[3], 8, 17) + CutText(f[2], 6, 10) : QString();
        v.pin = GroupPin(pin, {3, 4, 4, 4});
        if (complete) v.serial = CutText(f[4], 8, 22);
        const std::optional<QString> amount = complete ? GloAmount(f[5]) : std::nullopt;
        complete = complete && amount && !pin.isEmpty();
        if (amount) v.denom = *amount;
    } else {
        DelimitedLayout layout{};
        if (network == QLatin1String("AIRTEL")) layout = {16, {4, 4, 4, 4}, 5, 7};
        else if (network == QLatin1String("ETISALAT")) layout = {15, {4, 4, 4, 3}, 8, 10};
        else if (network == QLatin1String("VISAFONE")) layout = {14, {4, 4, 4, 2}, 8, 10};
        else return std::nullopt;
        complete = f.size() >= 3;
        const QString pin = f.isEmpty() ? QString() : CutText(f[0], 1, layout.pinLength);
        v.pin = groupPin(pin, layout.groups);
        if (f.size() >= 2) v.serial = f[1];
        if (complete) v.denom = PaddedAmount(f[2], layout.amountFrom, layout.amountTo);
        complete = complete && !pin.isEmpty();
    }
    // Every line read leaves its denomination, whether it is taken or not.
    loaddenom = v.denom;
    // A line lacking a field it should hold, or without a PIN, is no voucher.
    if (s.size() < 30 || !complete) return std::nullopt;
    return v;
}

bool ReadsByItem(const QString& network)
{
    return network == QLatin1String("MTN") || network == QLatin1String("MTNN");
}

std::optional<ParsedVoucher> ParseUnit(const QString& network, const QString& unit, QString& loaddenom)
{
    if (network == QLatin1String("MTNN")) return ParseMtnnLine(unit, loaddenom);
    if (network == QLatin1String("MTN")) return ParseMtnLine(unit, loaddenom);
    return ParseDelimitedLine(network, unit, loaddenom);
}

}  // namespace lv
