#pragma once
// Whether the copy of the program that wrote a run down still works on it,
// told by the lease its note carries in the database, never by names: the
// copy holding a run open renews the lease every kLeaseRenewMs while it
// lives, and another copy takes it as alive while the lease moves, whatever
// computer, boot or process the note names. Only a lease watched standing
// still for kLeaseStillMs, while the database could be written all along,
// says its copy has stopped (a copy that ends gives its leases up at once).
//
// Both sides are kept by one thread of the program's own, on a connection of
// its own to each database, so neither a busy window nor a connection lent
// to a worker stops a lease. It also tries again, every kLeaseRenewMs, what
// the database refused about this copy's own runs: the record of a run that
// left, the release of one that did not. No widgets.
#include "printing/PendingRuns.h"

#include <QString>
#include <optional>
#include <vector>

namespace lv::printing {

// How often a copy renews the leases of the runs it holds open.
inline constexpr int kLeaseRenewMs = 2000;
// A lease watched standing still this long, the database free to be written
// at every look, is taken as given up: its copy has stopped (killed, its
// computer off or cut from the database).
inline constexpr int kLeaseStillMs = 8000;
// The longest a look at leases waits: a lease neither seen to move nor to
// stand still by then is not known.
inline constexpr int kLeaseWatchMs = kLeaseStillMs + 2000;

// The database of the notes: its file and its key, read on the caller's
// thread, for the keeper's own connection.
struct LeasePlace {
    QString path;
    QString key;
};
LeasePlace LeasePlaceOf(const Database& db);

// What a note's lease says of the copy that wrote it.
enum class Writer {
    ThisCopy,  // this copy of the program holds it
    AtWork,    // another copy renews it: its lease moved while it was watched
    Gone,      // its lease stood still for kLeaseStillMs, or its copy gave it up as it ended
    NotKnown,  // neither could be seen yet (not watched long enough, or the database busy at every look)
};

// Watches the leases of `notes` until each is ThisCopy, AtWork or Gone, or
// kLeaseWatchMs have passed. Blocks the calling thread and uses no
// connection of the caller's, so it may run on any thread.
std::vector<Writer> WatchWriters(const LeasePlace& place, const std::vector<OpenNote>& notes);
// What is known of them now, without waiting; starts watching them.
std::vector<Writer> WritersNow(const LeasePlace& place, const std::vector<OpenNote>& notes);

// Where a run this copy wrote down stands.
enum class OwnRun {
    Leaving,    // its hand-off is under way
    ToRecord,   // it left, but the database refused its record: tried again every kLeaseRenewMs
    ToRelease,  // it did not leave, but the database refused its release: tried again likewise
    NotKnown,   // whether it left is not known (the print system did not answer): settled as any open run
};

// This copy holds `run` from now on: its lease is renewed while the program
// runs, and given up when it ends. `db` is the connection that wrote it.
void HoldRun(const Database& db, const WrittenRun& run);
// Where this copy's run `id` stands now.
void SetOwnRun(const Database& db, qint64 id, OwnRun where);
// This copy renewed the lease of its run `id` itself (a step of its hand-off):
// the keeper's next renewal waits kLeaseRenewMs from now.
void TouchedRun(const Database& db, qint64 id);
// The run is closed or released (or settled by this copy): no lease any more.
void LetGoRun(const Database& db, qint64 id);
// Where this copy's run `id` of the database at `path` stands; nothing when
// this copy does not hold it.
std::optional<OwnRun> OwnRunOf(const QString& path, qint64 id);

// Whether this copy holds runs of the database at `path`, or has done
// something about them not yet told.
bool HoldsRuns(const QString& path);

// What the keeper did about one of this copy's runs.
struct OwnRunDone {
    WrittenRun run;
    OwnRun was = OwnRun::ToRecord;  // ToRecord: recorded now; ToRelease: released now
    Recorded recorded;              // a record's counts
};
// Has the keeper try at once what is left to do about this copy's runs in
// `place` (bounded), and gives what it did since it was last asked.
std::vector<OwnRunDone> FinishOwnRuns(const LeasePlace& place);

}  // namespace lv::printing
