/*
 * Drives KvButton through real Qt events under GoogleTest and checks the signals, looks and saved
 * properties that result. A Host builds a shown, active window with one focused button and writes
 * each signal the button raises into a string log, and table-driven gesture cases replay mouse and
 * key sequences against it and compare the logged order. Other tests cover hover and press looks,
 * the window mask of rounded styles, a Click handler deleting the button, option and toggle modes,
 * setter side effects, access keys, theme choice and drop-down menus. The persistence tests check
 * that a property bag round-trips, and that loading takes each stored key as it stands, without
 * setter side effects or PropertyChanged signals.
 */
#include "controls/kvbutton/KvButton.h"

#include "support/QtPrinters.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using lv::KvButton;
namespace kv = lv::kv;

namespace {

// A window with one button whose events are written into a log.
struct Host {
    // Parent of the button, so the button is deleted with it; declared first because the members
    // below depend on the button it owns.
    QWidget window;
    // Raw pointer owned by window, not by the Host.
    KvButton* button;
    // One entry per signal, in the order the button raised them; key signals append the key code
    // they carry.
    QStringList log;
    // Declared after button: members initialise in declaration order, so the spy's constructor
    // sees a button that already exists.
    QSignalSpy clicks;

    // The default caption's ampersand gives the button the access key S, which the AccessKey case
    // presses with Alt.
    explicit Host(const QString& caption = QStringLiteral("&Save"))
        : button(new KvButton(caption, &window)), clicks(button, &KvButton::Click)
    {
        window.resize(200, 80);
        // An 89 by 25 button at (10, 10): kInside (20, 10) lies on it, while x = 120 lies beyond
        // its 89-pixel width.
        button->setGeometry(10, 10, 89, 25);
        // Each lambda captures this, so the log is written into the Host for as long as the button
        // lives.
        QObject::connect(button, &KvButton::Click, [this] { log << "Click"; });
        QObject::connect(button, &KvButton::DblClick, [this] { log << "DblClick"; });
        // The coordinates and button arguments are dropped; only the order of the signals is
        // compared.
        QObject::connect(button, &KvButton::MouseDown, [this](int, int, float, float) { log << "MouseDown"; });
        QObject::connect(button, &KvButton::MouseUp, [this](int, int, float, float) { log << "MouseUp"; });
        QObject::connect(button, &KvButton::MouseEnter, [this] { log << "MouseEnter"; });
        QObject::connect(button, &KvButton::MouseLeave, [this] { log << "MouseLeave"; });
        // The tables expect 13 for Return, while Space and A log 32 and 65.
        QObject::connect(button, &KvButton::KeyDown,
                         [this](int k, int) { log << QStringLiteral("KeyDown %1").arg(k); });
        QObject::connect(button, &KvButton::KeyUp, [this](int k, int) { log << QStringLiteral("KeyUp %1").arg(k); });
        // The window must be active before focus and Alt access keys work; EXPECT_TRUE records a
        // failed wait without aborting the constructor.
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        button->setFocus();
    }
    // Builds the mouse event by hand and sends it straight to the button, so a test controls the
    // exact sequence of event types, including MouseButtonDblClick.
    void mouse(QEvent::Type t, QPoint pos)
    {
        QMouseEvent e(t, pos, button->mapToGlobal(pos), Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &e);
    }
    // Key events go straight to the button; repeat marks auto-repeat events, which the
    // SpaceHeldRepeatsNoClick case relies on.
    void key(QEvent::Type t, int k, Qt::KeyboardModifiers m = Qt::NoModifier, bool repeat = false)
    {
        // Only Space is given text; every other key carries an empty string.
        QKeyEvent e(t, k, m, k == Qt::Key_Space ? QStringLiteral(" ") : QString(), repeat);
        QApplication::sendEvent(button, &e);
    }
    // Sends a Leave event to the button directly, so MouseLeave can be raised without moving a
    // real cursor off it.
    void leave()
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(button, &e);
    }
    // The log with each run of consecutive MouseEnter entries collapsed to one: [MouseEnter,
    // MouseEnter, MouseDown] becomes [MouseEnter, MouseDown].
    QStringList events() const
    {
        QStringList out;
        for (const QString& s : log)
            if (s != "MouseEnter" || out.isEmpty() || out.last() != "MouseEnter") out << s;
        return out;
    }
};

// One row of the gesture table: the actions to perform on a fresh Host and the signals they must
// raise, in order.
struct GestureCase {
    const char* name;
    std::function<void(Host&)> gesture;
    QStringList expected;
};
// GoogleTest finds this overload by argument-dependent lookup and prints just the case name when a
// parameter is shown.
void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

class Gestures : public ::testing::TestWithParam<GestureCase> {};

// Each case gets its own Host, so no state carries over from one gesture to the next.
TEST_P(Gestures, RaiseTheirEventsInOrder)
{
    Host h;
    GetParam().gesture(h);
    QStringList got = h.events();
    // MouseEnter is dropped because every pointer move raises it; how many appear is checked on
    // its own further down.
    got.removeAll("MouseEnter");
    EXPECT_EQ(got, GetParam().expected);
}

// Inside every button in this file, whether placed at (10, 10) in a Host or at the origin of its
// window.
const QPoint kInside(20, 10);

