/*
 * Checks that PrepareCards turns a paper type, an all-or-range choice, a network code and a
 * company line into a ready card layout: which design it picks, which Image controls get the
 * network logo and which controls are hidden, and what dial, care and serial captions it writes.
 * The fixture adds three solid-colour logo files on top of ProgramFixture's setup, and every test
 * prepares a fresh layout through the prepare helper. Further tests cover refusing a run whose
 * shown logo cannot be read, loading every face the shipped layouts use, reading the company line
 * from the institution table, and matching network codes exactly.
 */
#include "CardFixtures.h"
#include "support/ProgramFixture.h"

#include "platform/report/Fonts.h"
#include "printing/LayoutPreparation.h"
#include "printing/PaperTypes.h"
#include "vouchers/Networks.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cstdlib>
#include <ostream>
#include <string>

namespace lv::test {
namespace {

using namespace lv::printing;

// Company line passed to every preparation; it is also what ReadCompanyLine returns for the
// fixture's institution row, as the CompanyLineFromTheInstitutionRow test asserts first.
const QString kLine = QStringLiteral("Ade & Sons Ltd, Ikeja, Lagos");

class LayoutPreparation : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // Each of the three logos gets its own colour, so a test that reads pixels back can tell
        // which file a control received.
        WriteLogo(file(QStringLiteral("tools/mtnS.jpg")), QColor(255, 204, 0));
        WriteLogo(file(QStringLiteral("tools/airtelS.jpg")), QColor(230, 0, 0));
        WriteLogo(file(QStringLiteral("tools/visafoneS.jpg")), QColor(0, 120, 200));
    }
    // Defaults to MTN and the printing window's texts, and always passes kLine, so each test
    // states only what it varies.
    CardPreparation prepare(const QString& paper, bool range, const QString& network = QStringLiteral("MTN"),
                            CardTexts which = CardTexts::Printing)
    {
        return PrepareCards(paper, range, network, kLine, which);
    }
};

// Collects the names of detail-band controls that the predicate accepts; a set makes the
// comparison ignore control order.
QSet<QString> names(const report::Layout& l, const std::function<bool(const report::Control&)>& pick)
{
    QSet<QString> out;
    for (const auto& c : l.detail.controls)
        if (pick(c)) out.insert(c.name);
    return out;
}

QSet<QString> set(std::initializer_list<const char*> list)
{
    QSet<QString> out;
    for (const char* s : list) out.insert(QString::fromLatin1(s));
    return out;
}

QString caption(const CardPreparation& prep, const char* name)
{
    const auto* c = prep.layout.control(QString::fromLatin1(name));
    return c ? c->caption : QStringLiteral("<none>");
}

