/*
 * Checks ToolbarModel's property setters and button operations, using a Recorder as its
 * ToolbarHooks to count what the model asks of its control: property-changed notices, layouts and
 * redraws. Refused input surfaces as a ToolbarError carrying a number, which errorOf turns into
 * that number, or into 0 when nothing was thrown. Most tests first caption the buttons A, B, C and
 * so on, then check both the resulting captions and which hooks fired.
 */
#include "toolbar/ToolbarModel.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace lv::toolbar;

namespace {

// Counts what the model asks of its control.
struct Recorder : ToolbarHooks {
    // Property names in the order the model announced them.
    QStringList notified;
    int layouts = 0;
    int redraws = 0;
    void PropertyChanged(const QString& n) override { notified << n; }
    void Layout() override { ++layouts; }
    void Redraw() override { ++redraws; }
};

class ToolbarModelTest : public ::testing::Test {
protected:
    // hooks is declared before m, so it is built first and the pointer the model keeps refers to a
    // live object.
    ToolbarModelTest() : m(&hooks) {}
    // Buttons captioned A, B, C, ...
    void lettered(int n)
    {
        m.putButton_Count(n);
        // Button i is captioned with the i-th letter, so captions() spells the current order.
        for (int i = 1; i <= n; ++i) m.button(i).Caption = QString(QChar('A' + i - 1));
        // Resets the counts after setup but keeps the same object, so the model's hook pointer
        // stays valid and the counts show only the test's own calls.
        hooks = Recorder();
    }
    QString captions() const
    {
        QString s;
        for (const ButtonInfo& b : m.Buttons) s += b.Caption;
        return s;
    }
    // A 0 result covers both a call that worked and a call that was ignored without an error.
    static int errorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const ToolbarError& e) {
            return e.number();
        }
        return 0;
    }
    Recorder hooks;
    ToolbarModel m;
};

TEST_F(ToolbarModelTest, ANewInstanceHasOneButtonThatCannotBeRemoved)
{
    m.InitProperties(QFont());
    ASSERT_EQ(m.Button_Count, 1);
    EXPECT_EQ(m.button(1).Caption, QStringLiteral("B"));
    EXPECT_EQ(m.button(1).ToolTipIcon, Icon_Info);
    EXPECT_EQ(m.button(1).IconAlignment, ALN_Center);
    // Removing the only button neither throws nor removes it.
    EXPECT_EQ(errorOf([&] { m.RemoveButton(1); }), 0);
    EXPECT_EQ(m.Button_Count, 1);
}

TEST_F(ToolbarModelTest, ButtonCountKeepsTheFirstEntriesAndSelectsTheLast)
{
    lettered(3);
    // Growing from 3 to 5 keeps A, B and C; new buttons come captioned B with Icon_Info and
    // ALN_Center, and the last of them becomes the selection.
    m.putButton_Count(5);
    EXPECT_EQ(captions(), QStringLiteral("ABCBB"));
    EXPECT_EQ(m.button(5).ToolTipIcon, Icon_Info);
    EXPECT_EQ(m.button(5).IconAlignment, ALN_Center);
    EXPECT_EQ(m.Button_Index, 5);
    EXPECT_EQ(hooks.notified, QStringList{QStringLiteral("Button_Count")});
    EXPECT_EQ(hooks.layouts, 1);
    // Shrinking keeps the first entries and moves the selection to the new last button.
    m.putButton_Count(2);
    EXPECT_EQ(captions(), QStringLiteral("AB"));
    EXPECT_EQ(m.Button_Index, 2);
    // Zero, negative and unchanged counts are ignored silently, with no error and no change.
    for (int bad : {0, -3, 2}) {
        EXPECT_EQ(errorOf([&] { m.putButton_Count(bad); }), 0);
        EXPECT_EQ(m.Button_Count, 2);
    }
}

TEST_F(ToolbarModelTest, ButtonIndexOutsideTheButtonsIsRefused)
{
    lettered(3);
    // Valid indexes run from 1 to the count; anything else throws error 33 and leaves the
    // selection at 3.
    for (int bad : {0, -1, 4}) {
        try {
            m.putButton_Index(bad);
            ADD_FAILURE() << bad;
        } catch (const ToolbarError& e) {
            EXPECT_EQ(e.number(), 33);
            EXPECT_EQ(e.description(), QStringLiteral("Index out or range!!"));
            EXPECT_EQ(e.hresult(), 0x800A0021u);
        }
    }
    EXPECT_EQ(m.Button_Index, 3);
    m.putButton_Index(1);
    EXPECT_EQ(hooks.redraws, 1);
    // Selecting the button that is already selected does not redraw again.
    m.putButton_Index(1);
    EXPECT_EQ(hooks.redraws, 1);
}

