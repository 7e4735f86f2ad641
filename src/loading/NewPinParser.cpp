#include "loading/NewPinParser.h"

#include <QList>
#include <algorithm>
#include <cstring>
#include <type_traits>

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
    if (rec.size() < kMinMtnLength || !AllDigitsAt(rec, 1, 33)) return r;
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
    QString raw = CutView(f[3], 8, 17).toString();
    raw += CutView(f[2], 6, 10);
    const QStringView serial = CutView(f[4], 8, 22);
    if (!AllDigits(raw) || !AllDigits(serial)) return r;
    r.accepted = true;
    r.voucher.serial = serial.toString();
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
    qsizetype pinLength = 0;
    for (int g : groups) pinLength += g;
    if (!AllDigits(f[0].left(pinLength)) || !AllDigits(f[1])) return r;
    r.accepted = true;
    r.voucher.serial = f[1].toString();
    r.voucher.pin = pin;
    r.voucher.denom = *r.denom;
    return r;
}

}  // namespace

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
    case Layout::Mtn:
        return parseMtn(rec);
    case Layout::Glo:
        return parseGlo(rec);
    case Layout::Delimited:
        return parseDelimited(rec, denomFirst_, groups_, testPinOnly_);
    case Layout::None:
        break;
    }
    return {};
}

namespace {

// The quick cut of an MTN record over its characters, UTF-16 or Latin-1.
template <typename Ch>
NewPinParser::Quick CutMtnQuick(const Ch* u, qsizetype size, QByteArray& serial, QByteArray& pin, QByteArray& denom)
{
    using Quick = NewPinParser::Quick;
    qsizetype b = 0, e = size;
    while (b < e && u[b] == Ch(' ')) ++b;
    while (e > b && u[e - 1] == Ch(' ')) --e;
    // Tabs, control characters and wider characters are rare: parse() has
    // their rules. Bitwise, without an early return.
    unsigned odd = 0;
    qsizetype i = b;
    if constexpr (sizeof(Ch) == 1) {
        // Eight bytes at a time: a byte below 0x20, or 0x7F and above, sets
        // the top bit of its lane (a false alarm only sends the record to parse()).
        constexpr quint64 kOnes = 0x0101010101010101ULL, kTops = 0x8080808080808080ULL;
        for (; i + 8 <= e; i += 8) {
            quint64 x;
            std::memcpy(&x, u + i, 8);
            odd |= unsigned(((x | ((x - 0x20 * kOnes) & ~x) | (x + kOnes)) & kTops) != 0);
        }
    }
    for (; i < e; ++i) {
        const auto c = static_cast<std::make_unsigned_t<Ch>>(u[i]);
        odd |= unsigned(c < 0x20) | unsigned(c >= 0x7F);
    }
    if (odd) return Quick::General;
    if (e - b < kMinMtnLength) return Quick::Refused;
    const Ch* s = u + b;
    // Serial and PIN, characters 1..33, are digits only; bitwise as above.
    unsigned notDigit = 0;
    for (int k = 0; k < 33; ++k) notDigit |= unsigned(unsigned(s[k]) - unsigned('0') > 9u);
    if (notDigit) return Quick::Refused;
    // The amount, characters 34..42, in plain digits without its leading zeros.
    const Ch* amount = s + 33;
    constexpr int kAmountWidth = 9;
    int first = 0;
    while (first < kAmountWidth && amount[first] == Ch('0')) ++first;
    for (int i = first; i < kAmountWidth; ++i)
        if (amount[i] < Ch('0') || amount[i] > Ch('9')) return Quick::General;
    // The buffers mostly keep their size from record to record.
    const auto sized = [](QByteArray& out, qsizetype n) {
        if (out.size() != n) out.resize(n);
        return out.data();
    };
    if (first == kAmountWidth) {
        sized(denom, 1)[0] = '0';
    } else {
        std::copy(amount + first, amount + kAmountWidth, sized(denom, kAmountWidth - first));
    }
    std::copy(s, s + 16, sized(serial, 16));
    // Characters 17..33 in groups of 4, 4, 4 and 5.
    char* d = sized(pin, 17 + 3);
    d = std::copy(s + 16, s + 20, d);
    *d++ = '-';
    d = std::copy(s + 20, s + 24, d);
    *d++ = '-';
    d = std::copy(s + 24, s + 28, d);
    *d++ = '-';
    std::copy(s + 28, s + 33, d);
    return Quick::Accepted;
}

}  // namespace

NewPinParser::Quick NewPinParser::parseQuick(QStringView record, QByteArray& serial, QByteArray& pin,
                                             QByteArray& denom) const
{
    if (layout_ != Layout::Mtn) return Quick::General;
    return CutMtnQuick(record.utf16(), record.size(), serial, pin, denom);
}

NewPinParser::Quick NewPinParser::parseQuick(QLatin1StringView record, QByteArray& serial, QByteArray& pin,
                                             QByteArray& denom) const
{
    if (layout_ != Layout::Mtn) return Quick::General;
    return CutMtnQuick(record.data(), record.size(), serial, pin, denom);
}

NewPinRecord ParseNewPinRecord(const QString& network, const QString& record, NewPinMode mode)
{
    return NewPinParser(network, mode).parse(record);
}

}  // namespace lv
