#pragma once
#include <QString>

namespace lv {

// Staff passwords are kept as argon2id hashes; the clear text is never stored.
QString HashPassword(const QString& password);
// Exact, case-sensitive comparison against a stored hash. A stored value that
// is not a hash never matches.
bool VerifyPassword(const QString& password, const QString& storedHash);

}  // namespace lv