// The generator turns each case name into the test name; GoogleTest accepts only letters, digits
// and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Table, Gestures,
    ::testing::Values(
        GestureCase{"LeftClick",
                    [](Host& h) { QTest::mouseClick(h.button, Qt::LeftButton, {}, kInside); },
                    {"MouseDown", "Click", "MouseUp"}},
        GestureCase{"LeftPressReleasedOutside",
                    [](Host& h) {
                        // Releasing at x = 120, past the button's right edge, raises MouseUp but
                        // no Click.
                        QTest::mousePress(h.button, Qt::LeftButton, {}, kInside);
                        QTest::mouseRelease(h.button, Qt::LeftButton, {}, QPoint(120, 10));
                    },
                    {"MouseDown", "MouseUp"}},
        GestureCase{"ReleaseOnTheLeftEdgeIsNoClick",
                    [](Host& h) {
                        // A release at x = 0 raises no Click either: column 0 counts as off the
                        // button for ending a click.
                        QTest::mousePress(h.button, Qt::LeftButton, {}, kInside);
                        QTest::mouseRelease(h.button, Qt::LeftButton, {}, QPoint(0, 10));
                    },
                    {"MouseDown", "MouseUp"}},
        GestureCase{
            "RightClick", [](Host& h) { QTest::mouseClick(h.button, Qt::RightButton, {}, kInside); }, {"MouseUp"}},
        GestureCase{"DoubleClick",
                    [](Host& h) {
                        // As the platform reports it: press, release, double click, release.
                        h.mouse(QEvent::MouseButtonPress, kInside);
                        // The first press and release already make a full click; the double-click
                        // event then raises MouseDown and DblClick, and the final release adds
                        // Click and MouseUp.
                        h.mouse(QEvent::MouseButtonRelease, kInside);
                        h.mouse(QEvent::MouseButtonDblClick, kInside);
                        h.mouse(QEvent::MouseButtonRelease, kInside);
                    },
                    {"MouseDown", "Click", "MouseUp", "MouseDown", "DblClick", "Click", "MouseUp"}},
        GestureCase{"Enter", [](Host& h) { h.key(QEvent::KeyPress, Qt::Key_Return); }, {"Click", "KeyDown 13"}},
        GestureCase{"SpacePressedAndReleased",
                    [](Host& h) {
                        // Space clicks on release, not on press: KeyDown comes first, then Click
                        // raised before KeyUp.
                        h.key(QEvent::KeyPress, Qt::Key_Space);
                        h.key(QEvent::KeyRelease, Qt::Key_Space);
                    },
                    {"KeyDown 32", "Click", "KeyUp 32"}},
        GestureCase{"SpaceHeldRepeatsNoClick",
                    [](Host& h) {
                        // Auto-repeat arrives as release and press pairs with repeat set; each
                        // repeated press logs KeyDown (four in all with the first), while repeated
                        // releases log nothing and never click.
                        h.key(QEvent::KeyPress, Qt::Key_Space);
                        for (int i = 0; i < 3; ++i) {
                            h.key(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, true);
                            h.key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, true);
                        }
                        // Only this real release raises the Click, followed by KeyUp.
                        h.key(QEvent::KeyRelease, Qt::Key_Space);
                    },
                    {"KeyDown 32", "KeyDown 32", "KeyDown 32", "KeyDown 32", "Click", "KeyUp 32"}},
        GestureCase{"AnotherKeyCancelsSpace",
                    [](Host& h) {
                        h.key(QEvent::KeyPress, Qt::Key_Space);
                        // A different key pressed while Space is held cancels the pending click,
                        // so the later Space release raises KeyUp alone.
                        h.key(QEvent::KeyPress, Qt::Key_A);
                        h.key(QEvent::KeyRelease, Qt::Key_Space);
                    },
                    {"KeyDown 32", "KeyDown 65", "KeyUp 32"}},
        GestureCase{
            "AltSpaceRaisesNothing", [](Host& h) { h.key(QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier); }, {}},
        GestureCase{"AccessKey", [](Host& h) { QTest::keyClick(&h.window, Qt::Key_S, Qt::AltModifier); }, {"Click"}},
        GestureCase{"CursorAcrossTheButton",
                    [](Host& h) {
                        // Two moves over the button and a Leave; with MouseEnter removed, only
                        // MouseLeave remains.
                        QTest::mouseMove(h.button, kInside);
                        QTest::mouseMove(h.button, QPoint(30, 10));
                        h.leave();
                    },
                    {"MouseLeave"}},
        GestureCase{"DisabledTakesNothing",
                    [](Host& h) {
                        // With the button disabled, neither the mouse, the access key nor Return
                        // may raise any signal.
                        h.button->setEnabled(false);
                        QTest::mouseClick(h.button, Qt::LeftButton, {}, kInside);
                        QTest::keyClick(&h.window, Qt::Key_S, Qt::AltModifier);
                        QTest::keyClick(h.button, Qt::Key_Return);
                    },
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

// MouseEnter is raised on each move over the button, not once per entry: two moves give a count of
// 2.
TEST(KvButton, MouseEnterIsRaisedOnEveryMoveOverTheButton)
{
    Host h;
    QTest::mouseMove(h.button, kInside);
    QTest::mouseMove(h.button, QPoint(30, 10));
    EXPECT_EQ(h.log.count("MouseEnter"), 2);
}

TEST(KvButton, HoverAndPressChangeTheLookAndLeavingRestoresIt)
{
    Host h;
    // Focus is cleared first so the normal sample has no focus rim; Redraw refreshes the face
    // image before the pixel is read.
    h.button->clearFocus();
    h.button->Redraw();
    // Pixel (10, 1) lies on the top rim row, where the normal, hot and focused looks differ.
    const QRgb normal = h.button->faceImage().pixel(10, 1);
    QTest::mouseMove(h.button, kInside);
    EXPECT_EQ(h.button->flags().state, kv::StateHot);
    // Hovering switches to the hot state and the rim takes the hot colour.
    EXPECT_EQ(h.button->faceImage().pixel(10, 1), lv::Colorref(0x00CFF0FF).toQRgb());
    // Hovering also creates the tooltip window.
    ASSERT_NE(h.button->toolTipWindow(), nullptr);
    QTest::mousePress(h.button, Qt::LeftButton, {}, kInside);
    EXPECT_EQ(h.button->flags().state, kv::StateDown);
    QTest::mouseRelease(h.button, Qt::LeftButton, {}, kInside);
    // After the release, only the Leave returns the state to normal.
    h.leave();
    EXPECT_EQ(h.button->flags().state, kv::StateNormal);
    // The press took the focus: in the active window the blue rim shows.
    EXPECT_NE(h.button->faceImage().pixel(10, 1), normal);
    EXPECT_EQ(h.button->faceImage().pixel(10, 1), lv::Colorref(0x00FFE7CE).toQRgb());
}

// The window shows through the cut corners of a rounded look and nowhere else;
// a rectangular look takes no mask. The shape follows the look and the size.
TEST(KvButton, OnlyRoundedLooksCutTheirCornersOnScreen)
{
    // A magenta window background marks each pixel where the window shows through the button.
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(255, 0, 255));
    window.setPalette(pal);
    window.resize(200, 80);
    auto* button = new KvButton(QStringLiteral("&Save"), &window);
    button->setGeometry(10, 10, 89, 25);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRgb magenta = qRgb(255, 0, 255);
    // The window is grabbed again on each call, so every lookup sees the latest look; the mask
    // strips alpha before comparing.
    auto at = [&](int x, int y) { return window.grab().toImage().pixel(10 + x, 10 + y) & 0xFFFFFF; };
    auto onScreen = [&](int x, int y) { return at(x, y) != (magenta & 0xFFFFFF); };

    // The default rounded look cuts its corner pixels, (0, 0) and (88, 24), yet keeps (1, 0)
    // beside them.
    EXPECT_FALSE(onScreen(0, 0));
    EXPECT_FALSE(onScreen(88, 24));
    EXPECT_TRUE(onScreen(1, 0));
    // The button's mask must be exactly the region KvPainter computes for the style and size.
    EXPECT_EQ(button->mask(), kv::KvPainter::RegionFor(kv::StyleRoundedGradient, 89, 25));

    button->setButtonStyle(kv::StyleThinEdge);
    // The events are processed so the new style reaches the mask and the screen before checking.
    QApplication::processEvents();
    EXPECT_TRUE(button->mask().isEmpty());
    EXPECT_TRUE(onScreen(0, 0));

    // The gloss-band look cuts deeper corners: at 101 by 31, (1, 0) and (100, 29) show the window
    // while (2, 0) is button.
    button->setButtonStyle(kv::StyleGlossBand);
    button->resize(101, 31);
    QApplication::processEvents();
    EXPECT_EQ(button->mask(), kv::KvPainter::RegionFor(kv::StyleGlossBand, 101, 31));
    EXPECT_FALSE(onScreen(1, 0));
    EXPECT_FALSE(onScreen(100, 29));
    EXPECT_TRUE(onScreen(2, 0));
}

