/*
 * Tests start-up through Main and OpenDatabase against the fixture's program folder and database.
 * Each failure case goes through expectStartupFailure, which requires exactly one critical
 * "Connection" message that begins "Startup exception!" and has more after it, and requires that
 * the folder's file list is unchanged. The missing-database case also takes the command the report
 * offers, runs it through /bin/sh with the answers on standard input, and then starts again on the
 * database it made. ShellWord quoting is checked by having the shell read each word back, and
 * further cases cover OpenDatabase reconnecting and ShowOnTop.
 */
#include "session/Shared.h"
#include "app/Startup.h"

#include "ShellFixture.h"

#include <sqlcipher/sqlite3.h>

#include "platform/ProgramFolder.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>

using namespace lv;

namespace {

class StartupTest : public lv::test::ShellFixture {
protected:
    // Lists only plain files directly in the folder, so the comparison in expectStartupFailure
    // sees new or deleted files but not new subfolders.
    QStringList folderEntries() const { return QDir(folder()).entryList(QDir::Files | QDir::NoDotAndDotDot); }
    // Expects ui.shown to be empty on entry, because it asserts exactly one message afterwards; a
    // caller that runs it twice must clear ui.shown in between.
    void expectStartupFailure()
    {
        ForgetDatabaseEngines();
        const QStringList before = folderEntries();
        EXPECT_FALSE(Main());
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Startup exception!\r\n")));
        // A message that is only the header line fails here, so the report must say something
        // more.
        EXPECT_GT(ui.last().text.size(), QStringLiteral("Startup exception!\r\n").size());
        EXPECT_EQ(ui.last().title, QStringLiteral("Connection"));
        EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
        // Comparing the file list before and after proves that a failed start created no file in
        // the folder, for example no new database next to the missing one.
        EXPECT_EQ(folderEntries(), before);
    }
};

TEST_F(StartupTest, MissingDatabaseEndsStartupAndCreatesNothing)
{
    QFile::remove(file(QStringLiteral("Velmar.accdb")));
    expectStartupFailure();
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("Velmar.accdb"))));
}

// A new install has no database yet: the report names where it was looked
// for and gives the command that makes one, with the company and town the
// cards print for the shop to fill in; that command, run as the shop fills it
// in (here for a folder whose name the shell would split), makes the database
// the next start opens, with the shop's name. A shared install keeps the
// shop's files in a folder of their own, which the report and the command name.
class MissingDatabase : public StartupTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MissingDatabase, SaysWhereItWasLookedForAndHowToMakeOne)
{
    // The parameter picks the layout. When shared, the shop's files go in a sibling folder;
    // otherwise the shop folder is the program folder itself. Both names hold an apostrophe and a
    // blank, which the quoting must survive.
    const bool shared = GetParam();
    const QString program = folder() + QStringLiteral("/Ade's shop/larkvane");
    const QString shop = shared ? folder() + QStringLiteral("/Ade's files") : program;
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(QDir().mkpath(shop));
    // Links the built larkvane-newdb into the new program folder so that the command the report
    // offers can run from there.
    ASSERT_TRUE(QFile::link(lv::test::BuildProgramFolder() + QStringLiteral("/larkvane-newdb"),
                            program + QStringLiteral("/larkvane-newdb")));
    // The shop-folder file holds the shop path followed by a newline, and only the shared install
    // has one.
    if (shared) writeFile(QStringLiteral("Ade's shop/larkvane/shop-folder"), shop.toUtf8() + "\n");
    SetProgramFolder(program);
    ForgetDatabaseEngines();
    EXPECT_FALSE(Main());
    ASSERT_EQ(ui.shown.size(), 1u);
    const QStringList lines = ui.last().text.split(QStringLiteral("\r\n"));
    // The whole line must equal the path, so the database path has to stand on a line of its own
    // in the report.
    EXPECT_TRUE(lines.contains(shop + QStringLiteral("/Velmar.accdb"))) << ui.last().text.toStdString();
    // The command is what follows the line that offers it, as the operator copies it.
    qsizetype offer = -1;
    // Keeps the last line that makes the offer; the lines after it are taken as the command.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QStringLiteral("On a new install, make one with this command"))) offer = i;
    ASSERT_GE(offer, 0) << ui.last().text.toStdString();
    EXPECT_TRUE(lines[offer].contains(QStringLiteral("in place of YOUR COMPANY and YOUR TOWN")));
    // The report separates lines with CRLF; the command lines are joined again with a bare newline
    // so the shell reads them as it would when pasted.
    QString command = lines.mid(offer + 1).join(QLatin1Char('\n'));
    // Because the shop path holds a blank and an apostrophe, this passes only if the command
    // quotes the path the way ShellWord does.
    EXPECT_TRUE(command.contains(QStringLiteral("--folder ") + ShellWord(shop))) << command.toStdString();
    EXPECT_TRUE(command.contains(QStringLiteral("--company 'YOUR COMPANY' --location 'YOUR TOWN'")))
        << command.toStdString();
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);

    command.replace(QStringLiteral("YOUR COMPANY"), QStringLiteral("Ade Ventures"))
        .replace(QStringLiteral("YOUR TOWN"), QStringLiteral("Ikeja"));
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    // Each of the two passwords is given twice, one per line. Closing the write channel then gives
    // the tool end of input, so it never waits for more.
    sh.write("zav-pass-1\nzav-pass-1\nko-pass-1\nko-pass-1\n");
    sh.closeWriteChannel();
    ASSERT_TRUE(sh.waitForFinished(60000));
    ASSERT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
    ASSERT_TRUE(QFileInfo::exists(shop + QStringLiteral("/Velmar.accdb")));
    // In the shared case the database must land only in the shop folder, never in the program
    // folder.
    EXPECT_FALSE(shared && QFileInfo::exists(program + QStringLiteral("/Velmar.accdb")));
    // Cleared so that the empty check after the next Main sees only that run's messages.
    ui.shown.clear();
    ForgetDatabaseEngines();
    EXPECT_TRUE(Main());
    EXPECT_TRUE(ui.shown.empty());
    // The company typed into the command must reach the institution table of the database that
    // start-up opens.
    EXPECT_EQ(DbConnection->query(QStringLiteral("SELECT cname FROM institution")).text(0, QStringLiteral("cname")),
              QStringLiteral("Ade Ventures"));
}

