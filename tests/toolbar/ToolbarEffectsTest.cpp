/*
 * Checks the toolbar's drawing helpers on their own: colour blending and translation, gradient
 * fills in each direction, grey pictures and bitmap tiling. Each test paints onto a small RGB32
 * canvas filled with kUnder, so a pixel a helper leaves alone is easy to spot, and then reads
 * pixels at chosen coordinates. Colours are built with RGBv, and the checks show that red sits in
 * the low byte of those values.
 */
#include "toolbar/ToolbarEffects.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <gtest/gtest.h>

using namespace lv::toolbar;

namespace {

// A fill that none of the tests paint, so finding it means a pixel was left untouched.
constexpr QRgb kUnder = 0xFF0A0B0C;

QImage Canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kUnder);
    return img;
}

// Reads only the red channel, which carries the whole gradient in these tests.
int Red(const QImage& img, int x, int y) { return qRed(img.pixel(x, y)); }

TEST(ToolbarColours, BlendHalfWayTowardsWhiteAndBlack)
{
    // Halfway from 100 to 255 is 177.5 and the expected value is 177; halfway from 255 to 0 is
    // 127.5, and Dark below expects 128 for it.
    EXPECT_EQ(Light(RGBv(100, 100, 100)), RGBv(177, 177, 177));
    EXPECT_EQ(Dark(RGBv(100, 100, 100)), RGBv(50, 50, 50));
    EXPECT_EQ(Light(RGBv(128, 128, 255)), RGBv(191, 191, 255));
    EXPECT_EQ(Dark(RGBv(128, 128, 255)), RGBv(64, 64, 128));
    // A system colour blends from its current value; garbage is black.
    EXPECT_EQ(TranslateOleColor(0x8000000F), FromQColor(QGuiApplication::palette().color(QPalette::Button)));
    EXPECT_EQ(TranslateOleColor(0x8000FFFF), 0u);
}

TEST(ToolbarGradient, HorizontalStepsTruncateTowardZero)
{
    QImage img = Canvas(5, 2);
    {
        QPainter p(&img);
        // Five columns from 0 to 255: the steps 63.75, 127.5 and 191.25 truncate to 63, 127 and
        // 191.
        PaintGradientDib(p, 0, 0, 5, 2, RGBv(0, 0, 0), RGBv(255, 0, 0), Fill_Horizontal);
    }
    const int up[] = {0, 63, 127, 191, 255};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Red(img, x, 1), up[x]) << x;
    {
        QPainter p(&img);
        // Downward the steps are -63.75, -127.5 and -191.25; truncated toward zero they become
        // -63, -127 and -191, which gives 192, 128 and 64.
        PaintGradientDib(p, 0, 0, 5, 2, RGBv(255, 0, 0), RGBv(0, 0, 0), Fill_Horizontal);
    }
    const int down[] = {255, 192, 128, 64, 0};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Red(img, x, 0), down[x]) << x;
}

TEST(ToolbarGradient, OneColumnIsHalfOfEachColour)
{
    QImage img = Canvas(1, 3);
    QPainter p(&img);
    // A single column halves each colour and adds the halves: 1 / 2 = 0 and 255 / 2 = 127, so the
    // result is 127 and not the mean 128.
    FillGradientArea(p, 0, 0, 1, 3, RGBv(1, 1, 1), RGBv(255, 255, 255), Fill_Horizontal);
    p.end();
    EXPECT_EQ(img.pixel(0, 2), qRgb(127, 127, 127));
}

TEST(ToolbarGradient, NoneAndEqualColours)
{
    QImage img = Canvas(6, 6);
    QPainter p(&img);
    // Fill_None leaves the area as it was.
    FillGradientArea(p, 1, 1, 4, 4, 0x0000FF, 0x0000FF, Fill_None);
    EXPECT_EQ(img.pixel(2, 2), kUnder);
    // With equal colours the whole area is one flat colour; 0x0000FF comes out as pure red.
    FillGradientArea(p, 1, 1, 4, 4, 0x0000FF, 0x0000FF, Fill_DownwardDiagonal);
    p.end();
    EXPECT_EQ(img.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(4, 4), qRgb(255, 0, 0));
    // The area (1, 1, 4, 4) covers x and y from 1 to 4, so (5, 4) and (4, 5) lie just outside it.
    EXPECT_EQ(img.pixel(5, 4), kUnder);
    EXPECT_EQ(img.pixel(4, 5), kUnder);
    EXPECT_EQ(img.pixel(0, 0), kUnder);
}

TEST(ToolbarGradient, VerticalMiddleOutMeetsInTheMiddleRow)
{
    QImage img = Canvas(2, 10);
    QPainter p(&img);
    // From the second colour (red 200) at the edges to the first (red 0) in the middle.
    FillGradientArea(p, 0, 0, 2, 10, RGBv(0, 0, 0), RGBv(200, 0, 0), Fill_VerticalMiddleOut);
    p.end();
    EXPECT_EQ(Red(img, 0, 0), 200);
    EXPECT_EQ(Red(img, 0, 4), 0);
    EXPECT_EQ(Red(img, 1, 9), 200);
    EXPECT_LT(Red(img, 0, 2), 200);
    EXPECT_GT(Red(img, 0, 2), 0);
}

