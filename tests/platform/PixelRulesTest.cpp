/*
 * Tests pin down the drawing rules the platform layer keeps. They cover halves rounding to the
 * even neighbour, division truncating toward zero, gradient steps, colours holding red in their
 * low byte, lines and rectangles leaving out their far end, clipping, fills of any width, and OLE
 * colour translation. Each case checks only results, by reading pixels back through the same
 * surface or comparing values.
 */
#include "platform/PixelRules.h"

#include <gtest/gtest.h>

namespace lv {
namespace {

struct RoundCase {
    const char* name;
    double in;
    double out;
};

// Google Test finds this by argument-dependent lookup and prints a failing case by its name
// instead of its raw bytes.
void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }

class RoundHalfEvenTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEvenTest, HalvesGoToTheEvenNeighbour) { EXPECT_EQ(RoundHalfEven(GetParam().in), GetParam().out); }

// Worked halves: 2.5 goes to 2 and 3.5 to 4, and -1.5 goes to -2; 4294967297.5 becomes 4294967298,
// so the result is not narrowed to a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundHalfEvenTest,
    ::testing::Values(RoundCase{"TwoAndAHalf", 2.5, 2}, RoundCase{"ThreeAndAHalf", 3.5, 4},
                      RoundCase{"TwelveAndAHalf", 12.5, 12}, RoundCase{"ThirteenAndAHalf", 13.5, 14},
                      RoundCase{"MinusTwoAndAHalf", -2.5, -2}, RoundCase{"MinusOneAndAHalf", -1.5, -2},
                      RoundCase{"BelowHalf", 7.49, 7}, RoundCase{"AboveHalf", 7.51, 8}, RoundCase{"Whole", 9.0, 9},
                      // A typed range can be far beyond any int.
                      RoundCase{"FarBeyondAnInt", 1e20, 1e20}, RoundCase{"HalfBeyondAnInt", 4294967297.5, 4294967298}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PixelRulesTest, IntegerDivisionTruncatesTowardZero)
{
    // -255 / 4 is -63.75; truncating toward zero gives -63, where flooring would give -64.
    EXPECT_EQ(DivTrunc(-255, 4), -63);
    EXPECT_EQ(DivTrunc(255, 4), 63);
}

TEST(PixelRulesTest, GradientStepsTruncateTheirDifferencesBothWays)
{
    const Colorref black(0), red(0x0000FF);
    int up[5], down[5];
    for (int k = 0; k < 5; ++k) {
        up[k] = GradientStep(black, red, k, 4).r();
        down[k] = GradientStep(red, black, k, 4).r();
    }
    // Upward, 255*k/4 truncates: k=1 gives 63.75, so 63. Downward, the negative difference
    // truncates toward zero, so 255-63 gives 192, not 191.
    EXPECT_EQ(std::vector<int>(up, up + 5), (std::vector<int>{0, 63, 127, 191, 255}));
    EXPECT_EQ(std::vector<int>(down, down + 5), (std::vector<int>{255, 192, 128, 64, 0}));
    // A step count of zero does not fail: each channel comes out 0x7F, half of 255 truncated.
    EXPECT_EQ(GradientStep(Colorref(0xFFFFFF), Colorref(0), 0, 0), Colorref(0x7F7F7F));
}

TEST(PixelRulesTest, AColourKeepsRedInTheLowByteUntilItIsWritten)
{
    const Colorref c(0x00743C00);  // red 0, green 60, blue 116
    EXPECT_EQ(c.r(), 0);
    EXPECT_EQ(c.g(), 60);
    EXPECT_EQ(c.b(), 116);
    QImage img(2, 1, QImage::Format_RGB32);
    PixelSurface s(img);
    s.setPixel(0, 0, c);
    // qRgb keeps red in the high byte, so writing reorders the bytes; reading back restores the
    // same Colorref.
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 60, 116));
    EXPECT_EQ(s.pixel(0, 0), c);
}