TEST_F(LayoutPreparation, EachPaperTypeAndModeGetsItsLayoutLogosAndHiding)
{
    struct Row {
        const char* paper;
        bool range;
        const char* layout;
        QSet<QString> logos;   // Images that received the logo
        QSet<QString> hidden;  // controls that will not print
    };
    // The eight Image controls of the 10/page design that receive the logo when one is loaded.
    const QSet<QString> tenLogos =
        set({"Image2", "Image3", "Image4", "Image5", "Image6", "Image7", "Image8", "Image9"});
    // Six of the eight stay hidden on plain 10/page, leaving Image3 and Image7 printing: two
    // visible logos, which the check at the end of the loop requires to equal cardsPerRow for that
    // paper.
    const QSet<QString> tenDesignHidden = set({"Image2", "Image4", "Image5", "Image6", "Image8", "Image9"});
    // Customized 10/page hides every logo control plus the six dial and care labels, since
    // pre-printed stock already carries them.
    const QSet<QString> tenCustomHidden =
        tenLogos + set({"Label4", "Label5", "Label18", "Label19", "Label6", "Label20"});
    // The 33/page and 52/page papers use one layout for both modes. Customized paper loads no logo
    // in the all mode, while its range mode loads logos but keeps them hidden; either way nothing
    // logo-shaped prints.
    const Row rows[] = {
        {"Plain Paper (10/page)", false, "DUser", tenLogos, tenDesignHidden},
        {"Plain Paper (10/page)", true, "DUser2", tenLogos, tenDesignHidden},
        {"Plain Paper (20/page)", false, "DUserRpt", set({"Image1", "Image5"}), {}},
        {"Plain Paper (20/page)", true, "DUserRpt2", set({"Image1", "Image5"}), {}},
        {"Plain Paper (33/page)", false, "DUser50", set({"Image1", "Image2", "Image5"}), {}},
        {"Plain Paper (33/page)", true, "DUser50", set({"Image1", "Image2", "Image5"}), {}},
        {"Plain Paper (40/page)", false, "DUser40", set({"Image1", "Image5"}), {}},
        {"Plain Paper (40/page)", true, "DUser40R", set({"Image1", "Image5"}), {}},
        {"Plain Paper (52/page)", false, "DUser50R", set({"Image1", "Image2", "Image3", "Image5"}), {}},
        {"Plain Paper (52/page)", true, "DUser50R", set({"Image1", "Image2", "Image3", "Image5"}), {}},
        {"Customized Paper (10/page)", false, "DUser", {}, tenCustomHidden},
        {"Customized Paper (10/page)", true, "DUser2", tenLogos, tenCustomHidden},
        {"Customized Paper (20/page)", false, "DUserRpt", {}, set({"Label6", "Label8", "Image5", "Image1"})},
        {"Customized Paper (20/page)", true, "DUserRpt2", set({"Image1", "Image5"}),
         set({"Label6", "Label8", "Image5", "Image1"})},
        {"Customized Paper (40/page)", false, "DUser40", {}, set({"Image5", "Image1"})},
        {"Customized Paper (40/page)", true, "DUser40R", set({"Image1", "Image5"}), set({"Image5", "Image1"})},
    };
    for (const Row& r : rows) {
        // Labels any failure with the paper and mode, since every row runs in the same test body.
        SCOPED_TRACE(std::string(r.paper) + (r.range ? " range" : " all"));
        const CardPreparation prep = prepare(QString::fromLatin1(r.paper), r.range);
        EXPECT_EQ(prep.layout.name, QString::fromLatin1(r.layout));
        // Counts every control that holds a picture, visible or not; the hidden check follows
        // separately.
        EXPECT_EQ(names(prep.layout, [](const auto& c) { return !c.picture.isNull(); }), r.logos);
        EXPECT_EQ(names(prep.layout, [](const auto& c) { return !c.visible; }), r.hidden);
        // Whatever the paper, each of its company labels must carry kLine; FindPaperType is
        // dereferenced, so every paper in the table must be known.
        for (const QString& label : FindPaperType(QString::fromLatin1(r.paper))->companyLabels)
            EXPECT_EQ(prep.layout.control(label)->caption, kLine) << label;
        // Customized cards never show a logo; plain cards show one on every card.
        const auto printedLogos =
            names(prep.layout, [](const auto& c) { return c.visible && !c.picture.isNull(); }).size();
        const bool customized = QString::fromLatin1(r.paper).startsWith(QLatin1String("Customized"));
        // Worked example: plain 52/page loads Image1, Image2, Image3 and Image5 and hides none, so
        // four logos print and cardsPerRow must be 4.
        EXPECT_EQ(printedLogos, customized ? 0 : FindPaperType(QString::fromLatin1(r.paper))->cardsPerRow);
    }
}

