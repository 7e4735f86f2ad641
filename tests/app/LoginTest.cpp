/*
 * Tests the login window against the fixture's database, which holds two staff accounts. Each
 * attempt fills TUser and TPass and calls LoginAttempt. The case table checks the message shown,
 * whether the window hides, and what lands in the shared LoggedInUser and LoggedInDesig. Names
 * match in any letter case but the stored spelling is what gets recorded, and passwords match
 * exactly. Quoted or oversized input is refused and leaves tblusers intact. Further tests cover
 * which keys and clicks attempt a login, the ways out that end the program, and a database error.
 */
#include "ShellFixture.h"

#include "app/LoginWindow.h"
#include "app/MainWindow.h"
#include "app/StaffLogin.h"
#include "session/Shared.h"
#include "ui/WindowSupport.h"
#include "platform/Passwords.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

using namespace lv;
using namespace lv::test;

namespace {

class LoginTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        login = new LoginWindow();
        login->show();
    }
    void attempt(const QString& user, const QString& pass)
    {
        login->TUser->setText(user);
        login->TPass->setText(pass);
        login->LoginAttempt();
    }
    LoginWindow* login = nullptr;
};

struct LoginCase {
    const char* name;
    QString user;
    QString pass;
    // The last two fields are the expected values of LoggedInUser and LoggedInDesig afterwards,
    // empty when refused.
    QString message;  // empty: admitted
    QString loggedUser;
    QString loggedDesig;
};

class LoginCases : public LoginTest, public ::testing::WithParamInterface<LoginCase> {};

// Shared by every wrong-credentials case; only this message takes the Critical icon, while the
// empty-field prompts take Exclamation.
const QString kFailed = QStringLiteral("Authentication failed! Username or Password is incorrect.");

TEST_P(LoginCases, AdmitOrRefuse)
{
    const LoginCase& c = GetParam();
    attempt(c.user, c.pass);
    // Admitted means no message at all and the login window hidden.
    if (c.message.isEmpty()) {
        EXPECT_TRUE(ui.shown.empty()) << ui.texts().join(u'|').toStdString();
        EXPECT_FALSE(login->isVisible());
    } else {
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.last().text, c.message);
        EXPECT_EQ(ui.last().title, QStringLiteral("Log in :: Larkvane"));
        EXPECT_EQ(ui.last().icon, c.message == kFailed ? MsgIcon::Critical : MsgIcon::Exclamation);
        EXPECT_TRUE(login->isVisible());
    }
    EXPECT_EQ(LoggedInUser, c.loggedUser);
    EXPECT_EQ(LoggedInDesig, c.loggedDesig);
    EXPECT_FALSE(ui.ended);
    // Whatever was typed, the accounts are intact.
    EXPECT_EQ(db().query(QStringLiteral("SELECT count(*) AS n FROM tblusers")).integer(0, QStringLiteral("n")), 2);
}

