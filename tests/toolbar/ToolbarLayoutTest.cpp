/*
 * Checks the layout pass of the toolbar: RunLayout places each item's Left and Top, reports a
 * strip height and moves overflow into the chevron popup, while GetButtonPosition and HitTest read
 * the placed model. Models come from MainToolbar (a bordered row of buttons and separators) or
 * Buttons (a plain uniform grid), are laid out for a given width, and are then checked by
 * coordinates.
 */
#include "toolbar/ToolbarLayout.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace lv::toolbar;

namespace {

// Larkvane's toolbar: 14 items, the even ones separators.
ToolbarModel MainToolbar(int border = BDR_InSet)
{
    ToolbarModel m;
    m.BorderStyle = qint16(border);
    m.ButtonsWidth = 105;
    m.ButtonsHeight = 25;
    m.ButtonsSeperatorWidth = 10;
    m.ButtonsPerRow = 14;
    m.ButtonsPerRow_Chev = 6;
    m.Button_Count = 14;
    m.Buttons.assign(14, ButtonInfo{});
    // Item numbers are one-based, so items 2, 4, ..., 14 become the 10-pixel separators.
    for (int i = 2; i <= 14; i += 2) m.button(i).Type = TYP_Seperator;
    return m;
}

// No border and no separators, so positions are plain multiples of the button size.
ToolbarModel Buttons(int count, int perRow, int width = 100, int height = 25)
{
    ToolbarModel m;
    m.BorderStyle = 0;
    m.ButtonsWidth = width;
    m.ButtonsHeight = height;
    m.ButtonsPerRow = perRow;
    m.Button_Count = count;
    m.Buttons.assign(size_t(count), ButtonInfo{});
    return m;
}

TEST(ToolbarLayout, TheMainToolbarIsOneRowWithItsSeparatorsNarrow)
{
    ToolbarModel m = MainToolbar();
    // 1600 pixels holds the whole row of 7 buttons and 7 separators, 805 pixels in all, so no item
    // wraps.
    const LayoutOutcome out = RunLayout(m, 1600);
    EXPECT_TRUE(out.heightSet);
    EXPECT_EQ(out.height, 32);
    // The inset border puts the first item at (2, 5); after that, a 105-pixel button and a
    // 10-pixel separator alternate: 2, 107, 117, 222, 232.
    const int lefts[] = {2, 107, 117, 222, 232};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(m.button(i).Left, lefts[i - 1]) << i;
        EXPECT_EQ(m.button(i).Top, 5) << i;
        EXPECT_FALSE(m.button(i).InChevron);
    }
    // A layout always clears the cached background, so the next paint rebuilds it.
    EXPECT_FALSE(m.BackgroundCached);

    ToolbarModel flat = MainToolbar(BDR_None);
    // Without a border the height is the bare 25 and the first item sits at (0, 0).
    EXPECT_EQ(RunLayout(flat, 1600).height, 25);
    EXPECT_EQ(flat.button(1).Left, 0);
    EXPECT_EQ(flat.button(1).Top, 0);
}

TEST(ToolbarLayout, RowsWrapAtTheRowLength)
{
    ToolbarModel m = Buttons(7, 3);
    // Seven buttons, three to a row, make three rows: 3 x 25 = 75, with button 4 starting row 2
    // and button 7 starting row 3.
    EXPECT_EQ(RunLayout(m, 1000).height, 75);
    EXPECT_EQ(GetButtonPosition(m, 4, false), QPoint(0, 25));
    EXPECT_EQ(GetButtonPosition(m, 7, false), QPoint(0, 50));
    m.BorderStyle = BDR_RAISED;
    // The raised border adds 7 to the height, and moves button 4 to (2, 30), that is, 5 + 25 down.
    EXPECT_EQ(RunLayout(m, 1000).height, 82);
    EXPECT_EQ(GetButtonPosition(m, 4, false), QPoint(2, 30));
}

struct Hit {
    const char* name;
    int x, y, item;
};
void PrintTo(const Hit& c, std::ostream* os) { *os << c.name; }
class MainToolbarHitTest : public ::testing::TestWithParam<Hit> {};

TEST_P(MainToolbarHitTest, PointsMapToTheItemStrictlyInsideTheirBox)
{
    const ToolbarModel m = MainToolbar();
    EXPECT_EQ(HitTest(m, GetParam().x, GetParam().y, false), GetParam().item);
}

