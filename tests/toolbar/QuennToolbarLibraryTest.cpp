// The built QuennToolbar library as a container uses it: loaded from its
// file, reached only through its interfaces, its properties and methods by
// name and its signals by signature. No copy of the control is linked in.
#include "support/ProgramFixture.h"

#include "toolbar/OvToolBarInterface.h"

#include <QApplication>
#include <QPainter>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <ostream>

using namespace lv;

namespace {

// Every test starts from a freshly loaded plugin: SetUp loads the library file, casts its root
// object to OvToolBarFactory, and the tests create each toolbar through that factory. From then on
// they reach the control only by its interfaces, by property and method names and by signal
// signatures. An ASSERT inside SetUp stops the test before its body runs when the factory cannot
// be reached.
class QuennToolbarLibrary : public test::ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The library is found through the QUENN_TOOLBAR_LIBRARY macro, so the test runs against
        // the built file and not against sources compiled into it.
        QPluginLoader loader(QStringLiteral(QUENN_TOOLBAR_LIBRARY));
        // instance() gives null when loading fails, and qobject_cast gives null when the root
        // object lacks the factory interface; errorString then explains the first case.
        factory = qobject_cast<OvToolBarFactory*>(loader.instance());
        ASSERT_NE(factory, nullptr) << loader.errorString();
    }

    // Null when the widget does not implement OvToolBarControl; the tests assert this before they
    // call through it.
    static OvToolBarControl* control(QWidget* toolbar) { return qobject_cast<OvToolBarControl*>(toolbar); }
    // The child named picMain is the widget that mouse events are sent to; findChild searches all
    // descendants and returns null if there is no such child.
    static QWidget* strip(QWidget* toolbar) { return toolbar->findChild<QWidget*>(QStringLiteral("picMain")); }
    // The chevron popup floats as a window of its own.
    static QWidget* popup()
    {
        // Scans every top-level widget by object name and returns null when none matches, which is
        // how the mode test tells that only run mode builds a popup.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("picChevron")) return w;
        return nullptr;
    }
    // Fills an empty bag the way a container does when it stores the control, so its entries are
    // exactly what the control chose to write.
    static OvPropertyBag saved(QWidget* toolbar)
    {
        OvPropertyBag bag;
        control(toolbar)->WriteProperties(bag);
        return bag;
    }
    // Five buttons of 100 x 25 in one row without a border: on 300 pixels
    // buttons 3 to 5 overflow into the chevron popup.
    static OvPropertyBag fiveButtons()
    {
        OvPropertyBag bag;
        bag.write(QStringLiteral("Button_Count"), 5);
        bag.write(QStringLiteral("ButtonsWidth"), 100);
        bag.write(QStringLiteral("ButtonsHeight"), 25);
        bag.write(QStringLiteral("ButtonsPerRow"), 5);
        bag.write(QStringLiteral("ButtonsMode"), 4);
        bag.write(QStringLiteral("ShowChevron"), true);
        // Per-button keys carry the one-based button number as a suffix, so these five keys name
        // buttons 1 to 5.
        for (int i = 1; i <= 5; ++i)
            bag.write(QStringLiteral("ButtonCaption%1").arg(i), QStringLiteral("Item %1").arg(i));
        return bag;
    }

    // Null until SetUp has loaded the library; a test body only runs once it is set.
    OvToolBarFactory* factory = nullptr;
};

// Every key either bag holds, but the one named, must be in both with equal values.
void ExpectSameEntries(const OvPropertyBag& a, const OvPropertyBag& b, const QString& except = {})
{
    // Takes every key of a, then only those keys of b that a lacks, so each key is checked once
    // even when it is in both bags.
    QStringList keys;
    for (const auto& e : a.entries()) keys << e.first;
    for (const auto& e : b.entries())
        if (!a.contains(e.first)) keys << e.first;
    for (const QString& k : keys) {
        if (k.compare(except, Qt::CaseInsensitive) == 0) continue;
        // The message says which bag holds the key, so a missing entry can be told apart from a
        // differing value.
        EXPECT_TRUE(a.contains(k) && b.contains(k) && a.read(k) == b.read(k))
            << k.toStdString() << (a.contains(k) ? " in the first" : " not in the first")
            << (b.contains(k) ? ", in the second" : ", not in the second");
    }
}

// ---- PaintGrayScale ----

