/*
 * Builds the network table once and answers every lookup against it: by code, by a loading
 * window's choice, by a bulk file's network field, or by the digits of a card. Each lookup walks
 * the rows in table order and stops at the first match, so that order decides ties. The four name
 * helpers share one lookup through a member pointer, which falls back to the text it was given.
 * The card checks compare a serial and PIN length against each card kind, and CardDigitsProblem
 * turns a failed check into a sentence.
 */
#include "vouchers/Networks.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace lv {

namespace {

// Copies the Latin-1 literals of one card into a NetworkCard, in the struct's field order, so the
// arguments must come in that order.
NetworkCard card(const char* dial, const char* firstCare, const char* reprintFirstCare, const char* secondCare,
                 bool thirdDialLine, const char* logoFile)
{
    return NetworkCard{QString::fromLatin1(dial),
                       QString::fromLatin1(firstCare),
                       QString::fromLatin1(reprintFirstCare),
                       QString::fromLatin1(secondCare),
                       thirdDialLine,
                       QString::fromLatin1(logoFile)};
}

// Builds one row from Latin-1 literals: the bulk names become a QStringList and the card kinds a
// vector, both kept in the order given.
Network row(const char* code, const char* name, const char* choice, const char* listName, const char* counterCaption,
            quint32 counterColour, const char* menuCaption, bool inMenus, NetworkCard card,
            std::initializer_list<const char*> bulkNames, std::initializer_list<CardDigits> cards)
{
    QStringList bulk;
    for (const char* b : bulkNames) bulk << QString::fromLatin1(b);
    return Network{QString::fromLatin1(code),
                   QString::fromLatin1(name),
                   QString::fromLatin1(choice),
                   QString::fromLatin1(listName),
                   QString::fromLatin1(counterCaption),
                   counterColour,
                   QString::fromLatin1(menuCaption),
                   inMenus,
                   std::move(card),
                   bulk,
                   std::vector<CardDigits>(cards)};
}

}  // namespace

// A function-local static, built on the first call and kept for the whole run, so the pointers
// that FindNetwork and FindBulkNetwork return stay valid.
const std::vector<Network>& Networks()
{
    // Code, name, choice, list name, counter caption and hue, menu caption, in
    // the menus; the card's dial line, care lines (first, first as re-printed,
    // second), third dial line, logo; the bulk file's names; what its cards
    // hold, {serial digits (0: any), PIN digits}. MTN's three kinds are its
    // three file layouts (43, 44 and 45 characters); a 17-digit serial comes
    // only with a 17-digit PIN. GLO's layout cuts its serial at 15 and its
    // PIN from two fields of 10 and 5.
    static const std::vector<Network> networks{
        row("MTN", "MTN", "MTN", "MTN", "MTN", 0x0080FF, "MTN", true,
            card("Dial *555*(Recharge PIN)# Send", "Customer care lines: 180 or 181", "",
                 "Customer care lines: 180 or 181", true, "tools/mtnS.jpg"),
            {"MTN"}, {{16, 16}, {16, 17}, {17, 17}}),
        row("AIRTEL", "AIRTEL", "AIRTEL", "AIRTEL", "AIRTEL", 0x0000FF, "Airtel", true,
            card("Dial *126*(Recharge PIN)# Send", "Customer care line: 111", "", "Customer care line: 111", true,
                 "tools/airtelS.jpg"),
            {"AIRTEL"}, {{0, 16}}),
        row("ETISALAT", "9MOBILE", "9MOBILE", "ETISALAT", "9MOBILE", 0x004000, "9Mobile", true,
            card("Dial *222*(Recharge PIN)# Send", "Customer care line: 200", "", "Customer care line: 200", true,
                 "tools/etisalatS.jpg"),
            {"9MOBILE", "ETISALAT", "EMTS"}, {{0, 15}}),
        row("GLO", "GLO", "GLO", "GLO", "GLO", 0x008000, "Glo", true,
            card("Dial *123*(Recharge PIN)# Send", "Customer care line: 121", "", "Customer care line: 121", true,
                 "tools/gloS.jpg"),
            {"GLO"}, {{15, 15}}),
        // Ten-digit MTN stock shares MTN's logo and care lines; a bulk file's
        // "MTN..." records are MTN's.
        row("MTNN", "MTN 10 Digits", "MTNN", "MTN 10 Digits", "MTN 10", 0x0080FF, "MTN 10 Digits", true,
            card("Dial *3551*(Recharge PIN)# Send", "Customer care lines: 180 or 181", "",
                 "Customer care lines: 180 or 181", true, "tools/mtnS.jpg"),
            {}, {{10, 10}}),
        // Their menu items stay hidden; Visafone has no counters.
        row("STARCOMMS", "STARCOMMS", "STARCOMMS", "STARCOMMS", "STARCOMMS", 0x400040, "Starcomms", false,
            card("Dial *999* OR *333*(Recharge PIN) Send", "Customer care line: 07028000123", "",
                 "Customer care line: 07028000123", false, "tools/starcommsS.jpg"),
            {}, {{0, 15}}),
        row("VISAFONE", "VISAFONE", "VISAFONE", "VISAFONE", "", 0, "Visafone", false,
            card("Dial *888* OR *889*(14 digit PIN) Send", "Customer care line: 333 or 07025000000",
                 "Customer care lines: 333/07025000000", "Customer care lines: 333 or 07025000000", false,
                 "tools/visafoneS.jpg"),
            {}, {{0, 14}}),
    };
    return networks;
}

