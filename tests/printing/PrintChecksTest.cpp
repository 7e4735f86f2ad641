/*
 * Tests the checks a print command must pass before a run. Each CheckCase becomes a PrintCommand,
 * and its StockLookups lambdas return the case's fixed stock answers. CheckPrintCommand then
 * returns either nothing or a refusal with text, icon and focus field. Several rows meet more than
 * one check, so the table also shows which refusal wins. Separate tests cover the layout choice,
 * the rounding and strict reading behind unit suggestions, and the unit rule alone through
 * BreaksPrintUnit and PrintUnitRefusal with a counting stock lookup.
 */
#include "support/ProgramFixture.h"
#include "VoucherFixture.h"

#include "platform/Database.h"
#include "platform/Rounding.h"
#include "printing/PaperTypes.h"
#include "printing/PrintChecks.h"

#include <ostream>
#include <string>

namespace lv::test {
namespace {

using namespace printing;

// One row of the order test: the command fields as typed, the answers the two stock lookups give,
// and the refusal expected, if any.
struct CheckCase {
    const char* name;
    QString paper;
    bool all;
    bool range;
    QString from;
    QString to;
    QString left;      // Text3
    double paperLeft;  // on the paper's own table
    bool rangePrinted;
    QString expected;  // empty: the run goes on
    MsgIcon icon;
    // Field the refusal is expected to point to; None where it points to no field.
    PrintField focus;
};

// The customized 40 paper follows the same twos rule as plain 10, as its case shows.
const QString p10 = QStringLiteral("Plain Paper (10/page)");
const QString c40 = QStringLiteral("Customized Paper (40/page)");

// Traces: 41 to 49 is nine vouchers, one short of an even ten. On the 52 and 33 papers, 1 to 10 is
// ten, and the suggestion is 12. 103 to 120 is 18, exactly the 18 left, so the fours are waived.
// 119 to 120 takes the last two on the 33 paper. 120 to 121 passes with only one left. A Text3 of
// 0 refuses whether range or print-all is chosen.
const CheckCase kCases[] = {
    {"no paper", "", false, true, "1", "10", "120", 120, false, kSelectPaperType, MsgIcon::Exclamation,
     PrintField::PaperType},
    {"no mode", p10, false, false, "1", "10", "120", 120, false, kSpecifyQuantity, MsgIcon::Exclamation,
     PrintField::None},
    {"reversed", p10, false, true, "20", "11", "120", 120, false, kInvalidRange, MsgIcon::Exclamation,
     PrintField::RangeEnd},
    {"odd on 10", p10, false, true, "41", "49", "120", 120, false,
     "Vouchers can only be printed in units of (2) to avoid paper wastage! Increase value by 1 to make 10 vouchers.",
     MsgIcon::Exclamation, PrintField::RangeEnd},
    {"odd on customized 40", c40, false, true, "41", "49", "120", 120, false,
     "Vouchers can only be printed in units of (2) to avoid paper wastage! Increase value by 1 to make 10 vouchers.",
     MsgIcon::Exclamation, PrintField::RangeEnd},
    {"52 unit", kPaper52, false, true, "1", "10", "120", 120, false,
     "The 52 Pages option only allow vouchers to be printed in units of four (4)! Increase value to make it 12 "
     "vouchers.",
     MsgIcon::Exclamation, PrintField::RangeEnd},
    {"52 remainder", kPaper52, false, true, "103", "120", "18", 18, false, "", MsgIcon::None, PrintField::None},
    {"33 unit", kPaper33, false, true, "1", "10", "120", 120, false,
     "The 33 Pages option only allows vouchers to be printed in units of (3)! Increase value to make 12 vouchers.",
     MsgIcon::Exclamation, PrintField::RangeEnd},
    {"33 last two", kPaper33, false, true, "119", "120", "2", 2, false, "", MsgIcon::None, PrintField::None},
    {"33 one left", kPaper33, false, true, "120", "121", "1", 1, false, "", MsgIcon::None, PrintField::None},
    {"unit rules skip print all", kPaper52, true, false, "1", "10", "120", 120, false, "", MsgIcon::None,
     PrintField::None},
    {"all printed, range", p10, false, true, "1", "10", "0", 0, false, kAllPrinted, MsgIcon::Critical,
     PrintField::None},
    {"all printed, all", p10, true, false, "1", "10", "0", 0, false, kAllPrinted, MsgIcon::Critical, PrintField::None},
    {"printed in range", p10, false, true, "39", "48", "80", 80, true, kRangePrinted, MsgIcon::Critical,
     PrintField::None},
    {"printed in range, all", p10, true, false, "39", "48", "80", 80, true, kRangePrinted, MsgIcon::Critical,
     PrintField::None},
    {"17-digit batch on 33", kPaper33, true, false, "1", "10", "120", 0, false, kNoneForPaper, MsgIcon::Critical,
     PrintField::None},
    // The unit waiver counts the paper's own stock: none there, no unit rule.
    {"17-digit batch on 52 range", kPaper52, false, true, "1", "10", "120", 0, false, kNoneForPaper, MsgIcon::Critical,
     PrintField::None},
    {"fine", p10, false, true, "41", "50", "80", 80, false, "", MsgIcon::None, PrintField::None},
    {"letters read as their number", p10, false, true, "41", "50x", "80", 80, false, kTypeMismatch, MsgIcon::Critical,
     PrintField::None},
    // An odd unit is counted from the strict reading for its suggestion.
    {"letters in an odd range", p10, false, true, "41", "49x", "80", 80, false, kTypeMismatch, MsgIcon::Critical,
     PrintField::None},
};

TEST(PrintChecksTest, ChecksInTheirOrder)
{
    // The lambdas capture the case by reference, which holds because they are only called inside
    // CheckPrintCommand in the same iteration.
    for (const CheckCase& c : kCases) {
        SCOPED_TRACE(c.name);
        PrintCommand cmd;
        cmd.paperType = c.paper;
        cmd.printAll = c.all;
        cmd.printRange = c.range;
        cmd.fromText = c.from;
        cmd.toText = c.to;
        cmd.quantityLeftText = c.left;
        StockLookups lookups;
        lookups.paperLeft = [&] { return c.paperLeft; };
        lookups.rangeHasPrinted = [&](double, double) { return c.rangePrinted; };
        const auto refusal = CheckPrintCommand(cmd, lookups);
        if (c.expected.isEmpty()) {
            // gtest evaluates the streamed text only when the expectation fails, that is when a
            // refusal exists.
            EXPECT_FALSE(refusal.has_value()) << refusal->text.toStdString();
            continue;
        }
        // ASSERT ends the whole test on failure, so the lines below never read an empty optional.
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->text, c.expected);
        EXPECT_EQ(refusal->icon, c.icon);
        EXPECT_EQ(refusal->focus, c.focus);
    }
}

TEST(PrintChecksTest, NoLayoutOptionChosen)
{
    // Print-all with a paper chosen but portrait switched off and no lookups supplied: the refusal
    // comes from the command alone.
    PrintCommand cmd;
    cmd.paperType = p10;
    cmd.portrait = false;
    cmd.printAll = true;
    const auto r = CheckPrintCommand(cmd, {});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, kSelectPaperLayout);
}