TEST_F(QuennToolbarLibrary, AContainerPaintsAGreyPictureThroughTheControl)
{
    QWidget host;
    // An empty bag in run mode: this test needs only a control, not any particular settings.
    QWidget* tb = factory->ReadOvToolBar(OvPropertyBag(), &host, true);
    ASSERT_NE(tb, nullptr);
    // The grey of (31, 20, 10) is the mean of its channels, 61 / 3, which truncates to 20; the
    // checks below expect that value.
    QImage bmp(3, 2, QImage::Format_RGB32);
    bmp.fill(qRgb(31, 20, 10));
    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter p(&target);

    // By name, as the methods of the control are called, with the default size...
    bool painted = false;
    // The ASSERT checks that the call by name reached a method of that signature; painted then
    // holds the method's own result.
    ASSERT_TRUE(QMetaObject::invokeMethod(tb, "PaintGrayScale", Q_RETURN_ARG(bool, painted), Q_ARG(QPainter*, &p),
                                          Q_ARG(QImage, bmp), Q_ARG(int, 1), Q_ARG(int, 1)));
    EXPECT_TRUE(painted);
    // ...and through the control's interface, stretched.
    ASSERT_NE(control(tb), nullptr);
    // Stretched to 6 x 4 at (4, 4), the picture covers x 4 to 9 and y 4 to 7, so pixel (9, 7)
    // turns grey.
    EXPECT_TRUE(control(tb)->PaintGrayScale(&p, bmp, 4, 4, 6, 4));
    EXPECT_FALSE(control(tb)->PaintGrayScale(&p, QImage(), 0, 0));
    EXPECT_FALSE(control(tb)->PaintGrayScale(nullptr, bmp, 0, 0));
    EXPECT_FALSE(control(tb)->PaintGrayScale(&p, bmp, 0, 0, 100000, 100000));  // no memory for the stretch
    p.end();
    // The painter has ended and no longer paints on the target, so the call reports failure.
    EXPECT_FALSE(control(tb)->PaintGrayScale(&p, bmp, 0, 0));  // a painter that paints nothing

    // The default-size paint at (1, 1) covers x 1 to 3 and y 1 to 2: (3, 2) lies inside it, while
    // (4, 1) is beside it and above the stretched copy, so it stays white.
    EXPECT_EQ(target.pixel(1, 1), qRgb(20, 20, 20));
    EXPECT_EQ(target.pixel(3, 2), qRgb(20, 20, 20));
    EXPECT_EQ(target.pixel(4, 1), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(9, 7), qRgb(20, 20, 20));
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255));

    // An icon's transparent parts keep what is below.
    QImage icon(2, 2, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    // The only opaque pixel, (90, 60, 30), has a mean of 180 / 3 = 60.
    icon.setPixel(0, 0, qRgba(90, 60, 30, 255));
    QPainter q(&target);
    // Drawn at (0, 8), the 2 x 2 icon covers (0..1, 8..9), a corner the earlier paints left white.
    EXPECT_TRUE(control(tb)->PaintGrayScale(&q, icon, 0, 8));
    q.end();
    EXPECT_EQ(target.pixel(0, 8), qRgb(60, 60, 60));
    EXPECT_EQ(target.pixel(1, 9), qRgb(255, 255, 255));
}

// ---- saving, new instances, design time ----