TEST_F(LayoutPreparation, TenAPageCarriesDialAndCareLinesAndKeepsThePinCaption)
{
    const CardPreparation mtn = prepare(QStringLiteral("Plain Paper (10/page)"), false);
    EXPECT_EQ(caption(mtn, "Label4"), QStringLiteral("Dial *555*(Recharge PIN)# Send"));
    EXPECT_EQ(caption(mtn, "Label18"), QStringLiteral("Dial *555*(Recharge PIN)# Send"));
    EXPECT_EQ(caption(mtn, "Label5"), QStringLiteral("Customer care lines: 180 or 181"));
    EXPECT_EQ(caption(mtn, "Label19"), QStringLiteral("Customer care lines: 180 or 181"));
    // Label17 keeps the design's own caption on this paper; it is not turned into a third dial
    // line.
    EXPECT_EQ(caption(mtn, "Label17"), QStringLiteral("PIN:"));

    const CardPreparation mtnn = prepare(QStringLiteral("Plain Paper (10/page)"), true, QStringLiteral("MTNN"));
    EXPECT_EQ(caption(mtnn, "Label4"), QStringLiteral("Dial *3551*(Recharge PIN)# Send"));
    // The ten-digit MTN code gets its own dial code but still receives a logo.
    EXPECT_FALSE(mtnn.layout.control(QStringLiteral("Image3"))->picture.isNull());

    const CardPreparation visa = prepare(QStringLiteral("Plain Paper (10/page)"), false, QStringLiteral("VISAFONE"));
    // The first care line reads "line" while the second reads "lines"; only the re-printing texts
    // below change the first line, leaving the second as printed.
    EXPECT_EQ(caption(visa, "Label5"), QStringLiteral("Customer care line: 333 or 07025000000"));
    EXPECT_EQ(caption(visa, "Label19"), QStringLiteral("Customer care lines: 333 or 07025000000"));
    const CardPreparation revisa =
        prepare(QStringLiteral("Plain Paper (10/page)"), false, QStringLiteral("VISAFONE"), CardTexts::Reprinting);
    EXPECT_EQ(caption(revisa, "Label5"), QStringLiteral("Customer care lines: 333/07025000000"));
    EXPECT_EQ(caption(revisa, "Label19"), QStringLiteral("Customer care lines: 333 or 07025000000"));
}

TEST_F(LayoutPreparation, SerialCaptionAndThirdDialLine)
{
    const CardPreparation airtel33 = prepare(QStringLiteral("Plain Paper (33/page)"), false, QStringLiteral("AIRTEL"));
    // On 33/page the third card's label Label17 repeats the same dial text as Label4 and Label18.
    for (const char* dial : {"Label4", "Label18", "Label17"})
        EXPECT_EQ(caption(airtel33, dial), QStringLiteral("Dial *126*(Recharge PIN)# Send")) << dial;
    EXPECT_EQ(caption(airtel33, "Label5Ser"), QStringLiteral("Serial No.:"));
    EXPECT_EQ(caption(airtel33, "Label2"), QStringLiteral(" Serial"));
    EXPECT_EQ(caption(airtel33, "LabelSer"), QStringLiteral("Serial:"));

    const CardPreparation visa33 = prepare(QStringLiteral("Plain Paper (33/page)"), true, QStringLiteral("VISAFONE"));
    EXPECT_EQ(caption(visa33, "Label18"), QStringLiteral("Dial *888* OR *889*(14 digit PIN) Send"));
    // VISAFONE empties the third dial line rather than repeating its dial text.
    EXPECT_EQ(caption(visa33, "Label17"), QString());

    for (bool range : {false, true}) {
        const CardPreparation custom20 = prepare(QStringLiteral("Customized Paper (20/page)"), range);
        // The lower-case name is a separate control of the customized 20/page design; it must get
        // the caption and stay visible in both modes.
        EXPECT_EQ(caption(custom20, "label5ser"), QStringLiteral("Serial No.:"));
        EXPECT_TRUE(custom20.layout.control(QStringLiteral("label5ser"))->visible);
        EXPECT_EQ(caption(custom20, "Label2"), QStringLiteral("Serial No."));
    }
    const CardPreparation custom10 = prepare(QStringLiteral("Customized Paper (10/page)"), false);
    EXPECT_EQ(caption(custom10, "Label17"), QStringLiteral("PIN:"));
    EXPECT_TRUE(custom10.layout.control(QStringLiteral("Label17"))->visible);
}

