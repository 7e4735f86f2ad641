#pragma once
// The note a run leaves in the database while it goes out to the print system
// or into a file: committed before anything leaves, closed together with the
// marks once it has left, and settled later (RunSettling) when the program
// died or the database was locked in between. The vouchers of an open print
// run are held back from printing, those of an open re-print run from
// re-printing.
#include "platform/Database.h"
#include "printing/RunHandoff.h"
#include "printing/VoucherMarking.h"

#include <QDateTime>
#include <QString>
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
};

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
// digest of the PINs and serials on their cards, `jobName` and where it
// goes. In the same transaction every voucher is checked to be as shown:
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

// What another copy decided about a run, as a copy that comes later is told
// it: "it offered them for printing again", or "...not known here".
QString DecisionText(RunKind kind, const std::optional<SettledAs>& how);

// Another copy of the program settled a written-down run (offered its
// vouchers again, or recorded them) before the copy that wrote it handed it
// over: it must not leave.
class RunSettledMeanwhile : public std::runtime_error {
public:
    explicit RunSettledMeanwhile(std::optional<SettledAs> how);
    std::optional<SettledAs> how;  // nothing when that is no longer known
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
// says so (not for one it recorded: the count says that). Throws DbError, and the note then stays to be settled.
Recorded CloseRun(Database& db, const WrittenRun& run);

// The run did not leave: its note goes and its vouchers are offered again. A
// file run's private file goes with it: the note says it is going until the
// file is gone, so a kill in between leaves the removal to the settling.
// False when there was no such note (another copy settled it). Throws
// DbError; an open note is settled later either way.
bool ReleaseRun(Database& db, qint64 id);

struct OpenNote;
enum class Release {
    Released,          // its vouchers are offered again
    SettledElsewhere,  // the note was no longer open: another copy settled it
    ClaimedMeanwhile,  // the copy that wrote it began to hand it over since it was seen: kept
};
// Settling releases a note as it was seen, as ReleaseRun does, but only while
// it is still open and, when it was seen unclaimed, still unclaimed: a run
// whose writer began to hand it over since may be on paper. Throws DbError.
Release ReleaseSeenRun(Database& db, const OpenNote& seen);

// What became of a note that is no longer open; nothing when that is not
// known. Throws DbError.
std::optional<SettledAs> HowSettled(Database& db, qint64 id);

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
// Ends the release of a note marked releasing: its private file goes, then
// the note. Throws DbError.
void FinishRelease(Database& db, const OpenNote& note);

// The digest a note keeps of vouchers numbered from..to: of their numbers,
// PINs and serials in order.
QString VouchersDigest(const std::vector<ShownVoucher>& vouchers);
// The same digest of the vouchers LoadedPin holds now under those numbers;
// empty when one of them is missing. Throws DbError.
QString StoredVouchersDigest(Database& db, const QString& network, const QString& batch, qint64 from, qint64 to);

}  // namespace lv::printing
