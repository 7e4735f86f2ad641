#pragma once
// The note a run leaves in the database while it goes out to the print system
// or into a file: committed before anything leaves, closed together with the
// marks once it has left, and settled later (RunSettling) when the program
// died or the database was locked in between. The vouchers of an open print
// run are held back from printing, those of an open re-print run from
// re-printing.
#include "platform/Database.h"
#include "printing/RunExitRecord.h"
#include "printing/VoucherMarking.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace lv::printing {

enum class RunKind { Print, Reprint };

// The tables of the notes, as larkvane-newdb makes them.
QString PendingRunSchema();
// Makes the note tables, or gives an older database's tables the columns
// they lack; inside the caller's transaction, so an older database gets them
// whole or not at all. Throws DbError.
void UpgradeNoteTables(Database& db);

// The print job's name for a run: its caption, then " #" and sixteen hex
// digits of its own, so the print system can be asked for exactly this run.
QString UniqueJobName(const QString& caption);

// A run as it was written down.
struct WrittenRun {
    qint64 id = 0;
    RunKind kind = RunKind::Print;
    QString user;                      // who printed or re-printed it
    std::vector<VoucherKey> vouchers;  // what it shows
    QString jobName;
    bool toFile = false;  // exported to `target`; else sent to the queue `target`
    QString target;
    QDateTime written;  // UTC
};

// The lease of a note whose copy gave it up as it ended: settled at once.
inline constexpr qint64 kLeaseEnded = -1;

// The run cannot be written down: some of its vouchers are no longer as it
// shows them. Nothing was written.
class VouchersTaken : public std::runtime_error {
public:
    VouchersTaken(RunKind kind, qint64 of, qint64 printed, qint64 held, qint64 changed);
    RunKind kind;
    qint64 of;       // vouchers the run shows
    qint64 printed;  // a print run's printed since; a re-print run's no longer printed
    qint64 held;     // held by another copy's open print run
    qint64 changed;  // gone, or another PIN under the number now (flushed and loaded again)
    // What the operator reads: another copy printed or holds some of them.
    QString message() const;
};

// Writes the run down in one committed transaction: its vouchers with a
// digest of the PINs and serials on their cards, `jobName`, where it goes
// (the queue and the print system, or the file), this computer, and a lease
// its copy renews from now on (RunLease). In the same transaction every voucher is checked to be as shown:
// there under its number with the PIN and serial on its card, unprinted and
// held by no other open print run (a print run) or printed and held by no
// other open re-print run (a re-print run);
// otherwise VouchersTaken. Throws DbError when the database refuses (locked,
// read only, full). Either way nothing is written and the run must not leave.
// A file run first removes the private files its folder holds that no open
// note names and whose maker has gone.
WrittenRun WriteDownRun(Database& db, RunKind kind, const std::vector<ShownVoucher>& vouchers, const QString& user,
                        const QString& jobName, const RunExit& exit);

// Where a print job's document (the run's PINs in clear) waits while it is
// handed over: the shop's folder (ShopFolder), never the shared temporary one.
QString JobFileFolder();
// Removes the job documents there that a copy of the program killed while
// handing one over left behind; one a running copy still holds stays.
// Failures go to the log.
void RemoveJobFileLeftovers();

// What became of a note that is no longer open, as the copy that settled it
// wrote down (kept for some days).
enum class SettledAs { Recorded, Released };
struct Decision {
    Decision(SettledAs how = SettledAs::Recorded, bool recordedAfterwards = false)
        : how(how), recordedAfterwards(recordedAfterwards)
    {
    }
    SettledAs how;
    // Released, but the copy that wrote it handed it over all the same and
    // recorded it afterwards: its cards left. Added to the decision, which
    // no copy ever rewrites.
    bool recordedAfterwards;
    bool operator==(const Decision&) const = default;
};

// What another copy decided about a run, as a copy that comes later is told
// it: "it offered them for printing again", or "...not known here".
QString DecisionText(RunKind kind, const std::optional<Decision>& how);

