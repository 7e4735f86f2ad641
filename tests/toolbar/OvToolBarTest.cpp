/*
 * Drives a run-mode toolbar inside an offscreen host window with real mouse events, and checks the
 * events it raises, the button it tracks, what it repaints, its chevron popup, its tool tips and
 * its property errors. Each fixture test calls load() first: it builds the property bag, creates
 * the toolbar, reads the bag, shows the host and connects the signals. Every signal appends one
 * short string to `events`, so a test compares the whole sequence at once. Buttons are 100 x 25
 * and laid out from x 0, so x 50 falls on button 1 and x 150 on button 2.
 */
#include "toolbar/OvToolBar.h"
#include "toolbar/ToolbarToolTip.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace lv;
using namespace lv::toolbar;

namespace {

// A run-mode toolbar of `count` 100 x 25 buttons without border in a host
// window, loaded from its stored properties as a container loads it.
class OvToolBarTest : public ::testing::Test {
protected:
    // `extra` is copied first, so the properties a test sets win over the defaults written here
    // only where the code checks contains().
    void load(int count, int width, OvPropertyBag extra = {})
    {
        host = std::make_unique<QWidget>();
        // The host is 40 pixels wider than the toolbar, which leaves room beside it for the mouse
        // to rest and to leave onto.
        host->resize(width + 40, 200);
        OvPropertyBag bag = extra;
        bag.write(QStringLiteral("Button_Count"), count);
        bag.write(QStringLiteral("ButtonsWidth"), 100);
        bag.write(QStringLiteral("ButtonsHeight"), 25);
        if (!bag.contains(QStringLiteral("ButtonsPerRow"))) bag.write(QStringLiteral("ButtonsPerRow"), count);
        if (!bag.contains(QStringLiteral("ButtonsMode"))) bag.write(QStringLiteral("ButtonsMode"), Style_OfficeXP);
        for (int i = 1; i <= count; ++i)
            if (!bag.contains(QStringLiteral("ButtonCaption%1").arg(i)))
                bag.write(QStringLiteral("ButtonCaption%1").arg(i), QStringLiteral("Item %1").arg(i));
        // The button count, sizes and captions take effect only in ReadProperties, so the geometry
        // set before it is just a starting size.
        tb = new OvToolBar(host.get(), true, QFont());
        tb->setGeometry(0, 0, width, 40);
        tb->ReadProperties(bag);
        // Nothing of the host lies under the chevron popup, just below the strip.
        host->resize(width + 40, tb->height());
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        // The mouse starts beside the toolbar, so the first move onto it is a move.
        QTest::mouseMove(host.get(), QPoint(host->width() - 5, 5));
        connect();
    }
    void connect()
    {
        // Each handler writes the event name and the button number; Move also writes its
        // button-state argument, so "Move1/0" is a move over button 1 with no mouse button held.
        QObject::connect(tb, &OvToolBar::MouseEnter, [this] { events << QStringLiteral("Enter"); });
        QObject::connect(tb, &OvToolBar::MouseLeave, [this] { events << QStringLiteral("Leave"); });
        QObject::connect(tb, &OvToolBar::Hover, [this](int i) { events << QStringLiteral("Hover%1").arg(i); });
        QObject::connect(tb, &OvToolBar::Click, [this](int i) { events << QStringLiteral("Click%1").arg(i); });
        QObject::connect(tb, &OvToolBar::MouseMove, [this](int i, short b, short, float, float) {
            events << QStringLiteral("Move%1/%2").arg(i).arg(b);
        });
        QObject::connect(tb, &OvToolBar::MouseDown,
                         [this](int i, short, short, float, float) { events << QStringLiteral("Down%1").arg(i); });
        QObject::connect(tb, &OvToolBar::MouseUp,
                         [this](int i, short, short, float, float) { events << QStringLiteral("Up%1").arg(i); });
    }
    // The strip is the surface the buttons are drawn on, and the widget that receives the mouse
    // events.
    QWidget* strip() const { return tb->picMain(); }

