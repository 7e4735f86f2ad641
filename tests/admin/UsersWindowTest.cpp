/*
 * Drives the users administration window through its load, click and delete handlers against the
 * fixture's database, with every message box recorded in ui rather than shown. Each test opens the
 * window for a chosen session with open(), which runs Form_Load before returning. It reads the
 * listing back through rows() and picks an account with choose(), which sets the current item and
 * then fires lv_Click as a user's click would. ui.AnswerNext sets the reply that the next question
 * gets, so each delete path can be taken both ways.
 */
#include "AdminFixture.h"
#include "admin/AdminWindows.h"
#include "admin/UsersWindow.h"

#include <QLabel>
#include <QTreeWidget>

namespace lv::test {
namespace {

using admin::UsersWindow;

class UsersWindowTest : public AdminFixture {
protected:
    // Form_Load is called here after construction so that every test starts with a filled list.
    // The defaults open the window as ZAV with the Admin designation.
    std::unique_ptr<UsersWindow> open(const QString& user = QStringLiteral("ZAV"),
                                      const QString& desig = QStringLiteral("Admin"))
    {
        auto w = std::make_unique<UsersWindow>(session(user, desig));
        w->Form_Load();
        return w;
    }
    // Flattens each top-level item into name|password|designation from columns 0 to 2, in list
    // order, so a whole listing compares as one QStringList.
    static QStringList rows(const UsersWindow& w)
    {
        QStringList out;
        for (int i = 0; i < w.lv->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = w.lv->topLevelItem(i);
            out << it->text(0) + QLatin1Char('|') + it->text(1) + QLatin1Char('|') + it->text(2);
        }
        return out;
    }
    // Looks up the row by exact match on column 0 and requires exactly one hit. ASSERT_EQ in a
    // void helper only returns from the helper, so a miss is reported but the calling test goes
    // on. Setting the current item does not run the click handler, so lv_Click is called after it.
    static void choose(UsersWindow& w, const QString& name)
    {
        const auto found = w.lv->findItems(name, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1);
        w.lv->setCurrentItem(found.front());
        w.lv_Click();
    }
};

TEST_F(UsersWindowTest, ListsEveryAccountButTheBuiltInOneAndNoPassword)
{
    // Only ZAV and Ada are expected in the listing. The KO-VREN name added here, with its trailing
    // space, does not appear, and every password column reads as eight asterisks.
    AddAccount(QStringLiteral("KO-VREN "), QStringLiteral("User"));
    AddAccount(QStringLiteral("Ada"), QStringLiteral("User"));
    auto w = open();
    EXPECT_EQ(rows(*w), QStringList({"ZAV|********|Admin", "Ada|********|User"}));
    // Label1 stays empty until a row is clicked, then shows the chosen name in upper case: Ada
    // becomes ADA.
    EXPECT_EQ(w->Label1->text(), "");
    choose(*w, QStringLiteral("Ada"));
    EXPECT_EQ(w->Label1->text(), "ADA");
}

TEST_F(UsersWindowTest, DeleteWithNothingChosenOrOneAccountListedIsRefused)
{
    auto w = open();
    // No row has been chosen yet, so the click may only warn, with exactly one message shown.
    w->kvbutton1_Click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, " No user selected! Select user to delete.");
    EXPECT_EQ(ui.last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.last().title, "Delete User");