const Network* FindNetwork(const QString& code, Qt::CaseSensitivity cs)
{
    // Compares whole strings, so a case-insensitive search for a code never matches a longer code
    // that begins with it.
    for (const Network& n : Networks())
        if (n.code.compare(code, cs) == 0) return &n;
    return nullptr;
}

namespace {

QString NameOf(const QString& code, QString Network::*name, Qt::CaseSensitivity cs)
{
    const Network* n = FindNetwork(code, cs);
    // Gives the chosen field only when the code is known, the field is not empty and the field
    // differs from the stored code; otherwise it gives the text as passed in, in its own letter
    // case. For example, the row with an empty counter caption reads as its code, and a lower-case
    // code whose name equals the code comes back lower-case.
    return n && !(n->*name).isEmpty() && n->*name != n->code ? n->*name : code;
}

}  // namespace

QString NetworkDisplayName(const QString& code) { return NameOf(code, &Network::name, Qt::CaseSensitive); }
QString NetworkCounterCaption(const QString& code) { return NameOf(code, &Network::counterCaption, Qt::CaseSensitive); }
QString NetworkChoiceOf(const QString& code) { return NameOf(code, &Network::choice, Qt::CaseInsensitive); }
QString NetworkListName(const QString& code) { return NameOf(code, &Network::listName, Qt::CaseInsensitive); }

// Matches the choice exactly, letter case included, and lets an unknown choice through unchanged,
// so the result is not always a code in the table.
QString NetworkCodeOf(const QString& choice)
{
    for (const Network& n : Networks())
        if (n.choice == choice) return n.code;
    return choice;
}

QStringList CountedNetworks()
{
    QStringList codes;
    // Only the row with an empty counter caption is left out, so six of the seven codes come back,
    // in table order.
    for (const Network& n : Networks())
        if (!n.counterCaption.isEmpty()) codes << n.code;
    return codes;
}

const Network* FindBulkNetwork(const QString& name)
{
    QString key;
    key.reserve(name.size());
    // Keeps only characters above a blank, which drops blanks and control characters, and
    // upper-cases ASCII a to z alone. "ab Cd" becomes "ABCD".
    for (QChar c : name)
        if (c > QLatin1Char(' ')) key += c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 32) : c;
    // The first row whose bulk name starts the key wins. Rows with no bulk names never match, so a
    // field that begins with a shorter code's bulk name goes to that code.
    for (const Network& n : Networks())
        for (const QString& bulk : n.bulkNames)
            if (key.startsWith(bulk)) return &n;
    return nullptr;
}

