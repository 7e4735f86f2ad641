#include "vouchers/Networks.h"

#include <initializer_list>
#include <utility>

namespace lv {

namespace {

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

Network row(const char* code, const char* name, const char* choice, const char* listName, const char* counterCaption,
            quint32 counterColour, const char* menuCaption, bool inMenus, NetworkCard card,
            std::initializer_list<const char*> bulkNames)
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
                   bulk};
}

}  // namespace

const std::vector<Network>& Networks()
{
    // Code, name, choice, list name, counter caption and hue, menu caption, in
    // the menus; the card's dial line, care lines (first, first as re-printed,
    // second), third dial line, logo; the bulk file's names.
    static const std::vector<Network> networks{
        row("MTN", "MTN", "MTN", "MTN", "MTN", 0x0080FF, "MTN", true,
            card("Dial *555*(Recharge PIN)# Send", "Customer care lines: 180 or 181", "",
                 "Customer care lines: 180 or 181", true, "tools/mtnS.jpg"),
            {"MTN"}),
        row("AIRTEL", "AIRTEL", "AIRTEL", "AIRTEL", "AIRTEL", 0x0000FF, "Airtel", true,
            card("Dial *126*(Recharge PIN)# Send", "Customer care line: 111", "", "Customer care line: 111", true,
                 "tools/airtelS.jpg"),
            {"AIRTEL"}),
        row("ETISALAT", "9MOBILE", "9MOBILE", "ETISALAT", "9MOBILE", 0x004000, "9Mobile", true,
            card("Dial *222*(Recharge PIN)# Send", "Customer care line: 200", "", "Customer care line: 200", true,
                 "tools/etisalatS.jpg"),
            {"9MOBILE", "ETISALAT", "EMTS"}),
        row("GLO", "GLO", "GLO", "GLO", "GLO", 0x008000, "Glo", true,
            card("Dial *123*(Recharge PIN)# Send", "Customer care line: 121", "", "Customer care line: 121", true,
                 "tools/gloS.jpg"),
            {"GLO"}),
        // Ten-digit MTN stock shares MTN's logo and care lines; a bulk file's
        // "MTN..." records are MTN's.
        row("MTNN", "MTN 10 Digits", "MTNN", "MTN 10 Digits", "MTN 10", 0x0080FF, "MTN 10 Digits", true,
            card("Dial *3551*(Recharge PIN)# Send", "Customer care lines: 180 or 181", "",
                 "Customer care lines: 180 or 181", true, "tools/mtnS.jpg"),
            {}),
        // Their menu items stay hidden; Visafone has no counters.
        row("STARCOMMS", "STARCOMMS", "STARCOMMS", "STARCOMMS", "STARCOMMS", 0x400040, "Starcomms", false,
            card("Dial *999* OR *333*(Recharge PIN) Send", "Customer care line: 07028000123", "",
                 "Customer care line: 07028000123", false, "tools/starcommsS.jpg"),
            {}),
        row("VISAFONE", "VISAFONE", "VISAFONE", "VISAFONE", "", 0, "Visafone", false,
            card("Dial *888* OR *889*(14 digit PIN) Send", "Customer care line: 333 or 07025000000",
                 "Customer care lines: 333/07025000000", "Customer care lines: 333 or 07025000000", false,
                 "tools/visafoneS.jpg"),
            {}),
    };
    return networks;
}

const Network* FindNetwork(const QString& code, Qt::CaseSensitivity cs)
{
    for (const Network& n : Networks())
        if (n.code.compare(code, cs) == 0) return &n;
    return nullptr;
}

namespace {

QString NameOf(const QString& code, QString Network::*name, Qt::CaseSensitivity cs)
{
    const Network* n = FindNetwork(code, cs);
    return n && !(n->*name).isEmpty() && n->*name != n->code ? n->*name : code;
}

}  // namespace

QString NetworkDisplayName(const QString& code) { return NameOf(code, &Network::name, Qt::CaseSensitive); }
QString NetworkCounterCaption(const QString& code) { return NameOf(code, &Network::counterCaption, Qt::CaseSensitive); }
QString NetworkChoiceOf(const QString& code) { return NameOf(code, &Network::choice, Qt::CaseInsensitive); }
QString NetworkListName(const QString& code) { return NameOf(code, &Network::listName, Qt::CaseInsensitive); }

QString NetworkCodeOf(const QString& choice)
{
    for (const Network& n : Networks())
        if (n.choice == choice) return n.code;
    return choice;
}

QStringList CountedNetworks()
{
    QStringList codes;
    for (const Network& n : Networks())
        if (!n.counterCaption.isEmpty()) codes << n.code;
    return codes;
}

const Network* FindBulkNetwork(const QString& name)
{
    QString key;
    key.reserve(name.size());
    for (QChar c : name)
        if (c > QLatin1Char(' ')) key += c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 32) : c;
    for (const Network& n : Networks())
        for (const QString& bulk : n.bulkNames)
            if (key.startsWith(bulk)) return &n;
    return nullptr;
}

}  // namespace lv