TEST_F(ToolbarModelTest, WithNoButtonUnderTheMouseButtonPropertiesAreEmpty)
{
    lettered(2);
    // Written directly, since putButton_Index refuses -1; this is the run-mode state where no
    // button is under the mouse.
    m.Button_Index = -1;
    EXPECT_EQ(m.getButtonCaption(), QString());
    EXPECT_FALSE(m.getButtonEnabled());
    EXPECT_EQ(m.getButtonIcon(), nullptr);
    m.putButtonCaption(QStringLiteral("X"));
    EXPECT_EQ(captions(), QStringLiteral("AB"));
    EXPECT_TRUE(hooks.notified.isEmpty());
    m.Button_Index = 2;
    // Once a button is selected, the same put changes it and raises one notice.
    m.putButtonCaption(QStringLiteral("X"));
    EXPECT_EQ(captions(), QStringLiteral("AX"));
    EXPECT_EQ(hooks.notified, QStringList{QStringLiteral("ButtonCaption")});
}

struct Reorder {
    const char* name;
    bool insert;
    int from, to;
    const char* result;
};
void PrintTo(const Reorder& c, std::ostream* os) { *os << c.name; }
class ReorderTest : public ToolbarModelTest, public ::testing::WithParamInterface<Reorder> {};

TEST_P(ReorderTest, ButtonsMoveAsTheOperationSays)
{
    lettered(4);
    const Reorder& r = GetParam();
    if (r.insert)
        m.InsertButtonTo(r.from, r.to);
    else
        m.MoveButtonTo(r.from, r.to);
    EXPECT_EQ(captions(), QString::fromLatin1(r.result));
    EXPECT_EQ(hooks.layouts, 1);
}

