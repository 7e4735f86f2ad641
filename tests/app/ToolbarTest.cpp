/*
 * Tests the main window's toolbar, which comes from a plugin library in the program folder that is
 * found by the class id it declares. With no library, or a file that is no plugin, the window has
 * no OvToolBar1. With the real library, the control carries the stored MainToolbarProperties.
 * Clicks are made with the mouse on the picMain strip at computed item positions. A recorder
 * connected ahead of the window's own slot captures the Click argument and Button_Index, and each
 * item's effect on menus, locking and exit is then checked.
 */
#include "ShellFixture.h"

#include "app/LoginWindow.h"
#include "app/MainWindow.h"
#include "app/MainToolbarSettings.h"
#include "platform/ClassRegistry.h"
#include "toolbar/ToolbarTypes.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace lv;
using namespace lv::test;

namespace {

const QString kOvToolBarClassId = QString::fromLatin1(toolbar::kClassId);

// What the window sees when the control raises Click: the argument and the
// control's Button_Index at that moment.
class ClickRecorder : public QObject {
    Q_OBJECT
public:
    // One pair per Click: the argument first, then the sender's Button_Index read at that moment.
    QList<QPair<int, int>> clicks;
public Q_SLOTS:
    void Click(int index) { clicks.append({index, sender()->property("Button_Index").toInt()}); }
};

// The main window with the real toolbar library beside the program.
class ToolbarTest : public ShellFixture {
protected:
    // Copies the built toolbar library into the program folder, by default under
    // kQuennToolbarFile. The test fails if the copy fails, for example when a file of that name is
    // already there.
    void installToolbarLibrary(const QString& name = kQuennToolbarFile) const
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUENN_TOOLBAR_LIBRARY), file(name)));
    }
    // The clickable strip is the control's child named picMain.
    static QWidget* strip(QWidget* toolbar) { return toolbar->findChild<QWidget*>(QStringLiteral("picMain")); }
    // The middle of item `index` on the strip: buttons 105 pixels wide,
    // separators 10, from a left margin of 2 and a top margin of 5.
    static QPoint middleOf(int index)
    {
        int left = 2;
        // Odd items are buttons and even items are separators. For index 3: left = 2 + 105 (item
        // 1) + 10 (item 2) = 117, plus half a button, 52, gives x 169. For index 4: 2 + 105 + 10 +
        // 105 = 222, plus 5, gives 227. The y is always 17.
        for (int k = 1; k < index; ++k) left += k % 2 == 0 ? 10 : 105;
        return {left + (index % 2 == 0 ? 5 : 52), 5 + 12};
    }
    // What the mouse does: moves over the item, then presses and releases.
    static void clickItem(QWidget* toolbar, int index)
    {
        QWidget* s = strip(toolbar);
        // From the strip's corner, so the mouse really moves onto the item.
        QTest::mouseMove(s, QPoint(1, 1));
        QTest::mouseMove(s, middleOf(index));
        QTest::mouseClick(s, Qt::LeftButton, {}, middleOf(index));
    }
    QMenu* openPopup(MainWindow& main) const
    {
        // Returns the first of the five menus that is visible, or null when none is open.
        for (QMenu* m : {main.fileMenu, main.printMenu, main.adminMenu, main.helpMenu, main.moreMenu})
            if (m->isVisible()) return m;
        return nullptr;
    }
};

TEST_F(ToolbarTest, WithoutTheLibraryTheWindowHasItsMenusAlone)
{
    // Without the library, the class id creates nothing.
    EXPECT_EQ(CreateObjectByClassId(kOvToolBarClassId), nullptr);
    MainWindow main;
    EXPECT_EQ(main.OvToolBar1, nullptr);
    EXPECT_EQ(main.findChild<QWidget*>(QStringLiteral("OvToolBar1")), nullptr);
}

TEST_F(ToolbarTest, AFileThatIsNoPluginIsNoToolbar)
{
    writeFile(kQuennToolbarFile, "not a library");
    MainWindow main;
    EXPECT_EQ(main.OvToolBar1, nullptr);
}

TEST_F(ToolbarTest, TheLibraryIsFoundByTheClassItDeclaresWhateverItsFileName)
{
    installToolbarLibrary(QStringLiteral("libSomeOtherName.so"));
    // The class id lookup ignores letter case and finds the library whatever its file is called.
    EXPECT_EQ(ClassPluginFile(kOvToolBarClassId), QStringLiteral("libSomeOtherName.so"));
    EXPECT_EQ(ClassPluginFile(kOvToolBarClassId.toLower()), QStringLiteral("libSomeOtherName.so"));
    EXPECT_TRUE(ClassPluginFile(QStringLiteral("{00000000-0000-0000-0000-000000000000}")).isEmpty());
    EXPECT_EQ(CreateObjectByClassId(QStringLiteral("{00000000-0000-0000-0000-000000000000}")), nullptr);
    MainWindow main;
    EXPECT_NE(main.OvToolBar1, nullptr);
}

