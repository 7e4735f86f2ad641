#include "vouchers/Networks.h"

namespace lv {

const std::vector<Network>& Networks()
{
    // Visafone has no counters; it and Starcomms have menu items that stay hidden.
    static const std::vector<Network> networks{
        {QStringLiteral("MTN"), QStringLiteral("MTN"), QStringLiteral("MTN"), QStringLiteral("MTN"),
         QStringLiteral("MTN"), QStringLiteral("MTN"), true},
        {QStringLiteral("AIRTEL"), QStringLiteral("AIRTEL"), QStringLiteral("AIRTEL"), QStringLiteral("AIRTEL"),
         QStringLiteral("AIRTEL"), QStringLiteral("Airtel"), true},
        {QStringLiteral("ETISALAT"), QStringLiteral("9MOBILE"), QStringLiteral("9MOBILE"), QStringLiteral("ETISALAT"),
         QStringLiteral("9MOBILE"), QStringLiteral("9Mobile"), true},
        {QStringLiteral("GLO"), QStringLiteral("GLO"), QStringLiteral("GLO"), QStringLiteral("GLO"),
         QStringLiteral("GLO"), QStringLiteral("Glo"), true},
        {QStringLiteral("MTNN"), QStringLiteral("MTN 10 Digits"), QStringLiteral("MTNN"),
         QStringLiteral("MTN 10 Digits"), QStringLiteral("MTN 10"), QStringLiteral("MTN 10 Digits"), true},
        {QStringLiteral("STARCOMMS"), QStringLiteral("STARCOMMS"), QStringLiteral("STARCOMMS"),
         QStringLiteral("STARCOMMS"), QStringLiteral("STARCOMMS"), QStringLiteral("Starcomms"), false},
        {QStringLiteral("VISAFONE"), QStringLiteral("VISAFONE"), QStringLiteral("VISAFONE"), QStringLiteral("VISAFONE"),
         QString(), QStringLiteral("Visafone"), false},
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

}  // namespace lv
