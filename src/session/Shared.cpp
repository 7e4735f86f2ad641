#include "session/Shared.h"

#include "platform/Interaction.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QDebug>
#include <sys/stat.h>

namespace lv {

namespace {

struct KeptEngine {
    QString path;
    QString key;
    dev_t dev = 0;
    ino_t ino = 0;
    std::shared_ptr<Database> hold;
};

KeptEngine& kept()
{
    static KeptEngine k;
    return k;
}

}  // namespace

QString DatabaseFilePath() { return BesideProgram(QStringLiteral("Velmar.accdb")); }

std::shared_ptr<Database> ConnectDatabase()
{
    const QString path = DatabaseFilePath();
    const QString key = Settings::DatabasePassword();
    struct stat st{};
    const bool exists = ::stat(path.toLocal8Bit().constData(), &st) == 0;
    KeptEngine& k = kept();
    if (exists && k.hold && k.path == path && k.key == key && k.dev == st.st_dev && k.ino == st.st_ino) {
        try {
            // A cheap read proves the kept engine still reads its file.
            k.hold->query(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1"));
            if (!k.hold->inTransaction()) return k.hold;
        } catch (const DbError& e) {
            // The kept engine lost its file: a fresh one is opened below.
            qWarning().noquote() << "The kept database connection no longer reads:" << e.description();
        }
    }
    ForgetDatabaseEngines();
    auto db = Database::Open(path, key);
    // Every page read is decrypted; a cache that holds the voucher indexes keeps
    // the counters' refresh from decrypting them again on each activation.
    db->execScript(QStringLiteral("PRAGMA cache_size = -32768;"));
    k.path = path;
    k.key = key;
    k.dev = st.st_dev;
    k.ino = st.st_ino;
    k.hold = db;
    return db;
}

void ForgetDatabaseEngines()
{
    kept() = KeptEngine{};
}

void Connection::open() { db_ = ConnectDatabase(); }

Database& Connection::db() const
{
    if (!db_) throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    return *db_;
}

void ShowStartupException(const QString& description)
{
    Msg(QStringLiteral("Startup exception!\r\n") + description, MsgIcon::Information, QStringLiteral("Connection"));
}

void OpenDatabase()
{
    DbConnection = std::make_shared<Connection>();
    try {
        DbConnection->open();
    } catch (const DbError& e) {
        ShowStartupException(e.description());
    }
}

void OpenInShell(const QString& target)
{
    Ui().OpenInShell(target);
}

}  // namespace lv
