#include "loading/Mtn17LoadingWindow.h"
#include "loading/LoadingWindow.h"

#include "platform/Twips.h"
#include "support/Pixels.h"
#include "LoadingSupport.h"
#include "support/ProgramFixture.h"
#include "ui/WindowSupport.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <functional>
#include <gtest/gtest.h>

using namespace lv;
using namespace lv::test;

namespace {

struct LoadingLook {
    const char* name;
    std::function<LoadingWindowBase*(const Session&)> make;
    QRgb heading;
};

class LoadingLookTest : public lv::test::OwnSessionFixture, public ::testing::WithParamInterface<LoadingLook> {};

// What the loading windows draw, read from their pixels: the heading in its
// window's colour (blue is &H00C00000, red being the low byte), the picture,
// the separators, the rule, the band behind the index row and the two frames.
TEST_P(LoadingLookTest, DrawsItsHeadingPictureRulesBandAndFrames)
{
    std::unique_ptr<LoadingWindowBase> w(GetParam().make(session()));
    const QImage img = w->grab().toImage();
    const auto at = [&](double xTwips, double yTwips) {
        return img.pixel(TwipsToPixels(xTwips), TwipsToPixels(yTwips));
    };
    const QRgb ground = w->palette().color(QPalette::Base).rgb();

    const QRect heading = w->Label4->geometry();
    EXPECT_EQ(StrongestInk(img, heading, CommonestColour(img, heading)), GetParam().heading);

    EXPECT_TRUE(InkBounds(img, w->Picture1->geometry(), [&](QRgb c) { return c != ground; }));

    // The rule under the network frame, along its length.
    const QRgb grey = OleColor(0x80000011).rgb();
    for (double x : {400, 3000, 5600}) EXPECT_EQ(at(x, 3120), grey) << x;

    // The separators between the columns of options, inside the frame.
    const QRgb shadow = OleColor(0x80000010).rgb();
    const QPoint frame = w->Frame1->pos();
    for (double x : {1440, 3480})
        for (double y : {400, 700, 1050})
            EXPECT_EQ(img.pixel(frame + TwipsRect(x, y, 15, 15).topLeft()), shadow) << x << "," << y;

    // The band behind the index row, right of the index box.
    EXPECT_EQ(at(5300, 3900), OleColor(0x8000000B).rgb());

    // Both frames: three pixels of window text all round.
    const QRgb frameColour = OleColor(0x80000008).rgb();
    for (const QRect& r : {TwipsRect(360, 3600, 5295, 1815), TwipsRect(360, 5400, 5295, 855)}) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(img.pixel(r.left() + i, r.center().y()), frameColour);
            EXPECT_EQ(img.pixel(r.right() - i, r.center().y()), frameColour);
            EXPECT_EQ(img.pixel(r.center().x(), r.top() + i), frameColour);
            EXPECT_EQ(img.pixel(r.center().x(), r.bottom() - i), frameColour);
        }
        EXPECT_NE(img.pixel(r.left() + 3, r.center().y()), frameColour);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LoadingLookTest,
    ::testing::Values(LoadingLook{"MainLoadingWindow", [](const Session& s) { return new LoadingWindow(s); },
                                  qRgb(0, 0, 192)},
                      LoadingLook{"SeventeenDigitWindow", [](const Session& s) { return new Mtn17LoadingWindow(s); },
                                  qRgb(255, 128, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
