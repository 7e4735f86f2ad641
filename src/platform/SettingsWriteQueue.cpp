/*
 * Queues settings writes asked from any thread and performs them in ask order, either on the
 * asker's thread within a deadline or on a worker thread started on first need. add() records an
 * item under mutex_, and ask() or handOver() leads to round(). round() calls Remember with a take
 * callback that collects the front file's writable items, then drops them from the queue. writing_
 * allows one round at a time, held_ marks that an asker gave up so later askers hand straight
 * over, and keeping_ orders keep() against rounds.
 */
#include "platform/SettingsWriteQueue.h"

#include "platform/SettingsKeptValues.h"
#include "platform/SettingsLockHolder.h"

#include <QtDebug>

#include <algorithm>

namespace lv::Settings::detail {

Writes& Writes::instance()
{
    // A function-local static: its destructor runs among the program's static destructors, and
    // sets gone_ last.
    static Writes writes;
    return writes;
}

quint64 Writes::add(const QString& file, const QString& key, const QString& value, quint64 batch)
{
    const std::lock_guard hold(mutex_);
    // Sequence numbers start at 1 and only grow, so keep() can compare them with keptSeq_ and
    // keepTriedSeq_.
    const quint64 seq = ++lastSeq_;
    queue_.push_back({seq, batch, std::chrono::steady_clock::now(), file, key, value});
    return seq;
}

void Writes::handOver()
{
    const std::lock_guard hold(mutex_);
    handOverLocked();
}

quint64 Writes::newBatch()
{
    const std::lock_guard hold(mutex_);
    return ++lastBatch_;
}

void Writes::release(quint64 batch)
{
    const std::lock_guard hold(mutex_);
    // Batch 0 means writable; the items keep their place in the queue, so ask order is unchanged.
    for (Item& item : queue_)
        if (item.batch == batch) item.batch = 0;
}

void Writes::ask(const std::vector<quint64>& seqs, std::chrono::milliseconds wait)
{
    // The deadline is fixed before locking, so time spent waiting for mutex_ counts against
    // `wait`.
    const auto until = std::chrono::steady_clock::now() + wait;
    std::unique_lock hold(mutex_);
    // When an earlier asker already gave up, this one neither writes nor keeps: it only hands over
    // below.
    const bool heldBefore = held_;
    const auto written = [&] {
        return std::none_of(queue_.begin(), queue_.end(), [&](const Item& item) {
            return std::find(seqs.begin(), seqs.end(), item.seq) != seqs.end();
        });
    };
    while (!held_ && !written()) {
        // written() being false means one of seqs is still queued, so front() exists; the asker
        // writes itself only when no round runs and the front is not held back by a batch.
        if (!writing_ && queue_.front().batch == 0) {
            if (round(hold, {nullptr, until, {}, {}})) continue;
        } else if (done_.wait_until(hold, until) != std::cv_status::timeout) {
            continue;
        }
        if (written()) break;
        // A round stopped at the deadline or an early wake retries while time is left; past the
        // deadline held_ ends the loop and makes later askers skip writing.
        if (std::chrono::steady_clock::now() < until) continue;
        held_ = true;
    }
    // Whatever remains, including values asked after seqs, goes to the worker thread, which waits
    // for the lock without a deadline.
    if (!queue_.empty()) handOverLocked();
    if (heldBefore || written()) return;
    hold.unlock();
    // keep() is called without mutex_, since it takes keeping_ before mutex_.
    keepWhatWaits();
}

bool Writes::flush(std::chrono::milliseconds atMost)
{
    std::unique_lock hold(mutex_);
    if (!queue_.empty()) handOverLocked();
    // False when the worker is still waiting for the lock after atMost.
    return done_.wait_for(hold, atMost, [this] { return queue_.empty(); });
}

std::optional<QString> Writes::waiting(const QString& file, const QString& key)
{
    const std::lock_guard hold(mutex_);
    // Scanned newest first: for a key asked as "a" and then "b", "b" is returned.
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it)
        if (it->file == file && KeyOf(it->key) == KeyOf(key)) return it->value;
    return std::nullopt;
}

