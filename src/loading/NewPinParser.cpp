#include "loading/NewPinParser.h"

#include <QList>
#include <QStringList>

namespace lv {

namespace {

constexpr int kMinLineLength = 30;
constexpr int kMinMtnLength = 44;
// A STARCOMMS PIN passes LOAD ALL when grouped it has this many characters.
constexpr int kMinStarcommsGrouped = 10;

NewPinRecord parseMtn(QStringView rec)
{
    NewPinRecord r;
    // Only an accepted record is cut, so only it leaves a denomination.
    if (rec.size() < kMinMtnLength) return r;
    r.accepted = true;
    r.voucher.serial = CutView(rec, 1, 16).toString();
    r.voucher.pin = GroupPin(CutView(rec, 17, 33), {4, 4, 4, 5});
    r.voucher.denom = AmountText(CutView(rec, 34, 42));
    r.denom = r.voucher.denom;
    return r;
}

NewPinRecord parseGlo(QStringView rec)
{
    NewPinRecord r;
    const QList<QStringView> f = rec.split(QLatin1Char(','));
    // The amount is read whole, as the main loading window reads it.
    if (f.size() > 5) r.denom = GloAmount(f[5]).value_or(QString());
    // A record without every field it is cut from is refused: it must never
    // be stored with another record's PIN or serial.
    if (rec.size() < kMinLineLength || f.size() <= 5) return r;
    r.accepted = true;
    r.voucher.serial = CutView(f[4], 8, 22).toString();
    QString raw = CutView(f[3], 8, 17).toString();
    raw += CutView(f[2], 6, 10);
    r.voucher.pin = GroupPin(raw, {3, 4, 4, 4});
    r.voucher.denom = *r.denom;
    return r;
}

NewPinRecord parseDelimited(QStringView rec, int denomFirst, std::span<const int> groups, bool testPinOnly)
{
    NewPinRecord r;
    const QList<QStringView> f = rec.split(QLatin1Char(','));
    // Within field 2 the last three digits of the amount start at denomFirst.
    if (f.size() > 2) r.denom = PaddedAmount(f[2], denomFirst, denomFirst + 2);
    const QString pin = GroupPin(f[0], groups);
    const bool passes = testPinOnly ? pin.size() >= kMinStarcommsGrouped : rec.size() >= kMinLineLength;
    if (!passes || f.size() <= 2) return r;
    r.accepted = true;
    r.voucher.serial = f[1].toString();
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

NewPinParser::NewPinParser(const QString& network, NewPinMode mode)
{
    if (network == QLatin1String("MTN")) {
        layout_ = Layout::Mtn;
    } else if (network == QLatin1String("GLO")) {
        layout_ = Layout::Glo;
    } else if (network == QLatin1String("AIRTEL")) {
        layout_ = Layout::Delimited;
        denomFirst_ = 5;
        groups_ = {4, 4, 4, 4};
    } else if (network == QLatin1String("ETISALAT") || network == QLatin1String("STARCOMMS")) {
        layout_ = Layout::Delimited;
        denomFirst_ = 8;
        groups_ = {4, 4, 4, 3};
        testPinOnly_ = network == QLatin1String("STARCOMMS") && mode == NewPinMode::LoadAll;
    } else if (network == QLatin1String("VISAFONE")) {
        layout_ = Layout::Delimited;
        denomFirst_ = 8;
        groups_ = {4, 4, 4, 2};
    }
}

NewPinRecord NewPinParser::parse(const QString& record) const
{
    if (layout_ == Layout::None) return {};
    QString storage;
    const QStringView rec = CleanView(record, storage);
    // Control characters come from a binary file: no voucher, no amount.
    if (HasControlCharacters(rec)) return {};
    switch (layout_) {
    case Layout::Mtn: return parseMtn(rec);
    case Layout::Glo: return parseGlo(rec);
    case Layout::Delimited: return parseDelimited(rec, denomFirst_, groups_, testPinOnly_);
    case Layout::None: break;
    }
    return {};
}

NewPinRecord ParseNewPinRecord(const QString& network, const QString& record, NewPinMode mode)
{
    return NewPinParser(network, mode).parse(record);
}

}  // namespace lv
