#pragma once
// What a window works for, handed to it by the function that opens it: the
// way to the database and the member of staff logged in. A window reads
// nothing program-wide; a test makes a session of its own.
#include "platform/Database.h"

#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace lv {

// An engine a session lent to work on another thread (a load). Until it is
// given back nothing else may lend it, and the session's connection does not
// reach it.
class LentDatabase {
public:
    LentDatabase() = default;
    // A loan never given back ends here: the engine may be lent again, but
    // the session's connection does not get it back.
    ~LentDatabase();
    LentDatabase(LentDatabase&& other) noexcept;
    LentDatabase& operator=(LentDatabase&& other) noexcept;

    bool holds() const { return db_ != nullptr; }
    // The engine, for the borrower alone.
    Database& db() const { return *db_; }
    // Back to the session that lent it, on the thread that lent it, once the
    // borrower is done with it; this is left empty. Nothing when empty.
    void giveBack();

private:
    friend struct Session;
    std::shared_ptr<Database> db_;
    std::function<void()> giveBack_;
};

// What a window meets when its session has no engine: the database could not
// be opened, and the opener has already told the operator why. Its text is
// what a closed connection answers to every statement: a window that goes on
// shows it as any DbError, one that stops quietly catches this type.
class NoDatabase : public DbError {
public:
    NoDatabase();
};

// A lend of an engine already lent: a fault of the program, not of the engine.
class AlreadyLent : public std::logic_error {
public:
    AlreadyLent() : std::logic_error("The database engine is lent already; it has one borrower at a time.") {}
};

struct Session {
    // Renews the connection, as a window does before its database work, and
    // returns its engine; null when it could not be opened (the opener has
    // already shown why).
    std::function<std::shared_ptr<Database>()> connect;
    // Closes the connection (errors ignored), as a window that starts afresh
    // does; the next connect() opens it again. May be empty.
    std::function<void()> disconnect;
    // The member of staff logged in: the user name as stored, and the designation.
    QString user;
    QString desig;
    // Lets the connection drop every hold it has on an engine being lent, and
    // returns what puts it back. May be empty: the connection keeps no hold.
    std::function<std::function<void()>(const std::shared_ptr<Database>&)> release;

    // connect()'s engine; null too when the session has no way to a database.
    std::shared_ptr<Database> openDatabase() const { return connect ? connect() : nullptr; }
    // The same, never null: throws NoDatabase where openDatabase() gives null.
    // A window that keeps the engine between steps keeps openDatabase()'s and
    // meets a missing one through Connected(), as the same NoDatabase.
    std::shared_ptr<Database> database() const;
    void closeDatabase() const
    {
        if (disconnect) disconnect();
    }

    // Lends `db` to one borrower: the connection lets go of it until it is
    // given back (LentDatabase::giveBack), so connect() meanwhile opens
    // another. Throws NoDatabase when `db` is null and AlreadyLent
    // when it is lent now; then nothing changes.
    LentDatabase lend(std::shared_ptr<Database> db) const;
};

// True when the designation marks an administrator: "ADMIN" in any case, untrimmed.
inline bool IsAdminDesig(const QString& desig) { return desig.toUpper() == QLatin1String("ADMIN"); }

// The engine `db` holds (one a window keeps between steps); throws NoDatabase
// when it holds none.
Database& Connected(const std::shared_ptr<Database>& db);

}  // namespace lv