TEST(KvButton, AClickHandlerThatDeletesItsWindowDoesNotCrashTheButton)
{
    // The window is on the heap because the Click handler deletes it, taking the button with it.
    auto* window = new QWidget;
    auto* button = new KvButton(QStringLiteral("&Close"), window);
    button->setGeometry(0, 0, 89, 25);
    window->show();
    QObject::connect(button, &KvButton::Click, [window] { delete window; });
    // QPointer turns null when the button is deleted, so the check shows the button went away
    // mid-click and the test reaching its end shows nothing touched it afterwards.
    QPointer<KvButton> alive(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, kInside);
    EXPECT_TRUE(alive.isNull());

    auto* w2 = new QWidget;
    auto* b2 = new KvButton(QStringLiteral("&Close"), w2);
    w2->show();
    // The same delete is then driven through the keyboard, where the click fires on the Space
    // release.
    b2->setFocus();
    QObject::connect(b2, &KvButton::Click, [w2] { delete w2; });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(b2, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Taken just before the release, the event that raises Click and so deletes the window.
    QPointer<KvButton> alive2(b2);
    QApplication::sendEvent(b2, &release);
    EXPECT_TRUE(alive2.isNull());
}

TEST(KvButton, ToggleAndOptionModesKeepTheirValue)
{
    QWidget window;
    auto* a = new KvButton(QStringLiteral("A"), &window);
    auto* b = new KvButton(QStringLiteral("B"), &window);
    a->setGeometry(0, 0, 89, 25);
    b->setGeometry(0, 30, 89, 25);
    window.show();
    // Two option buttons under one parent act as a group: selecting b clears a, and b stays
    // pressed.
    a->setMode(kv::ModeOption);
    b->setMode(kv::ModeOption);
    QTest::mouseClick(a, Qt::LeftButton, {}, kInside);
    EXPECT_TRUE(a->Value());
    QTest::mouseClick(b, Qt::LeftButton, {}, kInside);
    EXPECT_TRUE(b->Value());
    EXPECT_FALSE(a->Value());
    EXPECT_EQ(b->flags().state, kv::StateDown);  // a selected option button stays pressed

    // In toggle mode Space inverts the value already at key-down; a was false after b's selection,
    // so it becomes true.
    a->setMode(kv::ModeToggle);
    a->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(a, &press);
    EXPECT_TRUE(a->Value());  // inverted at key-down
    QSignalSpy clicks(a, &KvButton::Click);
    // Return still raises Click but leaves a toggle's value alone.
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_TRUE(a->Value());  // Enter changes no value
    EXPECT_EQ(clicks.count(), 1);
}

TEST(KvButton, SettersRunTheirSideEffects)
{
    QWidget window;
    auto* b = new KvButton(QStringLiteral("x"), &window);
    QSignalSpy changes(b, &KvButton::PropertyChanged);
    // Setting the face colour by hand makes the scheme custom.
    b->setBackColor(0x00123456);
    EXPECT_EQ(b->ColorScheme(), kv::SchemeCustom);
    // Styles 3 and 2 each set their own scheme, while style 5 leaves the current one in place.
    b->setButtonStyle(3);
    EXPECT_EQ(b->ColorScheme(), kv::SchemeGrey);
    b->setButtonStyle(5);
    EXPECT_EQ(b->ColorScheme(), kv::SchemeGrey);  // 5 keeps the scheme
    b->setButtonStyle(2);
    EXPECT_EQ(b->ColorScheme(), kv::SchemeBlue);
    // Style 2 also resets the face colour to the window button-face colour.
    EXPECT_EQ(b->BackColor(), int(kv::kWindowButtonFace));
    // Picking a scheme recomputes the face colour for it.
    b->setColorScheme(kv::SchemeOlive);
    EXPECT_EQ(b->BackColor(), 0x00DBEEF3);
    // Under style 4 a hand-set face colour leaves the scheme as it is.
    b->setButtonStyle(4);
    b->setBackColor(0x00123456);
    EXPECT_NE(b->ColorScheme(), kv::SchemeCustom);  // style 4 keeps its scheme

    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    // With no normal picture, a hot picture is stored as the normal one, and the hot slot stays
    // empty.
    b->setPictureHot(kv::Picture::FromBitmap(img));
    EXPECT_FALSE(b->PictureNormal().isNone());
    EXPECT_TRUE(b->PictureHot().isNone());
    b->setPictureDown(kv::Picture::FromBitmap(img));
    // Clearing the normal picture clears the pushed one with it.
    b->setPictureNormal(kv::Picture());
    EXPECT_TRUE(b->PictureDown().isNone());

    b->setValue(true);  // a push button keeps no value
    EXPECT_FALSE(b->Value());
    // The button keeps a minimum size of 220 twips; at 15 twips per pixel that is 14.7 pixels,
    // rounded up to 15.
    b->resize(5, 5);
    EXPECT_EQ(b->size(), QSize(15, 15));  // 220 twips at the least
    // More than five PropertyChanged signals were raised by the setters above.
    EXPECT_GT(changes.count(), 5);
}

TEST(KvButton, AccessKeysFollowTheFirstSingleAmpersand)
{
    // The key is the lowercase character after the first lone ampersand; a doubled ampersand is a
    // literal and is skipped.
    EXPECT_EQ(kv::AccessKeyOf(QStringLiteral("&Close")), QChar('c'));
    EXPECT_EQ(kv::AccessKeyOf(QStringLiteral("Fish && &Chips")), QChar('c'));
    EXPECT_EQ(kv::AccessKeyOf(QStringLiteral("&&Save &as")), QChar('a'));
    EXPECT_TRUE(kv::AccessKeyOf(QStringLiteral("Fish && Chips")).isNull());
    // A trailing ampersand, a lone ampersand or only doubled ones give a null key.
    EXPECT_TRUE(kv::AccessKeyOf(QStringLiteral("Close&")).isNull());
    EXPECT_TRUE(kv::AccessKeyOf(QStringLiteral("&")).isNull());
    EXPECT_TRUE(kv::AccessKeyOf(QStringLiteral("&&&&")).isNull());
}

TEST(KvButton, DesktopThemeIsDecidedByPlatformAndStyle)
{
    // Themed only on a desktop platform with a desktop style: offscreen is never themed, and
    // neither is the Windows style.
    EXPECT_TRUE(lv::DesktopThemed("xcb", "fusion"));
    EXPECT_TRUE(lv::DesktopThemed("wayland", "breeze"));
    EXPECT_FALSE(lv::DesktopThemed("offscreen", "fusion"));
    EXPECT_FALSE(lv::DesktopThemed("xcb", "Windows"));
}

TEST(KvButton, StyleThirteenFallsBackOffscreen)
{
    QWidget window;
    kv::PropertyBag bag;
    // Style 13 with face colour 0, as a new instance stores it; offscreen DesktopThemed is false,
    // and after a redraw the button reports style 2 and the button-face colour instead.
    bag.set("ButtonStyle", 13);
    bag.set("BackColor", 0);
    auto* b = new KvButton(bag, &window);
    b->resize(89, 25);
    b->Redraw();
    EXPECT_EQ(b->ButtonStyle(), 2);
    EXPECT_EQ(b->BackColor(), int(kv::kWindowButtonFace));
}

TEST(KvButton, ADropDownMenuOpensOnPressAndRaisesNoClick)
{
    Host h;
    QMenu menu;
    QAction* item = menu.addAction(QStringLiteral("One"));
    bool chosen = false;
    QObject::connect(item, &QAction::triggered, [&] { chosen = true; });
    // Attaching a menu makes a left press open it instead of clicking.
    h.button->SetPopupMenu(&menu, 0, 0, item);
    // The menu runs its own loop inside the press, so this zero timer fires while the menu is
    // open, chooses the item and closes the menu.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(menu.isVisible());
        EXPECT_EQ(menu.defaultAction(), item);
        item->trigger();
        menu.close();
    });
    QTest::mouseClick(h.button, Qt::LeftButton, {}, kInside);
    // The item was chosen, no Click was raised, and the button is back to normal once the menu
    // closes.
    EXPECT_TRUE(chosen);
    EXPECT_EQ(h.clicks.count(), 0);
    EXPECT_EQ(h.button->flags().state, kv::StateNormal);
    // Once the menu is removed, the same click raises Click again.
    h.button->UnsetPopupMenu();
    QTest::mouseClick(h.button, Qt::LeftButton, {}, kInside);
    EXPECT_EQ(h.clicks.count(), 1);
}

