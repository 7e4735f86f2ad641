/*
 * Exercises the staff account window in its two uses, New Staff and Change Password, against
 * tblusers. The fixture starts with two accounts: the seeded administrator and a reserved user.
 * open() builds the window for a session, and in Change Password it fills and disables the name
 * box. type() writes the name only into an enabled box, and save() types the password twice and
 * presses kvbutton1, so every write passes through the window's own checks. Parameterised suites
 * cover input checks, reserved names and writes the database refuses, each named by its case's
 * name field.
 */
#include "AdminFixture.h"
#include "admin/AdminWindows.h"
#include "admin/NewStaffWindow.h"
#include "platform/Passwords.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

namespace lv::test {
namespace {

using admin::NewStaffWindow;

class StaffWindowTest : public AdminFixture {
protected:
    std::unique_ptr<NewStaffWindow> open(const QString& user = QStringLiteral("ZAV"),
                                         const QString& desig = QStringLiteral("Admin"),
                                         NewStaffWindow::Use use = NewStaffWindow::Use::NewStaff)
    {
        auto w = std::make_unique<NewStaffWindow>(session(user, desig), use);
        // Change Password shows the logged-in name and does not let it be edited.
        if (use == NewStaffWindow::Use::ChangePassword) {
            w->Text1->setText(user);
            w->Text1->setEnabled(false);
        }
        return w;
    }
    void type(NewStaffWindow& w, const QString& name, const QString& password, const QString& retype)
    {
        // A disabled name box is left alone, so in Change Password the typed name is ignored.
        if (w.Text1->isEnabled()) w.Text1->setText(name);
        w.t4->setText(password);
        w.t5->setText(retype);
    }
    void save(NewStaffWindow& w, const QString& name, const QString& password)
    {
        type(w, name, password, password);
        w.kvbutton1_Click();
    }
};

// ---- Save's checks of the boxes --------------------------------------------------

struct InputCase {
    const char* name;
    const char* user;
    const char* password;
    const char* retype;
    const char* message;
    const char* focus;  // objectName of the box that gets the focus
    bool selected;      // its whole text is selected
};
// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class StaffInputTest : public StaffWindowTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(StaffInputTest, RefusesWithItsMessageAndMovesTheFocus)
{
    const InputCase& c = GetParam();
    const QStringList before = Accounts();
    auto w = open();
    // The window must be shown and active before the focus can be read through
    // QApplication::focusWidget.
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    type(*w, QString::fromUtf8(c.user), QString::fromUtf8(c.password), QString::fromUtf8(c.retype));
    w->kvbutton1_Click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, QString::fromUtf8(c.message));
    EXPECT_EQ(ui.last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.last().title, "Staff Data Entry");
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus));
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr);
    // selected is true only when the box holds text and all of it is selected, so an empty box
    // counts as unselected.
    EXPECT_EQ(box->selectedText() == box->text() && !box->text().isEmpty(), c.selected);
    // A refused save writes no account.
    EXPECT_EQ(Accounts(), before);
}

// Checks run in order: name, then password, then retype. Blanks count as an empty name, five
// characters fail where six pass, and the retype must match case for case.
INSTANTIATE_TEST_SUITE_P(
    Checks, StaffInputTest,
    ::testing::Values(InputCase{"EmptyName", "", "secret1", "secret1", "Enter Username.", "Text1", false},
                      InputCase{"BlankName", "   ", "secret1", "secret1", "Enter Username.", "Text1", false},
                      InputCase{"EmptyPassword", "Ada", "", "", "Enter Staff's Password.", "t4", false},
                      InputCase{"FiveCharacters", "Ada", "abcde", "abcde",
                                "Password length too short. Minimum of 6 characters is allowed.", "t4", true},
                      InputCase{"EmptyRetype", "Ada", "abcdef", "", "Confirm Staff's Password.", "t5", false},
                      InputCase{"RetypeDiffers", "Ada", "abcdef", "abcdeg",
                                "Character mis-match! Access Key does not match.", "t5", true},
                      InputCase{"RetypeDiffersOnlyInCapitals", "Ada", "abcdef", "ABCDEF",
                                "Character mis-match! Access Key does not match.", "t5", true}),
    [](const ::testing::TestParamInfo<InputCase>& i) { return std::string(i.param.name); });

