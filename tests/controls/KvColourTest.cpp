/*
 * Checks the colour arithmetic of the button painters against fixed worked results: ShiftColor
 * moving each channel by a factor, AverageColor, the lighten and darken effect tables, GreyOf, and
 * KvPainter::FillGradient writing through a PixelSurface into a QImage. Each test builds its own
 * inputs, so the tests share no state and can run in any order. Whole colours are compared through
 * value() as one 32-bit number, while r() and b() read single channels.
 */
#include "controls/kvbutton/KvColour.h"
#include "controls/kvbutton/KvModel.h"
#include "controls/kvbutton/KvPainter.h"

#include <gtest/gtest.h>

#include <ostream>

namespace lv::kv {
namespace {

struct ShiftCase {
    const char* name;
    std::uint32_t colour;
    double factor;
    std::uint32_t expected;
};
// Lets gtest print the case name in failure messages instead of the struct's raw bytes.
void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

class ShiftColorTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftColorTest, GivesTheWorkedResult)
{
    const auto& c = GetParam();
    // On grey 128 the table expects a factor of 0.1 to give 0x9A, an offset of 26. The same +26
    // caps every channel of 0xE7EBEC at 0xFF, and -0.1 on 0x05 channels stops at 0 rather than
    // wrapping.
    EXPECT_EQ(ShiftColor(Colorref(c.colour), c.factor).value(), c.expected) << std::hex << c.expected;
}

// The worked examples, and each factor the painters use with its whole offset on grey 128.
INSTANTIATE_TEST_SUITE_P(
    Examples, ShiftColorTest,
    ::testing::Values(
        ShiftCase{"EveryChannelCapped", 0x00E7EBEC, 0.1, 0x00FFFFFF},
        ShiftCase{"BorderCorner", 0x00743C00, 0.3, 0x00C1894D}, ShiftCase{"FaceS007", 0x00E7EBEC, 0.07, 0x00F9FDFE},
        ShiftCase{"FaceS008", 0x00E7EBEC, 0.08, 0x00FBFFFF}, ShiftCase{"FaceSminus009", 0x00E7EBEC, -0.09, 0x00D0D4D5},
        ShiftCase{"ClampedAtZero", 0x00050505, -0.1, 0x00000000}, ShiftCase{"Plus001", 0x00808080, 0.01, 0x00838383},
        ShiftCase{"Minus001", 0x00808080, -0.01, 0x007D7D7D}, ShiftCase{"Plus002", 0x00808080, 0.02, 0x00858585},
        ShiftCase{"Plus003", 0x00808080, 0.03, 0x00888888}, ShiftCase{"Plus004", 0x00808080, 0.04, 0x008A8A8A},
        ShiftCase{"Plus005", 0x00808080, 0.05, 0x008D8D8D}, ShiftCase{"Plus006", 0x00808080, 0.06, 0x008F8F8F},
        ShiftCase{"Plus007", 0x00808080, 0.07, 0x00929292}, ShiftCase{"Plus008", 0x00808080, 0.08, 0x00949494},
        ShiftCase{"Plus009", 0x00808080, 0.09, 0x00979797}, ShiftCase{"Plus01", 0x00808080, 0.1, 0x009A9A9A},
        ShiftCase{"Minus012", 0x00808080, -0.12, 0x00616161}, ShiftCase{"Plus015", 0x00808080, 0.15, 0x00A6A6A6},
        ShiftCase{"Minus016", 0x00808080, -0.16, 0x00575757}, ShiftCase{"Minus02", 0x00808080, -0.2, 0x004D4D4D},
        ShiftCase{"Plus022", 0x00808080, 0.22, 0x00B8B8B8}, ShiftCase{"Minus023", 0x00808080, -0.23, 0x00454545},
        ShiftCase{"Plus025", 0x00808080, 0.25, 0x00C0C0C0}, ShiftCase{"Minus028", 0x00808080, -0.28, 0x00393939},
        ShiftCase{"Plus03", 0x00808080, 0.3, 0x00CDCDCD}, ShiftCase{"Minus033", 0x00808080, -0.33, 0x002C2C2C},
        ShiftCase{"Minus034", 0x00808080, -0.34, 0x00292929}, ShiftCase{"Minus036", 0x00808080, -0.36, 0x00242424},
        ShiftCase{"Minus04", 0x00808080, -0.4, 0x001A1A1A}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KvColour, AverageRoundsHalvesToEven)
{
    // The low bytes 0xFF and 0xEC average 245.5, which goes to the even 246 (0xF6); the other two
    // byte pairs average exactly.
    EXPECT_EQ(AverageColor(Colorref(0x00FFFFFF), Colorref(0x00E7EBEC)).value(), 0x00F3F5F6u);
    EXPECT_EQ(AverageColor(Colorref(0x00000001), Colorref(0x00000002)).value(), 0x00000002u);  // 1.5 -> 2
    EXPECT_EQ(AverageColor(Colorref(0x00000002), Colorref(0x00000003)).value(), 0x00000002u);  // 2.5 -> 2
}

TEST(KvColour, EffectTablesAndGrey)
{
    // Each table is indexed by a channel value from 0 to 255; lighten already gives 255 at index
    // 222.
    const EffectTables t;
    EXPECT_EQ(t.lighten[200], 229);
    EXPECT_EQ(t.lighten[222], 255);
    EXPECT_EQ(t.darken[255], 217);
    EXPECT_EQ(t.darken[100], 85);
    // Full green weighs about twice full red, 150 against 76.
    EXPECT_EQ(GreyOf(255, 0, 0), 76);
    EXPECT_EQ(GreyOf(0, 255, 0), 150);
}

TEST(KvColour, AnUntranslatableColourReadsAsWhiteInTheArithmetic)
{
    // TranslateColor returns 0xFFFFFFFF for this colour. The arithmetic then reads each channel as
    // 255, so -0.1 gives 255 - 26 = 229 (0xE5), and the high byte does not reach the results.
    const Colorref bad = TranslateColor(0x800000FFu);
    EXPECT_EQ(bad.value(), 0xFFFFFFFFu);
    EXPECT_EQ(ShiftColor(bad, -0.1).value(), 0x00E5E5E5u);
    EXPECT_EQ(AverageColor(bad, Colorref(0)).value(), 0x00808080u);  // 127.5 -> 128
    QImage img(1, 1, QImage::Format_RGB32);
    PixelSurface s(img);
    // A one-pixel gradient gives 0x7F, one less than the 128 AverageColor rounds to for the same
    // pair.
    KvPainter::FillGradient(s, 0, 0, 1, 1, bad, Colorref(0), 0);
    EXPECT_EQ(s.pixel(0, 0).value(), 0x007F7F7Fu);
}

TEST(KvColour, GradientOfOneColumnIsTheHalvesSum)
{
    QImage img(1, 3, QImage::Format_RGB32);
    PixelSurface s(img);
    KvPainter::FillGradient(s, 0, 0, 1, 3, Colorref(0x00FFFFFF), Colorref(0), 0);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(s.pixel(0, y).value(), 0x007F7F7Fu);
}

TEST(KvColour, VerticalGradientTruncatesItsSteps)
{
    QImage img(2, 4, QImage::Format_RGB32);
    PixelSurface s(img);
    // Direction 1 runs down the rows: blue falls by 4 over n = 3 steps, and each offset truncates
    // toward zero. -4/3 becomes -1 (254), -8/3 becomes -2 (253), and -4 gives 251.
    KvPainter::FillGradient(s, 0, 0, 2, 4, Colorref(0x00FFFFFF), Colorref(0x00FBFFFF), 1);
    const int expected[] = {255, 254, 253, 251};
    for (int y = 0; y < 4; ++y) EXPECT_EQ(s.pixel(1, y).b(), expected[y]) << "row " << y;
}

TEST(KvColour, DiagonalGradientsRunFromTheirCorners)
{
    QImage img(3, 3, QImage::Format_RGB32);
    PixelSurface s(img);
    // Direction 2 grows from the top-left over w + h - 2 = 4 steps, so pixel (1, 0) is one step:
    // 255 / 4 = 63.75, truncated to 63. Direction 3 starts at the bottom-left instead.
    KvPainter::FillGradient(s, 0, 0, 3, 3, Colorref(0), Colorref(0x000000FF), 2);
    EXPECT_EQ(s.pixel(0, 0).r(), 0);
    EXPECT_EQ(s.pixel(2, 2).r(), 255);
    EXPECT_EQ(s.pixel(1, 0).r(), 63);
    KvPainter::FillGradient(s, 0, 0, 3, 3, Colorref(0), Colorref(0x000000FF), 3);
    EXPECT_EQ(s.pixel(0, 2).r(), 0);
    EXPECT_EQ(s.pixel(2, 0).r(), 255);
}

TEST(KvColour, AGradientReachingPastTheSurfaceShowsOnlyItsRowsInside)
{
    QImage img(4, 8, QImage::Format_RGB32);
    img.fill(Qt::black);
    PixelSurface s(img);
    // Style 2's pressed grey scheme: H - 1 rows from row H - 6.
    KvPainter::FillGradient(s, 0, 2, 4, 7, Colorref(0), Colorref(0x00606060), 1);
    // The gradient covers rows 2 to 8 but the image ends at row 7, so row 8 is not drawn; row 7 is
    // step 5 of n = 6, and 0x60 x 5 / 6 = 0x50.
    EXPECT_EQ(s.pixel(0, 2).value(), 0u);
    EXPECT_EQ(s.pixel(0, 7).value(), 0x00505050u);  // step 5 of 6
}

}  // namespace
}  // namespace lv::kv