// ---- persistence ----

// Every property off its default.
kv::Properties EveryPropertyChanged(kv::Properties p)
{
    // Takes the properties by value so a caller can start from a button's own; each field below is
    // set off its default.
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(qRgba(10, 20, 30, 200));
    p.ButtonStyle = 7;
    p.ShowFocusRect = true;
    p.Enabled = false;
    p.Font = QFont(QStringLiteral("Trebuchet MS"), 10, QFont::Bold);
    p.BackColor = 0x80000005;
    p.Caption = QStringLiteral("&Go && come");
    p.ForeColor = 0x000000FF;
    p.ForeColorHover = 0x0000FF00;
    p.Mode = 1;
    p.Value = true;
    p.MousePointer = 3;
    p.HandPointer = true;
    p.MouseIcon = kv::Picture::FromIcon(img);
    p.PictureNormal = kv::Picture::FromBitmap(img);
    p.PictureHot = kv::Picture::FromIcon(img);
    // Converted to RGB32 so one picture has no alpha channel, while the others keep theirs.
    p.PictureDown = kv::Picture::FromBitmap(img.convertToFormat(QImage::Format_RGB32));
    p.PictureAlign = 6;
    p.PictureEffectOnOver = 0;
    p.PictureEffectOnDown = 1;
    p.PicturePushOnHover = true;
    p.PictureShadow = true;
    p.PictureOpacity = 100;
    p.PictureOpacityOnOver = 0;
    p.DisabledPictureMode = 1;
    p.CaptionEffects = 5;
    p.UseMaskColor = false;
    p.MaskColor = 0x00FF00FF;
    p.CaptionAlign = 2;
    p.ToolTip = QStringLiteral("tip");
    p.ToolTipType = 1;
    p.ToolTipIcon = 3;
    p.TooltipTitle = QStringLiteral("title");
    p.TooltipBackColor = 0x00ABCDEF;
    p.RightToLeft = true;
    p.DropDownSymbol = 6;
    p.DropDownSeparator = true;
    p.ColorScheme = 3;
    return p;
}