// ---- New accounts -----------------------------------------------------------------

TEST_F(StaffWindowTest, SixCharactersMakeAnAccountWhosePasswordIsKeptAsAnExactHash)
{
    auto w = open(QStringLiteral("Boss"), QStringLiteral("Admin"));
    // Blanks around the name are trimmed before it is stored.
    save(*w, QStringLiteral("  Ada  "), QStringLiteral("abcdef"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, "Staff Ada registered successfully.");
    EXPECT_EQ(ui.last().icon, MsgIcon::Information);
    EXPECT_EQ(ui.last().title, "New Staff Setup");
    EXPECT_EQ(Accounts().last(), "Ada/User");
    const QString hash = StoredHash(QStringLiteral("Ada"));
    // The plaintext does not appear in the stored hash, and verification is case-sensitive.
    EXPECT_FALSE(hash.contains(QStringLiteral("abcdef")));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("abcdef"), hash));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("ABCDEF"), hash));
    // The boxes keep their text and the window stays.
    EXPECT_EQ(w->t4->text(), "abcdef");
}

TEST_F(StaffWindowTest, ZavMakesAdministratorsUntilThereAreTwo)
{
    // The seeded administrator's name in lower case still gets its rule. The first new account is
    // made Admin, giving two administrators, and the next one is User.
    auto w = open(QStringLiteral("zav"), QStringLiteral("Admin"));
    save(*w, QStringLiteral("Ada"), QStringLiteral("secret1"));
    save(*w, QStringLiteral("Bola"), QStringLiteral("secret1"));
    // Accounts are listed in insertion order after the two seeded ones.
    EXPECT_EQ(Accounts(), QStringList({"ZAV/Admin", "Ko-Vren/User", "Ada/Admin", "Bola/User"}));
}

TEST_F(StaffWindowTest, AnotherAdministratorsAccountsAreOrdinaryStaff)
{
    // Demotes the seeded administrator, so only the session's designation is in play.
    db().exec(QStringLiteral("UPDATE tblusers SET desig = 'User' WHERE username = 'ZAV'"));
    // A designation in capitals is still accepted as administrator, yet the new account is made
    // User.
    auto w = open(QStringLiteral("Boss"), QStringLiteral("ADMIN"));
    save(*w, QStringLiteral("Ada"), QStringLiteral("secret1"));
    EXPECT_EQ(Accounts().last(), "Ada/User");
}