bool HoldsCard(const Network& n, qsizetype serialDigits, qsizetype pinDigits)
{
    return std::any_of(n.cards.begin(), n.cards.end(), [&](const CardDigits& c) {
        // A kind whose serial is 0 takes a serial of any length, but its PIN length must match
        // exactly. With the kinds {16,16}, {16,17} and {17,17}, a 16-digit serial with a 17-digit
        // PIN is held, but a 17-digit serial with a 16-digit PIN is not.
        return c.pin == pinDigits && (c.serial == 0 || c.serial == serialDigits);
    });
}

bool HoldsPinOf(const Network& n, qsizetype pinDigits)
{
    return std::any_of(n.cards.begin(), n.cards.end(), [&](const CardDigits& c) { return c.pin == pinDigits; });
}

namespace {

// "16", "16 or 17", "14, 15 or 16": each length once, in order.
QString lengthsText(std::vector<int> lengths)
{
    // Sorting and dropping repeats turns the PINs {16,17,17} into "16 or 17".
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    QString text;
    for (size_t i = 0; i < lengths.size(); ++i) {
        // Puts ", " before each later number and " or " before the last one, and a single length
        // gets neither, so {14,15,16} reads "14, 15 or 16".
        if (i) text += i + 1 == lengths.size() ? QStringLiteral(" or ") : QStringLiteral(", ");
        text += QString::number(lengths[i]);
    }
    return text;
}

}  // namespace

QString PinDigitsText(const Network& n)
{
    std::vector<int> pins;
    for (const CardDigits& c : n.cards) pins.push_back(c.pin);
    return lengthsText(pins);
}

QString CardDigitsProblem(const Network& n, qsizetype serialDigits, qsizetype pinDigits)
{
    if (HoldsCard(n, serialDigits, pinDigits)) return {};
    // Uses the loading window's choice, so the message names the network the way the shop picked
    // it.
    const QString name = NetworkChoiceOf(n.code);
    QString why;
    std::vector<int> serials;
    bool anySerial = false;
    for (const CardDigits& c : n.cards) {
        // When any kind takes a serial of any length, no serial length can be wrong, and the
        // serial branch below is skipped.
        anySerial = anySerial || c.serial == 0;
        serials.push_back(c.serial);
    }
    if (!HoldsPinOf(n, pinDigits)) {
        why = QStringLiteral("its PIN has %1 digits, where %2 PINs have %3").arg(pinDigits).arg(name, PinDigitsText(n));
    } else if (!anySerial && std::find(serials.begin(), serials.end(), int(serialDigits)) == serials.end()) {
        why = QStringLiteral("its serial has %1 digits, where %2 serials have %3")
                  .arg(serialDigits)
                  .arg(name, lengthsText(serials));
    } else {
        // Both lengths are the network's, but not on one card.
        std::vector<int> pins;
        // Reached when both lengths belong to the network but not to one card. With the kinds
        // above, a 17-digit serial with a 16-digit PIN collects {17}: "cards with a 17-digit
        // serial have a PIN of 17 digits".
        for (const CardDigits& c : n.cards)
            if (c.serial == serialDigits) pins.push_back(c.pin);
        why = QStringLiteral("its serial has %1 digits and its PIN %2, where %3 cards with a %1-digit serial have a "
                             "PIN of %4 digits")
                  .arg(serialDigits)
                  .arg(pinDigits)
                  .arg(name, lengthsText(pins));
    }
    // Checks again with the two lengths swapped. In the case just traced, a 16-digit serial with a
    // 17-digit PIN is held, so the note is added.
    if (HoldsCard(n, pinDigits, serialDigits)) why += QStringLiteral(" (its serial and PIN seem to be swapped)");
    return why;
}

}  // namespace lv
