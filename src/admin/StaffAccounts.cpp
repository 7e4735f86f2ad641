/*
 * Applies the staff-account rules to tblusers. Checks of the typed input and of reserved names are
 * pure, lookups match names trimmed and ignoring case, and writes hash the password before the
 * transaction begins. New Staff Setup calls CheckStaffInput, then FindStaffIds, then either
 * AddStaffAccount or, after the update question, SetStaffPassword. Registered Users calls
 * ListStaffAccounts, StaffUserName, DeleteStaffRefusal and DeleteStaffAccount. Refusals are
 * returned as values; database failures are thrown as DbError.
 */
#include "admin/StaffAccounts.h"

#include "platform/Passwords.h"
#include "session/Session.h"

#include <QStringList>

namespace lv::admin {

namespace {

// The first three are refused for a new password too.
const QStringList& ReservedNames()
{
    // The names are kept in capitals because callers compare them with the trimmed name in
    // capitals. IsReservedForNewPassword relies on the order of this list through mid(0, 3).
    static const QStringList names{QStringLiteral("KO-VREN"),       QStringLiteral("VORNA"),
                                   QStringLiteral("GOD"),           QStringLiteral("UNUSED"),
                                   QStringLiteral("ADMIN"),         QStringLiteral("ADMIN."),
                                   QStringLiteral("ADMINISTRATOR"), QStringLiteral("ADMINISTRATOR.")};
    return names;
}

qint64 CountRows(Database& db, const QString& sql, const Params& params = {})
{
    // Reads the first column of the first row, so the query must return a single count.
    return db.query(sql, params).value(0, 0).toLongLong();
}

}  // namespace

std::optional<StaffRefusal> CheckStaffInput(const QString& userName, const QString& password, const QString& retype)
{
    // Only the name is trimmed, so a name made only of blanks is refused as empty. The password
    // and its retype are taken exactly as typed, blanks included.
    if (StaffName(userName).isEmpty())
        return StaffRefusal{QStringLiteral("Enter Username."), MsgIcon::Exclamation, StaffField::UserName};
    if (password.isEmpty())
        return StaffRefusal{QStringLiteral("Enter Staff's Password."), MsgIcon::Exclamation, StaffField::Password};
    // QString::size counts UTF-16 units. For example, "abc12" has size 5 and is refused, while
    // "abc123" has size 6 and passes.
    if (password.size() < kMinPasswordLength)
        return StaffRefusal{QStringLiteral("Password length too short. Minimum of 6 characters is allowed."),
                            MsgIcon::Exclamation, StaffField::Password, true};
    if (retype.isEmpty())
        return StaffRefusal{QStringLiteral("Confirm Staff's Password."), MsgIcon::Exclamation, StaffField::Retype};
    // The comparison is exact and case-sensitive, so "Secret1" against "secret1" is refused.
    if (retype != password)
        return StaffRefusal{QStringLiteral("Character mis-match! Access Key does not match."), MsgIcon::Exclamation,
                            StaffField::Retype, true};
    return std::nullopt;
}

bool IsReservedForNewAccount(const QString& typedName)
{
    return ReservedNames().contains(StaffName(typedName).toUpper());
}

bool IsReservedForNewPassword(const QString& typedName)
{
    // Only the first three names are checked here. An existing account under any later name, such
    // as "ADMIN", can still be given a new password.
    return ReservedNames().mid(0, 3).contains(StaffName(typedName).toUpper());
}

StaffRefusal ReservedNameRefusal(const QString& typedName)
{
    // The message shows the name in capitals but untrimmed, as it was typed. It focuses no box and
    // carries its own title.
    return StaffRefusal{QStringLiteral("You are not allowed to use username: ") + typedName.toUpper() +
                            QStringLiteral(" it's a reserved name."),
                        MsgIcon::Critical, StaffField::None, false, kReservedTitle};
}

std::vector<qint64> FindStaffIds(Database& db, const QString& typedName)
{
    // Names stored before they were trimmed are found as well.
    const ResultSet rs =
        db.query(QStringLiteral("SELECT id FROM tblusers WHERE trim(username) = ? COLLATE NOCASE ORDER BY id"),
                 {StaffName(typedName)});
    std::vector<qint64> ids;
    for (int i = 0; i < rs.size(); ++i) ids.push_back(rs.value(i, 0).toLongLong());
    return ids;
}

QString UpdateQuestionText(const QString& typedName)
{
    // Uses the untrimmed name in capitals, whereas RegisteredText uses the trimmed name in the
    // case it is stored.
    return QStringLiteral("Username already registered. Do you want to update details for staff ") +
           typedName.toUpper() + QStringLiteral(" ?");
}

QString RegisteredText(const QString& typedName)
{
    return QStringLiteral("Staff ") + StaffName(typedName) + QStringLiteral(" registered successfully.");
}

std::optional<StaffRefusal> AddStaffAccount(Database& db, const QString& typedName, const QString& password,
                                            const QString& user, AddedAccount* added)
{
    // Hashing is slow on purpose: done before the transaction holds the file.
    const QString hash = HashPassword(password);
    // Both counts and the insert run inside tx, which is committed only after the insert.
    Transaction tx(db);
    // The new account is "Admin" only when the logged-in user's trimmed name in capitals is "ZAV";
    // any other user creates "User" accounts.
    QString desig =
        StaffName(user).toUpper() == QLatin1String("ZAV") ? QStringLiteral("Admin") : QStringLiteral("User");
    // The administrator cap applies even to ZAV: with kMaxAdminRows admin rows already present,
    // the new account becomes "User".
    if (CountRows(db, QStringLiteral("SELECT COUNT(*) FROM tblusers WHERE upper(desig) = 'ADMIN'")) >= kMaxAdminRows)
        desig = QStringLiteral("User");
    // This count includes every row, the built-in account too. At kMaxUserRows the function
    // returns the refusal before the insert and without committing.
    if (CountRows(db, QStringLiteral("SELECT COUNT(*) FROM tblusers")) >= kMaxUserRows)
        return StaffRefusal{QStringLiteral("Application only allows maximum of THREE NEW USERS.\r\n\r\n"
                                           "Delete one User to register another."),
                            MsgIcon::Critical, StaffField::None, false, kStaffCaption};
    db.exec(QStringLiteral("INSERT INTO tblusers (username, pasword, desig) VALUES (?, ?, ?)"),
            {StaffName(typedName), hash, desig});
    tx.commit();
    // added is optional; it is filled only after the commit succeeds, and a null pointer is
    // skipped.
    if (added) added->desig = desig;
    return std::nullopt;
}

int SetStaffPassword(Database& db, const std::vector<qint64>& ids, const QString& password)
{
    // One hash serves all the ids. Each UPDATE adds its affected-row count, so a total of 0 means
    // none of the ids still existed.
    const QString hash = HashPassword(password);
    Transaction tx(db);
    int changed = 0;
    for (qint64 id : ids)
        changed += db.exec(QStringLiteral("UPDATE tblusers SET pasword = ? WHERE id = ?"), {hash, id});
    tx.commit();
    return changed;
}

std::vector<ListedUser> ListStaffAccounts(Database& db)
{
    // The built-in account is left out using the same trimmed, case-insensitive match as the
    // lookups. No password column is selected.
    const ResultSet rs = db.query(QStringLiteral("SELECT id, username AS UserName, desig FROM tblusers "
                                                 "WHERE trim(username) <> ? COLLATE NOCASE ORDER BY id"),
                                  {kBuiltInAccount});
    std::vector<ListedUser> users;
    for (int i = 0; i < rs.size(); ++i)
        users.push_back({rs.integer(i, QStringLiteral("id")), rs.text(i, QStringLiteral("UserName")),
                         rs.text(i, QStringLiteral("desig"))});
    return users;
}

std::optional<QString> StaffUserName(Database& db, qint64 id)
{
    const ResultSet rs = db.query(QStringLiteral("SELECT username AS UserName FROM tblusers WHERE id = ?"), {id});
    // The result is empty when the row was deleted after the list was read.
    if (rs.empty()) return std::nullopt;
    return rs.text(0, QStringLiteral("UserName"));
}

std::optional<StaffRefusal> DeleteStaffRefusal(Database& db, qint64 id, const QString& user)
{
    const ResultSet rs = db.query(QStringLiteral("SELECT username, desig FROM tblusers WHERE id = ?"), {id});
    // A missing account gets no refusal; DeleteStaffAccount then reports 0 rows deleted.
    if (rs.empty()) return std::nullopt;
    const QString name = StaffName(rs.text(0, QStringLiteral("username")));
    if (name.compare(StaffName(user), Qt::CaseInsensitive) == 0)
        return StaffRefusal{QStringLiteral("Application cannot delete user! ") + name.toUpper() +
                                QStringLiteral(" is the user logged in now."),
                            MsgIcon::Critical, StaffField::None, false, QStringLiteral("Delete User")};
    // The count leaves out the built-in account but includes the target itself. For example, two
    // listed administrators give 2 and the delete may go on; one gives 1 and it is refused.
    if (IsAdminDesig(rs.text(0, QStringLiteral("desig"))) &&
        CountRows(
            db,
            QStringLiteral(
                "SELECT COUNT(*) FROM tblusers WHERE upper(desig) = 'ADMIN' AND trim(username) <> ? COLLATE NOCASE"),
            {kBuiltInAccount}) <= 1)
        return StaffRefusal{
            QStringLiteral("Application cannot delete user! ") + name.toUpper() +
                QStringLiteral(" is the last administrator; at least one administrator must be available."),
            MsgIcon::Critical, StaffField::None, false, QStringLiteral("Delete User")};
    return std::nullopt;
}

int DeleteStaffAccount(Database& db, qint64 id)
{
    // Returns the affected-row count from the single DELETE statement.
    return db.exec(QStringLiteral("DELETE FROM tblusers WHERE id = ?"), {id});
}

}  // namespace lv::admin
