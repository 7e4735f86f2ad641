#pragma once
// Settling the runs a copy of the program left open (PendingRuns): whether
// the copy that wrote each still works on it is told by its lease
// (RunLease); of a run whose copy has stopped, what became of it is looked
// up outside the database (the print system it was sent to, the file), then
// the run is recorded or released and the operator told; where the program
// cannot know, the operator is asked. No widgets.
#include "platform/print/PrintSystem.h"
#include "printing/PendingRuns.h"
#include "printing/RunLease.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <vector>

namespace lv::printing {

// What was found about a run left open.
enum class Found {
    WriterAtWork,          // another copy of the program renews its lease: it is still at work on it
    WriterNotKnown,        // whether the copy that wrote it still works on it cannot be told yet
    ThisCopyAtWork,        // this copy is handing it over, or keeps trying to record or release it
    Releasing,             // it was being released: its private file or held job is still to go
    JobThere,              // the print system it was sent to holds its job: waiting, printing or done
    JobCancelled,          // its job was cancelled or aborted in the print system
    NoJob,                 // the print system it was sent to knows no job of it
    NeverLetPrint,         // its job was sent held and never let print: no card of it came out
    PrintSystemAway,       // the print system it was sent to could not be asked
    PrintSystemElsewhere,  // it was sent to the print system of another computer, which cannot be asked from here
    NeverPublished,        // its file never took the chosen name
    Published,             // the file under the chosen name is the one it wrote
    FileGone,              // no file under the chosen name
    FileDiffers,           // the file under the chosen name is another one
    FileUnknown,           // a note of an older program: whose the file is cannot be told
    FolderGone,            // the folder of its file cannot be reached
};

struct Finding {
    Found what = Found::NoJob;
    QList<print::FoundJob> jobs;  // the print system's jobs of the run
    QString detail;               // why the print system or the file could not be looked at
};

// The print system a print run's job was sent to, when this computer can ask
// it: one named by its host from anywhere, a computer's own (its socket, or
// localhost) from that computer alone. Nothing when it cannot be asked from here.
std::optional<QByteArray> PrintSystemOf(const OpenNote& note);

// Looks at each note's run outside this connection: whether the copy that
// wrote it still works on it (its lease, watched up to kLeaseWatchMs), and,
// of a run whose copy has stopped or that this copy left not knowing, its
// job in the print system it was sent to (one question a print system,
// bounded by print::kAskSeconds) or its file. A run released but not yet
// finished has its held jobs cancelled here; one confirmed whose copy
// stopped before it let its job print has the job let print. Uses no
// connection of the caller's, so it may run on any thread.
std::vector<Finding> LookOutside(const std::vector<OpenNote>& notes, const LeasePlace& place);
// What is known of each note without looking: who is at work on it, and
// nothing else (`why`): for when looking took too long.
std::vector<Finding> NotLookedAt(const std::vector<OpenNote>& notes, const LeasePlace& place, const QString& why);

// The operator's answer to whether a run's cards came out. While the print
// system has not answered (PrintSystemAway), or cannot be asked from here
// (PrintSystemElsewhere), its job may still print: DidNotComeOut is then
// taken as Later, and only ReleaseAnyway, the answer of a step of its own
// that names the job to look for, offers the vouchers again.
enum class Answer { CameOut, DidNotComeOut, Later, ReleaseAnyway };
using AskOperator = std::function<Answer(const OpenNote&, const Finding&)>;

// Looks once more at one run about to be released on the operator's answer:
// its job in the print system it was sent to, or its file. Bounded as
// LookOutside; uses no database.
Finding LookAgain(const OpenNote& note);
using LookAgainFn = std::function<Finding(const OpenNote&)>;

struct Settled {
    int recorded = 0;  // runs recorded as printed (or re-printed)
    int released = 0;  // runs released: their vouchers offered again
    int open = 0;      // left open: another copy is at work on them, or the operator is still to say
    QStringList told;  // what was done, one line a run, for the operator
    // Runs left to the copy of the program at work on them, one line a run:
    // said when a window opens, not at every look again.
    QStringList leftToOthers;
    std::vector<qint64> leftIds;  // their notes
};

// Settles each note by what was found about it: a run another copy is at
// work on is left to it; a job the print system holds or a file that is the
// run's is recorded; a file that never took its name, or a job never let
// print, is released; anything else is asked of `ask` (left open without
// one, or when it answers Later). Just before a release the operator
// answered for, `lookAgain` looks once more: a job (or file) it now finds
// records the run instead. Each note in a transaction of its own, and only
// while it is still open: an answer about a note another copy settled
// meanwhile changes nothing and is told what that copy decided, and a run
// whose writer went on with it since it was seen (its lease moved, it
// claimed the run or let its job print) is kept held. A database failure
// goes to the log and leaves that note and the rest open for the next time.
Settled ApplyFindings(Database& db, const std::vector<OpenNote>& notes, const std::vector<Finding>& findings,
                      const AskOperator& ask = {}, const LookAgainFn& lookAgain = LookAgain);
// The print runs released whose held jobs are still to be cancelled
// (LookOutside cancels them, ApplyFindings then ends their notes). Throws DbError.
std::vector<OpenNote> ReleasedPrintRuns(Database& db);
// What this copy's keeper did about its own runs (RunLease), as lines told.
QStringList OwnRunsText(const std::vector<OwnRunDone>& done);
// FinishOwnRuns, OpenNotes, LookOutside and ApplyFindings (looking again
// with LookAgain) in one, on this thread. Throws DbError when the notes
// cannot be read.
Settled SettleOpenRuns(Database& db, const AskOperator& ask = {}, const NoteScope& scope = {});

// "AIRTEL batch AT1, vouchers 1 to 40 (40 cards), printed by ZAV on
// 12/03/2026 at 14:02, sent to the printer Shop"
QString RunText(const OpenNote& note);
// What was found, as a sentence without its full stop.
QString FindingText(const OpenNote& note, const Finding& finding);
// The question put to the operator (Yes: came out; No: did not; Cancel: later).
QString QuestionText(const OpenNote& note, const Finding& finding);
// Whether the run's cards may still come out: its job may be in a print
// system that has not answered or cannot be asked from here. Its vouchers
// are then released only by the step below.
bool MayStillPrint(const Finding& finding);
// The step that releases such a run anyway (Yes: release; No: keep it held),
// naming the job, the printer and the computer to look at.
QString ReleaseAnywayText(const OpenNote& note, const Finding& finding);
// What the operator is told of what was settled; empty when nothing was.
// With `leftToOthers`, also the runs left to the copies at work on them.
QString ToldText(const Settled& settled, bool leftToOthers = false);

}  // namespace lv::printing