TEST_F(StaffWindowTest, FourAccountsRefuseANewNameButStillTakeANewPassword)
{
    // Two more accounts make four, the ceiling for new names.
    AddAccount(QStringLiteral("Ada"), QStringLiteral("User"));
    AddAccount(QStringLiteral("Bola"), QStringLiteral("User"));
    auto w = open();
    save(*w, QStringLiteral("Chidi"), QStringLiteral("secret1"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text,
              "Application only allows maximum of THREE NEW USERS.\r\n\r\nDelete one User to register another.");
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_EQ(ui.last().title, "New Staff Setup");
    // The refused name adds nothing.
    EXPECT_EQ(Accounts().size(), 4);

    ui.AnswerNext(MsgResult::Yes);
    // An existing name in other capitals is an update, not a new account, so the ceiling does not
    // apply.
    save(*w, QStringLiteral("ada"), QStringLiteral("newpass1"));
    EXPECT_EQ(ui.last().text, "User's details updated.");
    EXPECT_TRUE(VerifyPassword(QStringLiteral("newpass1"), StoredHash(QStringLiteral("Ada"))));
}

struct ReservedCase {
    const char* name;
    const char* typed;
    const char* shown;
};
void PrintTo(const ReservedCase& c, std::ostream* os) { *os << c.name; }

class ReservedNewNameTest : public StaffWindowTest, public ::testing::WithParamInterface<ReservedCase> {};

TEST_P(ReservedNewNameTest, IsRefusedAndNothingIsWritten)
{
    auto w = open();
    // typed is what goes in the box; shown is how the refusal spells it, upper-cased with its
    // blanks kept.
    save(*w, QString::fromUtf8(GetParam().typed), QStringLiteral("secret1"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, QStringLiteral("You are not allowed to use username: %1 it's a reserved name.")
                                  .arg(QString::fromUtf8(GetParam().shown)));
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_EQ(ui.last().title, "Hallvorn");
    // Still only the two seeded accounts.
    EXPECT_EQ(Accounts().size(), 2);
}

// Reserved words are matched ignoring case and surrounding blanks, with or without a trailing dot.
INSTANTIATE_TEST_SUITE_P(Names, ReservedNewNameTest,
                         ::testing::Values(ReservedCase{"AdminWithBlanks", " admin ", " ADMIN "},
                                           ReservedCase{"Vorna", "vorna", "VORNA"}, ReservedCase{"God", "God", "GOD"},
                                           ReservedCase{"Unused", "Unused", "UNUSED"},
                                           ReservedCase{"AdminDot", "admin.", "ADMIN."},
                                           ReservedCase{"Administrator", "Administrator", "ADMINISTRATOR"},
                                           ReservedCase{"AdministratorDot", "administrator.", "ADMINISTRATOR."}),
                         [](const ::testing::TestParamInfo<ReservedCase>& i) { return std::string(i.param.name); });

// ---- Existing accounts ------------------------------------------------------------

TEST_F(StaffWindowTest, ANameWithBlanksOrOtherCapitalsIsTheSameAccount)
{
    const QString before = StoredHash(QStringLiteral("ZAV"));
    auto w = open();
    // Answered No first: the update question alone must leave the hash as it was.
    ui.AnswerNext(MsgResult::No);
    save(*w, QStringLiteral(" zav "), QStringLiteral("secret1"));
    ASSERT_EQ(ui.shown.size(), 1u);
    // The name in the question is upper-cased with its blanks kept, hence two spaces on each side.
    EXPECT_EQ(ui.last().text, "Username already registered. Do you want to update details for staff  ZAV  ?");
    EXPECT_EQ(ui.last().buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.last().icon, MsgIcon::Question);
    EXPECT_EQ(ui.last().title, "Staff Data Entry");
    EXPECT_EQ(StoredHash(QStringLiteral("ZAV")), before);

    ui.AnswerNext(MsgResult::Yes);
    // Yes updates the existing account instead of adding one.
    save(*w, QStringLiteral(" zav "), QStringLiteral("secret1"));
    EXPECT_EQ(ui.last().text, "User's details updated.");
    EXPECT_TRUE(VerifyPassword(QStringLiteral("secret1"), StoredHash(QStringLiteral("ZAV"))));
    EXPECT_EQ(Accounts(), QStringList({"ZAV/Admin", "Ko-Vren/User"}));
}

TEST_F(StaffWindowTest, ReservedNamesOfTheSecondGroupCanHaveANewPasswordButKoVrenCannot)
{
    // An existing account under a reserved name of the group that may still take a new password.
    AddAccount(QStringLiteral("UNUSED"), QStringLiteral("User"));
    auto w = open();
    ui.AnswerNext(MsgResult::Yes);
    save(*w, QStringLiteral("unused"), QStringLiteral("secret1"));
    EXPECT_EQ(ui.last().text, "User's details updated.");

    const QString before = StoredHash(QStringLiteral("Ko-Vren"));
    ui.AnswerNext(MsgResult::Yes);
    // This reserved name is refused even as an existing account, and its hash stays.
    save(*w, QStringLiteral("ko-vren"), QStringLiteral("secret1"));
    EXPECT_EQ(ui.last().text, "You are not allowed to use username: KO-VREN it's a reserved name.");
    EXPECT_EQ(ui.last().title, "Hallvorn");
    EXPECT_EQ(StoredHash(QStringLiteral("Ko-Vren")), before);
}

TEST_F(StaffWindowTest, LongPasswordsWithQuotesAndNonAsciiNamesAreKept)
{
    const QString name = QStringLiteral("Zoë O'Brien \"Jr\"");
    QString password = QStringLiteral("pä'ss\"wörd ");
    while (password.size() < 200) password += QLatin1Char('x');
    auto w = open();
    save(*w, name, password);
    EXPECT_EQ(ui.last().text, QStringLiteral("Staff %1 registered successfully.").arg(name));
    EXPECT_TRUE(VerifyPassword(password, StoredHash(name)));
    EXPECT_EQ(w->t5->text(), password);  // the retype box takes the whole password

    // A 200-character name of one non-ASCII letter, saved as a second account from the same
    // window.
    const QString longName = QString(200, QChar(u'\u00c9'));
    save(*w, longName, password);
    EXPECT_EQ(ui.last().text, QStringLiteral("Staff %1 registered successfully.").arg(longName));
    EXPECT_TRUE(VerifyPassword(password, StoredHash(longName)));
}

// ---- Change Password and rights -----------------------------------------------------

TEST_F(StaffWindowTest, ChangePasswordChangesOnlyTheLoggedInAccount)
{
    AddAccount(QStringLiteral("Ada"), QStringLiteral("User"));
    const QString zav = StoredHash(QStringLiteral("ZAV"));
    auto w = open(QStringLiteral("Ada"), QStringLiteral("User"), NewStaffWindow::Use::ChangePassword);
    w->Text1->setText(QStringLiteral("ZAV"));  // whatever the disabled box holds
    ui.AnswerNext(MsgResult::Yes);
    // No name is typed, since the box is disabled. The account changed is the session's, not
    // whatever the box holds.
    save(*w, QString(), QStringLiteral("ada-new-1"));
    // The question names the session user in capitals.
    EXPECT_EQ(ui.shown.front().text, "Username already registered. Do you want to update details for staff ADA ?");
    EXPECT_EQ(ui.last().text, "User's details updated.");
    EXPECT_TRUE(VerifyPassword(QStringLiteral("ada-new-1"), StoredHash(QStringLiteral("Ada"))));
    EXPECT_EQ(StoredHash(QStringLiteral("ZAV")), zav);
}

TEST_F(StaffWindowTest, OrdinaryStaffCannotOpenNewStaffNorSaveThere)
{
    // Refused before any window is shown.
    admin::ShowStaffWindow(nullptr, session(QStringLiteral("Ada"), QStringLiteral("User")), QString());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, "Operation Denied! Only an administrator can use this window.");
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);

    // A window built directly, without ShowStaffWindow, still refuses the save.
    auto w = open(QStringLiteral("Ada"), QStringLiteral("User"));
    save(*w, QStringLiteral("Bola"), QStringLiteral("secret1"));
    EXPECT_EQ(ui.last().text, "Operation Denied! Only an administrator can use this window.");
    EXPECT_EQ(Accounts().size(), 2);
}

