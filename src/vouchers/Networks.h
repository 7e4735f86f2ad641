#pragma once
// The networks whose vouchers the tables keep, described once: the code
// stored in tnetwork and the name each window gives it. Loading, printing,
// re-printing, the counters, flushing and the main window's menus read them
// here.
#include <QString>
#include <QStringList>
#include <vector>

namespace lv {

struct Network {
    QString code;            // tnetwork, as stored: "ETISALAT"
    QString name;            // banners and the loading windows' options: "9MOBILE", "MTN 10 Digits"
    QString choice;          // a loading window's choice, as its completion message names it: "9MOBILE"
    QString listName;        // the flush window's network list: "MTN 10 Digits" (ETISALAT as stored)
    QString counterCaption;  // the main window's counters: "MTN 10"; empty: not counted
    QString menuCaption;     // the main window's print and re-print items: "9Mobile"
    bool inMenus = true;     // those items are shown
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

// The network a dealer's bulk PIN file names in its network field (letter
// case and blanks do not count; the name may go on, as "MTN VTU"): "9MOBILE",
// "ETISALAT" and "EMTS" name ETISALAT. nullptr for a network no bulk file of
// the extractor's names.
const Network* NetworkOfBulkName(const QString& field);

// The networks with counters on the main window, in the order above.
QStringList CountedNetworks();

}  // namespace lv
