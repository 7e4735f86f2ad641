/*
 * Checks LayOut, which places a button's caption, picture and drop-down symbol as Box rectangles
 * (l, t, r, b) from a LayoutInput, and CaptionWidthLimit. Base builds one 89 x 25 button with a 40
 * x 13 caption. WithPicture and Set each change a copy of it, so no case alters another. The table
 * test compares both boxes of every case, and the separate tests cover the symbol box, the width
 * limit and a button whose picture is absent.
 */
#include "controls/kvbutton/KvLayout.h"
#include "controls/kvbutton/KvModel.h"

#include <gtest/gtest.h>

#include <ostream>

namespace lv::kv {
namespace {

// A button of 89 x 25 pixels (1335 x 375 twips) with a caption measured 40 x 13.
LayoutInput Base()
{
    LayoutInput in;
    in.W = 89;
    in.H = 25;
    in.textWidth = 40;
    in.textHeight = 13;
    return in;
}

LayoutInput WithPicture(LayoutInput in, int align)
{
    // Adds a 16 x 16 picture with the given alignment; every other field keeps its value in the
    // copy passed in.
    in.hasPicture = true;
    in.pictureWidth = in.pictureHeight = 16;
    in.PictureAlign = align;
    return in;
}

struct LayoutCase {
    const char* name;
    LayoutInput in;
    Box caption;
    Box picture;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Takes the input by value and lets the lambda edit that copy, so a case can change any fields
// within one expression in the table.
LayoutInput Set(LayoutInput in, auto&& f)
{
    f(in);
    return in;
}

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, PlacesCaptionAndPicture)
{
    const auto& c = GetParam();
    const LayoutResult r = LayOut(c.in);
    EXPECT_EQ(r.caption, c.caption) << r.caption.l << "," << r.caption.t << "," << r.caption.r << "," << r.caption.b;
    EXPECT_EQ(r.picture, c.picture) << r.picture.l << "," << r.picture.t << "," << r.picture.r << "," << r.picture.b;
}

// Without a picture the caption centres on the full width: (89 - 40) / 2 = 24.5 lands on 24 and
// (25 - 13) / 2 = 6, giving {24, 6, 64, 19}. Cases without a picture expect an empty picture box.
// A picture above the caption starts at -4, outside the button.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTable,
    ::testing::Values(
        LayoutCase{"NoPictureCentresOnTheFullWidth", Base(), {24, 6, 64, 19}, {}},
        LayoutCase{"PictureAtTheLeftEdgeCentresTheCaptionRightOfIt",
                   WithPicture(Base(), PicLeftEdge),
                   {32, 6, 72, 19},
                   {3, 4, 19, 20}},
        LayoutCase{"BlankCaptionCentresThePicture",
                   Set(WithPicture(Base(), PicLeftEdge), [](auto& in) { in.captionBlank = true; }),
                   {32, 6, 72, 19},
                   {36, 4, 52, 20}},
        LayoutCase{"CaptionLeftStartsAfterThePicture",
                   Set(WithPicture(Base(), PicLeftOfCaption), [](auto& in) { in.CaptionAlign = CaptionLeft; }),
                   {20, 6, 62, 19},
                   {0, 4, 16, 20}},
        LayoutCase{"PictureAboveTheCaption", WithPicture(Base(), PicAboveCaption), {24, 14, 64, 27}, {36, -4, 52, 12}},
        LayoutCase{"PictureAtTheRightEdgePushesTheCaptionLeft",
                   WithPicture(Base(), PicRightEdge),
                   {0, 6, 57, 19},
                   {70, 4, 86, 20}},
        LayoutCase{
            "PictureInTheCentreMovesACentredCaption", WithPicture(Base(), PicCentre), {16, 6, 56, 19}, {36, 4, 52, 20}},
        LayoutCase{"CaptionRightWithADropDownMovesLeft",
                   Set(Base(),
                       [](auto& in) {
                           // With a symbol width of 6, the right-aligned caption ends at 69, 20
                           // pixels short of the right edge.
                           in.CaptionAlign = CaptionRight;
                           in.DropDownSymbol = 6;
                       }),
                   {29, 6, 69, 19},
                   {}},
        LayoutCase{"SystemThemeKeepsTheCaptionFourPixelsInside",
                   Set(Base(),
                       [](auto& in) {
                           // A caption 85 x 20 would almost fill the 89 x 25 button; the
                           // system-theme style keeps it within x 4 to 85 and y 4 to 21.
                           in.textWidth = 85;
                           in.textHeight = 20;
                           in.ButtonStyle = StyleSystemTheme;
                       }),
                   {4, 4, 85, 21},
                   {}},
        LayoutCase{"PressedEdgeLooksShiftByOnePixel",
                   Set(WithPicture(Base(), PicLeftEdge),
                       [](auto& in) {
                           // A pressed thin-edge button moves both caption and picture one pixel
                           // right and down. The next case, which keeps the default ButtonStyle in
                           // the same state, expects Base's places.
                           in.ButtonStyle = StyleThinEdge;
                           in.state = StateDown;
                       }),
                   {33, 7, 73, 20},
                   {4, 5, 20, 21}},
        LayoutCase{"PressedRoundedLookShiftsNothing",
                   Set(WithPicture(Base(), PicLeftEdge), [](auto& in) { in.state = StateDown; }),
                   {32, 6, 72, 19},
                   {3, 4, 19, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KvLayout, ACaptionWrapsEarlierWithADropDown)
{
    LayoutInput in = Base();
    // Each addition takes 8 pixels from 81: the separator leaves 73, and a picture right of the
    // caption leaves 65 even though hasPicture stays false.
    EXPECT_EQ(CaptionWidthLimit(in), 81);
    in.DropDownSeparator = true;
    EXPECT_EQ(CaptionWidthLimit(in), 73);
    in.PictureAlign = PicRightOfCaption;
    EXPECT_EQ(CaptionWidthLimit(in), 65);
}

TEST(KvLayout, TheSymbolSitsAtTheRightEdgeCentredWithExactHalves)
{
    LayoutInput in = Base();
    // The symbol takes the right 15 pixels, x 74 to 89. Its vertical ends are halves rounded to
    // even, so a button two pixels taller grows the box only at the bottom.
    in.DropDownSymbol = 6;
    EXPECT_EQ(LayOut(in).symbol, (Box{74, 6, 89, 20}));  // r(5.5) = 6, r(20.5) = 20
    in.H = 27;
    EXPECT_EQ(LayOut(in).symbol, (Box{74, 6, 89, 22}));  // r(6.5) = 6, r(21.5) = 22
}

TEST(KvLayout, APictureOfNoneKeepsItsLastPlace)
{
    LayoutInput in = Base();
    // With hasPicture false, LayOut hands back lastPicture as it was instead of an empty box.
    in.lastPicture = Box{5, 5, 9, 9};
    EXPECT_EQ(LayOut(in).picture, in.lastPicture);
}

}  // namespace
}  // namespace lv::kv
