#pragma once
// The note a run leaves in the database while it goes out to the print system
// or into a file: committed before anything leaves, closed together with the
// marks once it has left, and settled later (at the next start, or when a
// printing window opens) when the program died or the database was locked in
// between. The vouchers of an open print run are held back from printing.
#include "platform/Database.h"
#include "platform/Interaction.h"
#include "printing/VoucherMarking.h"

#include <QString>
#include <vector>

namespace lv::printing {

enum class RunKind { Print, Reprint };

// The tables of the notes. A database made before they existed gets them the
// first time a run is written down in it; larkvane-newdb makes them with the rest.
QString PendingRunSchema();

// The print job's name for a run: its caption, then " #" and sixteen hex
// digits of its own, so the print system can be asked for exactly this run.
QString UniqueJobName(const QString& caption);

// A run as it was written down.
struct WrittenRun {
    qint64 id = 0;
    RunKind kind = RunKind::Print;
    QString user;                      // who printed or re-printed it
    std::vector<VoucherKey> vouchers;  // what it shows
};

// Writes the run down in one committed transaction: its vouchers, `jobName`
// and where it goes. Throws DbError when the database refuses (locked, read
// only, full); then nothing is written and the run must not leave. A file run
// first removes the private files of earlier runs left in its folder that no
// open note names.
WrittenRun WriteDownRun(Database& db, RunKind kind, const std::vector<VoucherKey>& vouchers, const QString& user,
                        const QString& jobName, const RunExit& exit);

// The run left: in one transaction its vouchers are marked "Printed" by its
// user (a print run) or stamped with its re-printer (a re-print run), and its
// note is removed. Returns the voucher slots recorded. Throws DbError, and the
// note then stays for SettleOpenRuns.
int CloseRun(Database& db, const WrittenRun& run);

// The run did not leave: its note goes and its vouchers are offered again.
// Throws DbError; an open note is settled later either way.
void ReleaseRun(Database& db, qint64 id);

struct Settled {
    int recorded = 0;  // runs that had left, recorded now
    int released = 0;  // runs that never left, released
    int open = 0;      // left open: another running copy is in the middle of
                       // them, or the print system or the file's folder cannot
                       // be reached now
};
// Settles the notes no other running copy of the program is in the middle
// of. A print run the print system knows by its job name (waiting, held,
// printed or cancelled) is recorded, one it does not know is released; a file
// run whose file took its name is recorded, one whose private file is still
// there is released and the file removed. Each note in a transaction of its
// own; throws DbError, leaving the rest for the next time.
Settled SettleOpenRuns(Database& db);
// The same where the caller goes on whatever happens (start-up, a window's
// activation): a failure goes to the log and the notes wait for the next time.
Settled SettleOpenRunsOrLog(Database& db);

// Vouchers of the open print runs of `network`: not to be offered for
// printing while their run may be on its way to paper.
struct HeldRange {
    QString batch;
    qint64 from = 0;
    qint64 to = 0;
};
// Throws DbError.
std::vector<HeldRange> HeldBackVouchers(Database& db, const QString& network);
// Whether `number` of `batch` lies in one of `held`.
bool IsHeldBack(const std::vector<HeldRange>& held, const QString& batch, qint64 number);

}  // namespace lv::printing
