/*
 * Checks how a toolbar model reads and writes its properties through an OvPropertyBag. The tests
 * load an empty bag, save an unchanged new instance, match keys whatever their case, round-trip
 * every stored property, and reject values that do not fit. Loaded sets run or design mode and
 * reads a bag with a fixed ambient font, which an empty bag leaves as the model's font. errorOf
 * turns a thrown ToolbarError into its number, so the table cases compare error numbers.
 */
#include "toolbar/ToolbarModel.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace lv;
using namespace lv::toolbar;

namespace {

// Returns the number of the ToolbarError that f throws, or 0 when f returns normally; any other
// exception passes through.
int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ToolbarError& e) {
        return e.number();
    }
    return 0;
}

// One font object is built on first use and shared by every test.
const QFont& Ambient()
{
    static const QFont f(QStringLiteral("Tahoma"), 9);
    return f;
}

// runMode is set before the read because the mode decides the Button_Index a load leaves.
ToolbarModel Loaded(const OvPropertyBag& bag, bool runMode = true)
{
    ToolbarModel m;
    m.runMode = runMode;
    m.ReadProperties(bag, Ambient());
    return m;
}

TEST(ToolbarPersistence, AnEmptyBagGivesANewInstanceWithoutItsTooltipIcon)
{
    // An empty bag gives InitProperties' values, except that button 1's tooltip icon is 0 after a
    // load but 1 after InitProperties.
    const ToolbarModel m = Loaded({});
    ToolbarModel fresh;
    fresh.InitProperties(Ambient());
    EXPECT_EQ(m.Button_Count, 1);
    EXPECT_EQ(m.Button_Index, -1);
    EXPECT_EQ(m.BackColor, fresh.BackColor);
    EXPECT_EQ(m.ButtonsMode, 3);
    EXPECT_EQ(m.TooTipStyle, 2);
    EXPECT_EQ(m.ToolTipBackCol, 0xE6FDFDu);
    EXPECT_EQ(m.Font, Ambient());
    EXPECT_EQ(m.button(1).Caption, QStringLiteral("B"));
    EXPECT_EQ(m.button(1).ToolTipIcon, 0);
    EXPECT_EQ(fresh.button(1).ToolTipIcon, 1);
    // In run mode a load leaves no button selected; in design mode it selects button 1.
    EXPECT_EQ(Loaded({}, false).Button_Index, 1);
}

TEST(ToolbarPersistence, ANewInstanceSavedUnchangedStoresOnlyItsTooltipIcon)
{
    ToolbarModel m;
    m.InitProperties(Ambient());
    OvPropertyBag bag;
    m.WriteProperties(bag, Ambient());
    // Saved unchanged, a new instance writes a single entry: the tooltip icon, the one value in
    // which it differs from a model loaded from an empty bag.
    ASSERT_EQ(bag.entries().size(), 1);
    EXPECT_EQ(bag.entries().at(0).first, QStringLiteral("ButtonToolTipIcon1"));
    EXPECT_EQ(bag.entries().at(0).second.toInt(), 1);
}

TEST(ToolbarPersistence, KeysMatchWhateverTheirCaseAndOnlyButtonCountButtonsLoad)
{
    OvPropertyBag bag;
    // Keys are written in small letters to show that matching ignores case. Fifteen captions are
    // written, but only the 14 that button_count names are loaded.
    bag.write(QStringLiteral("button_count"), 14);
    for (int i = 1; i <= 15; ++i)
        bag.write(QStringLiteral("buttoncaption") + QString::number(i), QStringLiteral("c%1").arg(i));
    // Writing buttoncaption2 again with an empty string leaves button 2 without a caption.
    bag.write(QStringLiteral("buttoncaption2"), QString());
    bag.write(QStringLiteral("tootipstyle"), 1);
    // A stored index is not used: run mode still gives -1 and design mode 1.
    bag.write(QStringLiteral("button_index"), 7);
    const ToolbarModel m = Loaded(bag);
    ASSERT_EQ(m.Button_Count, 14);
    EXPECT_EQ(m.Buttons.size(), 14u);
    EXPECT_EQ(m.button(14).Caption, QStringLiteral("c14"));
    EXPECT_EQ(m.button(2).Caption, QString());
    EXPECT_EQ(m.TooTipStyle, 1);
    EXPECT_EQ(m.Button_Index, -1);
    EXPECT_EQ(Loaded(bag, false).Button_Index, 1);
}

TEST(ToolbarPersistence, ALoadNeverAppliesTheLooksPreset)
{
    OvPropertyBag bag;
    bag.write(QStringLiteral("ButtonsMode"), 4);
    bag.write(QStringLiteral("BackColor"), 0xC0C0C0u);
    // With ButtonsMode 4 stored, the stored BackColor and the default HoverColor both survive the
    // load.
    const ToolbarModel m = Loaded(bag);
    EXPECT_EQ(m.BackColor, 0xC0C0C0u);
    EXPECT_EQ(m.HoverColor, 0x8000000Fu);
}