// Case "zaV" records the stored "ZAV", while an upper-cased password fails, so only names ignore
// case. Blanks around a name are not trimmed. The quote and statement rows are refused, and the
// row count checked in the test stays at 2. The 100000-character and non-Latin rows are refused
// with the ordinary message.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginCases,
    ::testing::Values(LoginCase{"BothEmpty", "", "", QStringLiteral("Enter username."), "", ""},
                      LoginCase{"PasswordEmpty", "ZAV", "", QStringLiteral("Enter password."), "", ""},
                      LoginCase{"Admin", "ZAV", kZavPassword, "", "ZAV", "Admin"},
                      LoginCase{"NameInOtherCaseGivesStoredName", "zaV", kZavPassword, "", "ZAV", "Admin"},
                      LoginCase{"User", "ko-vren", kKoVrenPassword, "", "Ko-Vren", "User"},
                      LoginCase{"PasswordInOtherCase", "ZAV", kZavPassword.toUpper(), kFailed, "", ""},
                      LoginCase{"WrongPassword", "ZAV", "zav-test-2", kFailed, "", ""},
                      LoginCase{"AnotherAccountsPassword", "ZAV", kKoVrenPassword, kFailed, "", ""},
                      LoginCase{"Blanks", "   ", "   ", kFailed, "", ""},
                      LoginCase{"NameWithBlankAround", " ZAV", kZavPassword, kFailed, "", ""},
                      LoginCase{"Quotes", "ZAV' OR '1'='1", "x' OR '1'='1", kFailed, "", ""},
                      LoginCase{"QuoteInPassword", "ZAV", "zav-test-1'--", kFailed, "", ""},
                      LoginCase{"StatementInName", "x'; DROP TABLE tblusers; --", "p", kFailed, "", ""},
                      LoginCase{"VeryLong", QString(100000, u'Z'), QString(100000, u'p'), kFailed, "", ""},
                      LoginCase{"Unicode", QStringLiteral("Zävé"), QStringLiteral("пароль"), kFailed, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The name stays and the whole password is selected, so retyping replaces it. FindStaffAccount
// confirms this pair really matches no account.
TEST_F(LoginTest, AFailedAttemptSelectsThePasswordAndKeepsTheName)
{
    attempt(QStringLiteral("ZAV"), QStringLiteral("wrong"));
    EXPECT_EQ(login->TUser->text(), QStringLiteral("ZAV"));
    EXPECT_EQ(login->TPass->selectedText(), QStringLiteral("wrong"));
    EXPECT_FALSE(FindStaffAccount(db(), login->TUser->text(), login->TPass->text()).has_value());
}

// A refusal leaves the values from an earlier login untouched instead of clearing them.
TEST_F(LoginTest, AFailedAttemptLeavesTheLoggedInValues)
{
    LoggedInUser = QStringLiteral("Before");
    LoggedInDesig = QStringLiteral("User");
    attempt(QStringLiteral("ZAV"), QStringLiteral("wrong"));
    EXPECT_EQ(LoggedInUser, QStringLiteral("Before"));
    EXPECT_EQ(LoggedInDesig, QStringLiteral("User"));
}

TEST_F(LoginTest, TheFirstOfTwoMatchingAccountsWins)
{
    // Two more accounts take names that differ from the admin's only in case, with one password
    // between them. The admin's own password differs, so only the two new rows can match. "zav" is
    // inserted first and is the one recorded.
    db().exec(QStringLiteral("INSERT INTO tblusers (username, pasword, desig) VALUES (?, ?, ?)"),
              {QStringLiteral("zav"), HashPassword(QStringLiteral("second-one")), QStringLiteral("User")});
    db().exec(QStringLiteral("INSERT INTO tblusers (username, pasword, desig) VALUES (?, ?, ?)"),
              {QStringLiteral("Zav"), HashPassword(QStringLiteral("second-one")), QStringLiteral("admin")});
    attempt(QStringLiteral("ZAV"), QStringLiteral("second-one"));
    EXPECT_EQ(LoggedInUser, QStringLiteral("zav"));
    EXPECT_EQ(LoggedInDesig, QStringLiteral("User"));
    // Both accounts take the password; the search stops at the first.
    const auto account = FindStaffAccount(db(), QStringLiteral("zAv"), QStringLiteral("second-one"));
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->userName, QStringLiteral("zav"));
    EXPECT_EQ(account->desig, QStringLiteral("User"));
}

TEST_F(LoginTest, EnterInThePasswordBoxAttemptsEnterInTheNameBoxDoesNot)
{
    login->TUser->setText(QStringLiteral("ZAV"));
    // Return in the name box attempts nothing; the first Return in the password box attempts with
    // an empty password and is refused for it.
    QTest::keyClick(login->TUser, Qt::Key_Return);
    EXPECT_TRUE(ui.shown.empty());
    QTest::keyClick(login->TPass, Qt::Key_Return);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Enter password.")});
    login->TPass->setText(kZavPassword);
    QTest::keyClick(login->TPass, Qt::Key_Return);
    EXPECT_EQ(LoggedInUser, QStringLiteral("ZAV"));
}

TEST_F(LoginTest, TheLogInLabelAndPictureAttempt)
{
    // Both fields are empty, so each click that attempts a login is refused with the username
    // prompt.
    for (ClickLabel* l : {login->command1, login->Label2}) {
        ui.shown.clear();
        QTest::mouseClick(l, Qt::LeftButton);
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Enter username.")});
    }
}

TEST_F(LoginTest, EveryWayOutButALoginEndsTheProgram)
{
    // The close button, Label8, Escape in the name box and the window's own close are the four
    // ways out. Each must end the program without asking anything.
    const std::function<void()> ways[] = {
        [&] { QTest::mouseClick(login->cmdclose, Qt::LeftButton); },
        [&] { QTest::mouseClick(login->Label8, Qt::LeftButton); },
        [&] { QTest::keyClick(login->TUser, Qt::Key_Escape); },
        [&] { login->close(); },
    };
    for (const auto& way : ways) {
        // Reset before each way so every one must set ended by itself.
        ui.ended = false;
        way();
        EXPECT_TRUE(ui.ended);
        EXPECT_TRUE(ui.shown.empty());
    }
}

TEST_F(LoginTest, ADatabaseErrorIsShownAndTheWindowStays)
{
    // Renaming the table makes the account lookup fail. The message names the table, the window
    // stays, and no user is recorded.
    db().exec(QStringLiteral("ALTER TABLE tblusers RENAME TO gone"));
    attempt(QStringLiteral("ZAV"), kZavPassword);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("tblusers"))) << ui.last().text.toStdString();
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_TRUE(login->isVisible());
    EXPECT_TRUE(LoggedInUser.isEmpty());
}

}  // namespace