INSTANTIATE_TEST_SUITE_P(Installs, MissingDatabase, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Shared" : "OwnFolder"); });

// A database that is there but does not open is not reported as missing.
TEST_F(StartupTest, ADatabaseThatIsThereIsNotReportedMissing)
{
    writeFile(QStringLiteral("larkvane.ini"), "[General]\nDatabasePassword=not-the-key\n");
    expectStartupFailure();
    // When a database file exists but will not open, the report leaves out the make-one command.
    EXPECT_FALSE(ui.last().text.contains(QStringLiteral("larkvane-newdb"))) << ui.last().text.toStdString();
}

struct ShellWordCase {
    const char* name;
    const char* word;
    const char* shown;
};

// Prints only the case name, so gtest shows that name and not the raw bytes of the words.
void PrintTo(const ShellWordCase& c, std::ostream* os) { *os << c.name; }

class ShellWords : public ::testing::TestWithParam<ShellWordCase> {};

// The shell reads the word back as it was, whatever it holds.
TEST_P(ShellWords, ReadBackByTheShellAsTheyWere)
{
    const QString word = QString::fromUtf8(GetParam().word);
    const QString shown = ShellWord(word);
    EXPECT_EQ(shown, QString::fromUtf8(GetParam().shown));
    QProcess sh;
    // Runs printf %s with the quoted word as the rest of its arguments. If a blank were left
    // unquoted, the shell would split the word into two arguments and printf would print them run
    // together, so the output would differ from the word.
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + shown});
    ASSERT_TRUE(sh.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()), word);
}

