/*
 * Hashes staff passwords as argon2id strings with libsodium and checks a password against such a
 * string; both calls first make sure the library is initialised.
 */
#include "platform/Passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace lv {

namespace {
void ensureSodium()
{
    // The static runs sodium_init once; a failed start is remembered, so every later call throws.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not be initialised");
}
}  // namespace

QString HashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& password, const QString& storedHash)
{
    ensureSodium();
    const QByteArray hash = storedHash.toLatin1();
    // Text that is not argon2id, or too long for the library's string size, is rejected before
    // verification.
    if (!hash.startsWith("$argon2id$") || hash.size() >= crypto_pwhash_STRBYTES) return false;
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
}

}  // namespace lv
