// Every window opens whole on the screen it is given: never larger than the
// free area, never past an edge, at 100 % and at 150 %.
#include "ProgramWindows.h"

#include "app/MainWindow.h"
#include "app/SplashScreen.h"
#include "ui/WindowSupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace lv::test {
namespace {

std::string rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class WindowOnScreen : public ProgramWindowsFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(WindowOnScreen, OpensWholeInsideTheFreeArea)
{
    WindowNamed(GetParam()).open([&](QWidget* window) {
        const QRect avail = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(avail.contains(frame)) << "window " << rectText(frame) << " on " << rectText(avail);
    });
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowOnScreen,
                         ::testing::Values("Agreement", "Splash", "Login", "MainWindow", "MainWindowRestored",
                                           "Loading", "Loading17", "Printing", "Reprinting", "CompanySettings",
                                           "FlushPrinted", "NewStaff", "StaffList", "BatchList", "About", "Extractor"),
                         [](const auto& info) { return std::string(info.param); });

class CountersInSight : public ProgramWindowsFixture, public ::testing::WithParamInterface<const char*> {};

// Whatever the screen, the twelve counters lie whole inside the main window
// and on the screen, maximised or not.
TEST_P(CountersInSight, EveryCounterLiesWholeInsideTheWindow)
{
    WindowNamed(GetParam()).open([&](QWidget* window) {
        const QRect avail = window->screen()->availableGeometry();
        const QRect client = window->geometry();
        int counters = 0;
        for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
            for (QLabel* l : frame->findChildren<QLabel*>()) {
                const QRect r(l->mapToGlobal(QPoint()), l->size());
                EXPECT_TRUE(client.contains(r))
                    << l->objectName().toStdString() << " " << rectText(r) << " outside " << rectText(client);
                EXPECT_TRUE(avail.contains(r)) << l->objectName().toStdString() << " off the screen";
                ++counters;
            }
        }
        EXPECT_EQ(counters, 24);  // twelve numbers, twelve captions
    });
}

INSTANTIATE_TEST_SUITE_P(MainWindow, CountersInSight, ::testing::Values("MainWindow", "MainWindowRestored"),
                         [](const auto& info) { return std::string(info.param); });

class ScreenFit : public ProgramWindowsFixture {};

// The splash draws its own border: on the window's very last pixels, at any scale.
TEST_F(ScreenFit, TheSplashBorderIsItsOutermostPixels)
{
    WindowNamed("Splash").open([&](QWidget* window) {
        const QImage img = window->grab().toImage();
        const QRgb border = SplashScreen::BorderColour().rgb();
        const int w = img.width(), h = img.height();
        for (const QPoint p : {QPoint(w / 2, 0), QPoint(w / 2, h - 1), QPoint(0, h / 2), QPoint(w - 1, h / 2),
                               QPoint(w - 1, h - 1), QPoint(w - 1, 3 * h / 4), QPoint(3 * w / 4, h - 1)})
            EXPECT_EQ(img.pixel(p) | 0xff000000u, border | 0xff000000u)
                << "at " << p.x() << "," << p.y() << " of " << w << "x" << h;
        // Just inside it, the white of the client area.
        EXPECT_EQ(img.pixel(w - 1 - std::max(1, int(img.devicePixelRatio())), h - 8) | 0xff000000u, 0xffffffffu);
    });
}

// A window made larger than the screen is shrunk to it and moved onto it.
TEST_F(ScreenFit, AWindowLargerThanTheScreenShrinksToIt)
{
    QWidget w;
    w.resize(5000, 4000);
    w.move(-300, 2000);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    const QRect avail = w.screen()->availableGeometry();
    EXPECT_TRUE(avail.contains(w.frameGeometry())) << rectText(w.frameGeometry()) << " on " << rectText(avail);
}

}  // namespace
}  // namespace lv::test
