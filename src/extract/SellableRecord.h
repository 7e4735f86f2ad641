#pragma once
// What a record must be for an Extract button to sell it as it stands: a
// network the extractor sells, a face value it sells, and a serial and PIN
// of digits alone at the lengths that network's cards hold (Networks()).
// The bulk line reader, the stock line reader and the extraction hold
// every record to this one rule, so the stock holds only what a button
// sells, digit for digit and at its face value.
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace lv {
struct Network;
}

namespace lv::extract {

// The face value of an amount written as a whole number of naira: digits,
// optionally followed by ".00" ("100", "100.00", "0100"). Nothing for any
// other text ("100.000", "100.0", "N100", "NGN 100.00", "1,000.00", "").
std::optional<qint64> FaceValue(QByteArrayView amount);

// The denominations the extractor sells, in order: its Denomination list.
const std::vector<qint64>& SoldDenominations();
// "100, 200, 400, 500, 750, 1000 or 1500".
QString SoldDenominationsText();
// "MTN, AIRTEL, GLO or 9MOBILE": the networks of the Extract buttons.
QString SoldNetworksText();

// The network of a record's network field, when an Extract button sells
// it (FindBulkNetwork); nullptr otherwise.
const Network* SoldNetwork(QByteArrayView network);

// Why a record's network or amount is none the extractor sells; empty when
// both are.
QString SaleProblem(QByteArrayView network, QByteArrayView amount);
// Why a serial and PIN are no card of the record's network (SoldNetwork):
// not digits alone, or not at its cards' lengths; empty when they are one.
QString CardProblem(QByteArrayView network, QByteArrayView serial, QByteArrayView pin);
// Why a record cannot be sold as it stands, in words a shop can act on
// ("its amount "100.000" is not a whole number of naira..."); empty when it
// can. Looks at the network, then the amount, then the serial and PIN as
// digits, then their lengths; says when two columns seem swapped. Never
// names the PIN.
QString RecordProblem(QByteArrayView network, QByteArrayView amount, QByteArrayView serial, QByteArrayView pin);

}  // namespace lv::extract