// Insert takes the button out of its place and puts it at the new place, so 4 to 2 gives ADBC;
// Move swaps the two buttons, so 1 and 3 give CBAD.
INSTANTIATE_TEST_SUITE_P(Table, ReorderTest,
                         ::testing::Values(Reorder{"InsertDown", true, 4, 2, "ADBC"},
                                           Reorder{"InsertUp", true, 1, 3, "BCAD"},
                                           Reorder{"InsertInPlace", true, 2, 2, "ABCD"},
                                           Reorder{"MoveSwaps", false, 1, 3, "CBAD"},
                                           Reorder{"MoveInPlace", false, 3, 3, "ABCD"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolbarModelTest, ReorderingOutsideTheButtonsIsRefusedAndChangesNothing)
{
    lettered(4);
    // Each refusal throws error 33 before anything changes, so the order stays ABCD and no layout
    // is asked for.
    EXPECT_EQ(errorOf([&] { m.InsertButtonTo(0, 2); }), 33);
    EXPECT_EQ(errorOf([&] { m.MoveButtonTo(1, 5); }), 33);
    EXPECT_EQ(errorOf([&] { m.RemoveButton(5); }), 33);
    EXPECT_EQ(captions(), QStringLiteral("ABCD"));
    EXPECT_EQ(hooks.layouts, 0);
}

TEST_F(ToolbarModelTest, TheActionPropertiesEditTheSelectedButton)
{
    lettered(4);
    m.Button_Index = 1;
    // MoveTo swaps the selected button 1 with button 3, and the selection follows it to 3.
    m.putButtonMoveTo(3);
    EXPECT_EQ(captions(), QStringLiteral("CBAD"));
    EXPECT_EQ(m.Button_Index, 3);
    m.putButtonRemove(kUserOptionNo);
    EXPECT_EQ(captions(), QStringLiteral("CBAD"));
    m.Button_Index = 4;
    // Removing the last of four buttons leaves three, and the selection moves to the new last, 3.
    m.putButtonRemove(kUserOptionYes);
    EXPECT_EQ(captions(), QStringLiteral("CBA"));
    EXPECT_EQ(m.Button_Index, 3);
    // InsertTo moves the selected button 3, A, to place 1, and the selection follows it.
    m.putButtonInsertTo(1);
    EXPECT_EQ(captions(), QStringLiteral("ACB"));
    EXPECT_EQ(m.Button_Index, 1);
    EXPECT_EQ(errorOf([&] { m.putButtonMoveTo(9); }), 33);
    EXPECT_EQ(m.Button_Index, 1);
    // None of these action properties raises a property-changed notice.
    EXPECT_TRUE(hooks.notified.isEmpty());
}

TEST_F(ToolbarModelTest, TheWinXPPresetSetsItsColoursAndAnUnknownModeOnlyItself)
{
    m.BackColor = 0x123456;
    m.BackGradient = Fill_Vertical;
    m.BorderStyle = 2;
    // The WinXP preset overwrites the colours, the gradients and the border, and costs one notice
    // and one layout.
    m.putButtonsMode(Style_WinXP);
    EXPECT_EQ(m.ButtonsBackColor, 0xE1F2F2u);
    EXPECT_EQ(m.ButtonsGradientCol, 0xFFFFFFu);
    EXPECT_EQ(m.ButtonsGradient, Fill_Vertical);
    EXPECT_EQ(m.HoverColor, 0x80C0FFu);
    EXPECT_EQ(m.BorderStyle, 0);
    EXPECT_EQ(m.BackColor, 0x8000000Fu);
    EXPECT_EQ(m.BackGradient, Fill_None);
    EXPECT_EQ(hooks.notified, QStringList{QStringLiteral("ButtonsMode")});
    EXPECT_EQ(hooks.layouts, 1);

    m.BackColor = 0x123456;
    // An unknown mode is stored as given and changes nothing else; HoverColor keeps the value the
    // preset set.
    m.putButtonsMode(7);
    EXPECT_EQ(m.ButtonsMode, 7);
    EXPECT_EQ(m.BackColor, 0x123456u);
    EXPECT_EQ(m.HoverColor, 0x80C0FFu);
}

TEST_F(ToolbarModelTest, GetAndSetButtonValue)
{
    lettered(14);
    // A property number outside the enumeration gives an empty value without error, even for
    // button 99; with a valid property, button 99 throws error 9.
    EXPECT_FALSE(m.GetButtonValue(1, 9).isValid());
    EXPECT_FALSE(m.GetButtonValue(99, 9).isValid());
    EXPECT_EQ(errorOf([&] { m.GetButtonValue(99, BTN_Caption); }), 9);
    EXPECT_EQ(m.GetButtonValue(3, BTN_Caption).toString(), QStringLiteral("C"));

    // Changing a button's type redraws but neither lays out nor notifies.
    m.SetButtonValue(2, BTN_Type, 1);
    EXPECT_EQ(m.button(2).Type, TYP_Seperator);
    EXPECT_EQ(hooks.redraws, 1);
    EXPECT_EQ(hooks.layouts, 0);
    EXPECT_TRUE(hooks.notified.isEmpty());

    // Values are converted where possible: 12 becomes "12" and the string "False" becomes false.
    m.SetButtonValue(2, BTN_Caption, 12);
    EXPECT_EQ(m.button(2).Caption, QStringLiteral("12"));
    m.SetButtonValue(2, BTN_Enabled, QStringLiteral("False"));
    EXPECT_FALSE(m.button(2).Enabled);
    EXPECT_EQ(errorOf([&] { m.SetButtonValue(2, BTN_Icon, QStringLiteral("picture")); }), 13);
    EXPECT_EQ(errorOf([&] { m.SetButtonValue(2, BTN_ToolTipIcon, QStringLiteral("info")); }), 13);
    // 1e12 does not fit the alignment and throws 6; values that cannot convert throw 13.
    EXPECT_EQ(errorOf([&] { m.SetButtonValue(2, BTN_IconAlignment, 1e12); }), 6);
    EXPECT_EQ(errorOf([&] { m.SetButtonValue(15, BTN_Caption, QStringLiteral("x")); }), 9);
    EXPECT_EQ(m.button(2).IconAlignment, ALN_Center);
    EXPECT_EQ(hooks.redraws, 3);  // failed calls redraw nothing

    QImage img(4, 4, QImage::Format_RGB32);
    // An RGB32 image is stored as a picture that is not an icon, and it reads back as a QImage of
    // the same size.
    m.SetButtonValue(2, BTN_Icon, img);
    ASSERT_NE(m.button(2).Icon, nullptr);
    EXPECT_FALSE(m.button(2).Icon->isIcon);
    EXPECT_EQ(m.GetButtonValue(2, BTN_Icon).value<QImage>().size(), QSize(4, 4));
}

TEST_F(ToolbarModelTest, SixteenBitPropertiesRefuseWhatDoesNotFit)
{
    // Values outside the 16-bit range throw 6 and leave the property at 0.
    EXPECT_EQ(errorOf([&] { m.putAppearance(40000); }), 6);
    EXPECT_EQ(errorOf([&] { m.putBorderStyle(-40000); }), 6);
    EXPECT_EQ(m.Appearance, 0);
    EXPECT_EQ(m.BorderStyle, 0);
    m.putBorderStyle(2);
    EXPECT_EQ(m.BorderStyle, 2);
    EXPECT_EQ(hooks.layouts, 1);
}

TEST_F(ToolbarModelTest, BackgroundSettersRebuildTheBackground)
{
    m.BackgroundCached = true;
    // A background setter clears the cache; HoverColor, below, does not.
    m.putBackGradientCol(0x123456);
    EXPECT_FALSE(m.BackgroundCached);
    m.BackgroundCached = true;
    m.putHoverColor(0x123456);
    EXPECT_TRUE(m.BackgroundCached);
}

}  // namespace

namespace {

TEST(ToolbarContract, TheEnumerationsKeepTheirLibraryNames)
{
    int count = 0;
    // The table is checked by position, so the order of the enumerations and of their members is
    // part of the contract.
    const EnumInfo* e = Enumerations(&count);
    ASSERT_EQ(count, 10);
    EXPECT_STREQ(e[0].name, "ButtonPropertyEnum");
    EXPECT_STREQ(e[9].name, "BorderStyleEnum");
    EXPECT_STREQ(e[4].members[0].name, "No!");
    EXPECT_EQ(e[4].members[0].value, -1);
    EXPECT_STREQ(e[4].members[1].name, "Yes!");
    EXPECT_STREQ(e[8].members[1].name, "3D");
    EXPECT_STREQ(e[2].members[1].name, "TYP_Seperator");
    EXPECT_STREQ(e[6].guid, "{290C197B-D123-4C12-9E90-05A7C262B8D2}");
}

}  // namespace