TEST(KvButtonProperties, ARoundTripOfEveryKeyIsLossless)
{
    QWidget window;
    auto* b = new KvButton(kv::PropertyBag(), &window);
    const kv::Properties p = EveryPropertyChanged(b->properties());
    // The ambient font and name are the defaults that saving leaves out and loading fills in.
    const kv::Ambient ambient{window.font(), QStringLiteral("kvbutton1")};
    const kv::PropertyBag bag = kv::SaveProperties(p, ambient);
    // Every property differs from its default, so every key is written: 37 entries.
    EXPECT_EQ(bag.entries().size(), 37u);
    EXPECT_EQ(kv::LoadProperties(bag, ambient), p);

    // And the defaults themselves: nothing but CaptionEffects is stored, and they come back.
    const kv::Properties defaults = kv::LoadProperties(kv::PropertyBag(), ambient);
    const kv::PropertyBag empty = kv::SaveProperties(defaults, ambient);
    ASSERT_EQ(empty.entries().size(), 2u);  // CaptionEffects, and the read default caption "kvbutton"
    EXPECT_TRUE(empty.contains("CaptionEffects"));
    EXPECT_EQ(kv::LoadProperties(empty, ambient), defaults);
}

TEST(KvButtonProperties, AKeyIsFoundWhateverTheEncodingItIsAskedIn)
{
    // Lookups must match the stored key exactly, whatever string view type is used to ask.
    kv::PropertyBag bag;
    bag.set(QStringLiteral("Caption"), QStringLiteral("&Close"));
    bag.set(QStringLiteral("Größe"), 7);
    EXPECT_TRUE(bag.contains(QLatin1StringView("Caption")));
    EXPECT_TRUE(bag.contains(u"Caption"));
    EXPECT_TRUE(bag.contains(QUtf8StringView("Caption")));
    // Neither a prefix, a longer name nor a different case finds the key.
    EXPECT_FALSE(bag.contains(QLatin1StringView("Captio")));
    EXPECT_FALSE(bag.contains(QLatin1StringView("Captions")));
    EXPECT_FALSE(bag.contains(u"caption"));
    EXPECT_EQ(bag.read(QUtf8StringView(u8"Größe"), {}).toInt(), 7);
    EXPECT_EQ(bag.read(u"Größe", {}).toInt(), 7);
    // The same name written as Latin-1 bytes finds the key stored from UTF-16.
    EXPECT_EQ(bag.read(QLatin1StringView("Gr\xf6\xdf"
                                         "e"),
                       {})
                  .toInt(),
              7);
}

