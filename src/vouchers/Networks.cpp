#include "vouchers/Networks.h"

namespace lv {

const std::vector<Network>& Networks()
{
    const auto row = [](const char* code, const char* name, const char* choice, const char* listName,
                        const char* counterCaption, const char* menuCaption, bool inMenus) {
        return Network{QString::fromLatin1(code),
                       QString::fromLatin1(name),
                       QString::fromLatin1(choice),
                       QString::fromLatin1(listName),
                       QString::fromLatin1(counterCaption),
                       QString::fromLatin1(menuCaption),
                       inMenus};
    };
    // Code, name, choice, list name, counter caption, menu caption, in the menus.
    static const std::vector<Network> networks{
        row("MTN", "MTN", "MTN", "MTN", "MTN", "MTN", true),
        row("AIRTEL", "AIRTEL", "AIRTEL", "AIRTEL", "AIRTEL", "Airtel", true),
        row("ETISALAT", "9MOBILE", "9MOBILE", "ETISALAT", "9MOBILE", "9Mobile", true),
        row("GLO", "GLO", "GLO", "GLO", "GLO", "Glo", true),
        row("MTNN", "MTN 10 Digits", "MTNN", "MTN 10 Digits", "MTN 10", "MTN 10 Digits", true),
        // Their menu items stay hidden; Visafone has no counters.
        row("STARCOMMS", "STARCOMMS", "STARCOMMS", "STARCOMMS", "STARCOMMS", "Starcomms", false),
        row("VISAFONE", "VISAFONE", "VISAFONE", "VISAFONE", "", "Visafone", false),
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

const Network* NetworkOfBulkName(const QString& field)
{
    // The names dealers' files give each network, by the code it is stored under.
    static const struct {
        const char* name;
        const char* code;
    } names[] = {{"MTN", "MTN"},          {"AIRTEL", "AIRTEL"},     {"GLO", "GLO"},
                 {"9MOBILE", "ETISALAT"}, {"ETISALAT", "ETISALAT"}, {"EMTS", "ETISALAT"}};
    QString name = field.toUpper();
    name.remove(QLatin1Char(' '));
    name.remove(QLatin1Char('\t'));
    for (const auto& n : names)
        if (name.startsWith(QLatin1String(n.name))) return FindNetwork(QString::fromLatin1(n.code));
    return nullptr;
}

QStringList CountedNetworks()
{
    QStringList codes;
    for (const Network& n : Networks())
        if (!n.counterCaption.isEmpty()) codes << n.code;
    return codes;
}

}  // namespace lv
