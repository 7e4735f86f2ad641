/*
 * Checks a record's network, amount, serial and PIN against what the extractor sells, and words
 * the first problem found. FaceValue reads an amount, and SoldNetwork maps a network field to a
 * Network, remembering the last name per thread. SaleProblem checks network then amount,
 * CardProblem checks serial and PIN digits then lengths, and RecordProblem runs the two in that
 * order. The lists quoted in the messages are built from SoldDenominations and from the networks
 * that have bulk names.
 */
#include "extract/SellableRecord.h"

#include "vouchers/Networks.h"

#include <QStringList>
#include <algorithm>

namespace lv::extract {

namespace {

bool allDigits(QByteArrayView s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A face value this long is no card's.
constexpr qsizetype kMaxAmountDigits = 9;

QString shownText(QByteArrayView s) { return QString::fromLatin1(s.data(), s.size()); }

}  // namespace

std::optional<qint64> FaceValue(QByteArrayView amount)
{
    QByteArrayView digits = amount;
    if (digits.endsWith(".00")) digits.chop(3);
    if (!allDigits(digits)) return std::nullopt;
    // Leading zeros are skipped but the last digit is kept: "0100" becomes "100" and "000" becomes
    // "0". The length limit below then counts only significant digits.
    qsizetype first = 0;
    while (first + 1 < digits.size() && digits[first] == '0') ++first;
    digits = digits.sliced(first);
    // Nine digits at most keep the value below 10^9, so the loop below cannot overflow qint64.
    if (digits.size() > kMaxAmountDigits) return std::nullopt;
    qint64 value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

const std::vector<qint64>& SoldDenominations()
{
    static const std::vector<qint64> denominations{100, 200, 400, 500, 750, 1000, 1500};
    return denominations;
}

namespace {

QString eitherOf(const QStringList& items)
{
    // All items but the last are joined by commas, then " or " and the last: {100, 200, 400} gives
    // "100, 200 or 400".
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + items.back();
}

}  // namespace

QString SoldDenominationsText()
{
    QStringList items;
    for (qint64 d : SoldDenominations()) items << QString::number(d);
    return eitherOf(items);
}

QString SoldNetworksText()
{
    QStringList items;
    // Only networks that have bulk names are listed.
    for (const Network& n : Networks())
        if (!n.bulkNames.isEmpty()) items << NetworkChoiceOf(n.code);
    return eitherOf(items);
}

const Network* SoldNetwork(QByteArrayView network)
{
    // A bulk file names one network on line after line: the last name read
    // is answered again without looking it up (the answer is the same).
    thread_local QByteArray lastName;
    thread_local const Network* last = nullptr;
    thread_local bool known = false;
    // The cache is per thread, so it needs no locking. A name that was not found is remembered as
    // well, and is answered nullptr again without a lookup.
    if (known && lastName == network) return last;
    last = FindBulkNetwork(QString::fromLatin1(network.data(), network.size()));
    lastName = network.toByteArray();
    known = true;
    return last;
}

QString SaleProblem(QByteArrayView network, QByteArrayView amount)
{
    const Network* sold = SoldNetwork(network);
    if (!sold) {
        // A network's name in the amount's place, and an amount in the network's.
        const bool swapped = SoldNetwork(amount) && FaceValue(network);
        return QStringLiteral("its network \"%1\" is not one the extractor sells (%2)")
                   .arg(shownText(network), SoldNetworksText()) +
               (swapped ? QStringLiteral(" (its network and amount columns seem to be swapped)") : QString());
    }
    const std::optional<qint64> value = FaceValue(amount);
    if (!value)
        return QStringLiteral("its amount \"%1\" is not a whole number of naira written in digits, as 100 or 100.00")
            .arg(shownText(amount));
    const auto& sells = SoldDenominations();
    if (std::find(sells.begin(), sells.end(), *value) == sells.end())
        return QStringLiteral("its amount %1 is not one the extractor sells (%2)")
            .arg(QString::number(*value), SoldDenominationsText());
    return {};
}

QString CardProblem(QByteArrayView network, QByteArrayView serial, QByteArrayView pin)
{
    const Network* sold = SoldNetwork(network);
    // An unsold network gets SaleProblem's wording. The amount "100" names no network, so the
    // swapped-columns remark never appears here.
    if (!sold) return SaleProblem(network, QByteArrayView("100"));
    if (!allDigits(serial)) return QStringLiteral("its serial \"%1\" is not digits alone").arg(shownText(serial));
    // The PIN is never quoted, unlike the serial.
    if (!allDigits(pin)) return QStringLiteral("its PIN holds a character other than a digit");
    return CardDigitsProblem(*sold, serial.size(), pin.size());
}

QString RecordProblem(QByteArrayView network, QByteArrayView amount, QByteArrayView serial, QByteArrayView pin)
{
    // Sale problems come first: a record with a bad amount and a bad serial is told only about the
    // amount.
    if (QString why = SaleProblem(network, amount); !why.isEmpty()) return why;
    return CardProblem(network, serial, pin);
}

}  // namespace lv::extract
