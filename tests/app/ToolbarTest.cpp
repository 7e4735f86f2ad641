#include "ShellFixture.h"

#include "app/Form1.h"
#include "app/Form2.h"
#include "app/MainToolbarSettings.h"
#include "platform/ClassRegistry.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QMenu>

using namespace lv;
using namespace lv::test;

namespace {

class ToolbarTest : public ShellFixture {
protected:
    void installToolbarLibrary() const
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_TOOLBAR_PLUGIN), file(ClassPluginFile(kOvToolBarClassId))));
    }
    static void click(QWidget* toolbar, int hovered, int clicked)
    {
        QMetaObject::invokeMethod(toolbar, "hoverAndClick", Q_ARG(int, hovered), Q_ARG(int, clicked));
    }
};

TEST_F(ToolbarTest, WithoutTheLibraryTheWindowHasItsMenusAlone)
{
    EXPECT_EQ(CreateObjectByClassId(kOvToolBarClassId), nullptr);
    Form2 main;
    EXPECT_EQ(main.OvToolBar1, nullptr);
    EXPECT_EQ(main.findChild<QWidget*>(QStringLiteral("OvToolBar1")), nullptr);
}

TEST_F(ToolbarTest, AFileThatIsNoPluginIsNoToolbar)
{
    writeFile(ClassPluginFile(kOvToolBarClassId), "not a library");
    Form2 main;
    EXPECT_EQ(main.OvToolBar1, nullptr);
}

TEST_F(ToolbarTest, UnknownClassesMakeNothing)
{
    EXPECT_EQ(CreateObjectByClassId(QStringLiteral("{00000000-0000-0000-0000-000000000000}")), nullptr);
    EXPECT_EQ(ClassPluginFile(kOvToolBarClassId.toLower()), ClassPluginFile(kOvToolBarClassId));
}

TEST_F(ToolbarTest, TheLibraryGetsTheStoredPropertiesAndItsClicksDispatch)
{
    installToolbarLibrary();
    Form2 main;
    main.show();
    ASSERT_NE(main.OvToolBar1, nullptr);
    QWidget* tb = main.OvToolBar1;
    EXPECT_EQ(tb->objectName(), QStringLiteral("OvToolBar1"));
    EXPECT_EQ(tb->property("bag_button_count").toInt(), 14);
    EXPECT_EQ(tb->property("bag_buttoncaption11").toString(), QStringLiteral("&Lock Application"));
    EXPECT_EQ(tb->property("bag_size").toInt(), MainToolbarProperties().entries().size());

    // Lock through the toolbar, as the control raises it.
    LoggedInUser = QStringLiteral("ZAV");
    LoggedInDesig = QStringLiteral("Admin");
    click(tb, 11, 11);
    EXPECT_TRUE(LoggedInUser.isEmpty());
    EXPECT_NE(shown<Form1>("Form1"), nullptr);
}

TEST_F(ToolbarTest, TheIndexComesFromButtonIndex)
{
    installToolbarLibrary();
    Form2 main;
    main.show();
    ASSERT_NE(main.OvToolBar1, nullptr);
    LoggedInUser = QStringLiteral("ZAV");
    // The mouse left the buttons: Button_Index reads -1 and nothing happens.
    click(main.OvToolBar1, -1, 11);
    EXPECT_EQ(LoggedInUser, QStringLiteral("ZAV"));
    click(main.OvToolBar1, 1, 11);
    EXPECT_TRUE(main.fl->isVisible());
    EXPECT_EQ(LoggedInUser, QStringLiteral("ZAV"));
    main.fl->hide();
}

TEST(MainToolbarSettings, StoredValues)
{
    const OvPropertyBag bag = MainToolbarProperties();
    // Keys match whatever their case.
    EXPECT_EQ(bag.read(QStringLiteral("Button_Count")).toInt(), 14);
    EXPECT_EQ(bag.read(QStringLiteral("TooTipStyle")).toInt(), 1);
    EXPECT_EQ(bag.read(QStringLiteral("BACKCOLOR")).toUInt(), 0xC0C0C0u);
    EXPECT_EQ(bag.read(QStringLiteral("BackGradientCol")).toUInt(), 0x8000000Fu);
    EXPECT_EQ(bag.read(QStringLiteral("ButtonsPerRow_Chev")).toInt(), 6);
    EXPECT_EQ(bag.read(QStringLiteral("Font")).value<QFont>().family(), QStringLiteral("Tahoma"));
    EXPECT_FALSE(bag.contains(QStringLiteral("Button_Index")));

    const char* const captions[] = {"&File", "&Print Options", "&Administrator", "&About Larkvane",
                                    "&Do More", "&Lock Application", "&Shutdown"};
    for (int i = 1; i <= 14; ++i) {
        const QString n = QString::number(i);
        EXPECT_EQ(bag.read(QStringLiteral("ButtonToolTipIcon") + n).toInt(), 1) << i;
        const bool separator = i % 2 == 0;
        EXPECT_EQ(bag.read(QStringLiteral("Button_Type") + n).toInt(), separator ? 1 : 0) << i;
        if (!separator) {
            EXPECT_EQ(bag.read(QStringLiteral("ButtonCaption") + n).toString(), QString::fromLatin1(captions[i / 2]));
        }
        // 12 and 14 keep the control's default caption; the other separators store an empty one.
        EXPECT_EQ(bag.contains(QStringLiteral("ButtonCaption") + n), i < 12 || i == 13) << i;
        EXPECT_EQ(bag.contains(QStringLiteral("ButtonIcon") + n), i == 4 || i == 6 || i == 8 || i == 10) << i;
        const bool leftAligned = !separator && i != 13;
        EXPECT_EQ(bag.contains(QStringLiteral("ButtonIconAllignment") + n), leftAligned) << i;
        if (leftAligned) {
            EXPECT_EQ(bag.read(QStringLiteral("ButtonIconAllignment") + n).toInt(), 2);
        }
    }
}

}  // namespace
