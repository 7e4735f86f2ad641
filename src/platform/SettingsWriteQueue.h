#pragma once
// The one writer of the settings: every value asked, in the order asked,
// written by the asker while the lock comes within its moment, else by a
// thread of its own, kept for the next start while it waits.
#include "platform/Settings.h"
#include "platform/SettingsLockedWrite.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace lv::Settings::detail {

// Every value asked to be remembered, in the order asked, written by one
// writer at a time: each write takes everything asked of its file up to
// then, so the file only ever holds the values of the asks up to some point.
// The asker writes its values itself while the lock comes within its moment
// (ask()); past that it hands them, and what is asked after them, to a
// thread of its own, which waits for the lock as long as another program
// keeps it.
class Writes {
public:
    static Writes& instance();
    // True once the program's statics are being destroyed: instance() is gone.
    static bool ending() { return gone_.load(); }

    // Asks for `key` of `file` to be set to `value` (an empty key: only the
    // kept file to be written); returns its number. Held back while `batch`
    // (a WrittenTogether) is open.
    quint64 add(const QString& file, const QString& key, const QString& value, quint64 batch = 0);
    // Has the thread of its own write what waits, without an asker waiting for it.
    void handOver();
    quint64 newBatch();
    // The values of `batch` may be written now.
    void release(quint64 batch);
    // Writes `seqs` (and whatever was asked before them), waiting at most
    // `wait`. Not at all while values asked before could not be written
    // within an asker's wait: the lock is another's for longer, and the asker
    // is not held a moment more per value (the writer's thread keeps these
    // moments after they are asked). Values it waited for in vain are kept for
    // the next start before it returns: a kill from then on loses none.
    void ask(const std::vector<quint64>& seqs, std::chrono::milliseconds wait);
    // True once nothing waits; false when `atMost` passed first.
    bool flush(std::chrono::milliseconds atMost);
    // The value last asked for `key` of `file` and not yet written, if one was.
    std::optional<QString> waiting(const QString& file, const QString& key);
    WaitingWrites state();
    // Appends every value not yet written, nor kept by an earlier call, to
    // its file's kept file. Why some could not be kept, or nothing. `again`:
    // also when a keep of the same values was tried and failed.
    std::optional<QString> keep(bool again = true);

    // At the very end of the program (after EndProgram, or a program that
    // has none): what still waits is kept for the next start, not waited for.
    ~Writes();

private:
    struct Item {
        quint64 seq = 0;
        quint64 batch = 0;  // a WrittenTogether still open; 0 once it may be written
        std::chrono::steady_clock::time_point asked;
        QString file, key, value;
    };
    Writes() = default;

    void handOverLocked();

    // Kept for the next start, once for the same values: a keep that failed
    // is said once, and tried again when more is asked.
    void keepWhatWaits();

    // One write of what waits for the file of the first value in the queue,
    // by the one writer (`writing_`), with `hold` held on entry and on
    // return. False when the wait for the lock ended first: nothing was taken.
    bool round(std::unique_lock<std::mutex>& hold, const LockWait& wait);

    void run();

    static inline std::atomic<bool> gone_{false};
    std::mutex mutex_;
    std::mutex keeping_;  // one keep() at a time, so the kept file takes the values in order
    std::condition_variable wake_, done_;
    std::deque<Item> queue_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    bool writing_ = false;  // a round is under way (only one at a time, so the file takes the values in order)
    bool held_ = false;     // an asker's wait ended before its values were written
    quint64 lastSeq_ = 0, lastBatch_ = 0;
    quint64 keptSeq_ = 0;       // asks up to this one are in the kept file, or written
    quint64 keepTriedSeq_ = 0;  // a keep was tried of the asks up to this one
};

}  // namespace lv::Settings::detail
