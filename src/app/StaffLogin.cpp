#include "app/StaffLogin.h"

#include "platform/Passwords.h"

namespace lv {

std::optional<StaffAccount> FindStaffAccount(Database& db, const QString& user, const QString& password)
{
    // username carries NOCASE; the password can only be compared in code,
    // against each candidate's hash.
    const ResultSet candidates = db.query(
        QStringLiteral("SELECT username, pasword, desig FROM tblusers WHERE username = ? ORDER BY id"), {user});
    for (int i = 0; i < candidates.size(); ++i)
        if (VerifyPassword(password, candidates.text(i, QStringLiteral("pasword"))))
            return StaffAccount{candidates.text(i, QStringLiteral("username")),
                                candidates.text(i, QStringLiteral("desig"))};
    return std::nullopt;
}

}  // namespace lv
