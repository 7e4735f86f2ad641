#include "loading/NewPinParser.h"

#include "platform/TextValue.h"

#include <QStringList>

namespace lv {

namespace {

// Character positions count from 1, both ends included; a cut past the end
// gives what is there.
QString cut(const QString& text, int first, int last) { return text.mid(first - 1, last - first + 1); }

constexpr int kMinLineLength = 30;
constexpr int kMinMtnLength = 44;
// A STARCOMMS PIN passes LOAD ALL when grouped it has this many characters.
constexpr int kMinStarcommsGrouped = 10;

NewPinRecord parseMtn(const QString& rec)
{
    NewPinRecord r;
    // Only an accepted record is cut, so only it leaves a denomination.
    if (rec.size() < kMinMtnLength) return r;
    r.accepted = true;
    r.voucher.serial = cut(rec, 1, 16);
    r.voucher.pin = GroupPin(cut(rec, 17, 33), {4, 4, 4, 5});
    r.voucher.denom = NumberText(NumericValue(cut(rec, 34, 42)));
    r.denom = r.voucher.denom;
    return r;
}

NewPinRecord parseGlo(const QString& rec)
{
    NewPinRecord r;
    const QStringList f = rec.split(QLatin1Char(','));
    if (f.size() > 5) r.denom = cut(f[5], 10, 12);
    // A record without every field it is cut from is refused: it must never
    // be stored with another record's PIN or serial.
    if (rec.size() < kMinLineLength || f.size() <= 5) return r;
    r.accepted = true;
    r.voucher.serial = cut(f[4], 8, 22);
    r.voucher.pin = GroupPin(cut(f[3], 8, 17) + cut(f[2], 6, 10), {3, 4, 4, 4});
    r.voucher.denom = *r.denom;
    return r;
}

struct DelimitedRule {
    int denomFirst;          // within field 2, three characters
    std::array<int, 4> groups;
};

NewPinRecord parseDelimited(const QString& rec, const DelimitedRule& rule, bool testPinOnly)
{
    NewPinRecord r;
    const QStringList f = rec.split(QLatin1Char(','));
    if (f.size() > 2) r.denom = cut(f[2], rule.denomFirst, rule.denomFirst + 2);
    const QString pin = GroupPin(f[0], rule.groups);
    const bool passes = testPinOnly ? pin.size() >= kMinStarcommsGrouped : rec.size() >= kMinLineLength;
    if (!passes || f.size() <= 2) return r;
    r.accepted = true;
    r.voucher.serial = f[1];
    r.voucher.pin = pin;
    r.voucher.denom = *r.denom;
    return r;
}

}  // namespace

bool IsNewPinNetwork(const QString& code)
{
    static const QStringList codes{QStringLiteral("MTN"),      QStringLiteral("AIRTEL"),
                                   QStringLiteral("ETISALAT"), QStringLiteral("GLO"),
                                   QStringLiteral("STARCOMMS"), QStringLiteral("VISAFONE")};
    return codes.contains(code);
}

QString CleanNewPinRecord(const QString& record)
{
    QString s = record;
    s.remove(QLatin1Char('\t'));
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == QLatin1Char(' ')) ++b;
    while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}

QString GroupPin(const QString& raw, const std::array<int, 4>& widths)
{
    QString out;
    out.reserve(raw.size() + 3);
    int pos = 0;
    for (int g = 0; g < 4; ++g) {
        if (g > 0) out += QLatin1Char('-');
        out += raw.mid(pos, widths[g]);
        pos += widths[g];
    }
    return out;
}

NewPinRecord ParseNewPinRecord(const QString& network, const QString& record, NewPinMode mode)
{
    const QString rec = CleanNewPinRecord(record);
    if (network == QLatin1String("MTN")) return parseMtn(rec);
    if (network == QLatin1String("GLO")) return parseGlo(rec);
    if (network == QLatin1String("AIRTEL")) return parseDelimited(rec, {5, {4, 4, 4, 4}}, false);
    if (network == QLatin1String("ETISALAT")) return parseDelimited(rec, {8, {4, 4, 4, 3}}, false);
    if (network == QLatin1String("VISAFONE")) return parseDelimited(rec, {8, {4, 4, 4, 2}}, false);
    if (network == QLatin1String("STARCOMMS"))
        return parseDelimited(rec, {8, {4, 4, 4, 3}}, mode == NewPinMode::LoadAll);
    return {};
}

}  // namespace lv
