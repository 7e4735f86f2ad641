#pragma once
// Settling the runs left open, for a window: the outside is looked at on a
// worker thread while the window keeps painting, then the operator is told
// what was settled and asked what the program cannot know.
#include "printing/RunSettling.h"

#include <functional>

class QWidget;

namespace lv::printing {

// How long a window waits for the leases, the print systems and the files
// before it goes on without them.
inline constexpr int kSettleWaitMs = kLeaseWatchMs + 3 * print::kAskSeconds * 1000;

// Settles the open runs of `scope` for `window`: its inputs are locked, with
// the wait cursor, while what this copy's keeper has left to do is done and
// the leases, the print systems and the files are looked at on a worker
// thread (given up on after kSettleWaitMs); then the operator is told in one
// message what was recorded or released and which runs other copies are at
// work on, and asked (Yes: came out, No: did not, Cancel: later) about each
// run the program cannot settle by itself, in message boxes titled `title`.
// A run left to another copy is asked about again, by KeepSettling, once
// that copy has ended. A database failure goes to the log, and the runs wait
// for the next time. Does nothing while another settling is under way.
// Returns what was settled.
Settled SettleOpenRunsIn(QWidget* window, Database& db, const QString& title, const NoteScope& scope = {});

// How often an open window looks again at the runs left open.
inline constexpr int kSettleAgainMs = 30 * 1000;

// While `window` is shown, looks again every kSettleAgainMs at the open runs
// of `scope()` in `db()` (null: not now): on a worker thread, the window
// neither locked nor asked anything. What that settles by itself (a job the
// print system now answers for, a file, a run of this copy's keeper) is told
// and `settledSome` runs; a run the operator was told another copy is at
// work on, once that copy has ended, is asked about as SettleOpenRunsIn
// does; the rest waits for the next question. Skipped while a window over
// `window` is open (a run of its own may be leaving) or another settling is
// under way.
void KeepSettling(QWidget* window, std::function<Database*()> db, const QString& title,
                  std::function<NoteScope()> scope, std::function<void()> settledSome);

}  // namespace lv::printing
