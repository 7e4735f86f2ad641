#include "session/Session.h"

namespace lv {

DbError ConnectionClosed() { return DbError(QStringLiteral("Operation is not allowed when the object is closed.")); }

Database& Connected(const std::shared_ptr<Database>& db)
{
    if (!db) throw ConnectionClosed();
    return *db;
}

}  // namespace lv