TEST_F(LayoutPreparation, UnknownNetworkLeavesTheDesignTextsAndNoLogo)
{
    // An empty code, a wrong letter case and an unlisted code all count as unknown.
    for (const char* network : {"", "mtn", "VODACOM"}) {
        const CardPreparation prep =
            prepare(QStringLiteral("Plain Paper (10/page)"), false, QString::fromLatin1(network));
        EXPECT_EQ(caption(prep, "Label4"), QString()) << network;
        // The company line is written even when the network is unknown.
        EXPECT_EQ(caption(prep, "Label1"), kLine);
        // No control at all receives a picture, hidden or shown.
        EXPECT_TRUE(names(prep.layout, [](const auto& c) { return !c.picture.isNull(); }).isEmpty());
    }
}

// Every card prints whole or not at all: a logo the cards show that is
// missing or unreadable refuses the run, naming the file and why; on
// pre-printed stock, whose logos stay hidden, it is not needed.
enum class LogoFault { Missing, NotAPicture, AFolder, NoToolsFolder };

struct LogoCase {
    const char* name;
    LogoFault fault;
    const char* paper;
    bool range;
    // Expected reason text in the refusal message.
    const char* why;  // in the refusal; null: the cards are prepared, without a logo
};

// Prints only the case name, so gtest output names the failing case.
void PrintTo(const LogoCase& c, std::ostream* os) { *os << c.name; }

class UnreadableLogo : public LayoutPreparation, public ::testing::WithParamInterface<LogoCase> {};

TEST_P(UnreadableLogo, RefusesTheCardsThatShowIt)
{
    const LogoCase& c = GetParam();
    // The GLO logo path; it is removed first so each fault starts from a known absence.
    const QString path = file(QStringLiteral("tools/gloS.jpg"));
    QFile::remove(path);
    switch (c.fault) {
    case LogoFault::Missing:
        break;
    case LogoFault::NotAPicture:
        writeFile(QStringLiteral("tools/gloS.jpg"), QByteArray("not a picture"));
        break;
    case LogoFault::AFolder:
        // A directory created at the logo's own path, so the name exists but cannot be read as a
        // file.
        QDir().mkpath(path);
        break;
    case LogoFault::NoToolsFolder:
        // Removes the whole tools folder, taking the other networks' logos with it.
        QDir(file(QStringLiteral("tools"))).removeRecursively();
        break;
    }
    // Either preparation succeeds, which is only expected when why is null, or it throws
    // CardFileUnreadable, which is only expected when why is set.
    try {
        const CardPreparation prep = prepare(QString::fromLatin1(c.paper), c.range, QStringLiteral("GLO"));
        EXPECT_EQ(c.why, nullptr) << "prepared, though the cards show the logo";
        EXPECT_TRUE(names(prep.layout, [](const auto& k) {
                        // On a successful preparation no Image control may print, because the only
                        // papers expected to succeed keep their logos hidden.
                        return k.visible && k.kind == report::ControlKind::Image;
                    }).isEmpty());
    } catch (const CardFileUnreadable& e) {
        ASSERT_NE(c.why, nullptr) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.why))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Nothing was printed, exported or marked")));
    }
    // The refusal reaches the caller as an exception; PrepareCards itself shows no message to the
    // user.
    EXPECT_TRUE(ui.shown.empty());
}

