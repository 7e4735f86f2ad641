#pragma once
// What an administration window receives from the main window when it opens:
// the way to its database and the member of staff who is logged in.
#include "platform/Database.h"

#include <QString>
#include <functional>
#include <optional>

namespace lv::admin {

struct AdminSession {
    // Renews the connection, as each of the windows' database handlers does
    // first. Null when it could not be opened; the failure was already shown.
    std::function<Database*()> openDatabase;
    QString loggedInUser;
    QString loggedInDesig;
};

// An administrator's designation reads "ADMIN" in capitals, untrimmed.
inline bool IsAdministrator(const QString& desig) { return desig.toUpper() == QLatin1String("ADMIN"); }

// The refusal a window shows, in its own caption, to a member of staff who is
// no administrator; nothing when `desig` is an administrator's.
std::optional<QString> AdministratorOnlyRefusal(const QString& desig);

}  // namespace lv::admin
