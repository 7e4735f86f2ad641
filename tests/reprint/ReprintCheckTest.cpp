/*
 * Drives CheckReprintChoice through a table of cases and expects no result when the message is
 * empty, otherwise that exact text and field to focus. The cases follow the order in which the
 * checks fire: paper, batch, mode and reversed range, then the unit rule of each paper. Those
 * rules are twos for the 10, 20 and 40 papers, fours for 52 and threes for 33. A second test feeds
 * numbers too large to hold and asks only for a message or a pass, never a crash.
 */
#include "support/ProgramFixture.h"
#include "reprint/ReprintCheck.h"

namespace lv::test {
namespace {

using namespace lv::reprint;

const QString k10 = QStringLiteral("Plain Paper (10/page)");
const QString k33 = QStringLiteral("Plain Paper (33/page)");
const QString k52 = QStringLiteral("Plain Paper (52/page)");
// The unit messages are prefixes. Each case appends the rounded-up count and " vouchers.".
const QString kTwos = QStringLiteral(
    "Vouchers can only be printed in units of (2) to avoid paper wastage! "
    "Increase value by 1 to make ");
const QString kFours = QStringLiteral(
    "The 52 Pages option only allow vouchers to be printed in units of four (4)! "
    "Increase value to make it ");
const QString kThrees = QStringLiteral(
    "The 33 Pages option only allows vouchers to be printed in units of (3)! "
    "Increase value to make ");

struct Case {
    const char* what;
    QString paper, batch;
    bool all, range;
    QString from, to, last;
    QString message;  // empty: passes
    ReprintField focus = ReprintField::None;
};

TEST(ReprintCheckTest, ChecksAndUnitRulesInOrder)
{
    // For example, 5 to 5 is one voucher and expects a rise to 2, and 1 to 11 expects 12 even past
    // last 10. On 52 paper, 1 to 7 expects 8 while 1 to 10 passes because it ends at the last
    // voucher. On 33 paper, 1 to 4 expects 6 but passes when last is 1.
    const Case cases[] = {
        {"no paper", "", "", false, false, "9", "1", "10", "Select Paper type.", ReprintField::PaperType},
        {"no batch", k10, "", true, false, "1", "2", "10", "Select Index number of card to reprint.",
         ReprintField::Batch},
        {"no mode", k10, "B1", false, false, "1", "2", "10", "Specify quantity to Print.", ReprintField::None},
        {"reversed range", k10, "B1", false, true, "9", "3", "10", "Invalid input! Increase value.",
         ReprintField::RangeEnd},
        {"letters read as 0", k10, "B1", false, true, "abc", "x", "10", kTwos + "2 vouchers.", ReprintField::RangeEnd},
        {"whole batch ignores the range", k52, "B1", true, false, "9", "3", "10", "", ReprintField::None},
        {"10/page one voucher", k10, "B1", false, true, "5", "5", "10", kTwos + "2 vouchers.", ReprintField::RangeEnd},
        {"10/page even", k10, "B1", false, true, "5", "6", "10", "", ReprintField::None},
        {"customized 10 odd", "Customized Paper (10/page)", "B1", false, true, "1", "3", "10", kTwos + "4 vouchers.",
         ReprintField::RangeEnd},
        {"customized 20 odd", "Customized Paper (20/page)", "B1", false, true, "5", "5", "1", kTwos + "2 vouchers.",
         ReprintField::RangeEnd},
        {"customized 40 odd", "Customized Paper (40/page)", "B1", false, true, "2", "4", "1", kTwos + "4 vouchers.",
         ReprintField::RangeEnd},
        {"twos apply past L", "Plain Paper (40/page)", "B1", false, true, "1", "11", "10", kTwos + "12 vouchers.",
         ReprintField::RangeEnd},
        {"52: 7 of 10", k52, "B1", false, true, "1", "7", "10", kFours + "8 vouchers.", ReprintField::RangeEnd},
        {"52: 10 of 10 may end on a part row", k52, "B1", false, true, "1", "10", "10", "", ReprintField::None},
        {"52: 8 of 10", k52, "B1", false, true, "3", "10", "10", "", ReprintField::None},
        {"52: odd is no twos fault", k52, "B1", false, true, "1", "5", "1", "", ReprintField::None},
        {"33: 4 of 10", k33, "B1", false, true, "1", "4", "10", kThrees + "6 vouchers.", ReprintField::RangeEnd},
        {"33: L of 1 never tests", k33, "B1", false, true, "1", "4", "1", "", ReprintField::None},
        {"33: 3 of 10", k33, "B1", false, true, "4", "6", "10", "", ReprintField::None},
    };
    for (const Case& c : cases) {
        // Fields go in aggregate order: paper, batch, whole-batch flag, range flag, from, to,
        // last.
        ReprintChoice choice{c.paper, c.batch, c.all, c.range, c.from, c.to, c.last};
        const auto r = CheckReprintChoice(choice);
        // An empty result means the choice passes, so it must be empty exactly when no message is
        // expected.
        EXPECT_EQ(!r, c.message.isEmpty()) << c.what;
        EXPECT_EQ(r ? r->text : QString(), c.message) << c.what;
        EXPECT_EQ(r ? r->focus : ReprintField::None, c.focus) << c.what;
    }
}

TEST(ReprintCheckTest, HugeNumbersGiveAMessageNotACrash)
{
    // 400 nines fit no integer type, so this only checks that no fatal failure occurs.
    ReprintChoice choice{k10, "B1", false, true, "1", QString(400, QLatin1Char('9')), "10"};
    EXPECT_NO_FATAL_FAILURE((void)CheckReprintChoice(choice));
    choice.toText = "1e308";
    const auto r = CheckReprintChoice(choice);
    // A value written in exponent form may pass or may give a unit message. Either is accepted as
    // long as no other text comes back.
    EXPECT_TRUE(!r || r->text.endsWith(" vouchers."));
}

}  // namespace
}  // namespace lv::test