TEST(KvButtonProperties, ANewInstanceSavesItsStyleAndZeroEffects)
{
    QWidget window;
    // A new instance stores values that differ from the load defaults, so it writes them out.
    KvButton* b = KvButton::NewInstance(QStringLiteral("kvbutton1"), &window);
    const kv::PropertyBag bag = b->SaveProperties();
    EXPECT_EQ(bag.read("ButtonStyle", -1).toInt(), 13);
    EXPECT_EQ(bag.read("BackColor", -1).toInt(), 0);
    EXPECT_EQ(bag.read("PictureEffectOnOver", -1).toInt(), 0);
    EXPECT_EQ(bag.read("PictureEffectOnDown", -1).toInt(), 0);
    EXPECT_EQ(bag.read("TooltipBackColor", -1).toInt(), 0);
    EXPECT_EQ(bag.read("CaptionEffects", -1).toInt(), 0);
    // The caption equals the instance name, which is its write default, so it is not stored;
    // loaded under another name, it comes back as "kvbutton".
    EXPECT_FALSE(bag.contains("Caption"));  // "kvbutton1" is the write default
    EXPECT_FALSE(b->ShowFocusRect());
    const kv::Properties back = kv::LoadProperties(bag, kv::Ambient{window.font(), "x"});
    EXPECT_EQ(back.Caption, QStringLiteral("kvbutton"));

    kv::PropertyBag without;
    // With no key stored, the picture effects load as 1 and 2, which is why a new instance must
    // save its zeros.
    const kv::Properties loaded = kv::LoadProperties(without, kv::Ambient{window.font(), "x"});
    EXPECT_EQ(loaded.PictureEffectOnOver, 1);
    EXPECT_EQ(loaded.PictureEffectOnDown, 2);
}

TEST(KvButtonProperties, LoadingAssignsWithoutTheSettersSideEffects)
{
    QWidget window;
    kv::PropertyBag bag;
    bag.set("ButtonStyle", 2);
    bag.set("BackColor", 0x00112233);
    bag.set("ColorScheme", 1);
    auto* b = new KvButton(kv::PropertyBag(), &window);
    QSignalSpy changes(b, &KvButton::PropertyChanged);
    // Loading assigns the stored values directly: scheme 1 survives next to a custom face colour,
    // and no PropertyChanged is raised.
    b->LoadProperties(bag);
    EXPECT_EQ(b->ColorScheme(), 1);  // setting BackColor would have made it custom
    EXPECT_EQ(b->BackColor(), 0x00112233);
    EXPECT_EQ(changes.count(), 0);
}

// ---- loading takes every stored value as it stands ----

// A stored bag beside the keys every saved button has (its caption and its
// caption effects), with one key off its default and, where a setter would
// change them, the keys that setter touches.
struct StoredCase {
    // The property name the case is about; the fill may add further keys that a setter would
    // otherwise change.
    const char* key;
    std::function<void(kv::PropertyBag&)> fill;
};
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.key; }

