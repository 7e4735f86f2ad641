/*
 * Tests the company settings window. Form_Load fills Text7 (name) and Text1 (location) from the
 * institution table, and kvbutton1_Click saves them back. The tests check that a save leaves a
 * single row, an empty name is refused, an empty table gets a row, a failed write shows its error,
 * and non-administrators are denied. LocationKeyTest checks IsLocationKey key by key, and the last
 * test types into and pastes into the live location box. Messages are read from ui, which records
 * each box shown.
 */
#include "AdminFixture.h"
#include "admin/AdminWindows.h"
#include "admin/CompanyDetails.h"
#include "admin/CompanySettingsWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

namespace lv::test {
namespace {

using admin::CompanySettingsWindow;

class CompanySettingsTest : public AdminFixture {
protected:
    // Boxes are only filled by Form_Load, so every test opens the window through here before
    // reading them.
    std::unique_ptr<CompanySettingsWindow> open()
    {
        auto w = std::make_unique<CompanySettingsWindow>(session());
        w->Form_Load();
        return w;
    }
    // Lists every institution row as "name|location", so a second row written by a save would show
    // up.
    QStringList rows() const
    {
        const ResultSet rs = db().query(QStringLiteral("SELECT cname, clocation FROM institution"));
        QStringList out;
        for (int i = 0; i < rs.size(); ++i)
            out << rs.text(i, QStringLiteral("cname")) + QLatin1Char('|') + rs.text(i, QStringLiteral("clocation"));
        return out;
    }
};

TEST_F(CompanySettingsTest, LoadShowsTheRowAndSaveKeepsTheLastValues)
{
    auto w = open();
    EXPECT_EQ(w->Text7->text(), kTestCompany);
    EXPECT_EQ(w->Text1->text(), kTestLocation);
    // The first save uses quotes, padding and an empty location. The second must overwrite it,
    // leaving one row with the last values and two success boxes.
    w->Text7->setText(QStringLiteral("  Bola's \"Cards\" "));
    w->Text1->setText(QString());
    w->kvbutton1_Click();
    w->Text7->setText(QStringLiteral("Chidi Ventures"));
    w->Text1->setText(QStringLiteral("Aba"));
    w->kvbutton1_Click();
    EXPECT_EQ(ui.texts(), QStringList({"Updated Successfully.", "Updated Successfully."}));
    EXPECT_EQ(ui.last().title, "Add/Edit Details");
    EXPECT_EQ(rows(), QStringList({"Chidi Ventures|Aba"}));
}

TEST_F(CompanySettingsTest, AnEmptyNameIsRefusedAndNothingChanges)
{
    auto w = open();
    w->Text7->clear();
    w->kvbutton1_Click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, "Enter the name of Company to be added.");
    EXPECT_EQ(ui.last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(rows(), QStringList({kTestCompany + QLatin1Char('|') + kTestLocation}));
}

TEST_F(CompanySettingsTest, AnEmptyTableGetsItsRow)
{
    // With the table emptied before opening, the form loads blank and the save has to insert
    // rather than update.
    db().exec(QStringLiteral("DELETE FROM institution"));
    auto w = open();
    EXPECT_EQ(w->Text7->text(), "");
    w->Text7->setText(QStringLiteral("Ade Stores"));
    w->Text1->setText(QStringLiteral("Ibadan"));
    w->kvbutton1_Click();
    EXPECT_EQ(ui.last().text, "Updated Successfully.");
    EXPECT_EQ(rows(), QStringList({"Ade Stores|Ibadan"}));
}

TEST_F(CompanySettingsTest, AFailedSaveIsReportedAndNotCalledASuccess)
{
    // The trigger aborts any UPDATE of institution with this message. The expected result is that
    // text as the only box, titled "Larkvane", with no success box.
    db().exec(
        QStringLiteral("CREATE TRIGGER frozen BEFORE UPDATE ON institution BEGIN SELECT RAISE(ABORT, 'attempt to write "
                       "a readonly database'); END"));
    auto w = open();
    w->Text7->setText(QStringLiteral("New Name"));
    w->kvbutton1_Click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, "attempt to write a readonly database");
    EXPECT_EQ(ui.last().title, "Larkvane");
}

TEST_F(CompanySettingsTest, OrdinaryStaffCannotOpenTheWindow)
{
    // Desig "User" is not an administrator, so only the denial box appears and no window opens.
    admin::ShowCompanyWindow(nullptr, session(QStringLiteral("Ada"), QStringLiteral("User")));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, "Operation Denied! Only an administrator can use this window.");
    EXPECT_EQ(ui.last().title, "Company Settings");
}

// name labels the test instance, key is the character tried, and taken is whether IsLocationKey
// should accept it.
struct KeyCase {
    const char* name;
    char16_t key;
    bool taken;
};
// Lets gtest print a failing case by its name.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class LocationKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(LocationKeyTest, TakesLettersSpacesPeriodsAndBackspaceOnly)
{
    EXPECT_EQ(admin::IsLocationKey(QChar(GetParam().key)), GetParam().taken);
}

// The last argument names each instance after its case, for example Keys/LocationKeyTest.Digit.
INSTANTIATE_TEST_SUITE_P(Keys, LocationKeyTest,
                         ::testing::Values(KeyCase{"CapitalA", u'A', true}, KeyCase{"CapitalZ", u'Z', true},
                                           KeyCase{"SmallA", u'a', true}, KeyCase{"SmallZ", u'z', true},
                                           KeyCase{"Space", u' ', true}, KeyCase{"Period", u'.', true},
                                           KeyCase{"Backspace", u'\b', true}, KeyCase{"Digit", u'7', false},
                                           KeyCase{"Comma", u',', false}, KeyCase{"Hyphen", u'-', false},
                                           KeyCase{"CtrlV", u'\x16', false}, KeyCase{"CtrlC", u'\x03', false},
                                           KeyCase{"Tab", u'\t', false}, KeyCase{"AccentedE", u'\u00e9', false},
                                           KeyCase{"At", u'@', false}),
                         [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

TEST_F(CompanySettingsTest, TypedAndPastedLocationsKeepOnlyWhatTheBoxTakes)
{
    auto w = open();
    // The window must be shown and active for QTest key events to reach Text1 through its focus.
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->Text1->clear();
    w->Text1->setFocus();
    QTest::keyClicks(w->Text1, QStringLiteral("No. 12, Allen-Ave."));
    // The digits, comma and hyphen are dropped: "No." + " " + " " + "Allen" + "Ave." gives "No.
    // AllenAve." with two spaces.
    EXPECT_EQ(w->Text1->text(), "No.  AllenAve.");
    QTest::keyClick(w->Text1, Qt::Key_Backspace);
    EXPECT_EQ(w->Text1->text(), "No.  AllenAve");
    QGuiApplication::clipboard()->setText(QStringLiteral(" 5, Ikeja St."));
    // A paste is filtered character by character like typing, even though the Ctrl+V key itself is
    // not a location key. " 5, Ikeja St." keeps "  Ikeja St.", which is appended after "No.
    // AllenAve".
    QTest::keyClick(w->Text1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->Text1->text(), "No.  AllenAve  Ikeja St.");
}

}  // namespace
}  // namespace lv::test