TEST(ToolbarPersistence, EveryStoredPropertySurvivesARoundTrip)
{
    ToolbarModel m;
    m.InitProperties(Ambient());
    m.Appearance = 1;
    m.BackColor = 0x010203;
    m.BorderStyle = 2;
    m.Enabled = false;
    m.Font = QFont(QStringLiteral("Courier"), 12);
    m.ForeColor = 0x0000FF;
    // Three buttons are needed so that button 2 carries every changed field and button 3 can show
    // the defaults.
    m.putButton_Count(3);
    QImage back(3, 2, QImage::Format_RGB32);
    back.fill(Qt::red);
    m.BackGround = MakePicture(back);
    m.ButtonsWidth = 105;
    m.ButtonsHeight = 25;
    m.ButtonsPerRow = 14;
    m.HoverColor = 0xFF8080;
    m.TooTipStyle = 1;
    m.ToolTipBackCol = 0x111111;
    m.ToolTipForeCol = 0x222222;
    m.BackGradient = 4;
    m.BackGradientCol = 0x80000004;
    m.ButtonsMode = 6;
    m.ButtonsSeperatorWidth = 12;
    m.ShowSeperator = false;
    m.ButtonsBackColor = 0x80;
    m.ButtonsGradientCol = 0x333333;
    m.ButtonsGradient = 5;
    m.ButtonsPerRow_Chev = 6;
    m.ShowChevron = true;
    ButtonInfo& b = m.button(2);
    b.Caption = QStringLiteral("&Print");
    // A transparent ARGB picture comes back with isIcon set.
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    b.Icon = MakePicture(icon);
    b.ToolTip = QStringLiteral("Prints");
    b.ToolTipIcon = Icon_Warning;
    b.Enabled = false;
    b.Pressed = true;
    b.IconAlignment = ALN_Right;
    b.Type = TYP_Seperator;

    OvPropertyBag bag;
    m.WriteProperties(bag, Ambient());
    const ToolbarModel r = Loaded(bag);
    EXPECT_EQ(r.Appearance, 1);
    EXPECT_EQ(r.BackColor, 0x010203u);
    EXPECT_EQ(r.BorderStyle, 2);
    EXPECT_FALSE(r.Enabled);
    EXPECT_EQ(r.Font, m.Font);
    EXPECT_EQ(r.ForeColor, 0xFFu);
    EXPECT_EQ(r.Button_Count, 3);
    ASSERT_NE(r.BackGround, nullptr);
    EXPECT_EQ(r.BackGround->image, back);
    EXPECT_EQ(r.ButtonsWidth, 105);
    EXPECT_EQ(r.ButtonsHeight, 25);
    EXPECT_EQ(r.ButtonsPerRow, 14);
    EXPECT_EQ(r.HoverColor, 0xFF8080u);
    EXPECT_EQ(r.TooTipStyle, 1);
    EXPECT_EQ(r.ToolTipBackCol, 0x111111u);
    EXPECT_EQ(r.ToolTipForeCol, 0x222222u);
    EXPECT_EQ(r.BackGradient, 4);
    EXPECT_EQ(r.BackGradientCol, 0x80000004u);
    EXPECT_EQ(r.ButtonsMode, 6);
    EXPECT_EQ(r.ButtonsSeperatorWidth, 12);
    EXPECT_FALSE(r.ShowSeperator);
    EXPECT_EQ(r.ButtonsBackColor, 0x80u);
    EXPECT_EQ(r.ButtonsGradientCol, 0x333333u);
    EXPECT_EQ(r.ButtonsGradient, 5);
    EXPECT_EQ(r.ButtonsPerRow_Chev, 6);
    EXPECT_TRUE(r.ShowChevron);
    const ButtonInfo& rb = r.button(2);
    EXPECT_EQ(rb.Caption, QStringLiteral("&Print"));
    ASSERT_NE(rb.Icon, nullptr);
    EXPECT_TRUE(rb.Icon->isIcon);
    EXPECT_EQ(rb.ToolTip, QStringLiteral("Prints"));
    EXPECT_EQ(rb.ToolTipIcon, Icon_Warning);
    EXPECT_FALSE(rb.Enabled);
    EXPECT_TRUE(rb.Pressed);
    EXPECT_EQ(rb.IconAlignment, ALN_Right);
    EXPECT_EQ(rb.Type, TYP_Seperator);
    // Button 3, left untouched, reads back caption B and Icon_Info.
    EXPECT_EQ(r.button(3).Caption, QStringLiteral("B"));
    EXPECT_EQ(r.button(3).ToolTipIcon, Icon_Info);
    // Written in the documented order: the control's keys, then each button's.
    EXPECT_EQ(bag.entries().first().first, QStringLiteral("Appearance"));
}

// One failing load: the key and value added, and the error number expected.
struct BadBag {
    const char* name;
    const char* key;
    QVariant value;
    int error;
};
void PrintTo(const BadBag& c, std::ostream* os) { *os << c.name; }
class BadBagTest : public ::testing::TestWithParam<BadBag> {};

TEST_P(BadBagTest, AValueThatDoesNotFitFailsTheLoadAndChangesNothing)
{
    OvPropertyBag bag;
    // ButtonsWidth 77 is written before the bad key, so a width still at 32 after the failure
    // shows that nothing was applied.
    bag.write(QStringLiteral("ButtonsWidth"), 77);
    bag.write(QString::fromLatin1(GetParam().key), GetParam().value);
    ToolbarModel m;
    m.InitProperties(Ambient());
    EXPECT_EQ(errorOf([&] { m.ReadProperties(bag, Ambient()); }), GetParam().error);
    EXPECT_EQ(m.ButtonsWidth, 32);
}

// Counts of 0 or below give 9; text or a picture where a flag, number or icon is wanted gives 13;
// and an Appearance of 70000, beyond 16 bits, gives 6.
INSTANTIATE_TEST_SUITE_P(
    Table, BadBagTest,
    ::testing::Values(BadBag{"NoButtons", "Button_Count", 0, 9}, BadBag{"NegativeCount", "button_count", -2, 9},
                      BadBag{"TextForAFlag", "ShowChevron", QStringLiteral("sometimes"), 13},
                      BadBag{"AppearanceBeyond16Bits", "Appearance", 70000, 6},
                      BadBag{"TextForACaptionsIcon", "ButtonIcon1", QStringLiteral("x"), 13},
                      BadBag{"PictureForACount", "ButtonsHeight", QImage(2, 2, QImage::Format_RGB32), 13}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