// A stored picture is a map holding its type and image; alpha picks ARGB32 or RGB32.
QVariant StoredPicture(int type, bool alpha)
{
    QImage img(3, 2, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img.fill(qRgba(10, 20, 30, alpha ? 200 : 255));
    return QVariantMap{{QStringLiteral("type"), type}, {QStringLiteral("image"), img}};
}

// Every key either bag holds must be in both, with equal values.
void ExpectSameEntries(const kv::PropertyBag& saved, const kv::PropertyBag& stored)
{
    QStringList keys;
    for (const auto& e : saved.entries()) keys << e.first;
    for (const auto& e : stored.entries())
        if (!keys.contains(e.first)) keys << e.first;
    for (const QString& k : keys) {
        const QVariant* a = saved.find(k);
        const QVariant* b = stored.find(k);
        EXPECT_TRUE(a && b && *a == *b) << k << (a ? " saved" : " not saved") << (b ? ", stored" : ", not stored");
    }
}

class StoredKeys : public ::testing::TestWithParam<StoredCase> {
protected:
    // Caption and CaptionEffects go in first, so only the case's own keys differ from what any
    // saved button writes.
    static kv::PropertyBag Stored()
    {
        kv::PropertyBag bag;
        bag.set(QStringLiteral("Caption"), QStringLiteral("&Save"));
        bag.set(QStringLiteral("CaptionEffects"), 0);
        GetParam().fill(bag);
        return bag;
    }
};

TEST_P(StoredKeys, ComeBackUnchangedWhenTheButtonIsSavedAgain)
{
    QWidget window;
    const kv::PropertyBag stored = Stored();
    // Guards against a fill that stores its key under another spelling.
    ASSERT_TRUE(stored.contains(QLatin1StringView(GetParam().key)));

    // Made from the bag, as a window makes its buttons.
    auto* made = new KvButton(stored, &window);
    ExpectSameEntries(made->SaveProperties(), stored);

    // Loaded over a placed button whose values differ, reporting nothing.
    KvButton* placed = KvButton::NewInstance(QStringLiteral("kvbutton1"), &window);
    QSignalSpy changes(placed, &KvButton::PropertyChanged);
    placed->LoadProperties(stored);
    ExpectSameEntries(placed->SaveProperties(), stored);
    EXPECT_EQ(changes.count(), 0);
}

// Keys are written through QString so the bag stores them as the other tests do.
void Set(kv::PropertyBag& b, const char* key, const QVariant& v) { b.set(QString::fromLatin1(key), v); }

const StoredCase kStoredCases[] = {
        // The style setter would reset the scheme, the face and text colours and the focus rectangle,
        // and give style 4 its pushed picture.
        StoredCase{"ButtonStyle",
                   [](kv::PropertyBag& b) {
                       // Style 4 with a scheme, colours and focus rectangle that its setter would
                       // overwrite.
                       Set(b, "ButtonStyle", 4);
                       Set(b, "ColorScheme", 1);
                       Set(b, "BackColor", 0x00123456);
                       Set(b, "ForeColor", 0x000000FF);
                       Set(b, "ShowFocusRect", true);
                   }},
        StoredCase{"ShowFocusRect",
                   [](kv::PropertyBag& b) {
                       Set(b, "ShowFocusRect", true);
                       Set(b, "ButtonStyle", 2);
                   }},
        StoredCase{"Enabled",
                   [](kv::PropertyBag& b) {
                       // A disabled toggle button still keeps its stored value.
                       Set(b, "Enabled", false);
                       Set(b, "Mode", 1);
                       Set(b, "Value", true);
                   }},
        StoredCase{"Font", [](kv::PropertyBag& b) { Set(b, "Font", QFont(QStringLiteral("Trebuchet MS"), 10, QFont::Bold)); }},
        // The colour setter would make the scheme custom.
        StoredCase{"BackColor",
                   [](kv::PropertyBag& b) {
                       // A hand face colour next to a non-custom scheme, a pair the colour setter
                       // would not leave.
                       Set(b, "BackColor", 0x00123456);
                       Set(b, "ColorScheme", 1);
                       Set(b, "ButtonStyle", 2);
                   }},
        StoredCase{"Caption", [](kv::PropertyBag& b) { Set(b, "Caption", QString()); }},
        StoredCase{"ForeColor", [](kv::PropertyBag& b) { Set(b, "ForeColor", 0x000000FF); }},
        StoredCase{"ForeColorHover", [](kv::PropertyBag& b) { Set(b, "ForeColorHover", 0x0000FF00); }},
        StoredCase{"Mode",
                   [](kv::PropertyBag& b) {
                       // Mode 2 keeps its value; a push button's setter would drop it.
                       Set(b, "Mode", 2);
                       Set(b, "Value", true);
                   }},
        // A push button's Value setter stores nothing.
        StoredCase{"Value", [](kv::PropertyBag& b) { Set(b, "Value", true); }},
        // The HandPointer setter would reset the pointer to 0.
        StoredCase{"MousePointer",
                   [](kv::PropertyBag& b) {
                       // HandPointer and a pointer number together; the HandPointer setter would
                       // reset the number to 0.
                       Set(b, "HandPointer", true);
                       Set(b, "MousePointer", 3);
                   }},
        StoredCase{"HandPointer", [](kv::PropertyBag& b) { Set(b, "HandPointer", true); }},
        // The icon setter would clear HandPointer and make the pointer custom (99).
        StoredCase{"MouseIcon",
                   [](kv::PropertyBag& b) {
                       // Icon, hand and pointer number together, a pair the icon setter would
                       // change.
                       Set(b, "MouseIcon", StoredPicture(3, true));
                       Set(b, "HandPointer", true);
                       Set(b, "MousePointer", 3);
                   }},
        StoredCase{"PictureNormal", [](kv::PropertyBag& b) { Set(b, "PictureNormal", StoredPicture(1, false)); }},
        // Without PictureNormal the setters would store these as PictureNormal.
        StoredCase{"PictureHot", [](kv::PropertyBag& b) { Set(b, "PictureHot", StoredPicture(3, true)); }},
        StoredCase{"PictureDown", [](kv::PropertyBag& b) { Set(b, "PictureDown", StoredPicture(1, true)); }},
        StoredCase{"PictureAlign", [](kv::PropertyBag& b) { Set(b, "PictureAlign", 6); }},
        StoredCase{"PictureEffectOnOver", [](kv::PropertyBag& b) { Set(b, "PictureEffectOnOver", 0); }},
        StoredCase{"PictureEffectOnDown", [](kv::PropertyBag& b) { Set(b, "PictureEffectOnDown", 0); }},
        StoredCase{"PicturePushOnHover",
                   [](kv::PropertyBag& b) {
                       // Pushed on hover under style 2.
                       Set(b, "PicturePushOnHover", true);
                       Set(b, "ButtonStyle", 2);
                   }},
        StoredCase{"PictureShadow", [](kv::PropertyBag& b) { Set(b, "PictureShadow", true); }},
        StoredCase{"PictureOpacity", [](kv::PropertyBag& b) { Set(b, "PictureOpacity", 100); }},
        StoredCase{"PictureOpacityOnOver", [](kv::PropertyBag& b) { Set(b, "PictureOpacityOnOver", 0); }},
        StoredCase{"DisabledPictureMode", [](kv::PropertyBag& b) { Set(b, "DisabledPictureMode", 1); }},
        StoredCase{"CaptionEffects", [](kv::PropertyBag& b) { Set(b, "CaptionEffects", 5); }},
        StoredCase{"UseMaskColor", [](kv::PropertyBag& b) { Set(b, "UseMaskColor", false); }},
        StoredCase{"MaskColor", [](kv::PropertyBag& b) { Set(b, "MaskColor", 0x00FF00FF); }},
        StoredCase{"CaptionAlign", [](kv::PropertyBag& b) { Set(b, "CaptionAlign", 0); }},
        StoredCase{"ToolTip", [](kv::PropertyBag& b) { Set(b, "ToolTip", QStringLiteral("Saves the batch")); }},
        StoredCase{"TooltipType", [](kv::PropertyBag& b) { Set(b, "TooltipType", 1); }},
        StoredCase{"TooltipIcon", [](kv::PropertyBag& b) { Set(b, "TooltipIcon", 3); }},
        StoredCase{"TooltipTitle", [](kv::PropertyBag& b) { Set(b, "TooltipTitle", QStringLiteral("Save")); }},
        StoredCase{"TooltipBackColor", [](kv::PropertyBag& b) { Set(b, "TooltipBackColor", 0x00ABCDEF); }},
        StoredCase{"RightToLeft", [](kv::PropertyBag& b) { Set(b, "RightToLeft", true); }},
        StoredCase{"DropDownSymbol", [](kv::PropertyBag& b) { Set(b, "DropDownSymbol", 6); }},
        StoredCase{"DropDownSeparator", [](kv::PropertyBag& b) { Set(b, "DropDownSeparator", true); }},
        // The scheme setter would recompute the face colour from the style.
        StoredCase{"ColorScheme",
                   [](kv::PropertyBag& b) {
                       // Scheme 2 beside a hand face colour; the scheme setter would recompute the
                       // colour from the style.
                       Set(b, "ColorScheme", 2);
                       Set(b, "ButtonStyle", 2);
                       Set(b, "BackColor", 0x00123456);
                   }},
};

INSTANTIATE_TEST_SUITE_P(EveryKey, StoredKeys, ::testing::ValuesIn(kStoredCases),
                         [](const auto& info) { return std::string(info.param.key); });

// Adding a saved property without a row in kStoredCases fails here.
TEST(KvButtonProperties, TheStoredKeysTableNamesEveryKeyAButtonSaves)
{
    QWidget window;
    QStringList named;
    for (const StoredCase& c : kStoredCases) named << QString::fromLatin1(c.key);
    QStringList saved;
    // An empty ambient name makes the caption differ from its write default, so Caption is among
    // the saved keys.
    const kv::Ambient ambient{window.font(), QString()};
    const kv::PropertyBag bag = kv::SaveProperties(EveryPropertyChanged(kv::Properties()), ambient);
    for (const auto& e : bag.entries()) saved << e.first;
    named.sort();
    saved.sort();
    EXPECT_EQ(named, saved);
}

TEST(KvButtonProperties, AStoredHandPointerShowsTheHandAndOnlyItsSetterResetsThePointer)
{
    QWidget window;
    kv::PropertyBag bag;
    bag.set(QStringLiteral("HandPointer"), true);
    bag.set(QStringLiteral("MousePointer"), 3);
    // Loading keeps pointer 3 and still shows the hand cursor.
    auto* b = new KvButton(bag, &window);
    EXPECT_EQ(b->MousePointer(), 3);
    EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);

    // Turning the hand off leaves the pointer number at 3 and drops the hand cursor.
    b->setHandPointer(false);
    EXPECT_EQ(b->MousePointer(), 3);
    EXPECT_NE(b->cursor().shape(), Qt::PointingHandCursor);
    // Only the setter turning the hand on resets the pointer number to 0.
    b->setHandPointer(true);
    EXPECT_EQ(b->MousePointer(), 0);
    EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
}

}  // namespace

