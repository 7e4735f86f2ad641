#pragma once
#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"

#include "session/Shared.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace lv::test {

inline const QString kZavPassword = QStringLiteral("zav-test-1");
inline const QString kKoVrenPassword = QStringLiteral("kovren-test-1");
inline const QString kTestCompany = QStringLiteral("Ade & Sons Ltd");
inline const QString kTestLocation = QStringLiteral("Ikeja, Lagos");

// A connection of a test's own to its database: the sessions built on it
// reach the database through it alone, never through a program-wide value.
// Like the shared connection it keeps its engine for the next connect after a
// disconnect, lets go of one it lends and gets it back unless it opened
// another meanwhile.
struct OwnConnection {
    QString path;
    std::shared_ptr<Database> engine;  // null when closed
    std::shared_ptr<Database> kept;    // handed out again by the next connect
};
// A session on `connection`; its connect() shows a failure to open as the
// program's does, and returns null.
Session OwnSession(std::shared_ptr<OwnConnection> connection, QString user, QString desig);

// A fresh program folder with a freshly made database beside it (a copy of one
// made once per test run) and the scripted interaction service installed.
// The test's sessions are its own: the program-wide connection stays closed
// and no one is logged in, unless the test asks for them
// (useSharedConnection()), as the main window and its openers need them.
class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString folder() const { return dir_->path(); }
    QString file(const QString& name) const { return folder() + QLatin1Char('/') + name; }
    // Writes a file into the program folder (or a path below it).
    QString writeFile(const QString& name, const QByteArray& bytes) const;
    // The open engine of the test's database.
    Database& db() const { return own_ ? data() : DbConnection->db(); }
    // The same, opened again when a window has closed the connection.
    Database& data() const;
    // Whether the connection the test's sessions use is open.
    bool connectionOpen() const { return own_ ? own_->engine != nullptr : DbConnection->isOpen(); }
    // What a window is handed for this member of staff: a connection of the
    // test's own; or, after useSharedConnection(), the shared connection,
    // renewed by each of the window's database steps as the program's is.
    Session session(const QString& user = QStringLiteral("ZAV"), const QString& desig = QStringLiteral("Admin")) const;
    // From here on the test works on the program-wide connection, opened on
    // the test's database, as the program does after its start.
    void useSharedConnection();
    // From here on sessions are the test's own, opened on first use; the
    // program-wide values are emptied and must stay so to the end of the test.
    // This is how every test starts.
    void useOwnSessions();
    // Another copy of the program: its own connection to the same file, kept
    // until the test ends.
    Database& otherCopy();
    // Copies the shipped support files (logos, fc.avi) of the build into the folder.
    void installSupportFiles() const;
    // Copies the shipped network logos into the folder's tools/: every test
    // starts with them, as an install does, since the cards refuse to print
    // without the logo they show.
    void installLogos() const;

    ScriptedInteraction ui;
    std::shared_ptr<Database> other;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::shared_ptr<OwnConnection> own_;
};

// A database file made once per run with the test passwords; callers copy it.
QString TemplateDatabase();
// Another install of the program: a fresh database in `folder`, opened.
std::shared_ptr<Database> OpenAnotherInstall(const QString& folder);
// The build's program folder, where the shipped support files are copied.
QString BuildProgramFolder();
// The source tree, for fixtures kept with the tests.
QString SourceFolder();

}  // namespace lv::test
