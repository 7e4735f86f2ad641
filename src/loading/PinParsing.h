#pragma once
// Cutting the units of a network's PIN file into vouchers. Each parser takes
// one unit (an MTN item or a whole line of the other networks) and returns the
// voucher it holds, or nothing when the unit is refused. `loaddenom` is the
// loading window's last denomination; the parsers update it as they read.
#include <QString>
#include <QStringView>
#include <initializer_list>
#include <optional>
#include <span>

namespace lv {

struct ParsedVoucher {
    QString serial;  // cut from the unit unaltered
    QString pin;     // grouped with "-" by the network's pattern
    QString denom;   // face value as text
};

// Characters from..to of a text, counted from 1 with both ends included; a
// range beyond the text yields what exists there, possibly nothing.
QStringView CutView(QStringView text, int from, int to);
// Every tab removed, then blanks trimmed at both ends (inner blanks stay).
QString CleanUnit(const QString& unit);
// The same as a view: of the unit itself, or of `storage` when tabs had to go.
QStringView CleanView(const QString& unit, QString& storage);
// The PIN cut into groups of the given widths joined by "-". Characters past
// the last group are dropped; the dashes always stand.
QString GroupPin(QStringView raw, std::span<const int> widths);
QString GroupPin(QStringView raw, std::initializer_list<int> widths);

// True when the unit holds nothing but blanks and tabs: a blank line is not
// counted among the units a load passes over.
bool IsBlankUnit(QStringView unit);
bool IsBlankUnit(QLatin1StringView unit);

// A decrypted PIN file is text: a unit holding control characters (other
// than tabs) comes from a binary or wrongly encoded file and is no voucher.
bool HasControlCharacters(QStringView s);
// True when `s` holds at least one character and only ASCII digits. A unit
// whose PIN or serial, as cut, is not all digits (a heading, a PIN with
// letters) is no voucher: it would be printed and sold as one.
bool AllDigits(QStringView s);
// The same for the characters at from..to of `s` (CutView), which must all be there.
bool AllDigitsAt(QStringView s, int from, int to);
// The cut amount written back in plain digits (000000100 is 100): the same
// as NumberText(NumericValue(cut)).
QString AmountText(QStringView cut);
// The zero-padded amount of the AIRTEL, ETISALAT, STARCOMMS and VISAFONE
// layouts: its last three digits stand at from..to of the field, and digits
// before them belong to the amount too (0001500 is 1500, 0000050 is 050).
QString PaddedAmount(QStringView field, int from, int to);
// The GLO amount: the text of its field after the first "=" (up to a second
// one), every double quote removed; nothing when the field has no "=".
std::optional<QString> GloAmount(QStringView field);

// The parsers take each field whole: a unit is a voucher of the network
// only when its serial and PIN are digits alone at the lengths the network's
// cards have (Networks()), and its amount is written in digits; nothing is
// cut to fit. A refused unit is no voucher; `why`, when given, receives
// why in words a shop can act on (never the PIN itself).
//
// "MTNN" (ten-digit MTN): 23 to 26 characters of serial, PIN, denomination.
std::optional<ParsedVoucher> ParseMtnnLine(const QString& item, QString& loaddenom, QString* why = nullptr);
// "MTN": fixed-width records of 43, 44 or 45 characters, one for each kind
// of MTN card. `pinDigits`, when set, takes only PINs of that length.
std::optional<ParsedVoucher> ParseMtnLine(const QString& item, QString& loaddenom, QString* why = nullptr,
                                          int pinDigits = 0);
// "AIRTEL", "ETISALAT", "GLO", "STARCOMMS", "VISAFONE": comma-separated
// lines of at least 30 characters (unless `testLength` is false).
std::optional<ParsedVoucher> ParseDelimitedLine(const QString& network, const QString& line, QString& loaddenom,
                                                QString* why = nullptr, bool testLength = true);

// MTN and MTNN files are read item by item (cut at commas); the others line by line.
bool ReadsByItem(const QString& network);
// The parser of the network for one unit.
std::optional<ParsedVoucher> ParseUnit(const QString& network, const QString& unit, QString& loaddenom,
                                       QString* why = nullptr);

}  // namespace lv
