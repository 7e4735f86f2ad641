/*
 * Builds the card layout for one print or re-print run as three steps on a shared CardPreparation.
 * For a known paper type exactly one of the plain-paper and customized-paper steps acts: it
 * chooses the layout and writes the company line. The network step then fills the dial, care and
 * serial captions and puts one logo into every Image. PrepareCards ends by checking that every
 * font the visible texts use can be loaded. Controls are found by name in the "Section1" band,
 * letter case ignored, and names a layout lacks are skipped.
 */
#include "printing/LayoutPreparation.h"

#include "platform/ProgramFolder.h"
#include "printing/CardLayouts.h"
#include "printing/PaperTypes.h"

#include "platform/report/Fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace lv::printing {

namespace {

// Returns the first control whose name matches regardless of case; null when the layout has no
// "Section1" band, as with an unknown layout name.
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

void writeCompanyLine(CardPreparation& prep, const PaperType& type, const QString& line)
{
    // Every label the paper type lists as a company label gets the same line.
    for (const QString& label : type.companyLabels) setCaption(prep.layout, label, line);
}

}  // namespace

QString CompanyLine(const QVariant& cname, const QVariant& clocation)
{
    const auto text = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };
    // Both columns Null still give ", ", so an empty line is never mistaken for a missing company
    // row.
    return text(cname) + QStringLiteral(", ") + text(clocation);
}

std::optional<QString> ReadCompanyLine(Database& db)
{
    const ResultSet rs = db.query(QStringLiteral("select cname,clocation from institution"));
    // Only the first row is used; any further rows are ignored.
    if (rs.empty()) return std::nullopt;
    return CompanyLine(rs.value(0, QStringLiteral("cname")), rs.value(0, QStringLiteral("clocation")));
}

QString NoCompanyDetailsMessage()
{
    return QStringLiteral(
        "The company details are missing, so the cards have no company line.\r\n"
        "Enter the company name and location in Company Settings, then print again.");
}

QString FirstCareLine(const NetworkCard& card, CardTexts which)
{
    // The re-print caption is used only when re-printing and when it is not empty; otherwise the
    // ordinary first care line is used.
    return which == CardTexts::Reprinting && !card.reprintFirstCare.isEmpty() ? card.reprintFirstCare : card.firstCare;
}

QString NetworkLogoPath(const NetworkCard& card, const QString& programFolder)
{
    const QString folder = programFolder.isEmpty() ? ProgramFolder() : programFolder;
    return folder + QLatin1Char('/') + card.logoFile;
}

QImage LoadNetworkLogo(const QString& path, QString* why)
{
    QImageReader reader(path);
    // Applies the orientation stored in the image's metadata, so a rotated photo is drawn upright.
    reader.setAutoTransform(true);
    QImage picture = reader.read();  // null when missing or unreadable
    if (picture.isNull() && why) {
        const QFileInfo file(path);
        *why = !file.exists()   ? QStringLiteral("the file is missing")
               : !file.isFile() ? QStringLiteral("it is not a file")
                                : QStringLiteral("it is not a picture the program can read: ") + reader.errorString();
    }
    return picture;
}

QString PictureUnreadableText(const QString& path, const QString& why)
{
    return QStringLiteral(
               "The cards cannot be printed whole: the picture\r\n%1\r\ncould not be read (%2).\r\n\r\n"
               "Nothing was printed, exported or marked. Put the network's logo back into the program's tools "
               "folder, then print again.")
        .arg(QDir::toNativeSeparators(path), why);
}

void RequireCardFonts(const report::Layout& layout)
{
    QStringList seen;
    // Hidden controls and empty labels draw no text and are skipped. Each family is tested once,
    // regardless of case, and the first that cannot be loaded throws.
    for (const report::Band* band : {&layout.pageHeader, &layout.detail, &layout.pageFooter})
        for (const report::Control& c : band->controls) {
            const bool text = c.kind == report::ControlKind::TextBox ||
                              (c.kind == report::ControlKind::Label && !c.caption.trimmed().isEmpty());
            if (!c.visible || !text || seen.contains(c.font.family, Qt::CaseInsensitive)) continue;
            seen << c.font.family;
            const QString why = report::UnloadableFace(c.font.family);
            if (!why.isEmpty())
                throw CardFileUnreadable(
                    QStringLiteral("The cards cannot be printed whole: their font %1 cannot be loaded (%2).\r\n\r\n"
                                   "Nothing was printed, exported or marked. Install the font (or one that stands "
                                   "in for it), then print again.")
                        .arg(c.font.family, why));
        }
}

