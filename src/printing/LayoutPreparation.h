#pragma once
// Preparing a card layout for one print or re-print run: the layout for the
// paper type and mode, the company line, the customized-paper hiding, and the
// network's texts and logo. Plain functions, no widgets.
#include "platform/Database.h"
#include "platform/report/ReportModel.h"
#include "vouchers/Networks.h"

#include <QImage>
#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>

namespace lv::printing {

// ---- Company line -------------------------------------------------------

// `cname`, ", ", `clocation`, as stored; a Null column reads as empty text.
QString CompanyLine(const QVariant& cname, const QVariant& clocation);
// From the first row "select cname,clocation from institution" returns;
// nullopt when the table has no row. Database failures throw DbError.
std::optional<QString> ReadCompanyLine(Database& db);

// What the operator is told when a plain-paper run finds no company details.
QString NoCompanyDetailsMessage();

// Thrown by the plain-paper step when the company table has no row.
class CompanyDetailsMissing : public std::runtime_error {
public:
    CompanyDetailsMissing() : std::runtime_error(NoCompanyDetailsMessage().toStdString()) {}
    QString message() const { return NoCompanyDetailsMessage(); }
};

// Thrown when a picture or a font the cards need cannot be loaded: every card
// prints whole or not at all, so the run is refused before anything of it is
// written down, naming the file or the font.
class CardFileUnreadable : public std::runtime_error {
public:
    explicit CardFileUnreadable(const QString& message) : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    QString message() const { return message_; }

private:
    QString message_;
};

// ---- Network texts and logos ---------------------------------------------

// The printing and re-printing windows write the same texts except VISAFONE's
// first care line.
enum class CardTexts { Printing, Reprinting };

// The first card's care line as the window writes it.
QString FirstCareLine(const NetworkCard& card, CardTexts which);
// The logo file of a network beside the program (programFolder empty: ProgramFolder()).
QString NetworkLogoPath(const NetworkCard& card, const QString& programFolder = QString());
// Reads a logo; a missing or unreadable file gives a null picture, and `why`
// (when given) says which it was.
QImage LoadNetworkLogo(const QString& path, QString* why = nullptr);
// The refusal of a run whose cards need the picture at `path`, which could
// not be read for `why`.
QString PictureUnreadableText(const QString& path, const QString& why);

// ---- The preparation of one run --------------------------------------------

// The state the preparation steps share during one run.
struct CardPreparation {
    report::Layout layout;  // ActiveReport: empty (no name) until a step chooses it

    bool hasLayout() const { return !layout.name.isEmpty(); }
};

// Plain paper: chooses the layout for the paper type and mode and writes the
// company line into its company labels. Does nothing for a customized or
// unknown paper type. Throws CompanyDetailsMissing when a plain paper type
// meets no company line.
void PlainPaperStep(CardPreparation& prep, const QString& paperType, bool range,
                    const std::optional<QString>& companyLine);

// Customized paper: chooses the layout, writes the company line (skipped when
// there is none) and hides the network texts, logos and "Date:" captions the
// pre-printed stock carries. Does nothing for a plain or unknown paper type.
void CustomizedPaperStep(CardPreparation& prep, const QString& paperType, bool range,
                         const std::optional<QString>& companyLine);

// Writes the network's dial, care and serial captions and gives every Image
// the logo, read once (none on customized paper printed whole). A code
// Networks() lacks (letter case counts) changes nothing. Throws
// CardFileUnreadable when the logo is missing or unreadable and a card shows
// it; on pre-printed stock, whose Images stay hidden, a missing logo is none
// of the run's business.
void NetworkStep(CardPreparation& prep, const QString& network, const QString& paperType, bool range,
                 CardTexts which = CardTexts::Printing, const QString& programFolder = QString());

// Throws CardFileUnreadable naming the first face the layout's visible texts
// are drawn in that cannot be loaded: neither it nor a stand-in is
// installed, or its font file cannot be read.
void RequireCardFonts(const report::Layout& layout);

// The three steps in their order, on a fresh layout, then the fonts checked:
// what a print or re-print run does before it binds its rows. Throws
// CompanyDetailsMissing as PlainPaperStep does, and CardFileUnreadable as
// NetworkStep and RequireCardFonts do.
CardPreparation PrepareCards(const QString& paperType, bool range, const QString& network,
                             const std::optional<QString>& companyLine, CardTexts which = CardTexts::Printing,
                             const QString& programFolder = QString());

}  // namespace lv::printing
