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

// A fresh program folder with a freshly made database beside it (a copy of one
// made once per test run) and the scripted interaction service installed.
// DbConnection is open on the database.
class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString folder() const { return dir_->path(); }
    QString file(const QString& name) const { return folder() + QLatin1Char('/') + name; }
    // Writes a file into the program folder (or a path below it).
    QString writeFile(const QString& name, const QByteArray& bytes) const;
    // The open engine of the test's database.
    Database& db() const { return DbConnection->db(); }
    // The same, opened again when a window has closed the shared connection.
    Database& data() const;
    // What a window is handed for this member of staff: the shared connection,
    // renewed by each of the window's database steps as the program's is.
    static Session session(const QString& user = QStringLiteral("ZAV"), const QString& desig = QStringLiteral("Admin"));
    // Another copy of the program: its own connection to the same file, kept
    // until the test ends.
    Database& otherCopy();
    // Copies the shipped support files (logos, fc.avi) of the build into the folder.
    void installSupportFiles() const;

    ScriptedInteraction ui;
    std::shared_ptr<Database> other;

private:
    std::unique_ptr<QTemporaryDir> dir_;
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