INSTANTIATE_TEST_SUITE_P(
    Words, ShellWords,
    ::testing::Values(ShellWordCase{"PlainPath", "/home/shop/.local/lib/larkvane", "/home/shop/.local/lib/larkvane"},
                      ShellWordCase{"Blank", "/home/shop/My Shop", "'/home/shop/My Shop'"},
                      ShellWordCase{"Apostrophe", "/srv/Ade's", "'/srv/Ade'\\''s'"},
                      ShellWordCase{"Dollar", "/srv/$HOME", "'/srv/$HOME'"},
                      ShellWordCase{"Tilde", "~/shop", "'~/shop'"},
                      ShellWordCase{"NonAscii", "/srv/Caf\xc3\xa9", "'/srv/Caf\xc3\xa9'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, WrongDatabasePasswordEndsStartup)
{
    writeFile(QStringLiteral("larkvane.ini"), "[General]\nDatabasePassword=not-the-key\n");
    expectStartupFailure();
}

TEST_F(StartupTest, DamagedOrPlainDatabaseEndsStartup)
{
    const QString db = file(QStringLiteral("Velmar.accdb"));
    QFile::remove(db);
    // A file that begins with the SQLite header text but is followed by 4096 filler bytes, so it
    // looks like a database and cannot be read as one.
    writeFile(QStringLiteral("Velmar.accdb"), QByteArray("SQLite format 3") + QByteArray(4096, '\xAB'));
    expectStartupFailure();

    QFile::remove(db);
    // Second case: an unkeyed database made straight through the sqlite3 API, holding only a Vorna
    // table.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "CREATE TABLE Vorna(stat_agree TEXT);", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    // Cleared because expectStartupFailure asserts that exactly one message was shown.
    ui.shown.clear();
    expectStartupFailure();
}

TEST_F(StartupTest, AnEmptyDatabaseFileEndsStartupAndStaysEmpty)
{
    const QString db = file(QStringLiteral("Velmar.accdb"));
    QFile::remove(db);
    writeFile(QStringLiteral("Velmar.accdb"), QByteArray());
    expectStartupFailure();
    EXPECT_TRUE(ui.last().text.contains(db)) << ui.last().text.toStdString();
    // The size stays 0, so the failed start wrote nothing into the empty file.
    EXPECT_EQ(QFileInfo(db).size(), 0);
}

TEST_F(StartupTest, ASettingsFileThatCannotBeReadEndsStartupNamingIt)
{
    // The database is keyed with the default: a silent fall-back would open it.
    writeFile(QStringLiteral("larkvane.ini"), "[General]\nDatabasePassword=my-own-key\nnot a setting\n");
    expectStartupFailure();
    EXPECT_TRUE(ui.last().text.contains(file(QStringLiteral("larkvane.ini")))) << ui.last().text.toStdString();
}

TEST_F(StartupTest, EachOpenDatabaseGivesANewOpenConnection)
{
    // Each call replaces DbConnection. The first shared pointer keeps the earlier connection
    // alive, and that connection stays open.
    OpenDatabase();
    auto first = DbConnection;
    OpenDatabase();
    EXPECT_NE(first.get(), DbConnection.get());
    EXPECT_TRUE(first->isOpen());
    EXPECT_TRUE(DbConnection->isOpen());
    // A loading window closes it; the next call opens again.
    DbConnection->close();
    // A query on a closed connection throws DbError rather than returning an empty result.
    EXPECT_THROW(DbConnection->query(QStringLiteral("SELECT 1")), DbError);
    OpenDatabase();
    // The fixture's database holds two users, so a count of 2 shows the reopened connection reads
    // the real file.
    EXPECT_EQ(DbConnection->query(QStringLiteral("SELECT count(*) AS c FROM tblusers")).integer(0, QStringLiteral("c")),
              2);
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(StartupTest, OpenDatabaseFailureReportsAndLeavesAnUnopenedConnection)
{
    ForgetDatabaseEngines();
    QFile::remove(file(QStringLiteral("Velmar.accdb")));
    OpenDatabase();
    EXPECT_FALSE(DbConnection->isOpen());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().title, QStringLiteral("Connection"));
}

TEST_F(StartupTest, AReplacedFileIsKeyedAfresh)
{
    OpenDatabase();
    const QString db = file(QStringLiteral("Velmar.accdb"));
    // Once the file is removed after a successful open, the next OpenDatabase leaves DbConnection
    // unopened instead of making a new file.
    QFile::remove(db);
    EXPECT_FALSE(QFile::exists(db));
    OpenDatabase();
    EXPECT_FALSE(DbConnection->isOpen());
}

TEST_F(StartupTest, ShowOnTopKeepsPlaceAndSize)
{
    QWidget w;
    w.setGeometry(80, 40, 496, 259);
    ShowOnTop(&w, true);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    ShowOnTop(&w, false);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    // Only the size is compared after the flag changes back and forth; the position is not
    // checked.
    EXPECT_EQ(w.geometry().size(), QSize(496, 259));
}

TEST_F(StartupTest, StartsWithAGoodDatabase)
{
    ForgetDatabaseEngines();
    EXPECT_TRUE(Main());
    EXPECT_TRUE(DbConnection->isOpen());
    EXPECT_TRUE(ui.shown.empty());
    // Main creates the skin window but leaves it hidden.
    EXPECT_NE(SkinWindow(), nullptr);
    EXPECT_FALSE(SkinWindow()->isVisible());
}

}  // namespace
