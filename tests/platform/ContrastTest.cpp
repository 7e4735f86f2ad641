// Contrast as the accessibility guidelines measure it, and a text colour made
// readable without changing its hue.
#include "platform/Contrast.h"

#include <gtest/gtest.h>

namespace {

// Black on white gives the top ratio of 21 and a colour on itself gives 1, the two ends of the
// range.
TEST(Contrast, MatchesTheGuidelinesKnownPairs)
{
    EXPECT_NEAR(lv::ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(lv::ContrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    // The measured faults: disabled counters, the splash's status line.
    EXPECT_NEAR(lv::ContrastRatio(QColor(190, 190, 190), QColor(239, 239, 239)), 1.62, 0.01);
    EXPECT_NEAR(lv::ContrastRatio(QColor(129, 129, 129), Qt::white), 3.9, 0.02);
    EXPECT_NEAR(lv::ContrastRatio(QColor(255, 0, 0), Qt::white), 4.0, 0.01);
}

struct ColourCase {
    const char* name;
    QColor text;
    QColor ground;
    double ratio;
};

// googletest calls this to print a parameter, so failures show the case's name instead of raw
// bytes.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class ReadableColour : public ::testing::TestWithParam<ColourCase> {};

// The result must reach the ratio. If the text already does, it comes back unchanged; otherwise it
// keeps its hue and is the closest lightness that still reaches the ratio.
TEST_P(ReadableColour, ReachesTheRatioInItsOwnHueAndNoFurther)
{
    const ColourCase& c = GetParam();
    const QColor made = lv::ReadableOn(c.text, c.ground, c.ratio);
    EXPECT_GE(lv::ContrastRatio(made, c.ground), c.ratio);
    if (lv::ContrastRatio(c.text, c.ground) >= c.ratio) {
        EXPECT_EQ(made, c.text);
        return;
    }
    // Same hue (greys stay grey), and one step less would not do.
    if (c.text.toHsl().hslSaturation() > 0) {
        EXPECT_NEAR(made.toHsl().hslHue(), c.text.toHsl().hslHue(), 2);
    } else {
        EXPECT_EQ(made.red(), made.green());
        EXPECT_EQ(made.green(), made.blue());
    }
    const QColor hsl = made.toHsl();
    // A light ground (ratio to white under 2) means the colour was darkened, so one lightness step
    // back is +1. On a dark ground it is -1.
    const int back = lv::ContrastRatio(c.ground, Qt::white) < 2 ? 1 : -1;
    const QColor lessSo = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), hsl.lightness() + back);
    EXPECT_LT(lv::ContrastRatio(lessSo, c.ground), c.ratio);
}

// The cases cover greys, a saturated colour at the larger-text ratio 3.0, one already readable,
// and a dark ground.
const ColourCase kColours[] = {
    {"GreyOnWhite", QColor(128, 128, 128), Qt::white, 4.5},
    {"ButtonShadowOnBanner", QColor(160, 160, 160), QColor(215, 222, 238), 4.5},
    {"OrangeLargeOnWhite", QColor(255, 128, 0), Qt::white, 3.0},
    {"AlreadyReadable", QColor(0, 0, 192), Qt::white, 4.5},
    {"LightOnDark", QColor(90, 90, 200), QColor(20, 20, 40), 4.5},
};

INSTANTIATE_TEST_SUITE_P(Colours, ReadableColour, ::testing::ValuesIn(kColours),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
