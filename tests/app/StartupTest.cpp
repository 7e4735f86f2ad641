#include "session/Shared.h"
#include "app/Startup.h"

#include "ShellFixture.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <gtest/gtest.h>

using namespace lv;

namespace {

class StartupTest : public lv::test::ShellFixture {
protected:
    QStringList folderEntries() const { return QDir(folder()).entryList(QDir::Files | QDir::NoDotAndDotDot); }
    void expectStartupFailure()
    {
        ForgetDatabaseEngines();
        const QStringList before = folderEntries();
        EXPECT_FALSE(Main());
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Startup exception!\r\n")));
        EXPECT_GT(ui.last().text.size(), QStringLiteral("Startup exception!\r\n").size());
        EXPECT_EQ(ui.last().title, QStringLiteral("Connection"));
        EXPECT_EQ(ui.last().icon, MsgIcon::Information);
        EXPECT_EQ(folderEntries(), before);
    }
};

TEST_F(StartupTest, MissingDatabaseEndsStartupAndCreatesNothing)
{
    QFile::remove(file(QStringLiteral("Velmar.accdb")));
    expectStartupFailure();
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("Velmar.accdb"))));
}

TEST_F(StartupTest, WrongDatabasePasswordEndsStartup)
{
    writeFile(QStringLiteral("larkvane.ini"), "[General]\nDatabasePassword=not-the-key\n");
    expectStartupFailure();
}

TEST_F(StartupTest, DamagedOrPlainDatabaseEndsStartup)
{
    const QString db = file(QStringLiteral("Velmar.accdb"));
    QFile::remove(db);
    writeFile(QStringLiteral("Velmar.accdb"), QByteArray("SQLite format 3") + QByteArray(4096, '\xAB'));
    expectStartupFailure();

    QFile::remove(db);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "CREATE TABLE Vorna(stat_agree TEXT);", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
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
    OpenDatabase();
    auto first = DbConnection;
    OpenDatabase();
    EXPECT_NE(first.get(), DbConnection.get());
    EXPECT_TRUE(first->isOpen());
    EXPECT_TRUE(DbConnection->isOpen());
    // A loading window closes it; the next call opens again.
    DbConnection->close();
    EXPECT_THROW(DbConnection->query(QStringLiteral("SELECT 1")), DbError);
    OpenDatabase();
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
    EXPECT_EQ(w.geometry().size(), QSize(496, 259));
}

TEST_F(StartupTest, StartsWithAGoodDatabase)
{
    ForgetDatabaseEngines();
    EXPECT_TRUE(Main());
    EXPECT_TRUE(DbConnection->isOpen());
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_NE(SkinWindow(), nullptr);
    EXPECT_FALSE(SkinWindow()->isVisible());
}

}  // namespace