TEST_F(QuennToolbarLibrary, WhatAContainerSavesLoadsBackWithEveryProperty)
{
    QWidget form;
    // A design-time instance, as a form designer creates one, before any property is put.
    QWidget* designed = factory->InitOvToolBar(&form, false);
    ASSERT_NE(designed, nullptr);
    // As a designer's property sheet puts them: the look first, since its
    // preset overwrites the colours.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(qRgb(200, 100, 50));
    QImage icon(5, 5, QImage::Format_ARGB32);
    icon.fill(qRgba(10, 200, 30, 128));
    const QList<QPair<const char*, QVariant>> puts{
        {"ButtonsMode", 6},
        {"Appearance", 1},
        {"BackColor", 0xC0C0C0u},
        {"BorderStyle", 2},
        {"Enabled", false},
        {"Font", QFont(QStringLiteral("Trebuchet MS"), 11, QFont::Bold)},
        {"ForeColor", 0x0000FFu},
        {"ButtonsPerRow_Chev", 2},
        {"ShowChevron", true},
        {"ButtonsHeight", 30},
        {"ButtonsPerRow", 4},
        {"ButtonsWidth", 90},
        {"ButtonsSeperatorWidth", 8},
        {"BackGround", picture},
        {"HoverColor", 0x00FF00u},
        {"ToolTipBackCol", 0x00FFFFu},
        {"ToolTipForeCol", 0x800000u},
        {"TooTipStyle", 1},
        {"BackGradient", 4},
        {"BackGradientCol", 0x123456u},
        {"ShowSeperator", false},
        {"ButtonsBackColor", 0xABCDEFu},
        {"ButtonsGradientCol", 0x654321u},
        {"ButtonsGradient", 5},
        {"Button_Count", 4},
    };
    // ErrorNumber is read after every put, so a value the control refuses fails under its own
    // name.
    for (const auto& [name, value] : puts) {
        ASSERT_TRUE(designed->setProperty(name, value)) << name;
        ASSERT_EQ(designed->property("ErrorNumber").toInt(), 0) << name;
    }
    // Button 2 edited through the selection, the others through SetButtonValue.
    ASSERT_TRUE(designed->setProperty("Button_Index", 2));
    designed->setProperty("ButtonCaption", QString());
    designed->setProperty("ButtonToolTip", QStringLiteral("Second"));
    designed->setProperty("ButtonToolTipIcon", 3);
    designed->setProperty("ButtonEnabled", false);
    designed->setProperty("ButtonPressed", true);
    designed->setProperty("ButtonIconAllignment", 1);
    designed->setProperty("Button_Type", 1);
    designed->setProperty("ButtonIcon", icon);
    // Property numbers count along the button property enumeration: as the mode test shows, 1
    // reads the caption and 7 the tooltip icon.
    auto setButton = [&](int index, int property, const QVariant& value) {
        ASSERT_TRUE(QMetaObject::invokeMethod(designed, "SetButtonValue", Q_ARG(int, index), Q_ARG(int, property),
                                              Q_ARG(QVariant, value)));
        ASSERT_EQ(designed->property("ErrorNumber").toInt(), 0);
    };
    setButton(1, 1, QStringLiteral("&File"));
    setButton(1, 3, picture);
    setButton(3, 7, 0);
    setButton(4, 4, 2);
    setButton(4, 6, QStringLiteral("Fourth"));

    // The saved bag goes back into two new instances, one at design time and one at run time.
    const OvPropertyBag bag = saved(designed);
    EXPECT_EQ(bag.read(QStringLiteral("Button_Index")).toInt(), 2);  // the selection is saved...
    for (const bool run : {false, true}) {
        QWidget other;
        QWidget* loaded = factory->ReadOvToolBar(bag, &other, run);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->property("Button_Index").toInt(), run ? -1 : 1);  // ...but a load does not restore it
        // Button_Index is left out because the loaded control's selection differs from the one
        // saved.
        ExpectSameEntries(saved(loaded), bag, QStringLiteral("Button_Index"));
        // Each property put above must read back on the loaded control exactly as on the designed
        // one.
        for (const auto& [name, value] : puts) EXPECT_EQ(loaded->property(name), designed->property(name)) << name;
        // Buttons 1 to 4 and button properties 0 to 7 are compared pairwise through GetButtonValue
        // on both controls.
        for (int i = 1; i <= 4; ++i)
            for (int property = 0; property <= 7; ++property) {
                QVariant mine, theirs;
                QMetaObject::invokeMethod(loaded, "GetButtonValue", Q_RETURN_ARG(QVariant, mine), Q_ARG(int, i),
                                          Q_ARG(int, property));
                QMetaObject::invokeMethod(designed, "GetButtonValue", Q_RETURN_ARG(QVariant, theirs), Q_ARG(int, i),
                                          Q_ARG(int, property));
                EXPECT_EQ(mine, theirs) << "button " << i << " property " << property;
            }
    }

    // Saving again into the container's bag drops what went back to its default.
    OvPropertyBag kept = bag;
    // ShowSeperator had been put to false, so putting it back to true returns it to its default,
    // and the entry is removed from the bag rather than left stale.
    designed->setProperty("ShowSeperator", true);
    control(designed)->WriteProperties(kept);
    EXPECT_FALSE(kept.contains(QStringLiteral("ShowSeperator")));
    // After that removal, the reused bag holds the same entries as a bag saved from scratch.
    ExpectSameEntries(kept, saved(designed));
}