    // With ZAV chosen the delete is still refused, because only one account is listed. The count
    // of 2 shows that both stored accounts remain.
    choose(*w, QStringLiteral("ZAV"));
    w->kvbutton1_Click();
    EXPECT_EQ(ui.last().text, "Application cannot delete user! Atleast on user must be available.");
    EXPECT_EQ(ui.last().title, "Larkvane");
    EXPECT_EQ(Accounts().size(), 2);
}

TEST_F(UsersWindowTest, TheLoggedInAccountAndTheLastAdministratorAreNotDeleted)
{
    AddAccount(QStringLiteral("Ada"), QStringLiteral("Admin"));
    AddAccount(QStringLiteral("Bola"), QStringLiteral("User"));
    // ZAV is demoted so that Ada becomes the only Admin, which makes the last-administrator rule
    // reachable.
    db().exec(QStringLiteral("UPDATE tblusers SET desig = 'User' WHERE username = 'ZAV'"));
    // The session name is lower case while the row reads Bola. The refusal still names BOLA, so
    // the logged-in check matches across case.
    auto w = open(QStringLiteral("bola"), QStringLiteral("Admin"));
    choose(*w, QStringLiteral("Bola"));
    w->kvbutton1_Click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, "Application cannot delete user! BOLA is the user logged in now.");
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);

    choose(*w, QStringLiteral("Ada"));
    w->kvbutton1_Click();
    EXPECT_EQ(
        ui.last().text,
        "Application cannot delete user! ADA is the last administrator; at least one administrator must be available.");
    // Four accounts: the fixture's two plus Ada and Bola, so neither refusal removed anything.
    EXPECT_EQ(Accounts().size(), 4);
}

TEST_F(UsersWindowTest, YesDeletesTheChosenAccountAndTheListIsReadAfresh)
{
    AddAccount(QStringLiteral("Ada"), QStringLiteral("User"));
    auto w = open();
    choose(*w, QStringLiteral("Ada"));
    // The queued No answers the confirmation question, so all three accounts must still be there
    // afterwards.
    ui.AnswerNext(MsgResult::No);
    w->kvbutton1_Click();
    EXPECT_EQ(ui.last().text, "Are you sure you want to delete user: ADA from the system?");
    EXPECT_EQ(ui.last().title, "Deletge User");
    EXPECT_EQ(Accounts().size(), 3);

    ui.AnswerNext(MsgResult::Yes);
    w->kvbutton1_Click();
    EXPECT_EQ(ui.last().text, "User successfully deleted.");
    EXPECT_EQ(ui.last().icon, MsgIcon::Information);
    // After Yes only the fixture's two accounts are left, and the list and both labels are
    // expected to be empty of the deleted account.
    EXPECT_EQ(Accounts(), QStringList({"ZAV/Admin", "Ko-Vren/User"}));
    EXPECT_EQ(rows(*w), QStringList({"ZAV|********|Admin"}));
    EXPECT_EQ(w->Label1->text(), "");
    EXPECT_EQ(w->Label2->text(), "");
}

TEST_F(UsersWindowTest, ADeleteTheDatabaseRefusesIsReportedAndNeverCalledASuccess)
{
    AddAccount(QStringLiteral("Ada"), QStringLiteral("User"));
    // This BEFORE DELETE trigger makes SQLite abort every delete on tblusers with the given
    // message, so the window meets a real database failure.
    db().exec(QStringLiteral(
        "CREATE TRIGGER keep_staff BEFORE DELETE ON tblusers BEGIN SELECT RAISE(ABORT, 'database is locked'); END"));
    auto w = open();
    choose(*w, QStringLiteral("Ada"));
    ui.AnswerNext(MsgResult::Yes);
    w->kvbutton1_Click();
    // The report joins a fixed sentence and the database's own message with CR LF.
    EXPECT_EQ(ui.last().text, "The account was not deleted.\r\ndatabase is locked");
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    // texts() holds every message shown, so this checks that no success message appeared at any
    // point, not just last.
    EXPECT_FALSE(ui.texts().contains(QStringLiteral("User successfully deleted.")));
    EXPECT_EQ(Accounts().size(), 3);
}

TEST_F(UsersWindowTest, OrdinaryStaffCannotOpenTheWindow)
{
    // A User designation must be refused before any window opens, leaving exactly one message; the
    // parent passed is null.
    admin::ShowUsersWindow(nullptr, session(QStringLiteral("Ada"), QStringLiteral("User")));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, "Operation Denied! Only an administrator can use this window.");
    EXPECT_EQ(ui.last().title, "Registered Users");
}

}  // namespace
}  // namespace lv::test
