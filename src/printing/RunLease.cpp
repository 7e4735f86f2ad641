#include "printing/RunLease.h"

#include "platform/Settings.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace lv::printing {

namespace {

// How often a watched database's leases are looked at.
constexpr int kLookMs = 1000;
// Looks further apart than this (the keeper held up) start the watch of
// standing still again: the leases were not seen in between.
constexpr int kLookGapMs = 2500;
// A database no one asked about for this long is no longer watched.
constexpr int kWatchKeptMs = 60000;
// How long a renewal waits for another connection's lock; meanwhile the
// leases of that database are not watched standing still either.
constexpr int kRenewWaitMs = 1000;
// How long FinishOwnRuns waits for the keeper's pass.
constexpr int kFinishWaitMs = 2 * kRenewWaitMs + 1000;
constexpr auto kTick = std::chrono::milliseconds(250);
// How long a database that could not be opened waits before the next try.
constexpr qint64 kReopenMs = 10000;

qint64 Now()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

struct Held {
    WrittenRun run;
    OwnRun where = OwnRun::Leaving;
    qint64 touched = 0;  // last renewed, by the keeper or a step of the hand-off
};

// A lease as the keeper has watched it.
struct Seen {
    qint64 lease = 0;
    qint64 stillSince = -1;  // since when it was seen standing still at every look; -1: start at the next
    bool moved = false;      // it changed between two looks close enough together
};

struct Place {
    QString key;
    std::map<qint64, Held> held;
    std::map<qint64, Seen> seen;
    qint64 watchedAt = -1;  // last asked about; -1: never
    qint64 lastLook = -1;
    // Tries asked for at once (FinishOwnRuns), and the last one a pass made.
    quint64 retriesAsked = 0;
    quint64 retriesMade = 0;
    std::vector<OwnRunDone> done;
};

class Keeper {
public:
    static Keeper& instance()
    {
        static Keeper keeper;
        return keeper;
    }
    ~Keeper();

    std::mutex mutex;
    std::condition_variable passed;
    std::map<QString, Place> places;

    Place& placeOf(const LeasePlace& at)
    {
        Place& place = places[at.path];
        if (place.key.isEmpty()) place.key = at.key;
        return place;
    }
    void poke()
    {
        poked_ = true;
        wake_.notify_all();
    }

private:
    Keeper() : thread_([this] { run(); }) {}
    void run();
    void pass(const QString& path);
    std::shared_ptr<Database> connection(const QString& path, const QString& key);
    void endLeases();

