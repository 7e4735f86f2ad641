/*
 * Checks the toolbar painter pixel by pixel. A fixture builds a model with one 40 x 30 button on a
 * 60 x 30 surface. Each test sets a style, the hover or press state, runs the layout for a width
 * of 60, paints, and then reads single pixels against the light and dark shades of the colours it
 * set. Other tests cover the cached background, the chevron's popup callback, and the design-time
 * number and selection bar. The last ones cover the caption helpers: the first line's vertical
 * place, wrapping at break characters, and the ampersand access-key marker, which is compared
 * against text drawn plainly with QPainter.
 */
#include "toolbar/ToolbarColour.h"
#include "toolbar/ToolbarLayout.h"
#include "toolbar/ToolbarPainter.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <ostream>

using namespace lv::toolbar;

namespace {

// The back and button greys are equal, so their light and dark expectations coincide, and the
// tests tell border from button only by where they read a pixel.
constexpr Rgb kBack = RGBv(100, 100, 100);
constexpr Rgb kButtons = RGBv(100, 100, 100);
// Light and dark bring each channel half-way towards white or towards black:
// 127 + 128 x c / 255 and 128 x c / 255, rounded. For 100 that is 177.2 and 50.2.
constexpr QRgb kBackLight = qRgb(177, 177, 177);
constexpr QRgb kBackDark = qRgb(50, 50, 50);
constexpr QRgb kButtonsLight = qRgb(177, 177, 177);
constexpr QRgb kButtonsDark = qRgb(50, 50, 50);
// The hover colour RGB(128, 128, 255): 191.3 and 255 lit, 64.3 and 128 shaded.
constexpr QRgb kHoverLight = qRgb(191, 191, 255);
constexpr QRgb kHoverDark = qRgb(64, 64, 128);

// One button 40 x 30 at (L, T) = (0, 0) with no border, on a 60 x 30 strip,
// holding a 4 x 4 red picture in the middle and no caption.
class ToolbarPainterTest : public ::testing::Test {
protected:
    ToolbarPainterTest()
    {
        m.BackColor = kBack;
        m.ButtonsBackColor = kButtons;
        // With no border round the strip, pixel (0, 0) is the button's own top-left corner.
        m.BorderStyle = 0;
        m.ButtonsWidth = 40;
        m.ButtonsHeight = 30;
        m.ButtonsPerRow = 5;
        // -1 marks no hovered button; draw() overwrites it with its own argument anyway.
        m.Button_Index = -1;
        // The picture is one solid red, so any pixel of it reads qRgb(255, 0, 0) and its corners
        // can be found exactly.
        QImage red(4, 4, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        m.button(1).Icon = MakePicture(red);
        m.button(1).Caption.clear();
        surface.resize(QSize(60, 30));
    }
    // Each draw runs the layout again before painting, so a change made to the model between draws
    // takes effect. TheCachedBackgroundIsReusedUntilCleared paints without this pass to show what
    // the pass resets.
    void draw(int hovered = -1, bool down = false)
    {
        m.Button_Index = hovered;
        m.ButtonIsDown = down;
        RunLayout(m, 60);
        ToolbarPainter(m, QSize(60, 30)).DrawToolbar(surface);
    }
    // Reads the surface's painted image; x must lie in 0..59 and y in 0..29.
    QRgb at(int x, int y) const { return surface.buffer.pixel(x, y); }
    // Expected plain colours go through ToQColor, so they follow whatever mapping it applies to
    // model colours.
    static QRgb q(Rgb c) { return ToQColor(c).rgb(); }

    ToolbarModel m;
    Surface surface;
};

TEST_F(ToolbarPainterTest, TheBorderFollowsBorderStyle)
{
    // One button without a picture keeps the pixels read here free of anything but the strip's
    // border.
    m.Button_Count = 1;
    m.button(1).Icon = nullptr;
    m.ButtonsMode = Style_Flat;
    m.BorderStyle = BDR_InSet;
    draw();
    // Inset is dark on the top and left edges and light on the right and bottom; raised swaps
    // them, and none leaves the back colour.
    EXPECT_EQ(at(20, 0), kBackDark);
    EXPECT_EQ(at(0, 10), kBackDark);
    EXPECT_EQ(at(59, 10), kBackLight);
    EXPECT_EQ(at(20, 29), kBackLight);
    m.BorderStyle = BDR_RAISED;
    draw();
    EXPECT_EQ(at(20, 0), kBackLight);
    EXPECT_EQ(at(59, 10), kBackDark);
    m.BorderStyle = BDR_None;
    draw();
    EXPECT_EQ(at(20, 0), q(kBack));
}

TEST_F(ToolbarPainterTest, SoftButtonsAreRaisedAndPressedOnesSunkenWithThePictureMoved)
{
    m.ButtonsMode = Style_Soft;
    draw();
    EXPECT_EQ(at(10, 0), kButtonsLight);
    EXPECT_EQ(at(0, 10), kButtonsLight);
    EXPECT_EQ(at(39, 10), kButtonsDark);
    EXPECT_EQ(at(10, 29), kButtonsDark);
    EXPECT_EQ(at(3, 3), q(kBack));  // no face without a gradient
    // The picture sits at (40 - 4) / 2 = 18 and (30 - 4) / 2 = 13.
    EXPECT_EQ(at(18, 13), qRgb(255, 0, 0));
    EXPECT_EQ(at(17, 13), q(kBack));
    // Pressing sinks the frame and moves the picture one pixel right and down, from (18, 13) to
    // (19, 14), so (18, 13) then shows the back colour.
    m.button(1).Pressed = true;
    draw();
    EXPECT_EQ(at(10, 0), kButtonsDark);
    EXPECT_EQ(at(39, 10), kButtonsLight);
    EXPECT_EQ(at(18, 13), q(kBack));
    EXPECT_EQ(at(19, 14), qRgb(255, 0, 0));
}

TEST_F(ToolbarPainterTest, SolidAndWin9XSwapTheirOuterRing)
{
    m.ButtonsMode = Style_Solid;
    draw();
    // Solid draws a black outer ring on top and a button-coloured one on the right, with the light
    // and dark ring one pixel inside. Win9X swaps the outer ring's two colours.
    EXPECT_EQ(at(10, 0), qRgb(0, 0, 0));
    EXPECT_EQ(at(39, 10), q(kButtons));
    EXPECT_EQ(at(10, 1), kButtonsLight);
    EXPECT_EQ(at(38, 10), kButtonsDark);
    m.ButtonsMode = Style_Win9X;
    draw();
    EXPECT_EQ(at(10, 0), q(kButtons));
    EXPECT_EQ(at(39, 10), qRgb(0, 0, 0));
    // Pressed, Win9X and Solid paint the same image, so whole buffers are compared.
    m.button(1).Pressed = true;
    draw();
    const QImage win9x = surface.buffer.copy();
    m.ButtonsMode = Style_Solid;
    draw();
    EXPECT_EQ(surface.buffer, win9x);
}

TEST_F(ToolbarPainterTest, FlatButtonsShowAFrameOnlyWhenHovered)
{
    m.ButtonsMode = Style_Flat;
    draw();
    // Without hover no frame is drawn and row 0 shows the strip's back colour; draw(1) hovers
    // button 1.
    EXPECT_EQ(at(10, 0), q(kBack));
    draw(1);
    EXPECT_EQ(at(10, 0), kButtonsLight);
}

TEST_F(ToolbarPainterTest, OfficeXPHoverLiftsThePictureOverItsShadow)
{
    m.ButtonsMode = Style_OfficeXP;
    m.HoverColor = RGBv(128, 128, 255);
    draw();
    // Not hovered, no box is drawn.
    EXPECT_EQ(at(1, 1), q(kBack));
    draw(1);
    // The box covers columns 1..37 and rows 1..27.
    EXPECT_EQ(at(1, 1), kHoverDark);
    EXPECT_EQ(at(37, 27), kHoverDark);
    EXPECT_EQ(at(38, 10), q(kBack));
    EXPECT_EQ(at(5, 5), kHoverLight);
    // Content box 39 x 29: the picture at (18, 12), lifted to (17, 11), its
    // shadow at (19, 13).
    EXPECT_EQ(at(17, 11), qRgb(255, 0, 0));
    // The lifted picture covers columns 17..20 and rows 11..14, and the shadow covers 19..22 and
    // 13..16, so (22, 16) lies in the shadow alone and reads mid grey.
    EXPECT_EQ(at(22, 16), qRgb(128, 128, 128));
    // Held down, the box is filled with the plain hover colour and the picture stays at (18, 12),
    // so its lifted corner (17, 11) shows the hover colour.
    draw(1, true);
    EXPECT_EQ(at(5, 5), q(m.HoverColor));
    EXPECT_EQ(at(18, 12), qRgb(255, 0, 0));
    EXPECT_EQ(at(17, 11), q(m.HoverColor));
}

TEST_F(ToolbarPainterTest, DisabledButtonsShowAGreyPicture)
{
    m.ButtonsMode = Style_Flat;
    m.button(1).Enabled = false;
    draw();
    // A disabled button and a disabled toolbar both give the red picture the same grey.
    EXPECT_EQ(at(18, 13), qRgb(85, 85, 85));
    m.button(1).Enabled = true;
    m.Enabled = false;
    draw();
    EXPECT_EQ(at(18, 13), qRgb(85, 85, 85));
}

TEST_F(ToolbarPainterTest, WinXPAndPlastikRingsShowTheHoverColour)
{
    m.ButtonsGradient = Fill_Vertical;
    m.ButtonsGradientCol = RGBv(255, 255, 255);
    m.HoverColor = RGBv(0, 0, 200);
    m.button(1).Icon = nullptr;
    m.ButtonsMode = Style_WinXP;
    draw(1);
    // Hovered in WinXP, rows 1 and 2 take the hover colour and the vertical gradient begins at row
    // 3.
    EXPECT_EQ(at(10, 1), q(m.HoverColor));
    EXPECT_EQ(at(10, 2), q(m.HoverColor));
    EXPECT_EQ(at(10, 3), q(RGBv(255, 255, 255)));  // the gradient starts with ButtonsGradientCol
    draw();
    // Without hover, row 1 shows the button colour instead.
    EXPECT_EQ(at(10, 1), q(kButtons));
    m.ButtonsMode = Style_Plastik;
    draw(1);
    // In Plastik the ring at row 2 takes the hover colour, and row 14, near the middle of the
    // 30-row button, reads ButtonsGradientCol.
    EXPECT_EQ(at(10, 2), q(m.HoverColor));
    EXPECT_EQ(at(10, 14), q(RGBv(255, 255, 255)));
}

TEST_F(ToolbarPainterTest, SeparatorsAreAGrooveInTheMiddleOfTheirCell)
{
    m.Button_Count = 2;
    m.Buttons.resize(2);
    // Button 2 becomes a 10-wide separator whose cell starts at column 40, after the 40-wide
    // button. Its groove is expected as a dark column 45 and a light column 46, spanning rows
    // 2..25.
    m.button(2).Type = TYP_Seperator;
    m.ButtonsSeperatorWidth = 10;
    m.ButtonsMode = Style_Flat;
    draw();
    EXPECT_EQ(at(45, 2), kBackDark);
    EXPECT_EQ(at(46, 2), kBackLight);
    EXPECT_EQ(at(45, 25), kBackDark);
    EXPECT_EQ(at(45, 26), q(kBack));
    EXPECT_EQ(at(45, 1), q(kBack));
    // With ShowSeperator off, no groove is drawn.
    m.ShowSeperator = false;
    draw();
    EXPECT_EQ(at(45, 2), q(kBack));
}

TEST_F(ToolbarPainterTest, AGradientBackgroundHidesTheBackgroundPicture)
{
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.fill(qRgb(0, 200, 0));
    m.BackGround = MakePicture(tile);
    m.button(1).Icon = nullptr;
    m.ButtonsMode = Style_Flat;
    draw();
    // (50, 20) lies right of the only button, so it shows the tiled picture.
    EXPECT_EQ(at(50, 20), qRgb(0, 200, 0));
    EXPECT_TRUE(m.BackgroundCached);
    m.BackGradient = Fill_Vertical;
    m.BackGradientCol = RGBv(255, 255, 255);
    draw();  // the layout pass rebuilds the background
    // The vertical gradient runs from BackGradientCol on the top row to BackColor on the bottom
    // row, and the picture is no longer seen.
    EXPECT_EQ(at(50, 0), qRgb(255, 255, 255));
    EXPECT_EQ(at(50, 29), q(kBack));
}

TEST_F(ToolbarPainterTest, TheCachedBackgroundIsReusedUntilCleared)
{
    m.button(1).Icon = nullptr;
    m.ButtonsMode = Style_Flat;
    draw();
    m.BackGradient = Fill_Vertical;
    m.BackGradientCol = RGBv(255, 255, 255);
    // Painted without the layout pass, the cached plain background is reused, so the new gradient
    // does not show.
    ToolbarPainter(m, QSize(60, 30)).DrawToolbar(surface);
    EXPECT_EQ(at(50, 0), q(kBack));
    // Clearing the flag makes the next paint build the background again.
    m.BackgroundCached = false;
    ToolbarPainter(m, QSize(60, 30)).DrawToolbar(surface);
    EXPECT_EQ(at(50, 0), qRgb(255, 255, 255));
}

TEST_F(ToolbarPainterTest, TheChevronButtonShowsWhenButtonsOverflowAndOpensThePopupPressed)
{
    m.Button_Count = 3;
    m.Buttons.resize(3);
    m.ShowChevron = true;
    m.ButtonsMode = Style_Flat;
    m.ForeColor = RGBv(0, 0, 0);
    // Three 40-wide buttons do not fit in 60 pixels, and the layout moves buttons 2 and 3 into
    // ChevronItems.
    RunLayout(m, 60);
    ASSERT_EQ(m.ChevronItems, (QList<int>{2, 3}));
    int opened = 0;
    // Index 0 held down stands for the chevron pressed. Painting then calls the popup callback
    // once and leaves BackgroundCached false.
    m.Button_Index = 0;
    m.ButtonIsDown = true;
    ToolbarPainter(m, QSize(60, 30), [&] { ++opened; }).DrawToolbar(surface);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(m.BackgroundCached);
    // Any pixel in columns 48..57 whose red is below 60 counts as ink, showing that the chevron's
    // mark was drawn.
    bool ink = false;
    for (int x = 48; x < 58; ++x)
        for (int y = 0; y < 30; ++y) ink = ink || qRed(at(x, y)) < 60;
    EXPECT_TRUE(ink);
}

TEST_F(ToolbarPainterTest, AtDesignTimeButtonsShowTheirNumberAndTheSelectionBar)
{
    // runMode false puts the model in design mode.
    m.runMode = false;
    m.ForeColor = RGBv(0, 0, 0);
    m.button(1).Icon = nullptr;
    m.ButtonsMode = Style_Flat;
    draw(1);
    // Hovered in flat mode draws the frame; the bar lies inside it.
    for (int x = 1; x <= 37; ++x) EXPECT_EQ(at(x, 2), qRgb(0, 0, 0)) << x;
    EXPECT_NE(at(38, 2), qRgb(0, 0, 0));
    m.ButtonsMode = Style_Soft;
    draw(1);
    // In soft mode, row 2 is not black at column 30.
    EXPECT_NE(at(30, 2), qRgb(0, 0, 0));
    // The button's number is sought as black pixels in columns 0..9, rows 4..19.
    bool number = false;
    for (int x = 0; x < 10; ++x)
        for (int y = 4; y < 20; ++y) number = number || at(x, y) == qRgb(0, 0, 0);
    EXPECT_TRUE(number);
}

TEST(ToolbarCaptions, TheFirstLineIsCentredWithItsShift)
{
    // Unshifted, one 13-high line in a 40-high box starts at (40 - 13) / 2 = 13.5, which rounds to
    // 14. The shifted cases land at 7 and at 10 + 20.
    EXPECT_EQ(CaptionTop(0, 40, 1, 0, 13), 14);  // 13.5 rounds to even
    EXPECT_EQ(CaptionTop(0, 40, 1, 1, 13), 7);
    EXPECT_EQ(CaptionTop(10, 40, 1, -1, 13), 10 + 20);
}

// One wrapping case: the caption, the width limit in the measure's units, and the lines expected.
struct Wrap {
    const char* name;
    const char* text;
    int limit;
    QStringList lines;
};
// Makes gtest show a case by its name rather than by its bytes.
void PrintTo(const Wrap& c, std::ostream* os) { *os << c.name; }
class WrapTest : public ::testing::TestWithParam<Wrap> {};

TEST_P(WrapTest, CaptionsWrapAtTheLastBreakBeforeTheLimit)
{
    // Each character measures one unit, so the limit counts characters.
    const auto unit = [](const QString& s) { return int(s.size()); };
    EXPECT_EQ(WrapCaption(QString::fromLatin1(GetParam().text), GetParam().limit, unit), GetParam().lines);
}

// Without a break, "abcdefgh" at a limit of 4 is cut into pieces of 3, 3 and 2 characters. A
// hyphen starts the next line rather than ending this one. Line breaks are dropped, and an empty
// caption gives an empty list.
INSTANTIATE_TEST_SUITE_P(Table, WrapTest,
                         ::testing::Values(Wrap{"AtABlank", "Hello World", 7, {"Hello", "World"}},
                                           Wrap{"NoBreakCutsWhereItMust", "abcdefgh", 4, {"abc", "def", "gh"}},
                                           Wrap{"AHyphenBeginsTheNextLine", "Step-by-step", 9, {"Step-by", "-step"}},
                                           Wrap{"ShortStaysWhole", "Step 1", 10, {"Step 1"}},
                                           Wrap{"BlanksAreKeptOnAWholeLine", " ab ", 10, {" ab "}},
                                           Wrap{"LineBreaksAreRemoved", "ab\r\ncd", 10, {"abcd"}},
                                           Wrap{"EmptyHasNoLines", "", 10, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToolbarCaptions, EverythingButLettersAndUnderscoreBreaks)
{
    // The accented letter is expected to break, like a blank, a digit or punctuation.
    for (QChar c : QStringLiteral(" 1-.&\u00e9")) EXPECT_TRUE(IsBreakChar(c)) << int(c.unicode());
    for (QChar c : QStringLiteral("aZ_")) EXPECT_FALSE(IsBreakChar(c)) << int(c.unicode());
}

}  // namespace

namespace {

// A caption drawn by the toolbar against the same text drawn plainly.
QImage Caption(const QString& text, bool throughToolbar)
{
    // Both paths draw on the same white 120 x 30 image with the same font, so equal images mean
    // the same glyphs were drawn at the same place.
    QImage img(120, 30, QImage::Format_RGB32);
    img.fill(Qt::white);
    ToolbarModel m;
    m.Font = QFont(QStringLiteral("Tahoma"), 9);
    QPainter p(&img);
    if (throughToolbar) {
        ToolbarPainter(m, img.size()).DrawCaption(p, text, 0, 0, 120, 30, true, 0);
    } else {
        p.setFont(m.Font);
        p.setPen(Qt::black);
        // The plain path places one unshifted line with CaptionTop, matching the box that
        // DrawCaption is given.
        const int top = CaptionTop(0, 30, 1, 0, QFontMetrics(m.Font, &img).height());
        p.drawText(QRect(0, top, 120, 30 - top), Qt::AlignHCenter | Qt::AlignTop, text);
    }
    return img;
}

TEST(ToolbarCaptions, AnAmpersandMarksTheAccessKeyAndTwoShowOne)
{
    // A doubled ampersand draws as one literal ampersand.
    EXPECT_EQ(Caption(QStringLiteral("A && B"), true), Caption(QStringLiteral("A & B"), false));
    const QImage file = Caption(QStringLiteral("&File"), true);
    const QImage plain = Caption(QStringLiteral("File"), false);
    // A single ampersand changes the drawing of "File", yet differs from drawing "&File" as plain
    // text.
    EXPECT_NE(file, plain);                                    // the F is underlined
    EXPECT_NE(Caption(QStringLiteral("&File"), false), file);  // and the ampersand not shown
}

}  // namespace