// One way a container can create the control: from a stored bag or as a new instance, at run time
// or at design time.
struct ModeCase {
    const char* name;
    // True when the control is made for run mode, false for design time.
    bool runMode;
    // True when the control is read from the fiveButtons bag; false when it is created as a new
    // instance.
    bool stored;
    int buttonIndex;  // after creation
    // Whether hovering and clicking emit Hover and Click and move the selection to the button
    // under the mouse.
    bool followsTheMouse;
};
// Lets GoogleTest print each case by its name.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class MadeControl : public QuennToolbarLibrary, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(MadeControl, FollowsItsContainersMode)
{
    const ModeCase& c = GetParam();
    QWidget form;
    // 340 x 100 leaves room outside the 300 x 40 toolbar, where the mouse is parked before each
    // test move.
    form.resize(340, 100);
    QWidget* tb =
        c.stored ? factory->ReadOvToolBar(fiveButtons(), &form, c.runMode) : factory->InitOvToolBar(&form, c.runMode);
    ASSERT_NE(tb, nullptr);
    if (!c.stored) {
        // A new instance: one button as it comes, sized by its container.
        EXPECT_EQ(tb->property("Button_Count").toInt(), 1);
        EXPECT_EQ(tb->property("TooTipStyle").toInt(), 2);
        EXPECT_EQ(tb->property("ButtonsMode").toInt(), 3);
        EXPECT_EQ(tb->property("Font").value<QFont>(), form.font());
        QVariant caption, tipIcon;
        QMetaObject::invokeMethod(tb, "GetButtonValue", Q_RETURN_ARG(QVariant, caption), Q_ARG(int, 1), Q_ARG(int, 1));
        QMetaObject::invokeMethod(tb, "GetButtonValue", Q_RETURN_ARG(QVariant, tipIcon), Q_ARG(int, 1), Q_ARG(int, 7));
        EXPECT_EQ(caption.toString(), QStringLiteral("B"));
        EXPECT_EQ(tipIcon.toInt(), 1);
        OvPropertyBag unchanged = saved(tb);
        // An untouched design-time instance saves one entry, button 1's tooltip icon, checked
        // next; run mode adds one more.
        ASSERT_EQ(unchanged.entries().size(), c.runMode ? 2 : 1);  // run mode: no button selected
        EXPECT_EQ(unchanged.read(QStringLiteral("ButtonToolTipIcon1")).toInt(), 1);
    }
    EXPECT_EQ(tb->property("Button_Index").toInt(), c.buttonIndex);
    // Only in run mode is there a chevron popup.
    EXPECT_EQ(popup() != nullptr, c.runMode);

    // 300 pixels wide, the five stored 100-pixel buttons do not all fit, so the stored cases also
    // have buttons in the popup.
    tb->setGeometry(0, 0, 300, 40);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Both spies connect by signal signature, the only way a container reaches the control's
    // events.
    QSignalSpy clicks(tb, SIGNAL(Click(int)));
    QSignalSpy hovers(tb, SIGNAL(Hover(int)));
    // The middle of button 1: 100 x 25 as stored, 32 x 32 as new.
    const QPoint first = c.stored ? QPoint(50, 12) : QPoint(18, 16);
    // The mouse starts outside the toolbar, so the next move enters button 1 and can raise exactly
    // one Hover.
    QTest::mouseMove(&form, QPoint(330, 90));
    QTest::mouseMove(strip(tb), first);
    QTest::mouseClick(strip(tb), Qt::LeftButton, {}, first);
    // In run mode the click and the entry each give one signal; at design time neither signal is
    // emitted.
    EXPECT_EQ(clicks.size(), c.followsTheMouse ? 1 : 0);
    EXPECT_EQ(hovers.size(), c.followsTheMouse ? 1 : 0);
    EXPECT_EQ(tb->property("Button_Index").toInt(), c.followsTheMouse ? 1 : c.buttonIndex);
    if (!c.runMode) {
        // The designer's selection stays where it was put, and edits that button.
        ASSERT_TRUE(tb->setProperty("Button_Count", 3));
        ASSERT_TRUE(tb->setProperty("Button_Index", 2));
        // The mouse leaves button 2 at design time, and the caption below must still reach button
        // 2.
        QTest::mouseMove(strip(tb), QPoint(250, 12));
        tb->setProperty("ButtonCaption", QStringLiteral("Second"));
        QVariant caption;
        QMetaObject::invokeMethod(tb, "GetButtonValue", Q_RETURN_ARG(QVariant, caption), Q_ARG(int, 2), Q_ARG(int, 1));
        EXPECT_EQ(caption.toString(), QStringLiteral("Second"));
    }
}