    std::condition_variable wake_;
    bool poked_ = false;
    bool stop_ = false;
    // The keeper's own connections, used on its thread alone.
    std::map<QString, std::shared_ptr<Database>> connections_;
    std::map<QString, qint64> failedAt_;
    std::thread thread_;
};

Keeper::~Keeper()
{
    {
        const std::lock_guard hold(mutex);
        stop_ = true;
        wake_.notify_all();
    }
    thread_.join();
    endLeases();
}

// A copy that ends gives up the leases of the runs it leaves open, so
// another copy settles them at once instead of watching them stand still.
void Keeper::endLeases()
{
    for (auto& [path, place] : places) {
        std::vector<qint64> ids;
        for (const auto& [id, held] : place.held) ids.push_back(id);
        if (ids.empty()) continue;
        try {
            if (const auto db = connection(path, place.key)) EndLeases(*db, ids);
        } catch (const DbError& e) {
            qWarning().noquote() << "The leases of print runs left open could not be given up:" << e.description();
        }
    }
    connections_.clear();
}

std::shared_ptr<Database> Keeper::connection(const QString& path, const QString& key)
{
    auto& db = connections_[path];
    if (db || !QFileInfo::exists(path)) return db;
    // A database that cannot be opened now is tried again now and then, not at every pass.
    qint64& failed = failedAt_[path];
    if (failed > 0 && Now() - failed < kReopenMs) return db;
    try {
        db = Database::Open(path, key);
        failed = 0;
    } catch (const DbError& e) {
        // Held by another connection, it is opened again at the next pass:
        // waiting longer would let the leases stand still once it is free,
        // long enough for another copy to take this one for stopped.
        if (e.busy()) return db;
        failed = std::max<qint64>(Now(), 1);
        qWarning().noquote() << "The leases of print runs cannot be kept on" << path << "now:" << e.description();
    }
    return db;
}

void Keeper::run()
{
    std::unique_lock lock(mutex);
    while (!stop_) {
        wake_.wait_for(lock, kTick, [this] { return stop_ || poked_; });
        if (stop_) break;
        poked_ = false;
        QStringList paths;
        for (const auto& [path, place] : places) paths << path;
        lock.unlock();
        for (const QString& path : paths) pass(path);
        lock.lock();
        const qint64 now = Now();
        for (auto it = places.begin(); it != places.end();) {
            const Place& place = it->second;
            const bool idle = place.held.empty() && place.done.empty() &&
                              (place.watchedAt < 0 || now - place.watchedAt > kWatchKeptMs);
            // A database that is gone takes its runs with it.
            if (idle || !QFileInfo::exists(it->first)) {
                connections_.erase(it->first);
                failedAt_.erase(it->first);
                it = places.erase(it);
            } else {
                ++it;
            }
        }
        passed.notify_all();
    }
}

void Keeper::pass(const QString& path)
{
    QString key;
    std::vector<qint64> renew;
    std::vector<Held> retry;
    bool look = false;
    quint64 retryAsked = 0;
    const qint64 now = Now();
    {
        const std::lock_guard hold(mutex);
        const auto found = places.find(path);
        if (found == places.end()) return;
        Place& place = found->second;
        key = place.key;
        retryAsked = place.retriesAsked;
        const bool retryNow = retryAsked > place.retriesMade;
        for (auto& [id, held] : place.held) {
            if (now - held.touched < kLeaseRenewMs && !retryNow) continue;
            renew.push_back(id);
            if (held.where == OwnRun::ToRecord || held.where == OwnRun::ToRelease) retry.push_back(held);
        }
        look = place.watchedAt >= 0 && now - place.watchedAt <= kWatchKeptMs &&
               (place.lastLook < 0 || now - place.lastLook >= kLookMs);
    }
    const auto db = connection(path, key);
    if (!db) {
        const std::lock_guard hold(mutex);
        if (const auto found = places.find(path); found != places.end()) found->second.retriesMade = retryAsked;
        return;
    }

    bool locked = false;  // another connection held the database: a lease could not move meanwhile
    if (!renew.empty()) {
        db->setBusyTimeout(kRenewWaitMs);
        try {
            RenewLeases(*db, renew);
            const std::lock_guard hold(mutex);
            for (const qint64 id : renew)
                if (auto held = places[path].held.find(id); held != places[path].held.end()) held->second.touched = now;
        } catch (const DbError& e) {
            locked = e.busy();
        }
    }

    // What the database refused about this copy's own runs, tried again.
    std::vector<OwnRunDone> done;
    for (const Held& held : retry) {
        db->setBusyTimeout(kRenewWaitMs);
        try {
            OwnRunDone did{held.run, held.where, {}};
            if (held.where == OwnRun::ToRecord)
                did.recorded = CloseRun(*db, held.run);
            else
                ReleaseRun(*db, held.run.id);
            done.push_back(std::move(did));
        } catch (const DbError& e) {
            locked = locked || e.busy();
        }
    }

    // The leases as they stand, looked at only while no other connection is
    // writing: while one is, no lease can move, and so none is seen standing
    // still.
    std::map<qint64, qint64> leases;
    bool clean = !locked;
    if (look && clean) {
        db->setBusyTimeout(0);
        try {
            db->execScript(QStringLiteral("BEGIN IMMEDIATE"));
        } catch (const DbError&) {
            clean = false;
        }
        if (clean) {
            try {
                leases = Leases(*db);
            } catch (const DbError&) {
                // No notes yet in a database of an older program.
            }
            try {
                db->execScript(QStringLiteral("ROLLBACK"));
            } catch (const DbError&) {
            }
        }
    }
    db->setBusyTimeout(kBusyTimeoutMs);

    const std::lock_guard hold(mutex);
    const auto found = places.find(path);
    if (found == places.end()) return;
    Place& place = found->second;
    for (OwnRunDone& did : done) {
        place.held.erase(did.run.id);
        place.done.push_back(std::move(did));
    }
    if (look || locked) {
        const bool gap = place.lastLook < 0 || now - place.lastLook > kLookGapMs;
        if (!clean) {
            for (auto& [id, seen] : place.seen) seen.stillSince = -1;
        } else {
            for (auto it = place.seen.begin(); it != place.seen.end();)
                it = leases.count(it->first) ? std::next(it) : place.seen.erase(it);
            for (const auto& [id, lease] : leases) {
                const auto seen = place.seen.find(id);
                if (seen == place.seen.end()) {
                    place.seen[id] = {lease, now, false};
                } else if (seen->second.lease != lease) {
                    seen->second = {lease, now, !gap};
                } else if (gap || seen->second.stillSince < 0) {
                    seen->second.stillSince = now;
                }
            }
        }
        place.lastLook = now;
    }
    place.retriesMade = std::max(place.retriesMade, retryAsked);
}

Writer VerdictOn(const Place& place, const OpenNote& note, qint64 now)
{
    if (place.held.count(note.id)) return Writer::ThisCopy;
    if (note.lease == kLeaseEnded) return Writer::Gone;
    const auto seen = place.seen.find(note.id);
    if (seen == place.seen.end()) return Writer::NotKnown;
    const Seen& s = seen->second;
    if (s.stillSince >= 0 && now - s.stillSince >= kLeaseStillMs)
        // Only as the note was read: one read before the lease last moved is stale.
        return s.lease == note.lease ? Writer::Gone : Writer::NotKnown;
    return s.moved ? Writer::AtWork : Writer::NotKnown;
}

Place* OwnPlace(Keeper& keeper, const Database& db)
{
    const auto found = keeper.places.find(db.path());
    return found == keeper.places.end() ? nullptr : &found->second;
}

}  // namespace