TEST(PrintChecksTest, UnitSuggestionsComeFromTheWholeQuantity)
{
    // 1 to 9.5 reads as q = 9.5, the nearest even whole number 10 passes;
    // 1 to 8.5 gives 8.5 -> 8, fine as well; 1 to 10.5 gives 10.5 -> 10.
    EXPECT_DOUBLE_EQ(RoundHalfEven(9.5), 10);
    EXPECT_DOUBLE_EQ(RoundHalfEven(8.5), 8);
    EXPECT_DOUBLE_EQ(RoundHalfEven(10.5), 10);
    // StrictNumber accepts surrounding blanks but returns nullopt for trailing letters, empty text
    // and infinity, rather than a partial number.
    EXPECT_EQ(StrictNumber(" 12 "), 12.0);
    EXPECT_EQ(StrictNumber("12a"), std::nullopt);
    EXPECT_EQ(StrictNumber(""), std::nullopt);
    EXPECT_EQ(StrictNumber("inf"), std::nullopt);
}

// One range held to its paper's unit, as one window counts it.
struct UnitCase {
    const char* name;
    const char* paper;
    // Printing or Reprinting; decides whether a fractional quantity is rounded before the unit
    // check, as the first two cases show.
    RangeCount count;
    double from, to;
    double stock;         // left to print, or last printed
    const char* refusal;  // empty: the range keeps the unit
};
// Lets gtest show the case name for a parameter instead of its raw bytes.
void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

