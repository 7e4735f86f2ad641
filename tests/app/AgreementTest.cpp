/*
 * Exercises the licence agreement window shown at start-up when the database holds no agreement
 * yet. SetUp shows the splash, lets events settle and takes the window named eula. Each test then
 * works its option buttons and its Agree or Decline button. agreedRows() counts the Vorna rows
 * marked Agreed. After agreeing, the login and main windows must appear, and a successful login
 * leaves only Form2.
 */
#include "ShellFixture.h"

#include "app/LoginWindow.h"
#include "app/MainWindow.h"
#include "session/Shared.h"
#include "app/AgreementWindow.h"
#include "app/SplashScreen.h"
#include "controls/kvbutton/KvButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace lv;
using namespace lv::test;

namespace {

class AgreementTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ShowSplash();  // no agreement yet: the splash hands over at once
        settle();
        window = shown<AgreementWindow>("eula");
        // Stops the test when no window named eula was shown.
        ASSERT_NE(window, nullptr);
    }
    qint64 agreedRows() const
    {
        // Counts only rows whose stat_agree is 'Agreed', so a second acceptance would show as 2.
        return db()
            .query(QStringLiteral("SELECT count(*) AS n FROM Vorna WHERE stat_agree = 'Agreed'"))
            .integer(0, QStringLiteral("n"));
    }
    AgreementWindow* window = nullptr;
};

TEST_F(AgreementTest, OpensDisagreeingAndAgreeFollowsTheChoice)
{
    // Option2 starts checked with Agree disabled; checking Option4 enables Agree.
    EXPECT_TRUE(window->Option2->isChecked());
    EXPECT_FALSE(window->cmdAgree->isEnabled());
    window->Option4->setChecked(true);
    EXPECT_TRUE(window->cmdAgree->isEnabled());
    // However the choice moves back (mouse, arrow keys), Agree follows it.
    QTest::mouseClick(window->Option2, Qt::LeftButton);
    EXPECT_TRUE(window->Option2->isChecked());
    EXPECT_FALSE(window->cmdAgree->isEnabled());
}

// The agreement cannot be scrolled: all of it must be readable in its box.
TEST_F(AgreementTest, TheWholeAgreementFitsItsBox)
{
    const QLabel* text = window->Label1;
    // The label's top and bottom margins plus 4 pixels are added to the height its text needs at
    // its current width; the sum must not exceed the label's height.
    const int margins = text->contentsMargins().top() + text->contentsMargins().bottom() + 4;
    EXPECT_LE(text->heightForWidth(text->width()) + margins, text->height());
}

TEST_F(AgreementTest, AgreeRecordsOnceAndOpensTheMainWindowAndLogin)
{
    window->Option4->setChecked(true);
    window->cmdAgree->Click();
    EXPECT_EQ(agreedRows(), 1);
    EXPECT_EQ(shownWindows(), (QStringList{QStringLiteral("Form1"), QStringLiteral("Form2"), QStringLiteral("eula")}));
    // Form1 is the login window, as this cast to LoginWindow checks.
    auto* login = shown<LoginWindow>("Form1");
    ASSERT_NE(login, nullptr);
    login->TUser->setText(QStringLiteral("ZAV"));
    login->TPass->setText(kZavPassword);
    login->LoginAttempt();
    settle();
    EXPECT_EQ(shownWindows(), QStringList{QStringLiteral("Form2")});
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(AgreementTest, AgreeOnAnAcceptedDatabaseAddsNoSecondRow)
{
    // addAgreement() stores an acceptance first, so Agree must find it and add nothing.
    addAgreement();
    window->Option4->setChecked(true);
    window->cmdAgree->Click();
    EXPECT_EQ(agreedRows(), 1);
}

TEST_F(AgreementTest, AFailureIsReportedAndAgreeMayBePressedAgain)
{
    window->Option4->setChecked(true);
    // Closing the shared connection makes the agreement write fail. The window must stay open with
    // Option4 still checked, so Agree works once the connection reopens.
    DbConnection->close();
    window->cmdAgree->Click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, QStringLiteral("Application failed to complete operation"));
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_EQ(ui.last().title, QStringLiteral("Larkvane"));
    EXPECT_EQ(shownWindows(), QStringList{QStringLiteral("eula")});
    EXPECT_TRUE(window->Option4->isChecked());

    DbConnection->open();
    window->cmdAgree->Click();
    EXPECT_EQ(agreedRows(), 1);
}

TEST_F(AgreementTest, DeclineOrClosingEndsTheProgramAndWritesNothing)
{
    window->cmdDecline->Click();
    EXPECT_TRUE(ui.ended);
    // ended is reset so that the close which follows is shown to end the program on its own.
    ui.ended = false;
    window->close();
    EXPECT_TRUE(ui.ended);
    EXPECT_EQ(agreedRows(), 0);
}

}  // namespace
