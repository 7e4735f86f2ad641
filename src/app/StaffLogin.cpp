#include "app/StaffLogin.h"

#include "platform/Passwords.h"

namespace lv {

std::optional<StaffAccount> FindStaffAccount(Database& db, const QString& user, const QString& password,
                                             ResultSet* matched)
{
    // username carries NOCASE; the password can only be compared in code,
    // against each candidate's hash.
    const ResultSet candidates =
        db.query(QStringLiteral("SELECT * FROM tblusers WHERE username = ? ORDER BY id"), {user});
    std::vector<std::vector<QVariant>> rows;
    std::optional<StaffAccount> found;
    for (int i = 0; i < candidates.size(); ++i) {
        if (!VerifyPassword(password, candidates.text(i, QStringLiteral("pasword")))) continue;
        rows.push_back(candidates.row(i));
        if (!found)
            found = StaffAccount{candidates.text(i, QStringLiteral("UserName")), candidates.text(i, QStringLiteral("desig"))};
    }
    if (matched) *matched = ResultSet(candidates.columns(), std::move(rows));
    return found;
}

}  // namespace lv
