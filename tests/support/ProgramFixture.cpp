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
        if (QFile::exists(p)) return p;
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
    ASSERT_TRUE(QFile::copy(TemplateDatabase(), file(QStringLiteral("Velmar.accdb"))));
    QFile::setPermissions(file(QStringLiteral("Velmar.accdb")), QFile::ReadOwner | QFile::WriteOwner);
    SetProgramFolder(folder());
    SetInteraction(&ui);
    ForgetDatabaseEngines();
    DbConnection = std::make_shared<Connection>();
    DbConnection->open();
}

void ProgramFixture::TearDown()
{
    other.reset();
    ui.ExpectScriptUsed();
    DbConnection = std::make_shared<Connection>();
    ForgetDatabaseEngines();
    SetInteraction(nullptr);
    dir_.reset();
}

Session ProgramFixture::session(const QString& user, const QString& desig)
{
    return Session{OpenDatabase, [] { DbConnection->close(); }, user, desig};
}

Database& ProgramFixture::data() const
{
    if (!DbConnection->isOpen()) DbConnection->open();
    return DbConnection->db();
}

Database& ProgramFixture::otherCopy()
{
    if (!other) other = Database::Open(file(QStringLiteral("Velmar.accdb")), Settings::DatabasePassword());
    return *other;
}

QString ProgramFixture::writeFile(const QString& name, const QByteArray& bytes) const
{
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return path;
}

void ProgramFixture::installSupportFiles() const
{
    const QString from = BuildProgramFolder();
    QFile::copy(from + QStringLiteral("/fc.avi"), file(QStringLiteral("fc.avi")));
    QDir().mkpath(file(QStringLiteral("tools")));
    QDirIterator it(from + QStringLiteral("/tools"), QDir::Files);
    while (it.hasNext()) {
        it.next();
        QFile::copy(it.filePath(), file(QStringLiteral("tools/") + it.fileName()));
    }
}

}  // namespace lv::test
