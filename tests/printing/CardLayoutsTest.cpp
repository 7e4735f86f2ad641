/*
 * Checks the card layouts against their design and against what the page renderer makes of them.
 * The paper-type table is matched to its layouts. Each layout's margins, band heights, bound
 * fields and card assignment are compared with fixed values, and PlacePage and FitsOwnPositions
 * are tried on A4 and Letter with different printer margins. Draw lists built from VoucherRows
 * show which voucher lands on which card and how empty slots and long texts are drawn. FontMap and
 * fontconfig show which installed face draws each named one. Sizes are in twips, 1440 to an inch.
 */
#include "CardFixtures.h"
#include "support/ProgramFixture.h"

#include "platform/report/Fonts.h"
#include "platform/report/PageRenderer.h"
#include "printing/CardLayouts.h"
#include "printing/LayoutPreparation.h"
#include "printing/PaperTypes.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QSet>

namespace lv::test {
namespace {

using printing::FindPaperType;
using printing::MakeCardLayout;
using printing::PaperType;
using printing::PaperTypes;
using report::ControlKind;
using report::DrawItem;
using report::FontMap;
using report::Layout;
using report::PageRenderer;
using report::ReportRun;

// Sheet sizes in twips: A4 is 210 by 297 mm, and Letter is 8.5 by 11 inches (8.5 × 1440 = 12240).
const QSizeF kA4(11906, 16838);
const QSizeF kLetter(12240, 15840);

// Voucher slots in one table row, chosen by the table the layout prints from. Any other table,
// LoadedPin among them, holds 2.
int slotsOf(const Layout& l)
{
    if (l.table == QLatin1String("LoadedPin_Suppl")) return 3;
    if (l.table == QLatin1String("LoadedPin_Suppl_2")) return 4;
    return 2;
}

// First item with exactly that name, or nullptr. The tests read nullptr as "not drawn".
const DrawItem* find(const std::vector<DrawItem>& items, const QString& name)
{
    for (const auto& i : items)
        if (i.name == name) return &i;
    return nullptr;
}

// Rows follow the order PaperTypes lists them in. Every field of each entry is compared, and
// FindPaperType must hand back that very entry.
TEST(PaperTypeTable, MatchesThePaperListAndItsLayouts)
{
    struct Row {
        const char* name;
        int cards, perRow;
        const char *table, *all, *range;
        int unit;
        bool customized;
    };
    const Row expected[] = {
        {"Plain Paper (10/page)", 10, 2, "LoadedPin", "DUser", "DUser2", 2, false},
        {"Plain Paper (20/page)", 20, 2, "LoadedPin", "DUserRpt", "DUserRpt2", 2, false},
        {"Plain Paper (33/page)", 33, 3, "LoadedPin_Suppl", "DUser50", "DUser50", 3, false},
        {"Plain Paper (40/page)", 40, 2, "LoadedPin", "DUser40", "DUser40R", 2, false},
        {"Plain Paper (52/page)", 52, 4, "LoadedPin_Suppl_2", "DUser50R", "DUser50R", 4, false},
        {"Customized Paper (10/page)", 10, 2, "LoadedPin", "DUser", "DUser2", 2, true},
        {"Customized Paper (20/page)", 20, 2, "LoadedPin", "DUserRpt", "DUserRpt2", 2, true},
        {"Customized Paper (40/page)", 40, 2, "LoadedPin", "DUser40", "DUser40R", 2, true},
    };
    // Checked first, so the loop never indexes past either list.
    ASSERT_EQ(PaperTypes().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Row& e = expected[i];
        const auto& t = PaperTypes()[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(t.name, QString::fromLatin1(e.name));
        EXPECT_EQ(t.cardsPerPage, e.cards);
        EXPECT_EQ(t.cardsPerRow, e.perRow);
        EXPECT_EQ(t.table, QString::fromLatin1(e.table));
        EXPECT_EQ(t.layoutAll, QString::fromLatin1(e.all));
        EXPECT_EQ(t.layoutRange, QString::fromLatin1(e.range));
        EXPECT_EQ(t.printUnit, e.unit);
        EXPECT_EQ(t.customized, e.customized);
        EXPECT_EQ(FindPaperType(t.name), &t);
        // Both layouts of the type agree with it, and carry its company labels.
        for (bool range : {false, true}) {
            const Layout l = MakeCardLayout(t.layoutFor(range));
            // Rows a page times cards a row must give cards a page: 52 a page at 4 a row needs 13
            // rows, and 33 at 3 needs 11.
            EXPECT_EQ(l.rowsPerPage * t.cardsPerRow, t.cardsPerPage);
            EXPECT_EQ(l.table, t.table);
            EXPECT_EQ(slotsOf(l), t.cardsPerRow);
            for (const QString& label : t.companyLabels) EXPECT_NE(l.control(label), nullptr) << label;
        }
    }
    // Lookup matches the name exactly, so a lower-cased name or an empty one finds nothing.
    EXPECT_EQ(FindPaperType(QStringLiteral("plain paper (10/page)")), nullptr);
    EXPECT_EQ(FindPaperType(QString()), nullptr);
}

// Widths, margins and band heights in twips, compared exactly. DUser50R is 11910 wide, 4 more than
// A4, which PlacePage then has to shrink.
TEST(CardLayouts, PageSettingsAsDesigned)
{
    struct Row {
        const char* name;
        double width, left, right, top, bottom, band;
    };
    const Row rows[] = {
        {"DUser", 10218, 600, 0, 0, 0, 2883},      {"DUser2", 10218, 600, 0, 0, 500, 2883},
        {"DUserRpt", 9960, 500, 0, 250, 50, 1495}, {"DUserRpt2", 9936, 500, 1440, 250, 50, 1495},
        {"DUser40", 10335, 400, 0, 100, 20, 780},  {"DUser40R", 10350, 400, 0, 100, 20, 780},
        {"DUser50", 11610, 0, 5, 0, 0, 1365},      {"DUser50R", 11910, 0, 5, 0, 0, 1152},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Layout l = MakeCardLayout(QString::fromLatin1(r.name));
        EXPECT_EQ(l.name, QString::fromLatin1(r.name));
        EXPECT_EQ(l.widthTwips, r.width);
        EXPECT_EQ(l.leftMarginTwips, r.left);
        EXPECT_EQ(l.rightMarginTwips, r.right);
        EXPECT_EQ(l.topMarginTwips, r.top);
        EXPECT_EQ(l.bottomMarginTwips, r.bottom);
        EXPECT_EQ(l.detail.heightTwips, r.band);
        EXPECT_EQ(l.detail.name, QStringLiteral("Section1"));
        QSet<QString> names;
        for (const auto& c : l.detail.controls) {
            // Names must be unique ignoring case, since control() finds them without regard to
            // case.
            EXPECT_FALSE(names.contains(c.name.toLower())) << "twice: " << c.name;
            names.insert(c.name.toLower());
            // Nothing of a row reaches past the band's width.
            EXPECT_LE(c.twips.right(), l.widthTwips) << c.name;
        }
    }
    // An unknown layout name gives a layout with an empty name rather than a failure.
    EXPECT_TRUE(MakeCardLayout(QStringLiteral("Thermal1")).name.isEmpty());
}

TEST(CardLayouts, EveryCardBindsItsOwnSlot)
{
    for (const QString& name : printing::CardLayoutNames()) {
        SCOPED_TRACE(name);
        const Layout l = MakeCardLayout(name);
        // DUser40 and DUser40R bind no date or time fields.
        const bool forty = name.startsWith(QLatin1String("DUser40"));
        QStringList bases = {QStringLiteral("RPIN"), QStringLiteral("Serial"), QStringLiteral("IndexNo"),
                             QStringLiteral("Denom")};
        if (!forty) bases << QStringLiteral("LDate") << QStringLiteral("LTime");
        QStringList expected;
        for (int k = 0; k < slotsOf(l); ++k)
            for (const QString& b : bases) expected << (k == 0 ? b : b + QString::number(k));
        QStringList bound;
        for (const auto& c : l.detail.controls)
            if (c.kind == ControlKind::TextBox) bound << c.field;
        // Both sides are sorted, so only the set of fields counts, not the order of the controls.
        expected.sort();
        bound.sort();
        EXPECT_EQ(bound, expected);
        // Every bound field is a column of the table the layout prints from.
        const ResultSet rows = VoucherRows(slotsOf(l), 1);
        for (const QString& f : bound) EXPECT_TRUE(rows.hasColumn(f)) << f;
    }
}

TEST(CardLayouts, NamesAreFoundWithoutRegardToCase)
{
    struct Row {
        const char* layout;
        const char* asked;
        const char* found;  // nullptr: the layout has none
    };
    const Row rows[] = {
        {"DUserRpt", "label5ser", "Label5Ser"}, {"DUserRpt2", "label5ser", "Label5ser"},
        {"DUser50", "label5ser", "Label5Ser"},  {"DUser50", "labelb", "Labelb"},
        {"DUser50R", "labelc", "Labelc"},       {"DUser50", "label8", nullptr},
        {"DUser40", "label7", nullptr},         {"DUser40R", "label7", nullptr},
        {"DUser", "labela", nullptr},           {"DUser", "IMAGE7", "Image7"},
    };
    for (const Row& r : rows) {
        const Layout l = MakeCardLayout(QString::fromLatin1(r.layout));
        const auto* c = l.control(QString::fromLatin1(r.asked));
        // A control expected to exist stops the test when it is missing. One expected to be absent
        // must give nullptr, and then no name is compared.
        if (r.found)
            ASSERT_NE(c, nullptr) << r.layout << " " << r.asked;
        else
            EXPECT_EQ(c, nullptr) << r.layout << " " << r.asked;
        if (c) {
            // The control found carries the layout's own spelling, which differs between layouts:
            // Label5Ser in DUserRpt, Label5ser in DUserRpt2.
            EXPECT_EQ(c->name, QString::fromLatin1(r.found));
        }
    }
}

TEST(CardLayouts, EachCallGivesTheDesignAfresh)
{
    // Changing one layout's caption and visibility must not reach a later call, so each call
    // builds its own copy.
    Layout first = MakeCardLayout(QStringLiteral("DUser"));
    first.control(QStringLiteral("Label1"))->caption = QStringLiteral("Written");
    first.control(QStringLiteral("Image3"))->visible = false;
    const Layout second = MakeCardLayout(QStringLiteral("DUser"));
    EXPECT_TRUE(second.control(QStringLiteral("Label1"))->caption.isEmpty());
    EXPECT_TRUE(second.control(QStringLiteral("Image3"))->visible);
}

// The mend: a page holds exactly its paper type's cards on A4 and on Letter,
// and never leaves the printable width, even with a printer's margins.
TEST(CardPages, ExactCardsAPageOnA4AndLetterInsideThePrintableArea)
{
    // A quarter inch in twips. Each layout is tried with no printer edge and with this edge on all
    // four sides.
    const double quarterInch = 360;
    for (const QString& name : printing::CardLayoutNames()) {
        const Layout l = MakeCardLayout(name);
        for (const QSizeF& paper : {kA4, kLetter}) {
            for (double edge : {0.0, quarterInch}) {
                SCOPED_TRACE(
                    QStringLiteral("%1 on %2 with edge %3").arg(name).arg(paper.width()).arg(edge).toStdString());
                const QRectF printable(edge, edge, paper.width() - 2 * edge, paper.height() - 2 * edge);
                const report::PagePlacement p = report::PlacePage(l, paper, printable);
                const double rowsHeight = l.rowsPerPage * l.detail.heightTwips * p.scale;
                EXPECT_GE(p.origin.x(), printable.left());
                // The 1e-6 allows for floating-point rounding when the scaled width ends exactly
                // at the printable edge.
                EXPECT_LE(p.origin.x() + l.widthTwips * p.scale, printable.right() + 1e-6);
                EXPECT_GE(p.origin.y(), printable.top());
                // The rows must end above both the printable bottom and the sheet height less the
                // layout's own bottom margin, whichever is higher.
                EXPECT_LE(p.origin.y() + rowsHeight,
                          std::min(printable.bottom(), paper.height() - l.bottomMarginTwips) + 1e-6);
                // Shrinking is kept to what the sheet forces.
                EXPECT_GT(p.scale, 0.9);
            }
        }
        // The run splits into pages of exactly that many rows.
        const ReportRun run{l, VoucherRows(slotsOf(l), (2 * l.rowsPerPage + 1) * slotsOf(l))};
        const PageRenderer r(run);
        EXPECT_EQ(r.pageCount(), 3) << name;
        EXPECT_EQ(r.rowCount(0), l.rowsPerPage);
        EXPECT_EQ(r.rowCount(2), 1);
    }
}

TEST(CardPages, LayoutsKeepTheirOwnMarginsWhereTheSheetAllows)
{
    const Layout user = MakeCardLayout(QStringLiteral("DUser"));
    const auto onLetter = report::PlacePage(user, kLetter, QRectF(QPointF(), kLetter));
    // DUser's 600 margin plus its 10218 width is 10818, inside Letter's 12240, so it is placed
    // unscaled at its own margins.
    EXPECT_EQ(onLetter.scale, 1.0);
    EXPECT_EQ(onLetter.origin, QPointF(600, 0));
    const Layout rpt = MakeCardLayout(QStringLiteral("DUserRpt2"));
    // DUserRpt2 needs 500 + 9936 + a 1440 right margin = 11876, within A4's 11906, so it is not
    // shrunk and its origin is its margins (500, 250).
    const auto rptOnA4 = report::PlacePage(rpt, kA4, QRectF(QPointF(), kA4));
    EXPECT_EQ(rptOnA4.scale, 1.0);
    EXPECT_EQ(rptOnA4.origin, QPointF(500, 250));
    // The 52 a page layout is 4 twips wider than A4: it shrinks just enough.
    const Layout wide = MakeCardLayout(QStringLiteral("DUser50R"));
    const auto wideOnA4 = report::PlacePage(wide, kA4, QRectF(QPointF(), kA4));
    // 11906 / 11910 is about 0.99966, the smallest shrink that fits the width, with the left edge
    // kept at 0.
    EXPECT_NEAR(wideOnA4.scale, 11906.0 / 11910.0, 1e-9);
    EXPECT_EQ(wideOnA4.origin.x(), 0);
}

// Pre-printed stock is made for the layout's own positions: the cards land
// there on every sheet and printer, never moved or shrunk; plain paper is
// still fitted inside the printable area.
TEST(CardPages, PreprintedPaperPrintsAtTheLayoutsOwnPositions)
{
    for (const PaperType& type : PaperTypes()) {
        for (const bool range : {false, true}) {
            // The build's program folder holds the shipped logos.
            const Layout l = printing::PrepareCards(type.name, range, QStringLiteral("MTN"), QStringLiteral("A, B"),
                                                    printing::CardTexts::Printing, BuildProgramFolder())
                                 .layout;
            EXPECT_EQ(l.preprinted, type.customized) << type.name.toStdString();
            for (const QSizeF& paper : {kA4, kLetter}) {
                // Half an inch in from every edge, so a plain layout has to move or shrink to stay
                // inside.
                const QRectF narrow = QRectF(QPointF(), paper).adjusted(720, 720, -720, -720);
                const report::PagePlacement p = report::PlacePage(l, paper, narrow);
                SCOPED_TRACE(QStringLiteral("%1 %2 on %3").arg(type.name).arg(range).arg(paper.width()).toStdString());
                // Pre-printed stock ignores the printable area: its origin is the layout's own
                // margins and its scale is 1, even where that lies outside `narrow`.
                if (type.customized) {
                    EXPECT_EQ(p.origin, QPointF(l.leftMarginTwips, l.topMarginTwips));
                    EXPECT_EQ(p.scale, 1.0);
                } else {
                    EXPECT_GE(p.origin.x(), narrow.left());
                    EXPECT_GE(p.origin.y(), narrow.top());
                    EXPECT_LE(p.origin.x() + l.widthTwips * p.scale, narrow.right() + 1e-6);
                }
            }
        }
    }
}

struct ReachCase {
    const char* name;
    const char* paperType;
    QSizeF paper;
    QMarginsF told;  // the printer's least margins; none told = all zero
    bool fits;
};

void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }

class PreprintedReach : public ::testing::TestWithParam<ReachCase> {};

// Whether a printer reaches every text of a full pre-printed page at its own
// positions: a printer that tells no margins is taken to need a sixth of an inch.
TEST_P(PreprintedReach, FitsOnlyWhereThePrinterReachesEveryText)
{
    const ReachCase& c = GetParam();
    const Layout l = printing::PrepareCards(QString::fromLatin1(c.paperType), false, QStringLiteral("MTN"),
                                            QStringLiteral("A, B"), printing::CardTexts::Printing, BuildProgramFolder())
                         .layout;
    // The area the printer reaches on this sheet, in twips, worked out from the margins it tells.
    const QRectF reach = PageRenderer::ReachableTwips(c.paper, c.told);
    // Checked for a full page, rowsPerPage rows.
    EXPECT_EQ(report::FitsOwnPositions(l, l.rowsPerPage, reach), c.fits);
    // A run of one row needs only the top of the sheet; no row needs nothing.
    EXPECT_TRUE(report::FitsOwnPositions(l, 0, QRectF()));
}

// QMarginsF takes left, top, right, bottom, so TwentyTopMarginTooWide raises only the top margin
// and FortyBottomTooFarOnLetter only the bottom. TenOnASheetTooNarrow is 10000 wide, less than
// DUser's 600 margin plus its 10218 width.
INSTANTIATE_TEST_SUITE_P(
    CardPages, PreprintedReach,
    ::testing::Values(
        ReachCase{"TenOnA4NoneTold", "Customized Paper (10/page)", kA4, {}, true},
        ReachCase{"TenOnLetterNoneTold", "Customized Paper (10/page)", kLetter, {}, true},
        ReachCase{"TenHalfInchMargins", "Customized Paper (10/page)", kA4, {720, 720, 720, 720}, false},
        ReachCase{"TwentyOnA4NoneTold", "Customized Paper (20/page)", kA4, {}, true},
        ReachCase{"TwentyTopMarginTooWide", "Customized Paper (20/page)", kA4, {240, 300, 240, 240}, false},
        ReachCase{"FortyNoneTold", "Customized Paper (40/page)", kA4, {}, false},
        ReachCase{"FortyOnANearEdgePrinter", "Customized Paper (40/page)", kLetter, {90, 90, 90, 90}, true},
        ReachCase{"FortyBottomTooFarOnLetter", "Customized Paper (40/page)", kLetter, {90, 90, 90, 300}, false},
        ReachCase{"TenOnASheetTooNarrow", "Customized Paper (10/page)", QSizeF(10000, 16838), {90, 90, 90, 90}, false}),
    [](const ::testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

TEST(CardPages, EmptyRunIsOneBlankPage)
{
    // VoucherRows(2, 0) gives the columns and no rows. The renderer still makes one page, with no
    // rows on it.
    const ReportRun run{MakeCardLayout(QStringLiteral("DUserRpt")), VoucherRows(2, 0)};
    const PageRenderer r(run);
    EXPECT_EQ(r.pageCount(), 1);
    EXPECT_EQ(r.rowCount(0), 0);
}

TEST(CardDrawList, TenAPageRowPlacesEachVoucherOnItsCard)
{
    const ReportRun run{MakeCardLayout(QStringLiteral("DUser")), VoucherRows(2, 4)};
    // Rectangles are x, y, width and height in twips. The left card's controls all end before
    // 5760; the right card's (Text2, Text1, Text6, Label17) lie from there on.
    const auto items = PageRenderer(run).drawList(1);  // vouchers 3 and 4
    struct Row {
        const char* name;
        QRectF at;
        QString text;
    };
    // Label1 draws an empty text because MakeCardLayout leaves captions blank, as
    // EachCallGivesTheDesignAfresh also shows.
    const Row expected[] = {
        {"txtPIN", {1296, 1008, 3165, 405}, FixturePin(3)},
        {"txtSerial", {1296, 1440, 3165, 240}, FixtureSerial(3)},
        {"txtIndexNo", {1296, 720, 2310, 240}, FixtureIndex(3)},
        {"txtDenom", {3800, 720, 660, 240}, QStringLiteral("100")},
        {"txtLDate", {1296, 1728, 1590, 240}, QStringLiteral("14/03/2024")},
        {"txtLTime", {2880, 1728, 1155, 240}, QStringLiteral("09:15:02 AM")},
        {"Text2", {6624, 1008, 3180, 390}, FixturePin(4)},
        {"Text1", {6624, 1440, 3165, 240}, FixtureSerial(4)},
        {"Text6", {6624, 720, 2295, 240}, FixtureIndex(4)},
        {"Label3", {432, 1008, 855, 240}, QStringLiteral("PIN:")},
        {"Label17", {5760, 1008, 870, 240}, QStringLiteral("PIN:")},
        {"Label15", {3680, 720, 285, 240}, QStringLiteral("N")},
        {"Label1", {958, 288, 2880, 285}, QString()},
    };
    for (const Row& e : expected) {
        const DrawItem* item = find(items, QString::fromLatin1(e.name));
        ASSERT_NE(item, nullptr) << e.name;
        EXPECT_EQ(item->twips, e.at) << e.name;
        EXPECT_EQ(item->text, e.text) << e.name;
    }
    // Six of the eight logo boxes are hidden by design; only the top-right ones print.
    for (const char* hidden : {"Image2", "Image4", "Image5", "Image6", "Image8", "Image9"})
        EXPECT_EQ(find(items, QString::fromLatin1(hidden)), nullptr) << hidden;
    for (const char* shown : {"Image3", "Image7"}) EXPECT_NE(find(items, QString::fromLatin1(shown)), nullptr);
}

TEST(CardDrawList, ThreeAndFourCardRowsReadTheirLaterSlots)
{
    const ReportRun thirtyThree{MakeCardLayout(QStringLiteral("DUser50")), VoucherRows(3, 6)};
    // Row 1 of a 3-slot table holds vouchers 4, 5 and 6, in the slots read by txtPIN, Text2 and
    // Text8.
    const auto row = PageRenderer(thirtyThree).drawList(1);
    EXPECT_EQ(find(row, QStringLiteral("txtPIN"))->text, FixturePin(4));
    EXPECT_EQ(find(row, QStringLiteral("Text2"))->text, FixturePin(5));
    EXPECT_EQ(find(row, QStringLiteral("Text8"))->text, FixturePin(6));
    EXPECT_EQ(find(row, QStringLiteral("Text8"))->twips.topLeft(), QPointF(8352, 450));
    // The caption's leading space is drawn as designed.
    EXPECT_EQ(find(row, QStringLiteral("Label2"))->text, QStringLiteral(" Serial"));

    const ReportRun fiftyTwo{MakeCardLayout(QStringLiteral("DUser50R")), VoucherRows(4, 4)};
    // Row 0 with 4 vouchers fills all four slots. Text13 to Text18 belong to the fourth card.
    const auto four = PageRenderer(fiftyTwo).drawList(0);
    const std::pair<const char*, QString> card4[] = {{"Text14", FixturePin(4)},
                                                     {"Text13", FixtureSerial(4)},
                                                     {"Text17", FixtureIndex(4)},
                                                     {"Text18", QStringLiteral("100")},
                                                     {"Text15", QStringLiteral("14/03/2024")},
                                                     {"Text16", QStringLiteral("09:15:02 AM")}};
    for (const auto& [name, text] : card4) EXPECT_EQ(find(four, QString::fromLatin1(name))->text, text) << name;
    EXPECT_EQ(find(four, QStringLiteral("Text14"))->twips.topLeft(), QPointF(8990, 440));
}

// A row of a half-filled table row prints its empty slots as blank cards:
// no captions, company line, logo, network line or corner marks; the cut line
// between rows stays. A slot is empty when its PIN is blank or Null.
TEST(CardDrawList, EmptySlotsPrintBlankCards)
{
    for (const QString& name : printing::CardLayoutNames()) {
        SCOPED_TRACE(name.toStdString());
        const Layout l = MakeCardLayout(name);
        const int slots = slotsOf(l);
        // Row 0 is full. Row 1 holds voucher slots + 1 in slot 0 and the empty-slot marker
        // elsewhere. The copy in row 2 also sets slot 1's PIN to Null, so both kinds of empty slot
        // are drawn.
        ResultSet rows = VoucherRows(slots, slots + 1);  // the second row holds one voucher
        std::vector<std::vector<QVariant>> data = {rows.row(0), rows.row(1), rows.row(1)};
        data[2][rows.columnIndex(QStringLiteral("RPin1"))] = QVariant();  // Null PIN: empty as well
        const ReportRun run{l, ResultSet(rows.columns(), data)};
        const PageRenderer r(run);
        QSet<int> cards;
        // Row 0 draws items on cards 0 to slots - 1, plus the row's own lines, whose card is
        // negative: slots + 1 distinct values in all.
        for (const DrawItem& i : r.drawList(0)) cards.insert(i.control->card);
        EXPECT_EQ(cards.size(), slots + 1) << "every card and the row";
        for (int row : {1, 2}) {
            const auto items = r.drawList(row);
            // Rows 1 and 2 may draw only on card 0 or on the row as a whole.
            for (const DrawItem& i : items) EXPECT_LE(i.control->card, 0) << i.name.toStdString() << " row " << row;
            EXPECT_EQ(find(items, QStringLiteral("txtPIN"))->text, FixturePin(slots + 1));
            EXPECT_NE(find(items, QStringLiteral("Label1")), nullptr);
            const bool rowLine = std::any_of(items.begin(), items.end(), [](const DrawItem& i) {
                return i.kind == ControlKind::Line && i.control->card < 0;
            });
            EXPECT_TRUE(rowLine) << "the cut line between rows";
        }
    }
}

// Each control of a row knows its card: the one its field reads, or the one
// it stands on; only lines belong to the row as a whole.
TEST(CardLayouts, EveryControlBelongsToItsCard)
{
    for (const QString& name : printing::CardLayoutNames()) {
        SCOPED_TRACE(name.toStdString());
        const Layout l = MakeCardLayout(name);
        const int slots = slotsOf(l);
        QStringList keys;
        // cardFields names each card's PIN field in slot order: RPIN, RPIN1 and so on.
        for (int k = 0; k < slots; ++k) keys << (k == 0 ? QStringLiteral("RPIN") : QStringLiteral("RPIN%1").arg(k));
        EXPECT_EQ(l.detail.cardFields, keys);
        // Where each card's fields and company line lie.
        std::vector<std::pair<double, double>> spans(slots, {1e9, -1e9});
        const auto widen = [&](int slot, const QRectF& r) {
            spans[slot].first = std::min(spans[slot].first, r.left());
            spans[slot].second = std::max(spans[slot].second, r.right());
        };
        for (const auto& c : l.detail.controls) {
            if (c.kind != ControlKind::TextBox) continue;
            const QChar last = c.field.back();
            // The field's last character gives the slot: RPIN2 gives 2, while RPIN or LDate ends
            // in a letter and gives 0. This holds only while a row has at most 10 slots.
            const int slot = last.isDigit() ? last.digitValue() : 0;
            EXPECT_EQ(c.card, slot) << c.name.toStdString();
            widen(slot, c.twips);
        }
        const PaperType* type = nullptr;
        for (const PaperType& t : PaperTypes())
            if (t.layoutAll == name || t.layoutRange == name) type = &t;
        ASSERT_NE(type, nullptr);
        for (int k = 0; k < slots; ++k) {
            const auto* company = l.control(type->companyLabels[k]);
            ASSERT_NE(company, nullptr);
            EXPECT_EQ(company->card, k) << company->name.toStdString();
            widen(k, company->twips);
        }
        // Lines may belong to the row (card below 0) and are skipped. Every other control must sit
        // nearest the span of its own card.
        for (const auto& c : l.detail.controls) {
            if (c.kind != ControlKind::Line) {
                EXPECT_GE(c.card, 0) << c.name.toStdString();
            }
            if (c.card < 0) continue;
            // Nearest to the fields of its own card.
            const double x = c.twips.center().x();
            int nearest = 0;
            double best = 1e9;
            for (int k = 0; k < slots; ++k) {
                // This is the horizontal distance from the control's centre to a span, or 0 inside
                // it. A centre of 5000 against spans [400, 4500] and [5600, 9800] gives 500 and
                // 600, so card 0. Ties go to the lower slot, since only a strictly smaller
                // distance wins.
                const double d = x < spans[k].first ? spans[k].first - x : std::max(0.0, x - spans[k].second);
                if (d < best) best = d, nearest = k;
            }
            EXPECT_EQ(c.card, nearest) << c.name.toStdString();
        }
    }
}

// Texts too long for their box are cut at the box, never drawn into the next card.
TEST(CardDrawList, LongAndNonAsciiTextsAreCutAtTheirBox)
{
    Layout l = MakeCardLayout(QStringLiteral("DUser40"));
    const QString yoruba = QStringLiteral("Ọlábísí Adébáyọ̀ & Ṣadé Nwáńkwọ́ Ìgbòho Ventures, Kano Ƙofar Mata");
    // A caption far wider than its box, with combining marks and letters outside Latin-1.
    l.control(QStringLiteral("Label1"))->caption = yoruba;
    l.control(QStringLiteral("Labela"))->caption = QStringLiteral("\"Quoted\" Sons");
    ResultSet rows = VoucherRows(2, 2);
    std::vector<std::vector<QVariant>> data = {rows.row(0)};
    // A PIN longer than its box; only table row 0 is kept.
    data[0][rows.columnIndex(QStringLiteral("RPin"))] = QStringLiteral("1234-5678-9012-3456-7890-1234-5678-9999");
    const ReportRun run{l, ResultSet(rows.columns(), data)};
    const auto items = PageRenderer(run).drawList(0);
    for (const char* name : {"Label1", "txtPIN"}) {
        const DrawItem* item = find(items, QString::fromLatin1(name));
        const QFontMetricsF m(item->font);
        EXPECT_FALSE(item->text.isEmpty()) << name;
        // The drawn text must be non-empty and, measured in its own font, no wider than its box.
        EXPECT_LE(m.horizontalAdvance(item->text), item->twips.width()) << name;
    }
    EXPECT_TRUE(yoruba.startsWith(find(items, QStringLiteral("Label1"))->text));
    // Label1 is cut to a shorter prefix of its caption, while Labela's short caption, quotes and
    // all, is drawn unchanged.
    EXPECT_LT(find(items, QStringLiteral("Label1"))->text.size(), yoruba.size());
    EXPECT_EQ(find(items, QStringLiteral("Labela"))->text, QStringLiteral("\"Quoted\" Sons"));
}

struct FaceCase {
    const char* name;
    QStringList installed;  // the families the system has
    const char* named;      // what a layout or window asks for
    const char* drawn;      // what draws it
};

void PrintTo(const FaceCase& c, std::ostream* os) { *os << c.name; }

class FontMapCases : public ::testing::TestWithParam<FaceCase> {};

// A face installed as named is used; a missing one goes to its first
// installed stand-in, whatever else is installed.
TEST_P(FontMapCases, DrawsANamedFace)
{
    const FaceCase& c = GetParam();
    // The predicate stands in for the system: a face counts as installed when the case's list
    // holds it, ignoring case.
    const report::FontMap map([&](const QString& f) { return c.installed.contains(f, Qt::CaseInsensitive); });
    EXPECT_EQ(map.family(QString::fromLatin1(c.named)), QString::fromLatin1(c.drawn));
    // Qt's own matching (windows) is only redirected for faces that are missing.
    bool substituted = false;
    for (const auto& [named, face] : map.substitutions())
        if (named.compare(QString::fromLatin1(c.named), Qt::CaseInsensitive) == 0) substituted = true;
    const QStringList standIns = FontMap::standIns(QString::fromLatin1(c.named));
    const bool standInThere =
        std::any_of(standIns.begin(), standIns.end(), [&](const QString& f) { return c.installed.contains(f); });
    EXPECT_EQ(substituted, !c.installed.contains(QString::fromLatin1(c.named), Qt::CaseInsensitive) && standInThere);
}

// The families the system has in most cases; some cases add a face or replace the whole list.
const QStringList kDebian = {"Liberation Sans", "Liberation Serif", "Liberation Mono",
                             "DejaVu Sans",     "DejaVu Serif",     "Roboto Slab"};

// In RockwellNeverTimesLike, with neither Roboto Slab nor DejaVu Serif installed, Rockwell goes to
// Liberation Sans and not to Liberation Serif. ArialInstalled keeps the name as asked, lower case
// included.
INSTANTIATE_TEST_SUITE_P(
    CardFonts, FontMapCases,
    ::testing::Values(
        FaceCase{"TahomaInstalled", kDebian + QStringList{"Tahoma"}, "Tahoma", "Tahoma"},
        FaceCase{"TahomaMissing", kDebian, "Tahoma", "Liberation Sans"},
        FaceCase{"RockwellInstalled", kDebian + QStringList{"Rockwell"}, "Rockwell", "Rockwell"},
        FaceCase{"RockwellToSlab", kDebian, "Rockwell", "Roboto Slab"},
        FaceCase{"RockwellWithoutSlabToSturdySerif",
                 {"Liberation Sans", "Liberation Serif", "DejaVu Serif"},
                 "Rockwell",
                 "DejaVu Serif"},
        FaceCase{"RockwellNeverTimesLike", {"Liberation Sans", "Liberation Serif"}, "Rockwell", "Liberation Sans"},
        FaceCase{"ArialMissing", kDebian, "Arial", "Liberation Sans"},
        FaceCase{"ArialInstalled", kDebian + QStringList{"Arial"}, "arial", "arial"},
        FaceCase{"TimesMissing", kDebian, "Times New Roman", "Liberation Serif"},
        FaceCase{"VerdanaMissing", kDebian, "Verdana", "DejaVu Sans"},
        FaceCase{"UnknownFace", kDebian, "No Such Face", "Liberation Sans"},
        FaceCase{"NothingButDejaVu", {"DejaVu Sans"}, "Tahoma", "DejaVu Sans"}),
    [](const ::testing::TestParamInfo<FaceCase>& info) { return std::string(info.param.name); });

// On this system, as scripts/deps sets it up: fontconfig really has the
// stand-ins, and windows resolve the faces they name through the same map.
TEST(CardFonts, StandInsResolveThroughFontconfig)
{
    const std::pair<const char*, const char*> rows[] = {
        {"Tahoma", "Liberation Sans"},       {"Arial", "Liberation Sans"},
        {"Rockwell", "Roboto Slab"},         {"Verdana", "DejaVu Sans"},
        {"Trebuchet MS", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},  {"No Such Face", "Liberation Sans"},
    };
    for (const auto& [named, installed] : rows) {
        EXPECT_EQ(report::InstalledFamily(QString::fromLatin1(named)), QString::fromLatin1(installed)) << named;
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(installed))).family(), QString::fromLatin1(installed))
            << installed;
    }
    QFont slab(QStringLiteral("Roboto Slab"));
    slab.setBold(true);
    // Bold Roboto Slab must resolve to a bold face, not only the regular one.
    EXPECT_TRUE(QFontInfo(slab).bold());
    // The loop below checks QFont after the substitutes are installed: each named face must
    // resolve to the family that InstalledFamily gives.
    report::InstallFontSubstitutes();
    for (const char* named : {"Tahoma", "Trebuchet MS", "Verdana", "Rockwell"})
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(named))).family(),
                  report::InstalledFamily(QString::fromLatin1(named)))
            << named;
}

TEST(CardFonts, TwipsFontKeepsTheDesignedStyle)
{
    report::FontSpec face;
    face.family = QStringLiteral("Tahoma");
    face.points = 8.25;
    face.bold = true;
    face.strikeOut = true;
    const QFont f = report::TwipsFont(face);
    // 8.25 points at 20 twips a point is 165, so each pixel of the font stands for one twip.
    EXPECT_EQ(f.pixelSize(), 165);
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.strikeOut());
}

}  // namespace
}  // namespace lv::test
