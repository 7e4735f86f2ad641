#include "loading/NewPinParser.h"

#include <QList>
#include <algorithm>
#include <cstring>
#include <type_traits>

namespace lv {

namespace {

// The 17-digit window's MTN records: 16-digit serial, 17-digit PIN, 9-digit
// amount and two characters more (the card with a 17-digit serial has one
// character more).
constexpr int kMtnRecordLength = 44;
constexpr int kMtnPinDigits = 17;

}  // namespace

NewPinParser::NewPinParser(const QString& network, NewPinMode mode) : network_(network)
{
    if (network == QLatin1String("MTN")) {
        layout_ = Layout::Mtn;
    } else if (network == QLatin1String("GLO") || network == QLatin1String("AIRTEL") ||
               network == QLatin1String("ETISALAT") || network == QLatin1String("STARCOMMS") ||
               network == QLatin1String("VISAFONE")) {
        layout_ = Layout::Delimited;
        // LOAD ALL takes a STARCOMMS line by its PIN alone, whatever the line's length.
        testLength_ = !(network == QLatin1String("STARCOMMS") && mode == NewPinMode::LoadAll);
    }
}

NewPinRecord NewPinParser::parse(const QString& record, QString* why) const
{
    NewPinRecord r;
    if (layout_ == Layout::None) {
        if (why) *why = QStringLiteral("this window does not load %1 PINs").arg(network_);
        return r;
    }
    QString denom;
    const std::optional<ParsedVoucher> v = layout_ == Layout::Mtn
                                               ? ParseMtnLine(record, denom, why, kMtnPinDigits)
                                               : ParseDelimitedLine(network_, record, denom, why, testLength_);
    if (!v) return r;
    r.accepted = true;
    r.voucher = std::move(*v);
    return r;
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
    // Any other length is another card's layout, or none: parse() tells.
    if (e - b != kMtnRecordLength) return Quick::General;
    const Ch* s = u + b;
    // Serial and PIN, characters 1..33, are digits only; bitwise as above.
    static_assert(16 + kMtnPinDigits == 33);
    unsigned notDigit = 0;
    for (int k = 0; k < 33; ++k) notDigit |= unsigned(unsigned(s[k]) - unsigned('0') > 9u);
    if (notDigit) return Quick::Refused;
    // The amount, characters 34..42, in plain digits without its leading zeros.
    const Ch* amount = s + 33;
    constexpr int kAmountWidth = 9;
    int first = 0;
    while (first < kAmountWidth && amount[first] == Ch('0')) ++first;
    for (int i = first; i < kAmountWidth; ++i)
        if (amount[i] < Ch('0') || amount[i] > Ch('9')) return Quick::Refused;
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
