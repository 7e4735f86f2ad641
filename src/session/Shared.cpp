#include "session/Shared.h"

#include "platform/Interaction.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QDebug>
#include <sys/stat.h>
#include <utility>

namespace lv {

struct KeptEngine {
    QString path;
    QString key;
    dev_t dev = 0;
    ino_t ino = 0;
    std::shared_ptr<Database> hold;
};

namespace {

KeptEngine& kept()
{
    static KeptEngine k;
    return k;
}

}  // namespace

QString DatabaseFilePath() { return InShopFolder(QStringLiteral("Velmar.accdb")); }

std::shared_ptr<Database> ConnectDatabase()
{
    const QString path = DatabaseFilePath();
    QString key;
    try {
        key = Settings::DatabasePassword();
    } catch (const SettingsError& e) {
        // Never the default key in place of one the file may hold: no database opens.
        throw DbError(e.description());
    }
    struct stat st {};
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

void ForgetDatabaseEngines() { kept() = KeptEngine{}; }

void Connection::open() { db_ = ConnectDatabase(); }

Database& Connection::db() const { return Connected(db_); }

void ShowStartupException(const QString& description)
{
    Msg(QStringLiteral("Startup exception!\r\n") + description, MsgIcon::Critical, QStringLiteral("Connection"));
}

std::shared_ptr<Database> OpenDatabase()
{
    DbConnection = std::make_shared<Connection>();
    try {
        DbConnection->open();
    } catch (const DbError& e) {
        ShowStartupException(e.description());
    }
    return DbConnection->shared();
}

namespace {

void CloseDatabase() { DbConnection->close(); }

std::function<void()> ReleaseShared(const std::shared_ptr<Database>& db)
{
    const bool shared = DbConnection->shared() == db;
    if (shared) DbConnection = std::make_shared<Connection>();
    auto record = std::make_shared<KeptEngine>();
    if (kept().hold == db) *record = std::exchange(kept(), KeptEngine{});
    return [db, shared, record] {
        if (kept().hold || (shared && DbConnection->isOpen())) return;
        if (record->hold) kept() = std::move(*record);
        if (shared) DbConnection = std::make_shared<Connection>(db);
    };
}

}  // namespace

Session SharedSession(QString user, QString desig)
{
    return Session{OpenDatabase, CloseDatabase, std::move(user), std::move(desig), ReleaseShared};
}

Session LoggedInSession() { return SharedSession(LoggedInUser, LoggedInDesig); }

void OpenInShell(const QString& target, std::function<void()> failed) { Ui().OpenInShell(target, std::move(failed)); }

}  // namespace lv
