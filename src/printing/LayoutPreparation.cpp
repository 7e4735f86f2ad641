#include "printing/LayoutPreparation.h"

#include "platform/ProgramFolder.h"
#include "printing/CardLayouts.h"
#include "printing/PaperTypes.h"

#include <QImageReader>
#include <initializer_list>
#include <utility>

namespace lv::printing {

namespace {

report::Control* sectionControl(report::Layout& layout, const QString& name)
{
    report::Band* band = layout.section(QStringLiteral("Section1"));
    if (!band) return nullptr;
    for (auto& c : band->controls)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// A name the layout lacks is passed over.
void setCaption(report::Layout& layout, const QString& name, const QString& caption)
{
    if (report::Control* c = sectionControl(layout, name)) c->caption = caption;
}

void hide(report::Layout& layout, const QString& name)
{
    if (report::Control* c = sectionControl(layout, name)) c->visible = false;
}

// A slot keeps what it held when the layout has no Image of that name.
void bind(CardPreparation& prep, std::initializer_list<std::pair<LogoSlot, const char*>> bindings)
{
    for (const auto& [slot, name] : bindings) {
        const report::Control* c = sectionControl(prep.layout, QString::fromLatin1(name));
        if (c && c->kind == report::ControlKind::Image) prep.logoSlots[slot] = c->name;
    }
}

void writeCompanyLine(CardPreparation& prep, const PaperType& type, const QString& line)
{
    for (const QString& label : type.companyLabels) setCaption(prep.layout, label, line);
}

// The eight bindings a range run (and a whole 10 a page run) asks for.
void bindAllEight(CardPreparation& prep)
{
    bind(prep, {{LogoSlotC, "Image2"},
                {LogoSlotD, "Image3"},
                {LogoSlotE, "Image4"},
                {LogoSlotB, "Image5"},
                {LogoSlotA, "Image6"},
                {LogoSlotF, "Image7"},
                {LogoSlotG, "Image8"},
                {LogoSlotH, "Image9"}});
}

}  // namespace

QString CompanyLine(const QVariant& cname, const QVariant& clocation)
{
    const auto text = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };
    return text(cname) + QStringLiteral(", ") + text(clocation);
}

std::optional<QString> ReadCompanyLine(Database& db)
{
    const ResultSet rs = db.query(QStringLiteral("select cname,clocation from institution"));
    if (rs.empty()) return std::nullopt;
    return CompanyLine(rs.value(0, QStringLiteral("cname")), rs.value(0, QStringLiteral("clocation")));
}

QString NoCompanyDetailsMessage()
{
    return QStringLiteral(
        "The company details are missing, so the cards have no company line.\r\n"
        "Enter the company name and location in Company Settings, then print again.");
}

const NetworkCardTexts* FindNetworkCardTexts(const QString& code, CardTexts which)
{
    static const NetworkCardTexts rows[] = {
        {QStringLiteral("MTN"), QStringLiteral("Dial *555*(Recharge PIN)# Send"),
         QStringLiteral("Customer care lines: 180 or 181"), QStringLiteral("Customer care lines: 180 or 181"), true,
         QStringLiteral("tools/mtnS.jpg")},
        {QStringLiteral("MTNN"), QStringLiteral("Dial *3551*(Recharge PIN)# Send"),
         QStringLiteral("Customer care lines: 180 or 181"), QStringLiteral("Customer care lines: 180 or 181"), true,
         QStringLiteral("tools/mtnS.jpg")},
        {QStringLiteral("AIRTEL"), QStringLiteral("Dial *126*(Recharge PIN)# Send"),
         QStringLiteral("Customer care line: 111"), QStringLiteral("Customer care line: 111"), true,
         QStringLiteral("tools/airtelS.jpg")},
        {QStringLiteral("ETISALAT"), QStringLiteral("Dial *222*(Recharge PIN)# Send"),
         QStringLiteral("Customer care line: 200"), QStringLiteral("Customer care line: 200"), true,
         QStringLiteral("tools/etisalatS.jpg")},
        {QStringLiteral("GLO"), QStringLiteral("Dial *123*(Recharge PIN)# Send"),
         QStringLiteral("Customer care line: 121"), QStringLiteral("Customer care line: 121"), true,
         QStringLiteral("tools/gloS.jpg")},
        {QStringLiteral("VISAFONE"), QStringLiteral("Dial *888* OR *889*(14 digit PIN) Send"),
         QStringLiteral("Customer care line: 333 or 07025000000"),
         QStringLiteral("Customer care lines: 333 or 07025000000"), false, QStringLiteral("tools/visafoneS.jpg")},
        {QStringLiteral("STARCOMMS"), QStringLiteral("Dial *999* OR *333*(Recharge PIN) Send"),
         QStringLiteral("Customer care line: 07028000123"), QStringLiteral("Customer care line: 07028000123"), false,
         QStringLiteral("tools/starcommsS.jpg")},
    };
    // The re-printing window's VISAFONE row writes its first care line differently.
    static const NetworkCardTexts visafoneReprint = [] {
        NetworkCardTexts r = rows[5];
        r.firstCare = QStringLiteral("Customer care lines: 333/07025000000");
        return r;
    }();
    for (const auto& r : rows) {
        if (r.code != code) continue;
        if (which == CardTexts::Reprinting && r.code == visafoneReprint.code) return &visafoneReprint;
        return &r;
    }
    return nullptr;
}

QString NetworkLogoPath(const NetworkCardTexts& texts, const QString& programFolder)
{
    const QString folder = programFolder.isEmpty() ? ProgramFolder() : programFolder;
    return folder + QLatin1Char('/') + texts.logoFile;
}

QImage LoadNetworkLogo(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();  // null when missing or unreadable
}

void PlainPaperStep(CardPreparation& prep, const QString& paperType, bool range,
                    const std::optional<QString>& companyLine)
{
    const PaperType* type = FindPaperType(paperType);
    if (!type || type->customized) return;
    if (!companyLine) throw CompanyDetailsMissing();
    prep.layout = MakeCardLayout(type->layoutFor(range));
    writeCompanyLine(prep, *type, *companyLine);
    bind(prep, {{LogoSlotA, "Image1"}, {LogoSlotB, "Image5"}, {LogoSlotC, "Image2"}, {LogoSlotD, "Image3"}});
}

void CustomizedPaperStep(CardPreparation& prep, const QString& paperType, bool range,
                         const std::optional<QString>& companyLine)
{
    const PaperType* type = FindPaperType(paperType);
    if (!type || !type->customized) return;
    prep.layout = MakeCardLayout(type->layoutFor(range));
    prep.layout.preprinted = true;
    if (companyLine) writeCompanyLine(prep, *type, *companyLine);
    if (range && type->cardsPerPage != 10) bind(prep, {{LogoSlotA, "Image1"}});
    // What pre-printed stock already carries; names a layout lacks are passed over.
    for (const char* name : {"Label4", "Label5", "Label18", "Label19", "Image2", "Image3", "Image4", "Image5", "Image6",
                             "Image7", "Image8", "Image9", "Image1", "Label6", "Label20", "Label8"})
        hide(prep.layout, QString::fromLatin1(name));
}

void NetworkStep(CardPreparation& prep, const QString& network, const QString& paperType, bool range, CardTexts which,
                 const QString& programFolder)
{
    const NetworkCardTexts* texts = FindNetworkCardTexts(network, which);
    if (!texts || !prep.hasLayout()) return;
    const PaperType* paper = FindPaperType(paperType);
    const bool plain = paper && !paper->customized;
    report::Layout& l = prep.layout;
    setCaption(l, QStringLiteral("label4"), texts->dial);
    setCaption(l, QStringLiteral("label5Ser"), QStringLiteral("Serial No.:"));
    setCaption(l, QStringLiteral("label5"), texts->firstCare);
    setCaption(l, QStringLiteral("label18"), texts->dial);
    // Label17 is the third card's dial line on plain rows of three; in the 10
    // a page layouts it is card 2's "PIN:" caption and keeps it.
    if (texts->thirdDialLine && plain && paper->cardsPerRow == 3) setCaption(l, QStringLiteral("label17"), texts->dial);
    setCaption(l, QStringLiteral("label19"), texts->secondCare);

    if (range || (plain && paper->cardsPerPage == 10)) {
        bindAllEight(prep);
    } else if (plain && (paper->cardsPerPage == 20 || paper->cardsPerPage == 40)) {
        bind(prep, {{LogoSlotB, "Image5"}, {LogoSlotA, "Image1"}});
    } else if (plain && paper->cardsPerPage == 33 &&
               (network == QLatin1String("MTN") || network == QLatin1String("MTNN"))) {
        bind(prep, {{LogoSlotE, "Image2"}, {LogoSlotB, "Image5"}, {LogoSlotA, "Image1"}});
    }

    // One read for the run: every bound Image shares the same picture.
    const QImage logo = LoadNetworkLogo(NetworkLogoPath(*texts, programFolder));
    if (logo.isNull()) return;
    for (LogoSlot slot : {LogoSlotC, LogoSlotD, LogoSlotE, LogoSlotB, LogoSlotA, LogoSlotF, LogoSlotG, LogoSlotH}) {
        if (prep.logoSlots[slot].isEmpty()) continue;
        if (report::Control* c = sectionControl(l, prep.logoSlots[slot])) c->picture = logo;
    }
}

CardPreparation PrepareCards(const QString& paperType, bool range, const QString& network,
                             const std::optional<QString>& companyLine, CardTexts which, const QString& programFolder)
{
    CardPreparation prep;
    PlainPaperStep(prep, paperType, range, companyLine);
    CustomizedPaperStep(prep, paperType, range, companyLine);
    NetworkStep(prep, network, paperType, range, which, programFolder);
    return prep;
}

}  // namespace lv::printing
