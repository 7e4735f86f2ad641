#pragma once
// Staff accounts (tblusers): the checks and writes of the New Staff Setup
// window and the listing and deleting of the Registered Users window.
// Passwords are kept as argon2id hashes; user names are compared trimmed and
// without regard to letter case.
#include "platform/Database.h"
#include "platform/Interaction.h"
#include "platform/Refusal.h"

#include <QString>
#include <optional>
#include <vector>

namespace lv::admin {

inline constexpr int kMaxUserRows = 4;
inline constexpr int kMaxAdminRows = 2;
inline constexpr int kMinPasswordLength = 6;
// The built-in account, never listed and never deleted from the list.
inline const QString kBuiltInAccount = QStringLiteral("Ko-Vren");
inline const QString kStaffFrameCaption = QStringLiteral("Staff Data Entry");
inline const QString kStaffCaption = QStringLiteral("New Staff Setup");
inline const QString kReservedTitle = QStringLiteral("Hallvorn");
// What a staff write that the database refused left undone; the engine's
// text follows on the next line.
inline const QString kAccountNotSaved = QStringLiteral("The account was not saved.");
inline const QString kPasswordNotChanged = QStringLiteral("The password was not changed.");
inline const QString kAccountNotDeleted = QStringLiteral("The account was not deleted.");

// The boxes a refusal of the typed values names: the user name, the password
// and its retype. A refusal without a title of its own is titled
// kStaffFrameCaption.
enum class StaffField { None, UserName, Password, Retype };
using StaffRefusal = Refusal<StaffField>;

// The name an account is looked up, checked and stored under: the typed name
// without surrounding blanks.
inline QString StaffName(const QString& typed) { return typed.trimmed(); }

// Save's checks of the three boxes, in order (the first that refuses), before
// the database is touched. Passwords and their retype compare exactly.
std::optional<StaffRefusal> CheckStaffInput(const QString& userName, const QString& password, const QString& retype);

// Reserved names, compared with the trimmed name in capitals.
bool IsReservedForNewAccount(const QString& typedName);
bool IsReservedForNewPassword(const QString& typedName);
StaffRefusal ReservedNameRefusal(const QString& typedName);

// The ids of the accounts named `typedName` (trimmed, any capitals), in
// table order. Throws DbError.
std::vector<qint64> FindStaffIds(Database& db, const QString& typedName);

// The question asked before an existing account gets a new password.
QString UpdateQuestionText(const QString& typedName);

// Adds an account for `typedName` (stored trimmed) with the password's hash.
// It becomes "Admin" when the logged-in user is ZAV and fewer than two
// accounts are administrators, else "User". Counting and inserting run in one
// transaction. Returns the refusal when the table is full (nothing written);
// throws DbError (nothing written).
struct AddedAccount {
    QString desig;
};
std::optional<StaffRefusal> AddStaffAccount(Database& db, const QString& typedName, const QString& password,
                                            const QString& loggedInUser, AddedAccount* added = nullptr);
QString RegisteredText(const QString& typedName);

// Gives the accounts `ids` the password's hash; their designation stays.
// Returns the accounts changed; throws DbError (nothing changed).
int SetStaffPassword(Database& db, const std::vector<qint64>& ids, const QString& password);

// ---- Registered users ---------------------------------------------------------

struct ListedUser {
    qint64 id = 0;
    QString userName;
    QString desig;
};
// Every account but the built-in one, in table order. No password is read.
// Throws DbError.
std::vector<ListedUser> ListStaffAccounts(Database& db);
// The chosen account's user name (as stored); nothing when it is gone.
std::optional<QString> StaffUserName(Database& db, qint64 id);

// Whether the account may be deleted: refused when it is the logged-in
// account, or the last administrator among the listed accounts (either would
// lock the shop out of its administration). Throws DbError.
std::optional<StaffRefusal> DeleteStaffRefusal(Database& db, qint64 id, const QString& loggedInUser);
// Deletes the account; returns the rows deleted (0 when it was already gone).
// Throws DbError.
int DeleteStaffAccount(Database& db, qint64 id);

}  // namespace lv::admin
