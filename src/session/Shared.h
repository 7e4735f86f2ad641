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

// Full path of Velmar.accdb in the shop's folder (beside the program unless a
// shared install keeps the shop's files apart, ShopFolder).
QString DatabaseFilePath();

// Opens the database file, or throws DbError with the engine's description.
// Keying a file costs tens of milliseconds, so an engine already keyed for the
// same unchanged file is handed out again instead of keying anew.
std::shared_ptr<Database> ConnectDatabase();
// Drops every kept engine (tests, and after the file was replaced).
void ForgetDatabaseEngines();

// Replaces DbConnection with a freshly opened connection object and returns
// its engine. On failure shows "Startup exception!" titled "Connection",
// leaves an unopened one and returns null.
std::shared_ptr<Database> OpenDatabase();

// A session on the shared connection (renewed by OpenDatabase each time a
// window asks for it). An engine it lends is out of DbConnection's and the
// kept engine's reach until given back; then it returns where it came from,
// unless this thread opened another meanwhile (then the lent one is let go).
Session SharedSession(QString user, QString desig);
// The same for the member of staff logged in now.
Session LoggedInSession();

// The start-up failure message, shared by Main and OpenDatabase.
void ShowStartupException(const QString& description);

// Opens a document or web address with the desktop. `failed` runs when it
// could not be opened (see Interaction::OpenInShell); without it failures
// are ignored.
void OpenInShell(const QString& target, std::function<void()> failed = {});

}  // namespace lv