class UnitRuleTest : public ::testing::TestWithParam<UnitCase> {};

// The stock is asked for only where the unit can be waived.
TEST_P(UnitRuleTest, HoldsARangeToItsPapersUnit)
{
    const UnitCase& c = GetParam();
    const PaperType* paper = FindPaperType(QString::fromLatin1(c.paper));
    ASSERT_NE(paper, nullptr);
    // Counts calls to the stock lookup, so the test can see whether BreaksPrintUnit consulted the
    // stock.
    int asked = 0;
    const double q = UnitQuantity(c.count, c.from, c.to);
    const bool breaks = BreaksPrintUnit(*paper, q, [&] {
        ++asked;
        return c.stock;
    });
    // PrintUnitRefusal is only asked for text when the unit is broken; otherwise the expected
    // refusal is empty.
    EXPECT_EQ(breaks ? PrintUnitRefusal(*paper, q) : QString(), QString::fromLatin1(c.refusal));
    // The twos on plain 20 stay refused with a stock of 9 equal to the nine asked, because that
    // paper never asks for stock.
    EXPECT_EQ(asked, paper->unitWaivable ? 1 : 0);
}

const char* const kTwos10 =
    "Vouchers can only be printed in units of (2) to avoid paper wastage! Increase value by 1 to make 10 vouchers.";

// Reprinting 1 to 9.5 keeps q at 9.5, so the suggestion adds one and reads 10.5. Threes on 1 to 4
// suggest 6, the next multiple of three. Each test is named after its case, so the names keep to
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Ranges, UnitRuleTest,
    ::testing::Values(
        UnitCase{"PrintingCountsAHalfAsTheEvenWhole", "Plain Paper (10/page)", RangeCount::Printing, 1, 9.5, 120, ""},
        UnitCase{"ReprintingTakesAHalfAsRead", "Plain Paper (10/page)", RangeCount::Reprinting, 1, 9.5, 120,
                 "Vouchers can only be printed in units of (2) to avoid paper wastage! Increase value by 1 to make "
                 "10.5 vouchers."},
        UnitCase{"OddOnCustomized40", "Customized Paper (40/page)", RangeCount::Reprinting, 41, 49, 120, kTwos10},
        UnitCase{"TwosHoldForTheWholeStock", "Plain Paper (20/page)", RangeCount::Printing, 41, 49, 9, kTwos10},
        UnitCase{"FoursSuggestTheNextMultiple", "Plain Paper (52/page)", RangeCount::Printing, 1, 10, 120,
                 "The 52 Pages option only allow vouchers to be printed in units of four (4)! Increase value to make "
                 "it 12 vouchers."},
        UnitCase{"FoursWaivedForTheWholeStock", "Plain Paper (52/page)", RangeCount::Printing, 103, 120, 18, ""},
        UnitCase{"ThreesSuggestTheNextMultiple", "Plain Paper (33/page)", RangeCount::Reprinting, 1, 4, 10,
                 "The 33 Pages option only allows vouchers to be printed in units of (3)! Increase value to make 6 "
                 "vouchers."},
        UnitCase{"ThreesWaivedWhenOneIsLeft", "Plain Paper (33/page)", RangeCount::Reprinting, 1, 4, 1, ""}),
    [](const ::testing::TestParamInfo<UnitCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace lv::test
