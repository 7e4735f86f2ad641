#pragma once
// The networks whose vouchers the tables keep, described once: the code
// stored in tnetwork, the name each window gives it, what its printed cards
// say and show, what they hold (the digits of their PINs and serials), and
// the names a bulk file gives it. Loading, printing, re-printing, the
// counters, flushing, the main window's menus and the extractor read them
// here.
#include <QString>
#include <QStringList>
#include <vector>

namespace lv {

// What a printed card says of its network, and the logo it shows.
struct NetworkCard {
    QString dial;                // each card's dial line
    QString firstCare;           // the first card's care line
    QString reprintFirstCare;    // the same line as the re-printing window writes it; empty: as above
    QString secondCare;          // the second card's care line
    bool thirdDialLine = false;  // the third card of a row of three repeats the dial line
    QString logoFile;            // below the program folder: "tools/mtnS.jpg"
};

// One kind of card a network sells: how many digits its serial and its PIN
// have. A serial of 0 digits stands for any number of them: the network's
// file layouts read its serial whole, wherever it ends.
struct CardDigits {
    int serial = 0;
    int pin = 0;
};

struct Network {
    QString code;               // tnetwork, as stored: "ETISALAT"
    QString name;               // banners and the loading windows' options: "9MOBILE", "MTN 10 Digits"
    QString choice;             // a loading window's choice, as its completion message names it: "9MOBILE"
    QString listName;           // the flush window's network list: "MTN 10 Digits" (ETISALAT as stored)
    QString counterCaption;     // the main window's counters: "MTN 10"; empty: not counted
    quint32 counterColour = 0;  // their hue, as 0x00BBGGRR
    QString menuCaption;        // the main window's print and re-print items: "9Mobile"
    bool inMenus = true;        // those items are shown
    NetworkCard card;
    // The names a bulk file gives its records of this network, each the start
    // of the name in capitals without blanks; empty: the extractor writes none.
    QStringList bulkNames;
    // What its cards hold, each kind once. Both loading windows, the
    // extractor's conversion and extraction, and its extract files take a
    // PIN or serial only at these lengths, digit for digit.
    std::vector<CardDigits> cards;
};

// MTN, AIRTEL, ETISALAT, GLO, MTNN, STARCOMMS, VISAFONE: the order the main
// window refreshes its counters in.
const std::vector<Network>& Networks();
// By code, letter case counting unless `cs` says otherwise; nullptr for any
// other text.
const Network* FindNetwork(const QString& code, Qt::CaseSensitivity cs = Qt::CaseSensitive);

// A network's name in one window, for its code. Where that name is the code,
// and for a text the table lacks, the text as given.
QString NetworkDisplayName(const QString& code);     // "MTNN" reads "MTN 10 Digits"
QString NetworkCounterCaption(const QString& code);  // "MTNN" reads "MTN 10"
// These two also read a code another program stored in other letter case.
QString NetworkChoiceOf(const QString& code);  // "ETISALAT" reads "9MOBILE"
QString NetworkListName(const QString& code);  // "MTNN" reads "MTN 10 Digits"
// The code a loading window's choice stands for ("9MOBILE" is stored as
// "ETISALAT"); any other text as it is.
QString NetworkCodeOf(const QString& choice);

// The networks with counters on the main window, in the order above.
QStringList CountedNetworks();

// The network a bulk file's network field stands for: the field with its
// blanks and control characters dropped, letters in either case, begins with
// one of the network's bulk names ("MTN VTU" is MTN's, "Emts Nigeria"
// ETISALAT's). nullptr for a name of no network the extractor writes.
const Network* FindBulkNetwork(const QString& name);

// True when `n` sells a card whose serial has `serialDigits` digits and its
// PIN `pinDigits`.
bool HoldsCard(const Network& n, qsizetype serialDigits, qsizetype pinDigits);
// True when one of `n`'s cards has a PIN of `pinDigits` digits.
bool HoldsPinOf(const Network& n, qsizetype pinDigits);
// The lengths of `n`'s PINs in words: "16 or 17", "15".
QString PinDigitsText(const Network& n);
// Why a card of these lengths is none of `n`'s, in words a shop can act on
// ("its PIN has 14 digits, where AIRTEL PINs have 16"), naming the network
// as the windows do; adds when the serial and PIN seem swapped. Empty when
// it is one of its cards.
QString CardDigitsProblem(const Network& n, qsizetype serialDigits, qsizetype pinDigits);

}  // namespace lv