LeasePlace LeasePlaceOf(const Database& db)
{
    // The key of a database does not change while the program runs: read
    // once, the first time it is asked for, as the connection was opened with it.
    static std::mutex mutex;
    static std::map<QString, QString> keys;
    const std::lock_guard hold(mutex);
    QString& key = keys[db.path()];
    if (key.isEmpty()) {
        try {
            key = Settings::DatabasePassword();
        } catch (const SettingsError& e) {
            // The keeper cannot open its connection then: the leases stand
            // still, and a copy that settles them meanwhile keeps any job of
            // this copy's from printing (its confirm fails).
            qWarning().noquote() << "The leases of print runs cannot be kept:" << e.what();
        }
    }
    return {db.path(), key};
}

std::vector<Writer> WritersNow(const LeasePlace& at, const std::vector<OpenNote>& notes)
{
    if (notes.empty()) return {};
    Keeper& keeper = Keeper::instance();
    const std::lock_guard hold(keeper.mutex);
    Place& place = keeper.placeOf(at);
    const qint64 now = Now();
    if (place.watchedAt < 0 || now - place.watchedAt > kWatchKeptMs) keeper.poke();
    place.watchedAt = now;
    std::vector<Writer> writers;
    for (const OpenNote& note : notes) writers.push_back(VerdictOn(place, note, now));
    return writers;
}

std::vector<Writer> WatchWriters(const LeasePlace& place, const std::vector<OpenNote>& notes)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const std::vector<Writer> writers = WritersNow(place, notes);
        if (std::find(writers.begin(), writers.end(), Writer::NotKnown) == writers.end() ||
            waited.hasExpired(kLeaseWatchMs))
            return writers;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void HoldRun(const Database& db, const WrittenRun& run)
{
    Keeper& keeper = Keeper::instance();
    const LeasePlace at = LeasePlaceOf(db);
    const std::lock_guard hold(keeper.mutex);
    keeper.placeOf(at).held[run.id] = {run, OwnRun::Leaving, Now()};
}

void SetOwnRun(const Database& db, qint64 id, OwnRun where)
{
    Keeper& keeper = Keeper::instance();
    const std::lock_guard hold(keeper.mutex);
    if (Place* place = OwnPlace(keeper, db))
        if (const auto held = place->held.find(id); held != place->held.end()) held->second.where = where;
}

void TouchedRun(const Database& db, qint64 id)
{
    Keeper& keeper = Keeper::instance();
    const std::lock_guard hold(keeper.mutex);
    if (Place* place = OwnPlace(keeper, db))
        if (const auto held = place->held.find(id); held != place->held.end()) held->second.touched = Now();
}

void LetGoRun(const Database& db, qint64 id)
{
    Keeper& keeper = Keeper::instance();
    const std::lock_guard hold(keeper.mutex);
    if (Place* place = OwnPlace(keeper, db)) place->held.erase(id);
}

std::optional<OwnRun> OwnRunOf(const QString& path, qint64 id)
{
    Keeper& keeper = Keeper::instance();
    const std::lock_guard hold(keeper.mutex);
    const auto place = keeper.places.find(path);
    if (place == keeper.places.end()) return std::nullopt;
    const auto held = place->second.held.find(id);
    if (held == place->second.held.end()) return std::nullopt;
    return held->second.where;
}

bool HoldsRuns(const QString& path)
{
    Keeper& keeper = Keeper::instance();
    const std::lock_guard hold(keeper.mutex);
    const auto place = keeper.places.find(path);
    return place != keeper.places.end() && (!place->second.held.empty() || !place->second.done.empty());
}

std::vector<OwnRunDone> FinishOwnRuns(const LeasePlace& at)
{
    Keeper& keeper = Keeper::instance();
    std::unique_lock lock(keeper.mutex);
    const auto found = keeper.places.find(at.path);
    if (found == keeper.places.end()) return {};
    const bool waiting = std::any_of(found->second.held.begin(), found->second.held.end(), [](const auto& h) {
        return h.second.where == OwnRun::ToRecord || h.second.where == OwnRun::ToRelease;
    });
    if (waiting) {
        const quint64 asked = ++found->second.retriesAsked;
        keeper.poke();
        keeper.passed.wait_for(lock, std::chrono::milliseconds(kFinishWaitMs), [&] {
            const auto place = keeper.places.find(at.path);
            return place == keeper.places.end() || place->second.retriesMade >= asked;
        });
    }
    const auto place = keeper.places.find(at.path);
    if (place == keeper.places.end()) return {};
    return std::exchange(place->second.done, {});
}

}  // namespace lv::printing