// Another copy of the program settled a written-down run (offered its
// vouchers again, or recorded them) before the copy that wrote it handed it
// over: it must not leave.
class RunSettledMeanwhile : public std::runtime_error {
public:
    explicit RunSettledMeanwhile(std::optional<Decision> how);
    std::optional<Decision> how;  // nothing when that is no longer known
    // What the operator reads: nothing was printed (or exported), and why.
    QString message(RunKind kind, bool toFile) const;
};

// Claims the written-down run `id` for its hand-over, in one transaction,
// just before its job is sent: from here its cards may be on paper, and a
// copy that looks at it later is told so. Throws RunSettledMeanwhile when
// the note is no longer open (another copy released or recorded it
// meanwhile): then nothing may leave. Throws DbError when the database
// refuses; the note is unchanged and nothing may leave either.
void ClaimRun(Database& db, qint64 id);

// The job of a print run sent held (RunExit::jobHeld) is in the print
// system as `jobId`: the run is claimed once more, with its job, in one
// transaction, and only then may the job be let print. Throws
// RunSettledMeanwhile when another copy released the run meanwhile (then the
// job must be cancelled, never let print), or DbError (the note unchanged).
void ConfirmRun(Database& db, qint64 id, int jobId);

// A file run's file is whole under its private name: `size` bytes with the
// SHA-256 digest `sha256`. Noted, and the run claimed as ClaimRun does, in
// one transaction before the file takes the chosen name. Throws
// RunSettledMeanwhile or DbError as ClaimRun.
void NoteRunFile(Database& db, qint64 id, qint64 size, const QByteArray& sha256);

struct Recorded {
    int slots = 0;        // slots marked (print run) or stamped (re-print run), in every table
    qint64 vouchers = 0;  // vouchers of the run recorded
    qint64 of = 0;        // vouchers of the run
    qint64 changed = 0;   // not recorded: no longer the vouchers the run showed (flushed, or loaded again)
    // CloseRun: another copy had settled the run (released it, on the
    // operator's word) while its job was on its way; it is recorded all the same.
    bool settledMeanwhile = false;
    bool whole() const { return vouchers == of; }
};
// The run left: in one transaction its vouchers are marked "Printed" by its
// user (a print run) or stamped with its re-printer (a re-print run), and its
// note is removed. A voucher printed by someone else meanwhile, or flushed,
// is not recorded: the count says so; a note another copy released meanwhile
// is recorded all the same, for the cards are out, and `settledMeanwhile`
// says so (not for one it recorded: the count says that); that copy's
// decision stays as it was, with the record added to it. Throws DbError, and
// the note then stays to be settled.
Recorded CloseRun(Database& db, const WrittenRun& run);

// Whether the file at `path` is `size` bytes with the SHA-256 digest `sha256`.
bool IsTheFile(const QString& path, qint64 size, const QByteArray& sha256);

// The run did not leave, as the copy that wrote it knows: its note goes and
// its vouchers are offered again. A file run's private file goes with it:
// the note says it is going until the file is gone, so a kill in between
// leaves the removal to the settling. False when there was no such note
// (another copy settled it). Throws DbError; an open note is settled later
// either way.
bool ReleaseRun(Database& db, qint64 id);

struct OpenNote;
enum class Release {
    Released,          // its vouchers are offered again
    SettledElsewhere,  // the note was no longer open: another copy settled it
    ClaimedMeanwhile,  // the copy that wrote it began to hand it over, or let its job print, since it was seen: kept
    WriterBack,        // its lease moved since it was seen standing still: the copy that wrote it is at work: kept
};
// Settling releases a note as it was seen, as ReleaseRun does, but only while
// it is still open, claimed and let print no further than when it was seen,
// and (unless `byItsWriter`, this copy wrote it) its lease where it stood: a
// run whose writer went on with it since may be on paper. A print run sent
// held, once claimed, stays marked as releasing until its held jobs are
// cancelled (FinishRelease); its vouchers are offered again at once, for
// such a job never prints once the run is released. Throws DbError.
Release ReleaseSeenRun(Database& db, const OpenNote& seen, bool byItsWriter = false);

// What became of a note that is no longer open; nothing when that is not
// known. Throws DbError.
std::optional<Decision> HowSettled(Database& db, qint64 id);