TEST(ToolbarGradient, DiagonalsRunCornerToCorner)
{
    QImage down = Canvas(3, 2);
    QImage up = Canvas(3, 2);
    {
        QPainter p(&down);
        // Downward, pixel (x, y) takes col(x + y); upward mirrors the rows, so row 1 of up matches
        // row 0 of down.
        PaintGradientDib(p, 0, 0, 3, 2, RGBv(0, 0, 0), RGBv(150, 0, 0), Fill_DownwardDiagonal);
        QPainter q(&up);
        PaintGradientDib(q, 0, 0, 3, 2, RGBv(0, 0, 0), RGBv(150, 0, 0), Fill_UpwardDiagonal);
    }
    // n = 3: col(i) = 50 * i.
    const int topDown[] = {0, 50, 100}, bottomDown[] = {50, 100, 150};
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(Red(down, x, 0), topDown[x]);
        EXPECT_EQ(Red(down, x, 1), bottomDown[x]);
        EXPECT_EQ(Red(up, x, 1), topDown[x]);
        EXPECT_EQ(Red(up, x, 0), bottomDown[x]);
    }
}

TEST(ToolbarGradient, AnUnknownDirectionPaintsBlack)
{
    QImage img = Canvas(3, 3);
    QPainter p(&img);
    // 9 is not one of the fill directions.
    FillGradientArea(p, 0, 0, 3, 3, RGBv(1, 2, 3), RGBv(4, 5, 6), 9);
    p.end();
    EXPECT_EQ(img.pixel(1, 1), qRgb(0, 0, 0));
}

TEST(ToolbarPictures, GreyIsTheMeanOfTheThreeChannels)
{
    QImage bmp(3, 2, QImage::Format_RGB32);
    bmp.fill(qRgb(31, 20, 10));
    QImage img = Canvas(8, 8);
    QPainter p(&img);
    // The first paint covers x 1 to 3 and y 1 to 2; the stretched copy at (1, 4) covers x 1 to 6
    // and y 4 to 7.
    EXPECT_TRUE(PaintGrayScale(p, MakePicture(bmp), 1, 1));
    EXPECT_TRUE(PaintGrayScale(p, MakePicture(bmp), 1, 4, 6, 4));
    // Both an empty image and a null picture report failure.
    EXPECT_FALSE(PaintGrayScale(p, MakePicture(QImage()), 0, 0));
    EXPECT_FALSE(PaintGrayScale(p, nullptr, 0, 0));
    p.end();
    EXPECT_EQ(img.pixel(1, 1), qRgb(20, 20, 20));
    EXPECT_EQ(img.pixel(3, 2), qRgb(20, 20, 20));
    EXPECT_EQ(img.pixel(4, 1), kUnder);
    EXPECT_EQ(img.pixel(6, 7), qRgb(20, 20, 20));  // stretched to 6 x 4
}

TEST(ToolbarPictures, AGreyIconKeepsWhatIsBelowItsTransparentParts)
{
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    icon.setPixel(1, 1, qRgba(90, 60, 30, 255));
    QImage img = Canvas(4, 4);
    QPainter p(&img);
    // The one opaque pixel (90, 60, 30) greys to 180 / 3 = 60, and the transparent rest shows
    // kUnder.
    EXPECT_TRUE(PaintGrayScale(p, MakePicture(icon), 0, 0));
    p.end();
    EXPECT_EQ(img.pixel(1, 1), qRgb(60, 60, 60));
    EXPECT_EQ(img.pixel(0, 0), kUnder);
}

TEST(ToolbarPictures, ABitmapTilesFromTheAreasCorner)
{
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.setPixel(0, 0, qRgb(255, 0, 0));
    tile.setPixel(1, 0, qRgb(0, 255, 0));
    tile.setPixel(0, 1, qRgb(0, 0, 255));
    tile.setPixel(1, 1, qRgb(255, 255, 255));
    QImage img = Canvas(8, 8);
    QPainter p(&img);
    // The area runs from (1, 1) to (6, 6), and tiles start at its corner: (3, 3) and (5, 5) are
    // both an even distance from (1, 1), so both take the tile's red corner.
    TileBitmap(MakePicture(tile), p, 1, 1, 6, 6);
    QImage icon(2, 2, QImage::Format_ARGB32);
    icon.fill(qRgba(1, 2, 3, 255));
    // The ARGB image is an icon, and it leaves the area untouched, even at (0, 7), where a single
    // copy at the corner would land.
    TileBitmap(MakePicture(icon), p, 0, 6, 8, 8);
    p.end();
    EXPECT_EQ(img.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(2, 1), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(6, 6), kUnder);  // right and bottom exclusive
    EXPECT_EQ(img.pixel(0, 7), kUnder);  // icons are not tiled
}

}  // namespace