// The last two cases expect success even with the logo missing or unreadable, in both modes of
// customized paper, because those cards never show it.
INSTANTIATE_TEST_SUITE_P(
    Faults, UnreadableLogo,
    ::testing::Values(
        LogoCase{"MissingOnPlainPaper", LogoFault::Missing, "Plain Paper (20/page)", false, "the file is missing"},
        LogoCase{"MissingOnPlainPaperByRange", LogoFault::Missing, "Plain Paper (52/page)", true,
                 "the file is missing"},
        LogoCase{"NotAPicture", LogoFault::NotAPicture, "Plain Paper (10/page)", false,
                 "not a picture the program can read"},
        LogoCase{"AFolderInItsPlace", LogoFault::AFolder, "Plain Paper (40/page)", true, "it is not a file"},
        LogoCase{"ToolsFolderGone", LogoFault::NoToolsFolder, "Plain Paper (33/page)", false, "the file is missing"},
        LogoCase{"NotNeededOnCustomizedPaper", LogoFault::Missing, "Customized Paper (10/page)", false, nullptr},
        LogoCase{"NotNeededOnCustomizedPaperByRange", LogoFault::NotAPicture, "Customized Paper (40/page)", true,
                 nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// What the cards are drawn in is loaded before a run: the shipped layouts'
// faces load on this system, and a face neither installed nor stood in for
// is named with what was tried.
TEST_F(LayoutPreparation, EveryFaceTheCardsUseLoads)
{
    for (const PaperType& type : PaperTypes())
        for (bool range : {false, true})
            EXPECT_NO_THROW(RequireCardFonts(prepare(type.name, range).layout)) << type.name.toStdString();
    const report::FontMap none([](const QString&) { return false; });
    EXPECT_EQ(none.missing(QStringLiteral("Rockwell")),
              QStringLiteral("none of Rockwell, Roboto Slab, DejaVu Serif, Liberation Sans, DejaVu Sans is installed"));
    const report::FontMap liberation([](const QString& f) { return f == QLatin1String("Liberation Sans"); });
    EXPECT_EQ(liberation.missing(QStringLiteral("Tahoma")), QString());
}

TEST_F(LayoutPreparation, LogoIsReadOnceForTheWholeRun)
{
    const CardPreparation prep = prepare(QStringLiteral("Plain Paper (10/page)"), true);
    QSet<qint64> pictures;
    for (const auto& c : prep.layout.detail.controls)
        if (!c.picture.isNull()) pictures.insert(c.picture.cacheKey());
    // Range 10/page loads eight Image controls, and all of them must share a single key.
    EXPECT_EQ(pictures.size(), 1);
}

TEST_F(LayoutPreparation, EveryRunStartsFromTheDesign)
{
    // The customized run hides Image5 first; the plain run after it must still show its logos,
    // proving no preparation reuses a layout changed by an earlier one.
    const CardPreparation custom = prepare(QStringLiteral("Customized Paper (40/page)"), false);
    EXPECT_FALSE(custom.layout.control(QStringLiteral("Image5"))->visible);
    const CardPreparation plain = prepare(QStringLiteral("Plain Paper (40/page)"), false);
    for (const char* logo : {"Image5", "Image1"}) {
        EXPECT_TRUE(plain.layout.control(QString::fromLatin1(logo))->visible) << logo;
        EXPECT_FALSE(plain.layout.control(QString::fromLatin1(logo))->picture.isNull()) << logo;
    }
}

TEST_F(LayoutPreparation, CompanyLineFromTheInstitutionRow)
{
    EXPECT_EQ(ReadCompanyLine(db()), std::optional<QString>(kLine));
    struct Row {
        QVariant name, location;
        const char* line;
    };
    // The line is cname, a comma and a space, then clocation: NULL reads as empty, nothing is
    // trimmed, and quotes and non-Latin letters pass through unchanged.
    const Row rows[] = {
        {QStringLiteral("North Shop"), QStringLiteral("Main Street"), "North Shop, Main Street"},
        {QStringLiteral("North Shop"), QStringLiteral(""), "North Shop, "},
        {QVariant(), QStringLiteral("Main Street"), ", Main Street"},
        {QVariant(), QVariant(), ", "},
        {QStringLiteral(" Ọ̀yọ́ \"Best\" "), QStringLiteral("Zariya"), " Ọ̀yọ́ \"Best\" , Zariya"},
    };
    for (const Row& r : rows) {
        // No WHERE clause: every institution row gets the new values.
        db().exec(QStringLiteral("UPDATE institution SET cname = ?, clocation = ?"), {r.name, r.location});
        // fromUtf8 because one expected line holds non-ASCII letters.
        EXPECT_EQ(ReadCompanyLine(db()), std::optional<QString>(QString::fromUtf8(r.line)));
    }
}

// The mend: an empty company table stops a plain-paper run with a clear
// message instead of the engine's text; customized paper goes on without it.
TEST_F(LayoutPreparation, EmptyCompanyTable)
{
    // With no institution rows the reader gives nullopt rather than an empty string.
    db().exec(QStringLiteral("DELETE FROM institution"));
    const std::optional<QString> line = ReadCompanyLine(db());
    EXPECT_FALSE(line.has_value());
    for (const PaperType& t : PaperTypes()) {
        SCOPED_TRACE(t.name.toStdString());
        if (t.customized) {
            const CardPreparation prep = PrepareCards(t.name, false, QStringLiteral("MTN"), line);
            // Customized paper still gets its design's all-mode layout, with an empty company
            // caption.
            EXPECT_EQ(prep.layout.name, t.layoutAll);
            EXPECT_EQ(prep.layout.control(QStringLiteral("Label1"))->caption, QString());
        } else {
            try {
                PrepareCards(t.name, false, QStringLiteral("MTN"), line);
                ADD_FAILURE() << "no refusal";
            } catch (const CompanyDetailsMissing& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("Company Settings")));
                // The message must point to the settings screen and must not pass through the
                // database engine's wording.
                EXPECT_FALSE(e.message().contains(QStringLiteral("no current row"), Qt::CaseInsensitive));
            }
        }
    }
}

// What each network's cards say and show, as the printing and re-printing
// windows write them: the dial line on every card, the two care lines, the
// third card's dial line on rows of three, and the logo on every card.
struct CardCase {
    const char* name;
    const char* network;
    CardTexts which;
    const char* dial;
    const char* firstCare;
    const char* secondCare;
    // Whether Label17 on 33/page range repeats the dial text; false means it is emptied.
    bool thirdDialLine;
    // Path under the fixture folder; the test overwrites it with its own colour before preparing.
    const char* logo;
};
void PrintTo(const CardCase& c, std::ostream* os) { *os << c.name; }

class NetworkCardTest : public LayoutPreparation, public ::testing::WithParamInterface<CardCase> {};

TEST_P(NetworkCardTest, SaysItsNetworksLinesAndShowsItsLogo)
{
    const CardCase& c = GetParam();
    const QString network = QString::fromLatin1(c.network);
    // A colour none of the SetUp logos uses, so a match shows that this network's own file was
    // loaded.
    const QColor hue(20, 140, 60);
    WriteLogo(file(QString::fromLatin1(c.logo)), hue);
    const CardPreparation ten = prepare(QStringLiteral("Plain Paper (10/page)"), false, network, c.which);
    EXPECT_EQ(caption(ten, "Label4"), QString::fromLatin1(c.dial));
    EXPECT_EQ(caption(ten, "Label18"), QString::fromLatin1(c.dial));
    EXPECT_EQ(caption(ten, "Label5"), QString::fromLatin1(c.firstCare));
    EXPECT_EQ(caption(ten, "Label19"), QString::fromLatin1(c.secondCare));
    // Image3 is one of the two logos that print on plain 10/page.
    const QImage logo = ten.layout.control(QStringLiteral("Image3"))->picture;
    ASSERT_FALSE(logo.isNull());
    // The logo file of its own network, as a JPEG gives its colour back.
    const QColor seen = logo.pixelColor(logo.width() / 2, logo.height() / 2);
    // The summed channel distance tolerates JPEG loss: a centre pixel of (22, 138, 63) is 2 + 2 +
    // 3 = 7 away and passes, while any SetUp colour is far beyond 12.
    EXPECT_LE(
        std::abs(seen.red() - hue.red()) + std::abs(seen.green() - hue.green()) + std::abs(seen.blue() - hue.blue()),
        12)
        << seen.name().toStdString();

    const CardPreparation three = prepare(QStringLiteral("Plain Paper (33/page)"), true, network, c.which);
    EXPECT_EQ(caption(three, "Label17"), c.thirdDialLine ? QString::fromLatin1(c.dial) : QString());
}

// The nine-mobile case uses the code ETISALAT. Starcomms re-printing matches its printing texts,
// while VISAFONE re-printing differs only in the first care line.
INSTANTIATE_TEST_SUITE_P(
    Networks, NetworkCardTest,
    ::testing::Values(
        CardCase{"Mtn", "MTN", CardTexts::Printing, "Dial *555*(Recharge PIN)# Send", "Customer care lines: 180 or 181",
                 "Customer care lines: 180 or 181", true, "tools/mtnS.jpg"},
        CardCase{"TenDigitMtn", "MTNN", CardTexts::Printing, "Dial *3551*(Recharge PIN)# Send",
                 "Customer care lines: 180 or 181", "Customer care lines: 180 or 181", true, "tools/mtnS.jpg"},
        CardCase{"Airtel", "AIRTEL", CardTexts::Printing, "Dial *126*(Recharge PIN)# Send", "Customer care line: 111",
                 "Customer care line: 111", true, "tools/airtelS.jpg"},
        CardCase{"NineMobile", "ETISALAT", CardTexts::Printing, "Dial *222*(Recharge PIN)# Send",
                 "Customer care line: 200", "Customer care line: 200", true, "tools/etisalatS.jpg"},
        CardCase{"Glo", "GLO", CardTexts::Printing, "Dial *123*(Recharge PIN)# Send", "Customer care line: 121",
                 "Customer care line: 121", true, "tools/gloS.jpg"},
        CardCase{"Visafone", "VISAFONE", CardTexts::Printing, "Dial *888* OR *889*(14 digit PIN) Send",
                 "Customer care line: 333 or 07025000000", "Customer care lines: 333 or 07025000000", false,
                 "tools/visafoneS.jpg"},
        CardCase{"VisafoneReprinted", "VISAFONE", CardTexts::Reprinting, "Dial *888* OR *889*(14 digit PIN) Send",
                 "Customer care lines: 333/07025000000", "Customer care lines: 333 or 07025000000", false,
                 "tools/visafoneS.jpg"},
        CardCase{"Starcomms", "STARCOMMS", CardTexts::Printing, "Dial *999* OR *333*(Recharge PIN) Send",
                 "Customer care line: 07028000123", "Customer care line: 07028000123", false, "tools/starcommsS.jpg"},
        CardCase{"StarcommsReprinted", "STARCOMMS", CardTexts::Reprinting, "Dial *999* OR *333*(Recharge PIN) Send",
                 "Customer care line: 07028000123", "Customer care line: 07028000123", false, "tools/starcommsS.jpg"},
        CardCase{"GloReprinted", "GLO", CardTexts::Reprinting, "Dial *123*(Recharge PIN)# Send",
                 "Customer care line: 121", "Customer care line: 121", true, "tools/gloS.jpg"}),
    [](const ::testing::TestParamInfo<CardCase>& i) { return std::string(i.param.name); });

// A code is matched exactly: another letter case, or the name a window gives
// a network, prints the design's blank lines.
TEST_F(LayoutPreparation, OnlyTheStoredCodeGivesACardItsLines)
{
    // A display name or a code in another case leaves the design's dial line blank.
    for (const char* text : {"Mtn", "9MOBILE", "MTN 10 Digits"}) {
        const CardPreparation prep = prepare(QStringLiteral("Plain Paper (10/page)"), false, QString::fromLatin1(text));
        EXPECT_EQ(caption(prep, "Label4"), QString()) << text;
    }
    // The logo path is the program folder joined with tools/ and the network's file; MTNN uses
    // MTN's logo file.
    EXPECT_EQ(NetworkLogoPath(FindNetwork(QStringLiteral("MTNN"))->card, QStringLiteral("/opt/lv")),
              QStringLiteral("/opt/lv/tools/mtnS.jpg"));
}

}  // namespace
}  // namespace lv::test
