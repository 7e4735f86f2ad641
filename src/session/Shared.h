#pragma once
// The program-wide values: the shared database connection and the member of
// staff logged in, kept by start-up, the login and the main window. The
// windows the main window opens are handed a Session made of them instead.
#include "platform/Database.h"
#include "session/Session.h"

#include <QString>
#include <functional>
#include <memory>

namespace lv {

// One connection object. `OpenDatabase` replaces the shared one with a new
// object; a closed or unopened object fails every statement.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::shared_ptr<Database> db) : db_(std::move(db)) {}
    // The engine itself; null when closed.
    const std::shared_ptr<Database>& shared() const { return db_; }

    bool isOpen() const { return db_ != nullptr; }
    void close() { db_.reset(); }
    // Re-opens this same object (the splash does so when it finds it closed).
    void open();

    // The engine behind an open connection; throws DbError when closed.
    Database& db() const;
    ResultSet query(const QString& sql, const Params& params = {}) const { return db().query(sql, params); }
    int exec(const QString& sql, const Params& params = {}) const { return db().exec(sql, params); }

private:
    std::shared_ptr<Database> db_;
};

inline std::shared_ptr<Connection> DbConnection = std::make_shared<Connection>();
inline QString LoggedInUser;
inline QString LoggedInDesig;

// Full path of Velmar.accdb beside the program.
QString DatabaseFilePath();

// Opens the database file, or throws DbError with the engine's description.
// Keying a file costs tens of milliseconds, so an engine already keyed for the
// same unchanged file is handed out again instead of keying anew.
std::shared_ptr<Database> ConnectDatabase();
// Drops every kept engine (tests, and after the file was replaced).
void ForgetDatabaseEngines();

struct KeptEngine;

// An engine lent to work on another thread. While it is lent nothing on this
// thread can reach it: when it was DbConnection's, DbConnection is left
// closed, and the next OpenDatabase keys an engine of its own (a second
// connection, which the engine keeps apart from the borrower's open
// transaction). Give it back on this thread, once the borrower is done with it.
class LentDatabase {
public:
    LentDatabase();
    ~LentDatabase();
    LentDatabase(LentDatabase&&) noexcept;
    LentDatabase& operator=(LentDatabase&&) noexcept;

    // The engine, for the borrower alone.
    Database& db() const { return *db_; }

private:
    friend LentDatabase LendDatabase(std::shared_ptr<Database> db);
    friend void ReturnDatabase(LentDatabase&);
    std::shared_ptr<Database> db_;
    std::unique_ptr<KeptEngine> kept_;  // set when it was the kept engine
    bool shared_ = false;               // it was DbConnection's
};
// Throws DbError when `db` is null, and lends nothing.
LentDatabase LendDatabase(std::shared_ptr<Database> db);
// DbConnection and the kept engine get the lent engine back where it came
// from them, unless this thread opened another meanwhile (then the lent one is
// let go); `lent` is left empty.
void ReturnDatabase(LentDatabase& lent);

// Replaces DbConnection with a freshly opened connection object and returns
// its engine. On failure shows "Startup exception!" titled "Connection",
// leaves an unopened one and returns null.
std::shared_ptr<Database> OpenDatabase();

// The session of the member of staff logged in now, on the shared connection
// (renewed by OpenDatabase each time a window asks for it).
Session LoggedInSession();

// The start-up failure message, shared by Main and OpenDatabase.
void ShowStartupException(const QString& description);

// Opens a document or web address with the desktop. `failed` runs when it
// could not be opened (see Interaction::OpenInShell); without it failures
// are ignored.
void OpenInShell(const QString& target, std::function<void()> failed = {});

}  // namespace lv