WaitingWrites Writes::state()
{
    const std::lock_guard hold(mutex_);
    WaitingWrites r;
    for (const Item& item : queue_) {
        // Only the first queued item's file is described; keys of other files are left out.
        if (r.file.isEmpty()) r.file = WherePath(item.file);
        if (WherePath(item.file) == r.file && !item.key.isEmpty() && !r.keys.contains(item.key))
            r.keys.append(item.key);
    }
    // An empty queue gives an empty state with no lock, kept or holder.
    if (r.file.isEmpty()) return {};
    r.lock = r.file + QStringLiteral(".lock");
    r.kept = KeptPathOf(r.file);
    r.holder = LockHolder(r.lock);
    return r;
}

std::optional<QString> Writes::keep(bool again)
{
    // Held for the whole keep, so two keeps cannot append the same values or interleave them.
    const std::lock_guard one(keeping_);
    std::vector<Item> items;
    quint64 upTo = 0;
    {
        const std::lock_guard hold(mutex_);
        upTo = lastSeq_;
        for (const Item& item : queue_) {
            // What a WrittenTogether still holds back is kept with the rest of it, later.
            if (item.batch != 0) {
                // Example: queued seqs 4, 5, 6 with 6 in an open batch and lastSeq_ 7 give upTo 5,
                // so only 4 and 5 are kept now.
                upTo = item.seq - 1;
                break;
            }
            if (item.seq > keptSeq_ && !item.key.isEmpty()) items.push_back(item);
        }
        // A keep of a range already tried is skipped unless `again` is set; keepTriedSeq_ only
        // grows.
        if (!again && upTo <= keepTriedSeq_) return std::nullopt;
        keepTriedSeq_ = std::max(keepTriedSeq_, upTo);
    }
    QStringList failed;
    while (!items.empty()) {
        const QString file = items.front().file;
        QList<Setting> settings;
        // Groups the remaining items by file, each group in ask order, one kept-file append per
        // group.
        std::erase_if(items, [&](const Item& item) {
            if (item.file != file) return false;
            settings.append({item.key, item.value});
            return true;
        });
        KeptFile kept(WherePath(file), KeptFile::Mode::Append);
        if (!kept.error().isEmpty() || !kept.append(settings)) failed.append(kept.error());
    }
    // On any failure keptSeq_ stays, so the next keep appends these values again.
    if (!failed.isEmpty()) return failed.join(QStringLiteral("; "));
    const std::lock_guard hold(mutex_);
    keptSeq_ = std::max(keptSeq_, upTo);
    return std::nullopt;
}

