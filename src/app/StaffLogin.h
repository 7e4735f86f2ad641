#pragma once
#include "platform/Database.h"

#include <QString>
#include <optional>

namespace lv {

struct StaffAccount {
    QString userName;  // as stored, not as typed
    QString desig;
};

// The first account, in the order the table holds them, whose user name
// equals `user` without regard to case and whose stored hash matches
// `password` exactly. Both texts are used as typed. Throws DbError.
std::optional<StaffAccount> FindStaffAccount(Database& db, const QString& user, const QString& password);

}  // namespace lv