    std::unique_ptr<QWidget> host;
    OvToolBar* tb = nullptr;
    QStringList events;
};

TEST_F(OvToolBarTest, HoverPressAndReleaseRaiseTheirEventsInOrder)
{
    load(3, 400);
    QTest::mouseMove(strip(), QPoint(50, 12));
    EXPECT_EQ(tb->Button_Index(), 1);
    QTest::mouseMove(strip(), QPoint(60, 12));
    QTest::mouseClick(strip(), Qt::LeftButton, {}, QPoint(60, 12));
    // The toolbar's Enter arrives after the first Hover and Move pair, and a click gives Down, Up
    // and then Click.
    EXPECT_EQ(events, (QStringList{"Hover1", "Move1/0", "Enter", "Move1/0", "Down1", "Up1", "Click1"}));
    events.clear();
    QTest::mouseMove(strip(), QPoint(150, 12));
    EXPECT_EQ(events, (QStringList{"Hover2", "Move2/0"}));
    EXPECT_EQ(tb->Button_Index(), 2);
}

TEST_F(OvToolBarTest, HoveringRepaintsOnlyTheCellsThatChange)
{
    load(3, 400);
    QTest::mouseMove(strip(), QPoint(50, 12));
    QTest::mouseMove(strip(), QPoint(150, 12));
    const QRect changed = tb->lastRepaint().boundingRect();
    // Moving from button 1 to button 2 repaints at most those two 100-pixel cells, and nothing of
    // button 3's cell from x 201.
    EXPECT_LE(changed.width(), 2 * 100 + 2);
    EXPECT_FALSE(changed.intersects(QRect(201, 0, 100, 25)));
    EXPECT_TRUE(changed.contains(QPoint(50, 12)));
    EXPECT_TRUE(changed.contains(QPoint(150, 12)));
}

TEST_F(OvToolBarTest, SeparatorsDisabledButtonsAndTheEmptyStripAreNoButton)
{
    OvPropertyBag bag;
    bag.write(QStringLiteral("Button_Type2"), TYP_Seperator);
    bag.write(QStringLiteral("ButtonEnabled3"), false);
    load(3, 400, bag);
    // x 105 is the separator, x 215 the disabled button 3, and x 350 the empty strip beyond 300;
    // each pass starts on button 1, and moving from there onto them still raises nothing.
    for (const QPoint p : {QPoint(105, 12), QPoint(215, 12), QPoint(350, 12)}) {
        QTest::mouseMove(strip(), QPoint(50, 12));
        events.clear();
        QTest::mouseMove(strip(), p);
        QTest::mouseClick(strip(), Qt::LeftButton, {}, p);
        EXPECT_EQ(tb->Button_Index(), -1) << p.x();
        EXPECT_TRUE(events.isEmpty()) << p.x() << qPrintable(events.join(','));
    }
}

TEST_F(OvToolBarTest, OffTheButtonsPressingIsRememberedWithoutEvents)
{
    load(3, 400);
    QTest::mouseMove(strip(), QPoint(350, 12));
    ASSERT_EQ(tb->Button_Index(), -1);
    // Pressing off the buttons sets ButtonIsDown, and releasing clears it, without Down, Up or
    // Click.
    QTest::mouseDClick(strip(), Qt::LeftButton, {}, QPoint(350, 12));
    EXPECT_TRUE(tb->model().ButtonIsDown);
    QTest::mouseRelease(strip(), Qt::LeftButton, {}, QPoint(350, 12));
    EXPECT_FALSE(tb->model().ButtonIsDown);
    EXPECT_TRUE(events.filter(QRegularExpression(QStringLiteral("Click|Down|Up"))).isEmpty())
        << qPrintable(events.join(','));
}

TEST_F(OvToolBarTest, LeavingTheStripForgetsTheButtonOnce)
{
    load(3, 400);
    QTest::mouseMove(strip(), QPoint(50, 12));
    EXPECT_EQ(tb->Button_Index(), 1);
    tb->model().ButtonIsDown = true;
    events.clear();
    // x 420 lies beyond the 400-pixel toolbar inside the host; ButtonIsDown was forced on so the
    // test can see that leaving clears it.
    QTest::mouseMove(host.get(), QPoint(420, 10));
    EXPECT_EQ(tb->Button_Index(), -1);
    EXPECT_FALSE(tb->model().ButtonIsDown);
    EXPECT_EQ(events.count(QStringLiteral("Leave")), 1);
}

TEST_F(OvToolBarTest, TooNarrowAToolbarOpensItsOverflowInTheChevronPopup)
{
    OvPropertyBag bag;
    bag.write(QStringLiteral("ShowChevron"), true);
    bag.write(QStringLiteral("ButtonsPerRow_Chev"), 3);
    load(5, 300, bag);
    // 300 pixels would hold three buttons, but the chevron takes the last 12, so only buttons 1
    // and 2 stay on the strip.
    ASSERT_EQ(tb->model().ChevronItems, (QList<int>{3, 4, 5}));
    ASSERT_NE(tb->picChevron(), nullptr);
    EXPECT_FALSE(tb->picChevron()->isVisible());

    // The chevron zone: the strip's last 12 pixels, bottom ButtonsHeight rows.
    QTest::mouseMove(strip(), QPoint(295, 20));
    // Over the chevron the index is 0, which is neither a button nor the -1 of the empty strip.
    EXPECT_EQ(tb->Button_Index(), 0);
    EXPECT_TRUE(events.filter(QStringLiteral("Hover")).isEmpty());
    QTest::mousePress(strip(), Qt::LeftButton, {}, QPoint(295, 20));
    ASSERT_TRUE(tb->picChevron()->isVisible());
    EXPECT_TRUE(tb->drawingOnChevron());
    const QRect bar = QRect(tb->mapToGlobal(QPoint(0, 0)), tb->size());
    // The popup is three 100-pixel slots with 2 pixels on each side (304 wide), right-aligned with
    // the toolbar and one pixel below it.
    EXPECT_EQ(tb->picChevron()->geometry(), QRect(bar.x() + bar.width() - 304, bar.y() + bar.height() + 1, 304, 32));
    QTest::mouseRelease(tb->picMain(), Qt::LeftButton, {}, QPoint(295, 20));
    EXPECT_TRUE(events.filter(QStringLiteral("Click")).isEmpty());

    // The popup shows the three overflowing buttons in its slots.
    const QImage popup = tb->chevronSurface().buffer;
    ASSERT_EQ(popup.size(), QSize(304, 32));
    for (int slot = 0; slot < 3; ++slot) {
        bool ink = false;
        // A slot counts as drawn when any black pixel lies within its middle 80 pixels.
        for (int x = 2 + slot * 100 + 10; x < 2 + slot * 100 + 90; ++x)
            for (int y = 6; y < 29; ++y) ink = ink || popup.pixel(x, y) == qRgb(0, 0, 0);
        EXPECT_TRUE(ink) << slot;
    }
    bool emptyPast = true;
    // The pixel column past the third slot stays free of black.
    for (int y = 6; y < 29; ++y) emptyPast = emptyPast && popup.pixel(303 - 1, y) != qRgb(0, 0, 0);
    EXPECT_TRUE(emptyPast);

    // A click in slot 2 is a click on button 4.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tb->picChevron()));
    events.clear();
    // x 150 lies in the second slot, and the overflow list {3, 4, 5} maps that slot to button 4;
    // moves in the popup report 999 as their button state.
    QTest::mouseMove(tb->picChevron(), QPoint(150, 15));
    QTest::mouseClick(tb->picChevron(), Qt::LeftButton, {}, QPoint(150, 15));
    EXPECT_TRUE(events.contains(QStringLiteral("Hover4")));
    EXPECT_TRUE(events.contains(QStringLiteral("Move4/999")));
    EXPECT_TRUE(events.contains(QStringLiteral("Click4")));

    // Hovering a strip button closes the popup.
    QTest::mouseMove(strip(), QPoint(50, 12));
    EXPECT_FALSE(tb->picChevron()->isVisible());
}

TEST_F(OvToolBarTest, ARestingMouseGetsTheTooltipInTheChosenStyle)
{
    OvPropertyBag bag;
    bag.write(QStringLiteral("ButtonToolTipText1"), QStringLiteral("Opens the file menu"));
    bag.write(QStringLiteral("ButtonToolTipIcon1"), Icon_Warning);
    bag.write(QStringLiteral("TooTipStyle"), Tip_Normal);
    bag.write(QStringLiteral("ToolTipBackCol"), 0x00FFFFu);
    load(2, 300, bag);
    QTest::mouseMove(strip(), QPoint(50, 12));
    // The tip appears only after the mouse has rested, so the test waits for it instead of
    // checking right away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tb->toolTipWindow() != nullptr; }));
    const ToolTipContent c = tb->toolTipWindow()->content();
    EXPECT_EQ(c.style, Tip_Normal);
    // With no title of its own, the tip takes the button's caption.
    EXPECT_EQ(c.title, QStringLiteral("Item 1"));
    EXPECT_EQ(c.text, QStringLiteral("Opens the file menu"));
    EXPECT_EQ(c.icon, Icon_Warning);
    EXPECT_EQ(c.back, RGBv(255, 255, 0));
    // A move takes the tip away; a button without text gets none.
    QTest::mouseMove(strip(), QPoint(150, 12));
    EXPECT_EQ(tb->toolTipWindow(), nullptr);
    // Moving away closes the tip at once, but the toolbar still checks the new button; button 2
    // has no tip text, so none appears.
    EXPECT_TRUE(tb->tipPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tb->tipPending(); }));
    EXPECT_EQ(tb->toolTipWindow(), nullptr);
}