Writes::~Writes()
{
    bool waits = false;
    {
        const std::lock_guard hold(mutex_);
        waits = !queue_.empty();
    }
    if (waits) {
        const WaitingWrites waiting = state();
        const std::optional<QString> failed = keep();
        const bool one = waiting.keys.size() == 1;
        const QString keys = waiting.keys.join(QStringLiteral(", "));
        if (failed)
            qWarning().noquote() << QStringLiteral(
                                        "%1 %2 not remembered: another program kept %3 locked, and they "
                                        "could not be kept for the next start: %4")
                                        .arg(keys, one ? QStringLiteral("is") : QStringLiteral("are"), waiting.lock,
                                             *failed);
        else if (!waiting.keys.isEmpty())
            qWarning().noquote() << QStringLiteral(
                                        "%1 %2 kept in %3, as another program kept %4 locked; the next "
                                        "start writes %5.")
                                        .arg(keys, one ? QStringLiteral("is") : QStringLiteral("are"), waiting.kept,
                                             waiting.lock, one ? QStringLiteral("it") : QStringLiteral("them"));
    }
    {
        const std::lock_guard hold(mutex_);
        // Set under mutex_ so the worker cannot miss it between checking its predicate and
        // sleeping.
        stop_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
    gone_ = true;
}

void Writes::handOverLocked()
{
    // The worker is started on the first hand-over and joined only by the destructor.
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    wake_.notify_one();
}

void Writes::keepWhatWaits()
{
    if (const std::optional<QString> failed = keep(false))
        qWarning().noquote() << QStringLiteral(
                                    "Values waiting for the settings file cannot be kept for the "
                                    "next start yet:")
                             << *failed;
}

bool Writes::round(std::unique_lock<std::mutex>& hold, const LockWait& wait)
{
    writing_ = true;
    // The queue is non-empty on entry; only the front item's file is written, other files wait for
    // later rounds.
    const QString file = queue_.front().file;
    std::vector<quint64> taken;
    QStringList keys;
    // No keep from the moment the values are taken until they leave the
    // queue: it would put values this write has in hand into the kept
    // file, where the next start would write them over newer ones.
    std::unique_lock keepingHeld(keeping_, std::defer_lock);
    // Everything of the file asked up to now that may be written, in order.
    const auto take = [&] {
        // keeping_ before mutex_, the order keep() uses; taken at most once even when take runs
        // twice.
        if (!keepingHeld.owns_lock()) keepingHeld.lock();
        const std::lock_guard again(mutex_);
        QList<Setting> settings;
        for (const Item& item : queue_) {
            if (item.file != file) continue;
            // Stops at the file's first held-back item, so no later value overtakes it.
            if (item.batch != 0) break;
            taken.push_back(item.seq);
            // An empty-key item only asks for the kept file to be written; it is still taken so it
            // leaves the queue.
            if (item.key.isEmpty()) continue;
            settings.append({item.key, item.value});
            if (!keys.contains(item.key)) keys.append(item.key);
        }
        return settings;
    };
    // mutex_ is released for the lock wait, so add(), waiting() and state() keep working
    // meanwhile.
    hold.unlock();
    // The values are taken once the lock is held: what is asked while it is waited for goes into this write.
    const Remembered r = Remember(file, take, wait);
    if (!r.stopped && taken.empty()) {
        // Refused before they were taken (the lock file cannot be opened): not remembered either.
        take();
    }
    // Said before the asker hears its value is done with.
    if (!r.why.isEmpty() && !r.stopped)
        qWarning().noquote() << QStringLiteral("%1 %2 not remembered.")
                                    .arg(keys.isEmpty() ? QStringLiteral("The values kept for the settings file")
                                                        : keys.join(QStringLiteral(", ")),
                                         keys.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"))
                             << r.why;
    hold.lock();
    // Only the taken seqs leave; items added during the write stay for the next round.
    std::erase_if(queue_,
                  [&](const Item& item) { return std::find(taken.begin(), taken.end(), item.seq) != taken.end(); });
    if (keepingHeld.owns_lock()) keepingHeld.unlock();
    writing_ = false;
    // A stopped round leaves held_ as it was, so askers keep handing over.
    if (!r.stopped) held_ = false;
    done_.notify_all();
    wake_.notify_one();
    return !r.stopped;
}

void Writes::run()
{
    std::unique_lock hold(mutex_);
    for (;;) {
        // Sleeps while a round runs, the queue is empty or its front is still in an open batch.
        wake_.wait(hold,
                   [this] { return stop_.load() || (!writing_ && !queue_.empty() && queue_.front().batch == 0); });
        if (stop_) return;
        // Kept while another keeps the lock, once the oldest value waiting
        // was asked an asker's moment ago: a program killed meanwhile
        // loses none of it.
        const LockWait wait{&stop_, std::nullopt, [this] { keepWhatWaits(); }, queue_.front().asked + kAskerLockWait};
        if (!round(hold, wait)) return;  // the destructor keeps what waits
    }
}

}  // namespace lv::Settings::detail