TEST_F(StaffWindowTest, AnAdministratorsPasswordChangeIsRefusedByTheWindowToo)
{
    // A lower-case designation with the user's own name as the last argument: an administrator's
    // own password is refused.
    admin::ShowStaffWindow(nullptr, session(QStringLiteral("ZAV"), QStringLiteral("admin")), QStringLiteral("ZAV"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, "Operation Denied! Administrator's password cannot be changed.");
    EXPECT_EQ(ui.last().title, "Admin Password");
}

// ---- Writes the database refuses --------------------------------------------------

struct RefusedWriteCase {
    const char* name;
    const char* refused;  // the statement tblusers refuses
    NewStaffWindow::Use use;
    const char* user;  // logged in
    const char* desig;
    const char* typed;    // the name typed (New Staff)
    bool update;          // an existing account: the update question is asked, and answered Yes
    const char* message;  // what the window says went undone
};
void PrintTo(const RefusedWriteCase& c, std::ostream* os) { *os << c.name; }

class StaffRefusedWriteTest : public StaffWindowTest, public ::testing::WithParamInterface<RefusedWriteCase> {};

TEST_P(StaffRefusedWriteTest, SaysWhatWasNotDoneWithTheEnginesTextAndNoSuccess)
{
    const RefusedWriteCase& c = GetParam();
    AddAccount(QStringLiteral("Ada"), QStringLiteral("User"));
    const QStringList accounts = Accounts();
    const QString hash = StoredHash(QStringLiteral("Ada"));
    // A trigger aborts the chosen statement with an engine message, so the write fails only after
    // the window's checks pass.
    db().exec(QStringLiteral(
                  "CREATE TRIGGER refuse BEFORE %1 ON tblusers BEGIN SELECT RAISE(ABORT, 'database is locked'); END")
                  .arg(QLatin1String(c.refused)));
    auto w = open(QString::fromLatin1(c.user), QString::fromLatin1(c.desig), c.use);
    // An existing account is asked about first; Yes lets the save reach the refused UPDATE.
    if (c.update) ui.AnswerNext(MsgResult::Yes);
    save(*w, QString::fromLatin1(c.typed), QStringLiteral("secret9"));
    // The case's message, then CRLF, then the engine's text.
    EXPECT_EQ(ui.last().text, QString::fromLatin1(c.message) + QStringLiteral("\r\ndatabase is locked"));
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_EQ(ui.last().title, "Larkvane");
    // No success wording appears in any recorded message.
    for (const QString& shown : ui.texts()) {
        EXPECT_FALSE(shown.contains(QStringLiteral("successfully"))) << shown.toStdString();
        EXPECT_NE(shown, QStringLiteral("User's details updated."));
    }
    // Neither the list of accounts nor the existing hash changed.
    EXPECT_EQ(Accounts(), accounts);
    EXPECT_EQ(StoredHash(QStringLiteral("Ada")), hash);
}

// One insert of a new name, and one update of an existing account from each use. Change Password
// types no name.
INSTANTIATE_TEST_SUITE_P(
    Writes, StaffRefusedWriteTest,
    ::testing::Values(RefusedWriteCase{"NewStaff", "INSERT", NewStaffWindow::Use::NewStaff, "ZAV", "Admin", "Bola",
                                       false, "The account was not saved."},
                      RefusedWriteCase{"NewPasswordFromNewStaff", "UPDATE", NewStaffWindow::Use::NewStaff, "ZAV",
                                       "Admin", "ada", true, "The password was not changed."},
                      RefusedWriteCase{"ChangePassword", "UPDATE", NewStaffWindow::Use::ChangePassword, "Ada", "User",
                                       "", true, "The password was not changed."}),
    [](const ::testing::TestParamInfo<RefusedWriteCase>& i) { return std::string(i.param.name); });

TEST_F(StaffWindowTest, ShowPasswordShowsBothBoxesInClearAndBack)
{
    auto w = open();
    // Check1 switches both boxes together, in both directions.
    w->Check1->setChecked(true);
    EXPECT_EQ(w->t4->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(w->t5->echoMode(), QLineEdit::Normal);
    w->Check1->setChecked(false);
    EXPECT_EQ(w->t4->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->t5->echoMode(), QLineEdit::Password);
}

}  // namespace
}  // namespace lv::test