TEST(ToolbarToolTips, RectangularAndBalloonTipsLookApart)
{
    ToolTipContent c;
    c.title = QStringLiteral("&File");
    c.text = QStringLiteral("Opens the file menu");
    c.icon = Icon_Info;
    c.back = RGBv(255, 255, 0);
    c.style = Tip_Normal;
    const QImage normal = RenderToolTip(c);
    // Any style other than Tip_Normal draws a balloon.
    c.style = 0;  // a stored 0 is a balloon, as any style but 1
    const QImage balloon = RenderToolTip(c);
    EXPECT_EQ(qAlpha(normal.pixel(0, 0)), 255);
    EXPECT_EQ(normal.pixel(normal.width() / 2, normal.height() - 4), qRgb(255, 255, 0));
    // The balloon has see-through corners and room for its stem, so it is taller than the
    // rectangular tip, which is opaque at its corner.
    EXPECT_EQ(qAlpha(balloon.pixel(0, balloon.height() - 2)), 0);  // rounded corner
    EXPECT_EQ(qAlpha(balloon.pixel(balloon.width() - 3, 2)), 0);   // above the body, beside the stem
    EXPECT_GT(balloon.height(), normal.height());
}

TEST_F(OvToolBarTest, PropertyErrorsAreReportedAndChangeNothing)
{
    load(3, 400);
    // Buttons are numbered from 1, so index 0 is rejected, and an error is recorded while the
    // index stays at -1.
    tb->setProperty("Button_Index", 0);
    EXPECT_EQ(tb->ErrorNumber(), 33);
    EXPECT_EQ(tb->ErrorDescription(), QStringLiteral("Index out or range!!"));
    EXPECT_EQ(tb->Button_Index(), -1);
    tb->setProperty("Button_Index", 2);
    // A valid set clears the error number, and the per-button properties then read button 2.
    EXPECT_EQ(tb->ErrorNumber(), 0);
    EXPECT_EQ(tb->property("ButtonCaption").toString(), QStringLiteral("Item 2"));
    EXPECT_EQ(tb->property("ButtonRemove").toInt(), -1);
    QMetaObject::invokeMethod(tb, "GetButtonValue", Q_ARG(int, 99), Q_ARG(int, 1));
    EXPECT_EQ(tb->ErrorNumber(), 9);
    tb->setProperty("Appearance", 1 << 20);
    EXPECT_EQ(tb->ErrorNumber(), 6);
    // A layout property lays out again: one button a row makes three rows.
    tb->setProperty("ButtonsPerRow", 1);
    // Three buttons, one per row and 25 pixels high, give a 75-pixel toolbar.
    EXPECT_EQ(tb->height(), 75);
}

}  // namespace