TEST_F(ToolbarTest, TheToolbarTakesTheStoredPropertiesAsTheyAre)
{
    installToolbarLibrary();
    MainWindow main;
    main.show();
    ASSERT_NE(main.OvToolBar1, nullptr);
    QWidget* tb = main.OvToolBar1;
    EXPECT_EQ(tb->objectName(), QStringLiteral("OvToolBar1"));
    EXPECT_EQ(tb->property("Button_Count").toInt(), 14);
    EXPECT_EQ(tb->property("ButtonsMode").toInt(), 4);
    // A load never applies the look's preset: the stored colours stay.
    EXPECT_EQ(tb->property("BackColor").toUInt(), 0xC0C0C0u);
    EXPECT_EQ(tb->property("BorderStyle").toInt(), 2);
    EXPECT_EQ(tb->property("BackGradient").toInt(), 4);
    EXPECT_EQ(tb->property("Button_Index").toInt(), -1);
    EXPECT_EQ(tb->property("Font").value<QFont>().family(), QStringLiteral("Tahoma"));
    // One row of 25 pixels plus the border's 7: the 480 twips of the design.
    EXPECT_EQ(tb->height(), 32);
    // The toolbar fills the width of the central widget.
    EXPECT_EQ(tb->width(), main.centralWidget()->width());
}

struct ClickCase {
    const char* name;
    int index;
    const char* designation;
    const char* menu;  // the menu that pops up, or null
    bool locks;
    bool asksToExit;
};
// Prints the case name so gtest shows it in place of the struct's bytes.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class ToolbarClickTest : public ToolbarTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ToolbarClickTest, AClickOnTheButtonActsThroughButtonIndex)
{
    const ClickCase& c = GetParam();
    installToolbarLibrary();
    MainWindow main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_NE(main.OvToolBar1, nullptr);
    LoggedInUser = QStringLiteral("ZAV");
    LoggedInDesig = QString::fromLatin1(c.designation);
    // The next message box is answered No, so the main window stays open after Shutdown.
    if (c.asksToExit) ui.AnswerNext(MsgResult::No);  // "Exit" is asked, and declined
    // The recorder hears Click first, then the window handles it.
    ClickRecorder recorder;
    // The disconnect must succeed, which shows the window had wired Click itself. Qt calls slots
    // in the order they were connected, so reconnecting the recorder first lets it read
    // Button_Index before the window's handler runs.
    ASSERT_TRUE(QObject::disconnect(main.OvToolBar1, SIGNAL(Click(int)), &main, SLOT(OvToolBar1_Click(int))));
    QObject::connect(main.OvToolBar1, SIGNAL(Click(int)), &recorder, SLOT(Click(int)));
    QObject::connect(main.OvToolBar1, SIGNAL(Click(int)), &main, SLOT(OvToolBar1_Click(int)));

    clickItem(main.OvToolBar1, c.index);

    // Odd indexes are buttons. A click on an even index lands on a separator, which must raise no
    // Click at all.
    const bool button = c.index % 2 == 1;
    ASSERT_EQ(recorder.clicks.size(), button ? 1 : 0);
    if (button) {
        // Both the argument and Button_Index must equal the clicked item's 1-based position.
        EXPECT_EQ(recorder.clicks.at(0).first, c.index);
        EXPECT_EQ(recorder.clicks.at(0).second, c.index);
    }
    QMenu* popup = openPopup(main);
    // With no menu expected, the name is compared with an empty string, so any open popup fails
    // the check.
    EXPECT_EQ(popup ? popup->objectName() : QString(), QString::fromLatin1(c.menu ? c.menu : ""));
    // Locking both clears LoggedInUser and shows the login window Form1; the other items must do
    // neither.
    EXPECT_EQ(LoggedInUser.isEmpty(), c.locks);
    EXPECT_EQ(shown<LoginWindow>("Form1") != nullptr, c.locks);
    EXPECT_EQ(!ui.shown.empty() && ui.last().title == QStringLiteral("Exit"), c.asksToExit);
    EXPECT_FALSE(ui.ended);
    if (popup) popup->hide();
}

