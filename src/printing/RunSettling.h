#pragma once
// Settling the runs a copy of the program left open (PendingRuns): what
// became of each is looked up outside the database (the print system, the
// file), then the run is recorded or released and the operator told; where
// the program cannot know, the operator is asked. No widgets.
#include "platform/print/PrintSystem.h"
#include "printing/PendingRuns.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <vector>

namespace lv::printing {

// What was found about a run left open.
enum class Found {
    OwnerAtWork,      // another running copy of the program on this computer is in the middle of it
    Releasing,        // it was being released: its private file is still to go
    JobThere,         // the print system holds its job: waiting, printing or done
    JobCancelled,     // its job was cancelled or aborted in the print system
    NoJob,            // the print system knows no job of it
    PrintSystemAway,  // the print system could not be asked
    NeverPublished,   // its file never took the chosen name
    Published,        // the file under the chosen name is the one it wrote
    FileGone,         // no file under the chosen name
    FileDiffers,      // the file under the chosen name is another one
    FileUnknown,      // a note of an older program: whose the file is cannot be told
    FolderGone,       // the folder of its file cannot be reached
    OtherMachine,     // written by the program on another computer
};

struct Finding {
    Found what = Found::NoJob;
    QList<print::FoundJob> jobs;  // the print system's jobs of the run
    QString detail;               // why the print system or the file could not be looked at
};

// Looks at each note's run outside the database: who is at work on it (a
// zombie counts as gone), its job in the print system (one question, bounded
// by print::kAskSeconds), its file. Uses no database, so it may run on any
// thread; a worker asks the print system the caller uses (print::UsePrintSystem).
std::vector<Finding> LookOutside(const std::vector<OpenNote>& notes);
// What is known of each note without looking: another copy at work on it,
// or nothing (`why`): for when looking took too long.
std::vector<Finding> NotLookedAt(const std::vector<OpenNote>& notes, const QString& why);

// The operator's answer to whether a run's cards came out. While the print
// system has not answered (PrintSystemAway) its job may still print:
// DidNotComeOut is then taken as Later, and only ReleaseAnyway, the answer of
// a step of its own that names the job to look for, offers the vouchers again.
enum class Answer { CameOut, DidNotComeOut, Later, ReleaseAnyway };
using AskOperator = std::function<Answer(const OpenNote&, const Finding&)>;

// Looks once more at one run about to be released on the operator's answer:
// its job in the print system (whoever wrote it), or its file. Bounded as
// LookOutside; uses no database.
Finding LookAgain(const OpenNote& note);
using LookAgainFn = std::function<Finding(const OpenNote&)>;

struct Settled {
    int recorded = 0;  // runs recorded as printed (or re-printed)
    int released = 0;  // runs released: their vouchers offered again
    int open = 0;      // left open: another copy is at work on them, or the operator is still to say
    QStringList told;  // what was done, one line a run, for the operator
};

// Settles each note by what was found about it: a job the print system holds
// or a file that is the run's is recorded; a file that never took its name is
// released; a run another copy is at work on is left; anything else is asked
// of `ask` (left open without one, or when it answers Later). Just before a
// release the operator answered for, `lookAgain` looks once more: a job (or
// file) it now finds records the run instead. Each note in a transaction of
// its own, and only while it is still open: an answer about a note another
// copy settled meanwhile changes nothing and is told what that copy decided,
// and a run whose writer began to hand it over since it was seen is kept
// held. A database failure goes to the log and leaves that note and the rest
// open for the next time.
Settled ApplyFindings(Database& db, const std::vector<OpenNote>& notes, const std::vector<Finding>& findings,
                      const AskOperator& ask = {}, const LookAgainFn& lookAgain = LookAgain);
// OpenNotes, LookOutside and ApplyFindings (looking again with LookAgain) in
// one, on this thread. Throws
// DbError when the notes cannot be read.
Settled SettleOpenRuns(Database& db, const AskOperator& ask = {}, const NoteScope& scope = {});

// "AIRTEL batch AT1, vouchers 1 to 40 (40 cards), printed by ZAV on
// 12/03/2026 at 14:02, sent to the printer Shop"
QString RunText(const OpenNote& note);
// What was found, as a sentence without its full stop.
QString FindingText(const OpenNote& note, const Finding& finding);
// The question put to the operator (Yes: came out; No: did not; Cancel: later).
QString QuestionText(const OpenNote& note, const Finding& finding);
// Whether the run's cards may still come out: its job may be in a print
// system that has not answered, or the program on another computer may still
// be handing it over. Its vouchers are then released only by the step below.
bool MayStillPrint(const Finding& finding);
// The step that releases such a run anyway (Yes: release; No: keep it held),
// naming the job to look for.
QString ReleaseAnywayText(const OpenNote& note, const Finding& finding);
// What the operator is told of what was settled; empty when nothing was.
QString ToldText(const Settled& settled);

}  // namespace lv::printing