TEST(PixelRulesTest, LinesLeaveOutTheirEndPointAndRectanglesTheirRightAndBottomEdges)
{
    QImage img(6, 6, QImage::Format_RGB32);
    img.fill(Qt::black);
    PixelSurface s(img);
    const Colorref white(0xFFFFFF);
    // From x 1 to 4, only columns 1, 2 and 3 are painted.
    s.line(1, 1, 4, 1, white);
    EXPECT_EQ(s.pixel(1, 1), white);
    EXPECT_EQ(s.pixel(3, 1), white);
    EXPECT_EQ(s.pixel(4, 1), Colorref(0));
    s.line(5, 5, 5, 2, white);  // upwards: rows 5, 4, 3
    EXPECT_EQ(s.pixel(5, 3), white);
    EXPECT_EQ(s.pixel(5, 2), Colorref(0));

    img.fill(Qt::black);
    // With right and bottom at 6, the outline lands on row and column 5, and the inside stays
    // black.
    s.frame(0, 0, 6, 6, white);
    EXPECT_EQ(s.pixel(5, 5), white);
    EXPECT_EQ(s.pixel(1, 1), Colorref(0));
    img.fill(Qt::black);
    // Qt's QPoint corners are inclusive, so (2,2) is painted here, though four-number fills leave
    // out their right and bottom edges.
    s.fill(QRect(QPoint(1, 1), QPoint(2, 2)), white);
    s.fill(4, 4, 3, 5, white);  // inverted: nothing
    EXPECT_EQ(s.pixel(2, 2), white);
    EXPECT_EQ(s.pixel(3, 3), Colorref(0));
    EXPECT_EQ(s.pixel(4, 4), Colorref(0));
}

TEST(PixelRulesTest, DrawingOutsideTheSurfaceOrTheClipIsDropped)
{
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::black);
    PixelSurface s(img);
    s.fill(-10, -10, 100, 100, Colorref(0xFFFFFF));
    EXPECT_EQ(s.pixel(3, 3), Colorref(0xFFFFFF));
    img.fill(Qt::black);
    // QRect(1,1,2,2) spans pixels 1 and 2, so (2,2) lies inside the clip and (0,0) outside.
    s.setClip(QRect(1, 1, 2, 2));
    s.fill(0, 0, 4, 4, Colorref(0xFFFFFF));
    EXPECT_EQ(s.pixel(0, 0), Colorref(0));
    EXPECT_EQ(s.pixel(2, 2), Colorref(0xFFFFFF));
}

TEST(PixelRulesTest, FillsOfEveryWidthAndOffsetCoverExactlyTheirRectangle)
{
    // Rows are filled several pixels per store: every remainder and start must land exactly.
    const Colorref white(0xFFFFFF);
    // A width of 19 holds left 3 plus width 13 with a margin; rows 0 and 2 catch stores that spill
    // out of row 1.
    QImage img(19, 3, QImage::Format_RGB32);
    PixelSurface s(img);
    for (int left = 0; left < 4; ++left)
        for (int w = 0; w <= 13; ++w) {
            img.fill(Qt::black);
            // Width 0 makes left equal right and must paint nothing.
            s.fill(left, 1, left + w, 2, white);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const bool inside = y == 1 && x >= left && x < left + w;
                    ASSERT_EQ(s.pixel(x, y), inside ? white : Colorref(0))
                        << "left " << left << " width " << w << " at " << x << "," << y;
                }
        }
}

TEST(PixelRulesTest, OleColoursTranslateSystemColoursAndRefuseTheUnknown)
{
    EXPECT_EQ(TranslateOle(0x00E7EBEC), Colorref(0x00E7EBEC));
    // 0x80000000 plus an index names a system colour; index 0xFF is refused, and so is a high byte
    // of 0x12.
    EXPECT_EQ(TranslateOle(0x80000000u + syscolor::kButtonFace), SystemColor(syscolor::kButtonFace));
    EXPECT_TRUE(TranslateOle(0x80000012u).has_value());
    EXPECT_FALSE(TranslateOle(0x800000FFu).has_value());
    EXPECT_FALSE(TranslateOle(0x12000000u).has_value());
}

}  // namespace
}  // namespace lv