// The leases of `ids` move on (this copy still holds them); a lease given up
// stays so. Throws DbError.
void RenewLeases(Database& db, const std::vector<qint64>& ids);
// This copy ends: it gives the leases of `ids` up. Throws DbError.
void EndLeases(Database& db, const std::vector<qint64>& ids);
// Every open note's lease, by its id. Throws DbError.
std::map<qint64, qint64> Leases(Database& db);

// Vouchers of the open runs of `kind` of `network`: not to be offered for
// printing (or re-printing) while their run may be on its way to paper.
struct HeldRange {
    QString batch;
    qint64 from = 0;
    qint64 to = 0;
};
// Throws DbError.
std::vector<HeldRange> HeldBackVouchers(Database& db, const QString& network, RunKind kind = RunKind::Print);
// Whether `number` of `batch` lies in one of `held`.
bool IsHeldBack(const std::vector<HeldRange>& held, const QString& batch, qint64 number);

// One stretch of a note's vouchers.
struct NoteRange {
    QString network;
    QString batch;
    qint64 from = 0;
    qint64 to = 0;
    QString digest;  // of their PINs and serials; empty in a note of an older program
};

// A note as it stands in the database.
struct OpenNote {
    qint64 id = 0;
    RunKind kind = RunKind::Print;
    QString user;
    bool toFile = false;  // exported to `target`; else sent to the queue `target`
    QString target;
    QString staging;  // a file run's private file
    QString owner;    // the copy of the program that wrote it (ProcessIdentity)
    QString jobName;
    // The print system its job was sent to, as that copy's libcups named it
    // (a socket, or a host); empty in a note of an older program.
    QString printSystem;
    QString computer;      // the computer that wrote it (ThisComputer); empty in a note of an older program
    QString computerName;  // its name, for the operator
    qint64 lease = 0;      // its copy's lease (RunLease); kLeaseEnded once given up
    // Its job is sent held, and let print only once the run is confirmed
    // with it (ConfirmRun): a job of the run that is still held never printed.
    bool jobHeld = false;
    int sentJob = 0;    // the job the run was confirmed with; 0: not confirmed
    QDateTime written;  // UTC
    // When the copy that wrote it began to hand it over (UTC, by that copy's
    // clock); invalid while it has not.
    QDateTime claimed;
    bool releasing = false;
    // A file run's file once whole: its size and digest. -1: not whole yet;
    // -2: a note of an older program, which kept neither.
    qint64 fileSize = -2;
    QByteArray fileDigest;
    std::vector<NoteRange> ranges;

    std::vector<VoucherKey> vouchers() const;
    qint64 voucherCount() const;
};

// What an operation is about: empty texts mean every network, every batch.
struct NoteScope {
    QString network;
    QString batch;
};
// The notes with a voucher in `scope` (every note for an empty scope), and
// those being released; in the order written. Throws DbError.
std::vector<OpenNote> OpenNotes(Database& db, const NoteScope& scope = {});

// Settling records a note whose run left: as CloseRun, but only the
// stretches whose vouchers are still those the note names (the same PINs and
// serials under the same numbers), and only while the note is open. Nothing
// when another copy settled it first. Throws DbError.
std::optional<Recorded> CloseSettledRun(Database& db, const OpenNote& note);
// The copy that wrote print run `id`, released by another copy while its
// held job was on its way, has cancelled that job: the note goes, if it is
// still marked releasing. Throws DbError.
void EndReleasedRun(Database& db, qint64 id);
// Ends the release of a note marked releasing: its private file goes, then
// the note (a print run's held jobs are the caller's to cancel first).
// Throws DbError.
void FinishRelease(Database& db, const OpenNote& note);

// The digest a note keeps of vouchers numbered from..to: of their numbers,
// PINs and serials in order.
QString VouchersDigest(const std::vector<ShownVoucher>& vouchers);
// The same digest of the vouchers LoadedPin holds now under those numbers;
// empty when one of them is missing. Throws DbError.
QString StoredVouchersDigest(Database& db, const QString& network, const QString& batch, qint64 from, qint64 to);

}  // namespace lv::printing
