#pragma once
// What a window works for, handed to it by the function that opens it: the
// way to the database and the member of staff logged in. A window reads
// nothing program-wide; a test makes a session of its own.
#include "platform/Database.h"

#include <QString>
#include <functional>
#include <memory>

namespace lv {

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

    // connect()'s engine; null too when the session has no way to a database.
    std::shared_ptr<Database> openDatabase() const { return connect ? connect() : nullptr; }
    void closeDatabase() const
    {
        if (disconnect) disconnect();
    }
};

// True when the designation marks an administrator: "ADMIN" in any case, untrimmed.
inline bool IsAdminDesig(const QString& desig) { return desig.toUpper() == QLatin1String("ADMIN"); }

// What a closed connection answers to every statement.
DbError ConnectionClosed();
// The engine `db` holds; throws ConnectionClosed() when it holds none.
Database& Connected(const std::shared_ptr<Database>& db);

}  // namespace lv
