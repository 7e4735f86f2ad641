#pragma once
// One locked read, edit and write of larkvane.ini: the OS lock beside it
// that every writer (and a hand edit made under it) holds meanwhile, the
// file replaced whole and only while it is as it was read, and the values
// kept for the next start written first.
#include "platform/DurableFile.h"
#include "platform/SettingsGrammar.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

namespace lv::Settings::detail {

// The names our temporary files take beside `file`: a kill while one is
// being written may leave it behind, and the next write removes it.
TempName TempNameOf(const QString& file);

// How long an asker (a window's thread) waits for what it asked to be
// written: a moment, for a window must not freeze.
constexpr std::chrono::milliseconds kAskerLockWait{200};

// How long SettingsLock waits while another keeps the lock: until `until`
// (when given) or `stop` is set, calling `longWait` (when given) now and
// then from `longFrom` on: by default once it has waited as long as an asker
// does; the writer's thread gives the moment its oldest value has waited
// that long since it was asked.
struct LockWait {
    const std::atomic<bool>* stop = nullptr;
    std::optional<std::chrono::steady_clock::time_point> until;
    std::function<void()> longWait;
    std::optional<std::chrono::steady_clock::time_point> longFrom;
};

// The settings file a path names: a file linked from elsewhere is changed
// where it lies, and its lock and kept file lie beside it there.
QString WherePath(const QString& file);

struct Remembered {
    QString why;           // why nothing was written, "" when it was
    bool stopped = false;  // only because the wait for the lock ended first: nothing was taken
};

// Sets in the settings file at `file` (WithValue), in order and in one
// write, the values its kept file holds (asked before any other) and those
// `take` gives, called once SettingsLock is held (before the kept file is
// opened), and empties the kept file.
Remembered Remember(const QString& file, const std::function<QList<Setting>()>& take, const LockWait& wait);

}  // namespace lv::Settings::detail