namespace {

// One row mapping a stored MousePointer number to the cursor it should show.
struct PointerCase {
    const char* name;
    int mousePointer;
    // BitmapCursor marks rows where the button sets no cursor at all.
    Qt::CursorShape shape;  // Qt::BitmapCursor: the default pointer (unset)
};

class PointerShapes : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PointerShapes, AStoredMousePointerShowsItsOwnCursor)
{
    QWidget window;
    kv::PropertyBag bag;
    bag.set(QStringLiteral("MousePointer"), GetParam().mousePointer);
    auto* b = new KvButton(bag, &window);
    // With no cursor set, the widget keeps WA_SetCursor cleared rather than holding a default
    // shape.
    if (GetParam().shape == Qt::BitmapCursor)
        EXPECT_FALSE(b->testAttribute(Qt::WA_SetCursor));
    else
        EXPECT_EQ(b->cursor().shape(), GetParam().shape);
}

// Numbers 0 and 42 set no cursor; the rest map to their Qt shapes.
INSTANTIATE_TEST_SUITE_P(
    Numbers, PointerShapes,
    ::testing::Values(PointerCase{"Default", 0, Qt::BitmapCursor}, PointerCase{"Arrow", 1, Qt::ArrowCursor},
                      PointerCase{"Cross", 2, Qt::CrossCursor}, PointerCase{"IBeam", 3, Qt::IBeamCursor},
                      PointerCase{"SizeNS", 7, Qt::SizeVerCursor}, PointerCase{"SizeWE", 9, Qt::SizeHorCursor},
                      PointerCase{"Hourglass", 11, Qt::WaitCursor}, PointerCase{"SizeAll", 15, Qt::SizeAllCursor},
                      PointerCase{"UnknownNumber", 42, Qt::BitmapCursor}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