// Both run-mode cases start with no selection and follow the mouse; both design-time cases start
// on button 1 and ignore it.
INSTANTIATE_TEST_SUITE_P(Modes, MadeControl,
                         ::testing::Values(ModeCase{"LoadedToRun", true, true, -1, true},
                                           ModeCase{"NewToRun", true, false, -1, true},
                                           ModeCase{"LoadedAtDesignTime", false, true, 1, false},
                                           ModeCase{"NewAtDesignTime", false, false, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the chevron popup and the container window ----

struct ContainerCase {
    // Names the case for GoogleTest output.
    const char* name;
    int depth;    // widgets between the window and the control
    int changed;  // the widget moved or sized: 0 the window, 1 the widget in it, ...
    // True to resize the chosen widget by 20 x 20, false to move it by (30, 20).
    bool resize;
};
void PrintTo(const ContainerCase& c, std::ostream* os) { *os << c.name; }

class ChevronContainer : public QuennToolbarLibrary, public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(ChevronContainer, MovingOrSizingTheContainerClosesThePopup)
{
    const ContainerCase& c = GetParam();
    QWidget window;
    window.resize(340, 120);
    window.move(100, 100);
    // levels[0] is the window and each later entry is a child of the one before it, so c.changed
    // indexes the widget to move or resize.
    QList<QWidget*> levels{&window};
    for (int i = 0; i < c.depth; ++i) {
        levels << new QWidget(levels.last());
        // Each level is inset by 5 pixels from its parent, so the toolbar stays inside every
        // level.
        levels.last()->setGeometry(5, 5, 330, 110);
    }
    QWidget* container = levels.last();
    // The stored five buttons in run mode, so there is a popup, and buttons 3 to 5 overflow into
    // it.
    QWidget* tb = factory->ReadOvToolBar(fiveButtons(), container, true);
    ASSERT_NE(tb, nullptr);
    tb->setGeometry(0, 0, 300, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The chevron button: the strip's last 12 pixels, bottom rows.
    const QPoint chevron(tb->width() - 5, tb->height() - 5);
    // The mouse is first parked in the far corner of the window, so the move to the chevron is an
    // entry.
    QTest::mouseMove(&window, QPoint(335, 115));
    QTest::mouseMove(strip(tb), chevron);
    QTest::mousePress(strip(tb), Qt::LeftButton, {}, chevron);
    QWidget* open = popup();
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isVisible());
    // Releasing the button must leave the popup open; only a change to the window or a widget
    // around the control should close it.
    QTest::mouseRelease(strip(tb), Qt::LeftButton, {}, chevron);
    ASSERT_TRUE(open->isVisible());

    QWidget* changed = levels.at(c.changed);
    if (c.resize)
        changed->resize(changed->width() + 20, changed->height() + 20);
    else
        changed->move(changed->pos() + QPoint(30, 20));
    // (QTRY_VERIFY would only tell QtTest, not GoogleTest.)
    EXPECT_TRUE(QTest::qWaitFor([open] { return !open->isVisible(); }));
}

// The cases cover the window itself, a direct child, the window above a child, and both a middle
// widget and the window two levels down.
INSTANTIATE_TEST_SUITE_P(Containers, ChevronContainer,
                         ::testing::Values(ContainerCase{"OnTheWindowItMoved", 0, 0, false},
                                           ContainerCase{"OnTheWindowItResized", 0, 0, true},
                                           ContainerCase{"OnAChildItMoved", 1, 1, false},
                                           ContainerCase{"OnAChildItResized", 1, 1, true},
                                           ContainerCase{"OnAChildTheWindowMoved", 1, 0, false},
                                           ContainerCase{"OnAChildTheWindowResized", 1, 0, true},
                                           ContainerCase{"TwoDownTheWidgetBetweenMoved", 2, 1, false},
                                           ContainerCase{"TwoDownTheWindowResized", 2, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
