// larkvane-newdb as a dealer runs it: passwords typed twice, the folder and
// the settings file checked before anything is made.
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Exit code -1 stays only if the run never reports one.
struct CommandRun {
    int code = -1;
    QString errors;
};

struct CommandCase {
    const char* name;
    const char* ini;  // larkvane.ini written beside it; nullptr for none
    bool folderExists;
    QByteArray typed;  // what the dealer types at the password prompts
    int code;
    const char* saying;  // a part of what it says on failure
    bool made;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// Exit code 0 is success, 2 a password mismatch, and 1 a problem with the folder or settings file;
// "saying" is searched for in standard error.
const CommandCase kCases[] = {
    {"passwords typed twice", nullptr, true, "zahivmt3\nayqifwq4\nayhwct9\nnaklcn5\n", 0, "", true},
    {"first account's passwords differ", nullptr, true, "zakvjba5\nwmnbbvl0\nsxvqkb3\nrcciyt0\n", 2,
     "The two passwords for ZAV differ", false},
    {"second account's passwords differ", nullptr, true, "zaebyvd3\nsmducsa6\nhotecl3\nfkksxv\n", 2,
     "The two passwords for Ko-Vren differ", false},
    {"missing folder", nullptr, false, "", 1, "does not exist", false},
    {"settings file that cannot be read", "[General]\nDatabasePassword=own-key\nnot a setting\n", true,
     "zahivmt3\nayqifwq4\nayhwct9\nnaklcn5\n", 1, "larkvane.ini", false},
};

class NewDbCommandTest : public ::testing::TestWithParam<CommandCase> {
protected:
    // The typed lines go to standard input, which is then closed so the prompts see its end; the
    // wait is at most 60 seconds.
    CommandRun run(const QString& folder, const QByteArray& typed)
    {
        QProcess p;
        p.start(lv::test::BuildProgramFolder() + QStringLiteral("/larkvane-newdb"),
                {QStringLiteral("--folder"), folder});
        p.write(typed);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
    }
};

TEST_P(NewDbCommandTest, MakesTheDatabaseOnlyWhenEverythingIsRight)
{
    const CommandCase& c = GetParam();
    QTemporaryDir dir;
    // The "absent" subfolder is never made.
    const QString folder = c.folderExists ? dir.path() : dir.path() + QStringLiteral("/absent");
    if (c.ini) {
        QFile ini(folder + QStringLiteral("/larkvane.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(c.ini);
    }
    const CommandRun r = run(folder, c.typed);
    EXPECT_EQ(r.code, c.code) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(QString::fromLatin1(c.saying))) << r.errors.toStdString();
    const QString db = folder + QStringLiteral("/Velmar.accdb");
    EXPECT_EQ(QFile::exists(db), c.made);
    if (!c.made) return;
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(db).constData(), &st), 0);
    // A made database is the owner's alone: 0600 whatever the umask.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Test names take only letters, digits and underscores, so "missing folder" becomes
// "missing_folder".
INSTANTIATE_TEST_SUITE_P(Runs, NewDbCommandTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(NewDbCommand, AFolderThatCannotBeWrittenIsNamed)
{
    // The superuser can write any folder, so the refusal could not happen.
    if (::geteuid() == 0) GTEST_SKIP() << "every folder can be written by the superuser";
    QTemporaryDir dir;
    // The owner may read and search the folder but not write it.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    QProcess p;
    p.start(lv::test::BuildProgramFolder() + QStringLiteral("/larkvane-newdb"),
            {QStringLiteral("--folder"), dir.path()});
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardError()).contains(QStringLiteral("cannot be written")));
    // Write permission is restored so QTemporaryDir can remove the folder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
