#include "loading/NewPinParser.h"

#include "platform/TextValue.h"

#include <QStringList>
#include <array>

namespace lv {

namespace {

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
    r.voucher.serial = CutText(rec, 1, 16);
    r.voucher.pin = GroupPin(CutText(rec, 17, 33), {4, 4, 4, 5});
    r.voucher.denom = NumberText(NumericValue(CutText(rec, 34, 42)));
    r.denom = r.voucher.denom;
    return r;
}

NewPinRecord parseGlo(const QString& rec)
{
    NewPinRecord r;
    const QStringList f = rec.split(QLatin1Char(','));
    // The amount is read whole, as the main loading window reads it.
    if (f.size() > 5) r.denom = GloAmount(f[5]).value_or(QString());
    // A record without every field it is cut from is refused: it must never
    // be stored with another record's PIN or serial.
    if (rec.size() < kMinLineLength || f.size() <= 5) return r;
    r.accepted = true;
    r.voucher.serial = CutText(f[4], 8, 22);
    r.voucher.pin = GroupPin(CutText(f[3], 8, 17) + CutText(f[2], 6, 10), {3, 4, 4, 4});
    r.voucher.denom = *r.denom;
    return r;
}

struct DelimitedRule {
    int denomFirst;  // within field 2: the last three digits of the amount
    std::array<int, 4> groups;
};

NewPinRecord parseDelimited(const QString& rec, const DelimitedRule& rule, bool testPinOnly)
{
    NewPinRecord r;
    const QStringList f = rec.split(QLatin1Char(','));
    if (f.size() > 2) r.denom = PaddedAmount(f[2], rule.denomFirst, rule.denomFirst + 2);
    const auto& g = rule.groups;
    const QString pin = GroupPin(f[0], {g[0], g[1], g[2], g[3]});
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

NewPinRecord ParseNewPinRecord(const QString& network, const QString& record, NewPinMode mode)
{
    const QString rec = CleanUnit(record);
    // Control characters come from a binary file: no voucher, no amount.
    if (HasControlCharacters(rec)) return {};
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