// Administrator opens adm only for the designation "admin"; with "User" the same click opens
// nothing.
INSTANTIATE_TEST_SUITE_P(EveryItem, ToolbarClickTest,
                         ::testing::Values(ClickCase{"File", 1, "User", "fl", false, false},
                                           ClickCase{"Separator2", 2, "User", nullptr, false, false},
                                           ClickCase{"PrintOptions", 3, "User", "prnt", false, false},
                                           ClickCase{"Separator4", 4, "User", nullptr, false, false},
                                           ClickCase{"AdministratorForAnAdmin", 5, "admin", "adm", false, false},
                                           ClickCase{"AdministratorForStaff", 5, "User", nullptr, false, false},
                                           ClickCase{"Separator6", 6, "Admin", nullptr, false, false},
                                           ClickCase{"About", 7, "User", "hlp", false, false},
                                           ClickCase{"Separator8", 8, "User", nullptr, false, false},
                                           ClickCase{"DoMore", 9, "User", "mor", false, false},
                                           ClickCase{"Separator10", 10, "User", nullptr, false, false},
                                           ClickCase{"Lock", 11, "Admin", nullptr, true, false},
                                           ClickCase{"Separator12", 12, "User", nullptr, false, false},
                                           ClickCase{"Shutdown", 13, "User", nullptr, false, true},
                                           ClickCase{"Separator14", 14, "User", nullptr, false, false}),
                         [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST_F(ToolbarTest, TheEmptyStripBeyondTheButtonsDoesNothing)
{
    installToolbarLibrary();
    MainWindow main;
    main.resize(1800, 600);
    main.show();
    ASSERT_NE(main.OvToolBar1, nullptr);
    QSignalSpy clicks(main.OvToolBar1, SIGNAL(Click(int)));
    // x = 2 + 735 + 70 + 20 = 827, which is 20 pixels past seven buttons and seven separators. The
    // window is 1800 wide so that the strip reaches that far.
    const QPoint beyond(2 + 7 * 105 + 7 * 10 + 20, 17);
    QTest::mouseMove(strip(main.OvToolBar1), beyond);
    QTest::mouseClick(strip(main.OvToolBar1), Qt::LeftButton, {}, beyond);
    EXPECT_EQ(clicks.size(), 0);
    EXPECT_EQ(openPopup(main), nullptr);
}

TEST(MainToolbarSettings, StoredValues)
{
    const OvPropertyBag bag = MainToolbarProperties();
    // Keys match whatever their case.
    EXPECT_EQ(bag.read(QStringLiteral("Button_Count")).toInt(), 14);
    // The key is read as the bag stores it, TooTipStyle.
    EXPECT_EQ(bag.read(QStringLiteral("TooTipStyle")).toInt(), 1);
    EXPECT_EQ(bag.read(QStringLiteral("BACKCOLOR")).toUInt(), 0xC0C0C0u);
    EXPECT_EQ(bag.read(QStringLiteral("BackGradientCol")).toUInt(), 0x8000000Fu);
    EXPECT_EQ(bag.read(QStringLiteral("ButtonsPerRow_Chev")).toInt(), 6);
    EXPECT_EQ(bag.read(QStringLiteral("Font")).value<QFont>().family(), QStringLiteral("Tahoma"));
    // Button_Index is not stored; the running control starts it at -1.
    EXPECT_FALSE(bag.contains(QStringLiteral("Button_Index")));

    const char* const captions[] = {"&File",    "&Print Options",    "&Administrator", "&About Larkvane",
                                    "&Do More", "&Lock Application", "&Shutdown"};
    for (int i = 1; i <= 14; ++i) {
        const QString n = QString::number(i);
        EXPECT_EQ(bag.read(QStringLiteral("ButtonToolTipIcon") + n).toInt(), 1) << i;
        const bool separator = i % 2 == 0;
        EXPECT_EQ(bag.read(QStringLiteral("Button_Type") + n).toInt(), separator ? 1 : 0) << i;
        if (!separator) {
            // Buttons sit at odd i, so i / 2 picks the caption: i = 1 gives 0 and "&File", and i =
            // 13 gives 6 and "&Shutdown".
            EXPECT_EQ(bag.read(QStringLiteral("ButtonCaption") + n).toString(), QString::fromLatin1(captions[i / 2]));
        }
        // 12 and 14 keep the control's default caption; the other separators store an empty one.
        EXPECT_EQ(bag.contains(QStringLiteral("ButtonCaption") + n), i < 12 || i == 13) << i;
        // Only the separators 4, 6, 8 and 10 store an icon.
        EXPECT_EQ(bag.contains(QStringLiteral("ButtonIcon") + n), i == 4 || i == 6 || i == 8 || i == 10) << i;
        const bool leftAligned = !separator && i != 13;
        // Every button except 13 stores an icon alignment, and each stored value is 2.
        EXPECT_EQ(bag.contains(QStringLiteral("ButtonIconAllignment") + n), leftAligned) << i;
        if (leftAligned) {
            EXPECT_EQ(bag.read(QStringLiteral("ButtonIconAllignment") + n).toInt(), 2);
        }
    }
}

}  // namespace

#include "ToolbarTest.moc"
