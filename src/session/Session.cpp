/*
 * Keeps one process-wide register of lent engines, so each engine has one borrower at a time.
 * Session::lend records the engine and then asks release for the action that gives it back. A
 * LentDatabase removes its engine from the register when it is given back, destroyed or
 * overwritten by a move.
 */
#include "session/Session.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace lv {

namespace {

// The engines lent now, whichever session lent them: one borrower each.
struct Loans {
    std::mutex lock;
    std::vector<const Database*> lent;

    bool add(const Database* db)
    {
        const std::lock_guard guard(lock);
        // An engine already in the register is refused, and nothing is added.
        if (std::find(lent.begin(), lent.end(), db) != lent.end()) return false;
        lent.push_back(db);
        return true;
    }
    void remove(const Database* db)
    {
        const std::lock_guard guard(lock);
        lent.erase(std::remove(lent.begin(), lent.end(), db), lent.end());
    }
};

Loans& loans()
{
    // A function-local static is created once and its initialisation is thread-safe, so every
    // session shares this register.
    static Loans l;
    return l;
}

}  // namespace

NoDatabase::NoDatabase() : DbError(QStringLiteral("Operation is not allowed when the object is closed.")) {}

Database& Connected(const std::shared_ptr<Database>& db)
{
    if (!db) throw NoDatabase();
    return *db;
}

std::shared_ptr<Database> Session::database() const
{
    std::shared_ptr<Database> db = openDatabase();
    Connected(db);
    return db;
}

LentDatabase::~LentDatabase()
{
    if (db_) loans().remove(db_.get());
}

// The moved-from object is left empty, so its destructor removes nothing.
LentDatabase::LentDatabase(LentDatabase&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), giveBack_(std::exchange(other.giveBack_, nullptr))
{
}

LentDatabase& LentDatabase::operator=(LentDatabase&& other) noexcept
{
    if (this == &other) return *this;
    if (db_) loans().remove(db_.get());
    db_ = std::exchange(other.db_, nullptr);
    giveBack_ = std::exchange(other.giveBack_, nullptr);
    return *this;
}

void LentDatabase::giveBack()
{
    const std::shared_ptr<Database> db = std::exchange(db_, nullptr);
    const std::function<void()> back = std::exchange(giveBack_, nullptr);
    if (!db) return;
    // The engine leaves the register before the give-back action runs.
    loans().remove(db.get());
    if (back) back();
}

LentDatabase Session::lend(std::shared_ptr<Database> db) const
{
    Connected(db);
    // The engine is registered only after Connected has accepted it, so a null engine is never
    // recorded.
    if (!loans().add(db.get())) throw AlreadyLent();
    LentDatabase lent;
    lent.db_ = std::move(db);
    if (release) lent.giveBack_ = release(lent.db_);
    return lent;
}

}  // namespace lv