// Edges are excluded: x 2 is button 1's left edge, y 5 the row's top, and x 107 the line between
// items 1 and 2; 802 lies 5 pixels into item 14, which starts at 797.
INSTANTIATE_TEST_SUITE_P(Table, MainToolbarHitTest,
                         ::testing::Values(Hit{"FirstButton", 50, 10, 1}, Hit{"Separator", 110, 10, 2},
                                           Hit{"ThirdItem", 150, 20, 3}, Hit{"LeftEdge", 2, 10, -1},
                                           Hit{"TopEdge", 50, 5, -1}, Hit{"BelowTheRow", 50, 31, -1},
                                           Hit{"BetweenCells", 107, 10, -1},
                                           Hit{"LastItem", 2 + 7 * 105 + 6 * 10 + 5, 10, 14},
                                           Hit{"BeyondTheItems", 1500, 10, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToolbarLayout, ButtonsPastTheChevronReserveGoToThePopupInRunMode)
{
    ToolbarModel m = Buttons(5, 5);
    m.ShowChevron = true;
    m.ButtonsPerRow_Chev = 3;
    // The chevron takes room from the 300-pixel strip, so only buttons 1 and 2 stay on it.
    RunLayout(m, 300);
    EXPECT_EQ(m.ChevronItems, (QList<int>{3, 4, 5}));
    EXPECT_FALSE(m.button(2).InChevron);
    EXPECT_EQ(m.button(2).Left, 100);
    const QPoint slots[] = {{2, 5}, {102, 5}, {202, 5}};
    for (int i = 3; i <= 5; ++i) {
        EXPECT_TRUE(m.button(i).InChevron);
        EXPECT_EQ(QPoint(m.button(i).Left, m.button(i).Top), slots[i - 3]) << i;
    }
    // Three popup slots of 100 x 25 plus the border give 3 x 100 + 4 by 25 + 7.
    EXPECT_EQ(m.ChevronSize, QSize(304, 32));

    m.ButtonsPerRow_Chev = 2;
    RunLayout(m, 300);
    EXPECT_EQ(QPoint(m.button(5).Left, m.button(5).Top), QPoint(2, 30));
    // Two to a popup row, button 5 wraps to (2, 30), and the popup becomes 2 x 100 + 4 by 2 x 25 +
    // 7.
    EXPECT_EQ(m.ChevronSize, QSize(204, 57));
    // A point in the empty cell of the popup's last row still names a slot.
    EXPECT_EQ(HitTest(m, 150, 40, true), 4);
    EXPECT_EQ(HitTest(m, 50, 10, true), 1);

    // At design time nothing goes to the popup: button 5 stays on the strip at 4 x 100.
    m.runMode = false;
    RunLayout(m, 300);
    EXPECT_TRUE(m.ChevronItems.isEmpty());
    EXPECT_EQ(m.button(5).Left, 400);
}

TEST(ToolbarLayout, SeparatorsStayOnTheStripPastTheReserve)
{
    ToolbarModel m = Buttons(4, 4);
    m.ShowChevron = true;
    m.button(3).Type = TYP_Seperator;
    // At 250 pixels the separator stays on the strip at x 200 even though it is past the reserve,
    // and only button 4 moves to the popup.
    RunLayout(m, 250);
    EXPECT_FALSE(m.button(3).InChevron);
    EXPECT_EQ(m.button(3).Left, 200);
    EXPECT_TRUE(m.button(4).InChevron);
    EXPECT_EQ(m.ChevronItems, QList<int>{4});
}

TEST(ToolbarLayout, ARowLengthOfZeroStopsThePassButStillRedraws)
{
    ToolbarModel m = Buttons(3, 0);
    m.BackgroundCached = true;
    // With zero buttons per row the pass sets no height but still clears the cache; button 1 reads
    // (0, 0), and any later button or a hit test throws ToolbarError.
    const LayoutOutcome out = RunLayout(m, 500);
    EXPECT_FALSE(out.heightSet);
    EXPECT_FALSE(m.BackgroundCached);
    EXPECT_EQ(GetButtonPosition(m, 1, false), QPoint(0, 0));
    EXPECT_THROW(GetButtonPosition(m, 2, false), ToolbarError);
    EXPECT_THROW(HitTest(m, 10, 10, false), ToolbarError);

    ToolbarModel none = Buttons(1, 3);
    // With no buttons at all the pass also sets no height.
    none.Button_Count = 0;
    EXPECT_FALSE(RunLayout(none, 500).heightSet);
}

}  // namespace