void PlainPaperStep(CardPreparation& prep, const QString& paperType, bool range,
                    const std::optional<QString>& companyLine)
{
    const PaperType* type = FindPaperType(paperType);
    // Leaves prep untouched for the customized step, which handles the opposite case.
    if (!type || type->customized) return;
    // Checked before a layout is chosen, so a refused run leaves no layout behind.
    if (!companyLine) throw CompanyDetailsMissing();
    prep.layout = MakeCardLayout(type->layoutFor(range));
    writeCompanyLine(prep, *type, *companyLine);
}

void CustomizedPaperStep(CardPreparation& prep, const QString& paperType, bool range,
                         const std::optional<QString>& companyLine)
{
    const PaperType* type = FindPaperType(paperType);
    if (!type || !type->customized) return;
    prep.layout = MakeCardLayout(type->layoutFor(range));
    prep.layout.preprinted = true;
    if (companyLine) writeCompanyLine(prep, *type, *companyLine);
    // What pre-printed stock already carries; names a layout lacks are passed over.
    for (const char* name : {"Label4", "Label5", "Label18", "Label19", "Image2", "Image3", "Image4", "Image5", "Image6",
                             "Image7", "Image8", "Image9", "Image1", "Label6", "Label20", "Label8"})
        hide(prep.layout, QString::fromLatin1(name));
}

void NetworkStep(CardPreparation& prep, const QString& network, const QString& paperType, bool range, CardTexts which,
                 const QString& programFolder)
{
    const Network* n = FindNetwork(network);
    // An unknown network, or a paper type no step recognised, leaves every caption as designed.
    if (!n || !prep.hasLayout()) return;
    const NetworkCard& texts = n->card;
    const PaperType* paper = FindPaperType(paperType);
    // An unknown paper type counts as not plain; with plain true, paper is known not to be null.
    const bool plain = paper && !paper->customized;
    report::Layout& l = prep.layout;
    setCaption(l, QStringLiteral("label4"), texts.dial);
    setCaption(l, QStringLiteral("label5Ser"), QStringLiteral("Serial No.:"));
    setCaption(l, QStringLiteral("label5"), FirstCareLine(texts, which));
    setCaption(l, QStringLiteral("label18"), texts.dial);
    // Label17 is the third card's dial line on plain rows of three; in the 10
    // a page layouts it is card 2's "PIN:" caption and keeps it.
    if (texts.thirdDialLine && plain && paper->cardsPerRow == 3) setCaption(l, QStringLiteral("label17"), texts.dial);
    setCaption(l, QStringLiteral("label19"), texts.secondCare);

    // Every card shows the logo, save on pre-printed stock, which carries its
    // own: printed whole it is given none, and a range run's stays hidden.
    if (!plain && !range) return;
    // One read for the run: every Image shares the same picture, held in
    // memory from here on, so a tools folder removed later changes no card.
    const QString path = NetworkLogoPath(texts, programFolder);
    QString why;
    const QImage logo = LoadNetworkLogo(path, &why);
    report::Band* band = l.section(QStringLiteral("Section1"));
    if (!band) return;
    for (auto& c : band->controls) {
        if (c.kind != report::ControlKind::Image) continue;
        // Every Image, hidden ones included, receives the same picture. Only a visible Image
        // refuses the run when the read failed, so hidden ones take the null picture without
        // complaint.
        if (logo.isNull() && c.visible) throw CardFileUnreadable(PictureUnreadableText(path, why));
        c.picture = logo;
    }
}

CardPreparation PrepareCards(const QString& paperType, bool range, const QString& network,
                             const std::optional<QString>& companyLine, CardTexts which, const QString& programFolder)
{
    CardPreparation prep;
    // The order matters: the network step needs a chosen layout, and the font check runs after the
    // hiding so hidden controls are not tested. An unknown paper type returns a preparation whose
    // hasLayout is false.
    PlainPaperStep(prep, paperType, range, companyLine);
    CustomizedPaperStep(prep, paperType, range, companyLine);
    NetworkStep(prep, network, paperType, range, which, programFolder);
    RequireCardFonts(prep.layout);
    return prep;
}

}  // namespace lv::printing
