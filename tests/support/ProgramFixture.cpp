#include "support/ProgramFixture.h"

#include "ShippedDatabase.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace lv::test {

QString TemplateDatabase()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.path() + QStringLiteral("/Velmar.accdb");
        ShippedRows rows;
        rows.zavPassword = kZavPassword;
        rows.koVrenPassword = kKoVrenPassword;
        rows.companyName = kTestCompany;
        rows.companyLocation = kTestLocation;
        CreateShippedDatabase(p, QString::fromLatin1(kDefaultDatabasePassword), rows);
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
    SharedRecordset.reset();
    LoggedInUser.clear();
    LoggedInDesig.clear();
    DbConnection = std::make_shared<Connection>();
    DbConnection->open();
}

void ProgramFixture::TearDown()
{
    DbConnection = std::make_shared<Connection>();
    SharedRecordset.reset();
    ForgetDatabaseEngines();
    SetInteraction(nullptr);
    dir_.reset();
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
