/*
 * Sets up each test's program folder and tears it down again. The folder is a temporary directory
 * holding a copy of a cached template database, the logo tools and the scripted interaction.
 * OwnSession builds a session over an OwnConnection; its connect, close and release callbacks move
 * the engine and kept pointers between them. useSharedConnection switches the fixture to the
 * program-wide DbConnection instead. The template is built once per cache folder and named after a
 * hash of what it holds, so concurrent test processes can share it.
 */
#include "support/ProgramFixture.h"

#include "ShippedDatabase.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <filesystem>

namespace lv::test {

std::shared_ptr<Database> OpenAnotherInstall(const QString& folder)
{
    const QString path = folder + QStringLiteral("/Velmar.accdb");
    // Returns nullptr when the copy fails, which includes the case where the target file already
    // exists.
    if (!QFile::copy(TemplateDatabase(), path)) return nullptr;
    return Database::Open(path, Settings::DatabasePassword());
}

QString TemplateDatabase()
{
    // Making a database hashes two passwords and keys a file: kept between
    // test processes in the build tree, named after everything it holds so a
    // changed schema or fixture makes a new one.
    static const QString path = [] {
        ShippedRows rows;
        rows.zavPassword = kZavPassword;
        rows.koVrenPassword = kKoVrenPassword;
        rows.companyName = kTestCompany;
        rows.companyLocation = kTestLocation;
        // The identity joins the schema text with every shipped row value. Its SHA-1, cut to 16
        // hex digits, names the cached file.
        const QByteArray identity = (ShippedSchema() + rows.zavPassword + rows.koVrenPassword + rows.koVrenDesig +
                                     rows.companyName + rows.companyLocation)
                                        .toUtf8();
        const QString name = QStringLiteral("template-%1.accdb")
                                 .arg(QString::fromLatin1(
                                     QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(16)));
        // A test run as another user brings a cache of its own.
        const QString cache =
            qEnvironmentVariable("LARKVANE_TEST_CACHE_DIR", QString::fromLatin1(LARKVANE_TEST_CACHE_DIR));
        QDir().mkpath(cache);
        const QString p = cache + QLatin1Char('/') + name;
        // An existing file is taken as complete, since only a finished rename puts one there.
        if (QFile::exists(p)) return p;
        // The scratch folder lies inside the cache, so the rename below stays within one
        // filesystem. The folder and whatever is left in it are removed when the lambda returns.
        QTemporaryDir scratch(cache + QStringLiteral("/making-XXXXXX"));
        const QString made = scratch.path() + QStringLiteral("/Velmar.accdb");
        CreateShippedDatabase(made, QString::fromLatin1(kDefaultDatabasePassword), rows);
        // Another test process may be making or reading it meanwhile: either
        // file will do, but only an atomic rename may put one there. QFile's
        // rename refuses an existing target and then falls back to copying
        // over it, which truncates the file another process is reading.
        std::filesystem::rename(QFile::encodeName(made).toStdString(), QFile::encodeName(p).toStdString());
        return p;
    }();
    return path;
}

QString BuildProgramFolder()
{
    const QByteArray env = qgetenv("LARKVANE_BIN_DIR");
    return env.isEmpty() ? QString::fromLatin1(LARKVANE_BIN_DIR_DEFAULT) : QString::fromLocal8Bit(env);
}

QString SourceFolder()
{
    const QByteArray env = qgetenv("LARKVANE_SOURCE_DIR");
    return env.isEmpty() ? QString::fromLatin1(LARKVANE_SOURCE_DIR_DEFAULT) : QString::fromLocal8Bit(env);
}

void ProgramFixture::SetUp()
{
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    // The copy would fail if the target already existed; the new temporary directory made for each
    // test keeps it from existing.
    ASSERT_TRUE(QFile::copy(TemplateDatabase(), file(QStringLiteral("Velmar.accdb"))));
    // Owner read and write are set on the copy, so tests can write to it whatever permissions the
    // cached template carries.
    QFile::setPermissions(file(QStringLiteral("Velmar.accdb")), QFile::ReadOwner | QFile::WriteOwner);
    SetProgramFolder(folder());
    installLogos();
    SetInteraction(&ui);
    // Every test starts on own sessions; a test that wants the shared connection calls
    // useSharedConnection after this.
    useOwnSessions();
}

void ProgramFixture::TearDown()
{
    // The second copy is closed before the folder that holds its file is removed.
    other.reset();
    if (own_) {
        EXPECT_FALSE(DbConnection->isOpen()) << "a session of the test's own opened the shared connection";
        EXPECT_TRUE(LoggedInUser.isEmpty());
        own_.reset();
    }
    // Then the program-wide state is reset: a fresh unopened connection, forgotten engines and no
    // interaction, all before the temporary folder goes.
    ui.ExpectScriptUsed();
    DbConnection = std::make_shared<Connection>();
    ForgetDatabaseEngines();
    SetInteraction(nullptr);
    dir_.reset();
}

Session OwnSession(std::shared_ptr<OwnConnection> connection, QString user, QString desig)
{
    auto connect = [connection]() -> std::shared_ptr<Database> {
        // An engine already held is returned as it is. Otherwise the kept one is reused or the
        // file is opened; an open that throws shows the startup exception and leaves engine null.
        if (connection->engine) return connection->engine;
        try {
            if (!connection->kept) connection->kept = Database::Open(connection->path, Settings::DatabasePassword());
            connection->engine = connection->kept;
        } catch (const DbError& e) {
            ShowStartupException(e.description());
        }
        return connection->engine;
    };
    // Release takes db away from the connection for a loan and notes which of the two pointers
    // held it. The returned give-back restores them only if no new kept engine appeared and, when
    // db was held, no new held engine either. For example, an engine opened while db is lent sets
    // kept, so the give-back restores nothing and the lent engine is let go.
    auto release = [connection](const std::shared_ptr<Database>& db) -> std::function<void()> {
        const bool held = connection->engine == db;
        const bool kept = connection->kept == db;
        if (held) connection->engine.reset();
        if (kept) connection->kept.reset();
        return [connection, db, held, kept] {
            if (connection->kept || (held && connection->engine)) return;
            if (kept) connection->kept = db;
            if (held) connection->engine = db;
        };
    };
    // The close callback drops only engine. kept survives, so the next connect returns the same
    // Database.
    return Session{connect, [connection] { connection->engine.reset(); }, std::move(user), std::move(desig), release};
}

void ProgramFixture::useOwnSessions()
{
    own_ = std::make_shared<OwnConnection>();
    own_->path = file(QStringLiteral("Velmar.accdb"));
    // The shared connection is replaced by an unopened one and the logged-in user is cleared;
    // TearDown checks that both are still so at the end.
    DbConnection = std::make_shared<Connection>();
    ForgetDatabaseEngines();
    LoggedInUser.clear();
    LoggedInDesig.clear();
}

void ProgramFixture::useSharedConnection()
{
    own_.reset();
    ForgetDatabaseEngines();
    DbConnection = std::make_shared<Connection>();
    // Opened here, the shared connection is open from the start of the test.
    DbConnection->open();
}

Session ProgramFixture::session(const QString& user, const QString& desig) const
{
    // Every own session of a test shares own_, so they all see the same engine and kept pointers.
    if (own_) return OwnSession(own_, user, desig);
    return SharedSession(user, desig);
}

Database& ProgramFixture::data() const
{
    // With own sessions, data() goes through the same connect path a session uses, so it reaches
    // the engine that session would.
    if (own_) return Connected(OwnSession(own_, {}, {}).openDatabase());
    if (!DbConnection->isOpen()) DbConnection->open();
    return DbConnection->db();
}

Database& ProgramFixture::otherCopy()
{
    // A separate Database opened on the same file and kept until TearDown; no session holds it.
    if (!other) other = Database::Open(file(QStringLiteral("Velmar.accdb")), Settings::DatabasePassword());
    return *other;
}

QString ProgramFixture::writeFile(const QString& name, const QByteArray& bytes) const
{
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // An unopenable path gives an empty string. Parent folders are made first, so nested names
    // work.
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return path;
}

void ProgramFixture::installSupportFiles() const
{
    // A failed copy, such as one with no source file, is not reported.
    QFile::copy(BuildProgramFolder() + QStringLiteral("/fc.avi"), file(QStringLiteral("fc.avi")));
    installLogos();
}

void ProgramFixture::installLogos() const
{
    const QString from = BuildProgramFolder();
    QDir().mkpath(file(QStringLiteral("tools")));
    // Only the files directly under the build's tools folder are copied; subfolders are not
    // visited.
    QDirIterator it(from + QStringLiteral("/tools"), QDir::Files);
    while (it.hasNext()) {
        it.next();
        QFile::copy(it.filePath(), file(QStringLiteral("tools/") + it.fileName()));
    }
}

}  // namespace lv::test
