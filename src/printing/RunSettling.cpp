/*
 * Settles the print runs whose notes are still open: it works out what each run left outside the
 * program, decides what to do, asks the operator when the evidence is unclear, then records or
 * releases the run and writes the lines that tell the operator. SettleOpenRuns first finishes this
 * copy's own pending runs (FinishOwnRuns, OwnRunsText), then reads the open notes. LookOutside
 * turns each note into a Finding from the writer's lease, the print system's job list or the
 * exported file. ApplyFindings maps each Finding to a Verdict and acts on it, and a second pass
 * tidies the held jobs of runs released in the first. Every helper that asks another print system
 * switches the thread's print system with UsePrintSystem and switches it back before returning.
 */
#include "printing/RunSettling.h"

#include "platform/ProcessIdentity.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>

namespace lv::printing {

namespace {

// What ApplyFindings does with a run: leave it open, finish a release already begun, record it as
// come out, release it, or put the question to the operator.
enum class Verdict { Leave, Finish, Record, Release, Ask };

// Each Found value that proves something maps to a fixed verdict. The default sends everything
// else (NoJob, JobCancelled, PrintSystemAway, PrintSystemElsewhere and the file findings other
// than Published and NeverPublished) to Ask.
Verdict VerdictOn(const Finding& f)
{
    switch (f.what) {
    case Found::WriterAtWork:
    case Found::WriterNotKnown:
    case Found::ThisCopyAtWork:
        return Verdict::Leave;
    case Found::Releasing:
        return Verdict::Finish;
    case Found::JobThere:
    case Found::Published:
        return Verdict::Record;
    case Found::NeverPublished:
    case Found::NeverLetPrint:
        return Verdict::Release;
    default:
        return Verdict::Ask;
    }
}

// The checks run in a fixed order, and each one relies on the earlier ones having failed. A
// private file still present, or a size still at the -1 mark, means the chosen name was never
// taken. Other negative sizes cannot be checked. Only then are the target's presence and its size
// and digest compared.
Finding LookAtFile(const OpenNote& note)
{
    // The folder checked is the private file's when the note has one, else the target's. Both lie
    // in the same folder, since the private file sits beside the path.
    const QFileInfo place(note.staging.isEmpty() ? note.target : note.staging);
    // The folder's path goes into the detail. FindingText repeats the detail only when it differs
    // from the target's folder.
    if (!place.absoluteDir().exists()) return {Found::FolderGone, {}, place.absolutePath()};
    // The private file takes the chosen name in one step: while it is there
    // under its own name, the run never took the chosen one.
    if (!note.staging.isEmpty() && place.exists()) return {Found::NeverPublished, {}, {}};
    // Nor before its size was noted: the note says so first.
    if (note.fileSize == -1) return {Found::NeverPublished, {}, {}};
    // Any negative size other than -1. FindingText tells this case as a note whose file cannot be
    // confirmed.
    if (note.fileSize < 0) return {Found::FileUnknown, {}, {}};
    if (!QFileInfo::exists(note.target)) return {Found::FileGone, {}, {}};
    return {IsTheFile(note.target, note.fileSize, note.fileDigest) ? Found::Published : Found::FileDiffers, {}, {}};
}

bool Held(const print::FoundJob& j) { return j.state == print::JobState::Held; }
// Only cancelled and aborted jobs count as ended. A job the print system reports Done is neither
// held nor ended, so it counts as there and leads to Record.
bool Ended(const print::FoundJob& j)
{
    return j.state == print::JobState::Cancelled || j.state == print::JobState::Aborted;
}

// What the print system's answer says of the run of `note`.
Finding FromJobs(const OpenNote& note, const print::JobSearch& search)
{
    // For a run sent held and never confirmed, the outcome hinges on whether someone let a job
    // print by hand. Failing to ask still gives NeverLetPrint, with the error kept as detail,
    // which makes FindingText add the advice to cancel by hand. For every other run, not asking
    // gives PrintSystemAway, an empty list gives NoJob, and jobs that are all cancelled or aborted
    // give JobCancelled.
    const QList<print::FoundJob>& jobs = search.jobs;
    // A run sent held and never confirmed let no job print: one of its jobs
    // that is not held (nor cancelled) was let print by hand, and is out.
    if (note.jobHeld && note.sentJob == 0) {
        if (!search.asked) return {Found::NeverLetPrint, {}, search.error};
        const bool out = std::any_of(jobs.begin(), jobs.end(), [](const auto& j) { return !Held(j) && !Ended(j); });
        return {out ? Found::JobThere : Found::NeverLetPrint, jobs, {}};
    }
    if (!search.asked) return {Found::PrintSystemAway, {}, search.error};
    if (jobs.isEmpty()) return {Found::NoJob, {}, {}};
    const bool kept = std::any_of(jobs.begin(), jobs.end(), [](const auto& j) { return !Ended(j); });
    return {kept ? Found::JobThere : Found::JobCancelled, jobs, {}};
}

// A host's name or address that names this computer itself.
bool IsLoopback(QString host)
{
    // Strips a port so that the bare host is compared. For example, "[::1]:631" becomes "::1" and
    // "localhost:631" becomes "localhost". A bare IPv6 address has more than one colon and is left
    // as it is.
    if (host.startsWith(QLatin1Char('[')))
        host = host.mid(1, host.indexOf(QLatin1Char(']')) - 1);
    else if (host.count(QLatin1Char(':')) == 1)
        host = host.section(QLatin1Char(':'), 0, 0);
    host = host.toLower();
    if (host == QLatin1String("localhost") || host.startsWith(QLatin1String("localhost.")) ||
        host == QLatin1String("ip6-localhost") || host == QLatin1String("::1"))
        return true;
    // 127.0.0.0/8, written as four numbers.
    const QStringList parts = host.split(QLatin1Char('.'));
    bool numbers = parts.size() == 4;
    for (const QString& part : parts)
        numbers = numbers && !part.isEmpty() && part.toUInt() <= 255 &&
                  std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
    return numbers && parts.front() == QLatin1String("127");
}

// Every job of the run, in the print system it was sent to: asks `server`
// on this thread and leaves the thread's own print system as it was.
print::JobSearch FindRunJobs(const QByteArray& server, const QString& jobName)
{
    // The thread's current print system is saved first and put back after the search. Without
    // that, later calls on this thread would go to `server`.
    const QByteArray mine = print::PrintSystemInUse();
    print::UsePrintSystem(server);
    print::JobSearch search = print::FindJobs(jobName);
    print::UsePrintSystem(mine);
    return search;
}

// A note of an older program: sent to the print system this copy asks, if
// it was written on this machine.
bool WrittenHere(const OpenNote& note)
{
    // With no computer field, compares only the part before the first '/' of the note's owner with
    // the same part of ThisComputer().
    if (!note.computer.isEmpty()) return note.computer == ThisComputer();
    return note.owner.section(QLatin1Char('/'), 0, 0) == ThisComputer().section(QLatin1Char('/'), 0, 0);
}

// Cancels the held jobs of a run released (never before: until then the
// copy that wrote it could still confirm it and let them print), or lets
// print the held job of a run confirmed whose copy stopped before it did, in
// the print system `server`; what became of them goes into `found`.
void TidyHeldJobs(const QByteArray& server, const OpenNote& note, Finding& found)
{
    // Acts only on the held jobs in `found`. For a releasing run, or any held job other than the
    // confirmed one, it cancels the job. The confirmed job of a non-releasing run is let print.
    // Each state is updated in place so that JobsText shows what happened.
    const QByteArray mine = print::PrintSystemInUse();
    print::UsePrintSystem(server);
    QStringList failed;
    for (print::FoundJob& job : found.jobs) {
        if (!Held(job)) continue;
        if (note.releasing || note.sentJob != job.id) {
            const print::JobAnswer cancelled = print::CancelHeldJob(job.id);
            if (cancelled.done)
                job.state = print::JobState::Cancelled;
            else
                failed << QStringLiteral("job %1 could not be cancelled (%2)").arg(job.id).arg(cancelled.why);
        } else {
            const print::JobAnswer let = print::ReleaseJob(job.id);
            if (let.done)
                job.state = print::JobState::Waiting;
            else
                failed << QStringLiteral("job %1 waits held, and could not be let print (%2)").arg(job.id).arg(let.why);
        }
    }
    print::UsePrintSystem(mine);
    if (failed.isEmpty()) return;
    // The failures become the detail. For a releasing run, a non-empty detail makes ApplyFindings
    // keep the run open instead of finishing it.
    found.detail = failed.join(QStringLiteral("; "));
    // Not finished, or not let print: what comes of it is not known yet.
    if (!note.releasing) found.what = Found::PrintSystemAway;
}

QString Numbers(qint64 from, qint64 to)
{
    // One number for a single voucher (for example "7"), else "3 to 9".
    return from == to ? QString::number(from) : QStringLiteral("%1 to %2").arg(from).arg(to);
}

// Lists jobs as, for example, "job 12 (printing), job 13 (cancelled)". The switch has no default,
// so a state it does not list leaves the parentheses empty.
QString JobsText(const QList<print::FoundJob>& jobs)
{
    QStringList parts;
    for (const print::FoundJob& job : jobs) {
        QString state;
        switch (job.state) {
        case print::JobState::Waiting:
            state = QStringLiteral("waiting to print");
            break;
        case print::JobState::Held:
            state = QStringLiteral("held, not let print");
            break;
        case print::JobState::Printing:
            state = QStringLiteral("printing");
            break;
        case print::JobState::Done:
            state = QStringLiteral("printed");
            break;
        case print::JobState::Cancelled:
            state = QStringLiteral("cancelled");
            break;
        case print::JobState::Aborted:
            state = QStringLiteral("given up by the print system");
            break;
        }
        parts << QStringLiteral("job %1 (%2)").arg(job.id).arg(state);
    }
    return parts.join(QStringLiteral(", "));
}

QString Capitalised(QString text)
{
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

QString RecordedWord(RunKind kind)
{
    return kind == RunKind::Reprint ? QStringLiteral("Recorded as re-printed") : QStringLiteral("Recorded as printed");
}

QString ReleasedWord(RunKind kind)
{
    return kind == RunKind::Reprint ? QStringLiteral("Not recorded as re-printed")
                                    : QStringLiteral("Offered for printing again");
}

// The computer a run went out from, when it is not this one.
QString OtherComputer(const OpenNote& note)
{
    // Returns an empty string when the note names no computer or names this one. Callers use the
    // empty string to mean "this computer".
    if (note.computer.isEmpty() || note.computer == ThisComputer()) return {};
    return note.computerName.isEmpty() ? QStringLiteral("another computer")
                                       : QStringLiteral("the computer %1").arg(note.computerName);
}

// The printer a run was sent to, with its computer when it is not this one.
QString PrinterText(const OpenNote& note)
{
    const QString computer = OtherComputer(note);
    // For a print run the note's target is the printer's name.
    return computer.isEmpty() ? QStringLiteral("the printer %1").arg(note.target)
                              : QStringLiteral("the printer %1 of %2").arg(note.target, computer);
}

// Why a run that may still come out was released, as the operator chose.
QString ReleasedAnywayText(const OpenNote& note, const Finding& found)
{
    // A file run names its file and a print run names its job. Only PrintSystemElsewhere gets the
    // other-computer wording; every other finding gets the unanswered-print-system wording.
    const QString job = note.toFile ? QStringLiteral("its file %1").arg(QDir::toNativeSeparators(note.target))
                                    : QStringLiteral("its job \"%1\"").arg(note.jobName);
    if (found.what == Found::PrintSystemElsewhere)
        return QStringLiteral(
                   "as you chose, released though the print system of %1 could not be asked from here; %2 "
                   "may still be there")
            .arg(OtherComputer(note).isEmpty() ? QStringLiteral("the computer it was sent from") : OtherComputer(note),
                 job);
    return QStringLiteral("as you chose, released while the print system could not be asked; %1 may still be there")
        .arg(job);
}

// A note as this copy wrote it down, to be told about.
OpenNote NoteOf(const WrittenRun& run)
{
    // Rebuilds an OpenNote from this copy's own record so that RunText can describe it. The
    // voucher keys are sorted by network, batch and number, and consecutive numbers in one batch
    // merge into one range. For example, 3, 4, 5 and 8 of one batch become 3 to 5 and 8. A
    // repeated number starts a new one-number range.
    OpenNote note;
    note.id = run.id;
    note.kind = run.kind;
    note.user = run.user;
    note.toFile = run.toFile;
    note.target = run.target;
    note.jobName = run.jobName;
    note.written = run.written;
    std::vector<VoucherKey> keys = run.vouchers;
    std::sort(keys.begin(), keys.end(), [](const VoucherKey& a, const VoucherKey& b) {
        return std::tie(a.network, a.batch, a.number) < std::tie(b.network, b.batch, b.number);
    });
    for (const VoucherKey& key : keys) {
        if (!note.ranges.empty() && note.ranges.back().network == key.network &&
            note.ranges.back().batch == key.batch && note.ranges.back().to + 1 == key.number)
            note.ranges.back().to = key.number;
        else
            note.ranges.push_back({key.network, key.batch, key.number, key.number, {}});
    }
    return note;
}

}  // namespace

// Returns nullopt when the print system cannot be asked from here. A note naming no print system
// means the one in use, but only if it was written on this machine. A socket path or loopback host
// means the sending computer's own print system, so it is askable only where the note was written.
std::optional<QByteArray> PrintSystemOf(const OpenNote& note)
{
    if (note.printSystem.isEmpty())
        return WrittenHere(note) ? std::optional<QByteArray>(print::PrintSystemInUse()) : std::nullopt;
    const QByteArray server = note.printSystem.toLocal8Bit();
    // A socket, or a host naming itself: the print system of the computer that sent it.
    const bool local = note.printSystem.startsWith(QLatin1Char('/')) || IsLoopback(note.printSystem);
    if (local && !WrittenHere(note)) return std::nullopt;
    return server;
}

// The result has one Finding per note, in the notes' order. Notes are sorted into three groups:
// runs this copy is known to be at work on, runs whose writer must be judged by lease through
// WatchWriters, and runs to look at outside.
std::vector<Finding> LookOutside(const std::vector<OpenNote>& notes, const LeasePlace& place)
{
    std::vector<Finding> found(notes.size());
    // Who is at work on each: this copy, by what it knows of its own runs;
    // another, by its lease.
    std::vector<OpenNote> others;
    std::vector<size_t> otherAt;
    std::vector<bool> look(notes.size(), false);
    for (size_t i = 0; i < notes.size(); ++i) {
        // Released already: only what it left outside is still to go.
        if (notes[i].releasing) {
            if (notes[i].toFile)
                found[i] = {Found::Releasing, {}, {}};
            else
                look[i] = true;
            continue;
        }
        const std::optional<OwnRun> own = OwnRunOf(place.path, notes[i].id);
        // This copy's own record decides on its own. Any state but NotKnown means this copy is
        // still handling the run. NotKnown means this copy has given up on it, so it is looked at
        // like a run nobody is at work on.
        if (own && *own != OwnRun::NotKnown) {
            found[i] = {Found::ThisCopyAtWork, {}, {}};
        } else if (own) {
            look[i] = true;
        } else {
            others.push_back(notes[i]);
            otherAt.push_back(i);
        }
    }
    // The writers come back in the same order as `others`, and `otherAt` maps each one back to its
    // note. A writer that is Gone is the only case that leads on to looking outside.
    const std::vector<Writer> writers = WatchWriters(place, others);
    for (size_t k = 0; k < others.size(); ++k) {
        switch (writers[k]) {
        case Writer::Gone:
            look[otherAt[k]] = true;
            break;
        case Writer::AtWork:
            found[otherAt[k]] = {Found::WriterAtWork, {}, {}};
            break;
        case Writer::ThisCopy:
            found[otherAt[k]] = {Found::ThisCopyAtWork, {}, {}};
            break;
        case Writer::NotKnown:
            found[otherAt[k]] = {Found::WriterNotKnown, {}, {}};
            break;
        }
    }
    // Then the runs no copy is at work on: the print system each was sent
    // to, one question a print system.
    std::map<QByteArray, std::vector<size_t>> byPrintSystem;
    for (size_t i = 0; i < notes.size(); ++i) {
        if (!look[i]) continue;
        const OpenNote& note = notes[i];
        if (note.toFile) {
            found[i] = LookAtFile(note);
            continue;
        }
        // Print runs are grouped by print system so that each one is asked once. A run whose print
        // system cannot be asked from here is judged from its note alone.
        const std::optional<QByteArray> server = PrintSystemOf(note);
        if (server)
            byPrintSystem[*server].push_back(i);
        else if (note.releasing)
            // Its held job, if any, waits there: cancelled when a copy on that computer looks.
            found[i] = {Found::Releasing, {}, QStringLiteral("its print system cannot be asked from here")};
        else if (note.jobHeld && note.sentJob == 0)
            found[i] = {Found::NeverLetPrint, {}, {}};
        else
            found[i] = {Found::PrintSystemElsewhere, {}, {}};
    }
    // The names in `names` and the answers in `searches` share one index per print system, which
    // ties each search back to its note through `at`. The thread's print system is put back before
    // TidyHeldJobs, which switches on its own.
    const QByteArray mine = print::PrintSystemInUse();
    for (const auto& [server, at] : byPrintSystem) {
        QStringList names;
        for (const size_t i : at) names << notes[i].jobName;
        print::UsePrintSystem(server);
        const QList<print::JobSearch> searches = print::FindJobs(names);
        print::UsePrintSystem(mine);
        for (size_t k = 0; k < at.size(); ++k) {
            const OpenNote& note = notes[at[k]];
            Finding f = FromJobs(note, searches[qsizetype(k)]);
            // A released run always stays Releasing. When the print system could not be asked, its
            // error goes into the detail, which keeps the release unfinished until a later look.
            if (note.releasing) {
                // Released already: only its held jobs are still to go.
                const bool asked = f.what != Found::PrintSystemAway;
                f.what = Found::Releasing;
                if (asked)
                    TidyHeldJobs(server, note, f);
                else
                    f.detail = searches[qsizetype(k)].error;
            } else if (f.what == Found::JobThere && note.sentJob != 0) {
                TidyHeldJobs(server, note, f);
            }
            found[at[k]] = f;
        }
    }
    return found;
}

// Used by ApplyFindings just before a release the operator answered, to catch a job or file that
// appeared while the operator was being asked. A print system that cannot be asked gives
// PrintSystemElsewhere, which never turns the release into a record.
Finding LookAgain(const OpenNote& note)
{
    if (note.toFile) return LookAtFile(note);
    const std::optional<QByteArray> server = PrintSystemOf(note);
    if (!server) return {Found::PrintSystemElsewhere, {}, {}};
    Finding found = FromJobs(note, FindRunJobs(*server, note.jobName));
    // A job its copy let print in the database but not yet in the print system prints now.
    if (found.what == Found::JobThere && note.sentJob != 0) TidyHeldJobs(*server, note, found);
    return found;
}

// Builds findings without asking any print system or file. A copy at work comes first, judged by
// this copy's own record or else by lease. A writer whose lease state is neither AtWork nor Gone
// is treated as not known. What remains carries `why` as detail, and for a run that is not
// releasing it maps to a finding that asks the operator.
std::vector<Finding> NotLookedAt(const std::vector<OpenNote>& notes, const LeasePlace& place, const QString& why)
{
    const std::vector<Writer> writers = WritersNow(place, notes);
    std::vector<Finding> found;
    for (size_t i = 0; i < notes.size(); ++i) {
        const OpenNote& note = notes[i];
        const std::optional<OwnRun> own = OwnRunOf(place.path, note.id);
        if (own && *own != OwnRun::NotKnown)
            found.push_back({Found::ThisCopyAtWork, {}, {}});
        else if (!own && writers[i] == Writer::AtWork)
            found.push_back({Found::WriterAtWork, {}, {}});
        else if (!own && writers[i] != Writer::Gone)
            found.push_back({Found::WriterNotKnown, {}, {}});
        else if (note.releasing)
            found.push_back({Found::Releasing, {}, why});
        else
            found.push_back({note.toFile ? Found::FolderGone : Found::PrintSystemAway, {}, why});
    }
    return found;
}

Settled ApplyFindings(Database& db, const std::vector<OpenNote>& notes, const std::vector<Finding>& findings,
                      const AskOperator& ask, const LookAgainFn& lookAgain)
{
    Settled settled;
    const QString path = db.path();
    // Settles one note. Any DbError it throws escapes to the loop below, so a note settled before
    // the failure stays settled.
    const auto settleOne = [&](const OpenNote& note, const Finding& found) {
        Verdict verdict = VerdictOn(found);
        QString because = FindingText(note, found);
        bool answered = false;
        // Runs left to another copy are listed for the operator and their ids kept. Their verdict
        // is Leave, so they also count as open.
        if (found.what == Found::WriterAtWork || found.what == Found::WriterNotKnown) {
            settled.leftToOthers
                << (found.what == Found::WriterAtWork
                        ? QStringLiteral("Being printed by another copy of the program (on this computer or "
                                         "another): ") +
                              RunText(note) + QStringLiteral("; asked again when it ends.")
                        : QStringLiteral("Not known yet whether another copy of the program is still printing it "
                                         "(the database was busy whenever its lease was looked at): ") +
                              RunText(note) + QStringLiteral("; asked again later."));
            settled.leftIds.push_back(note.id);
        }
        if (verdict == Verdict::Ask) {
            // Without an `ask` function every question becomes Later. The second pass in
            // SettleOpenRuns depends on this.
            Answer answer = ask ? ask(note, found) : Answer::Later;
            // Nothing out yet proves nothing while the job may still be waiting in the print system.
            if (answer == Answer::DidNotComeOut && MayStillPrint(found)) answer = Answer::Later;
            if (answer == Answer::Later) {
                ++settled.open;
                return;
            }
            answered = true;
            // CameOut records the run. DidNotComeOut and ReleaseAnyway both release it and differ
            // only in the explanation given.
            verdict = answer == Answer::CameOut ? Verdict::Record : Verdict::Release;
            switch (answer) {
            case Answer::CameOut:
                because = QStringLiteral("as you answered, the cards came out");
                break;
            case Answer::ReleaseAnyway:
                because = ReleasedAnywayText(note, found);
                break;
            default:
                because = QStringLiteral("as you answered, the cards did not come out");
                break;
            }
        }
        // The print system (or the file) may know more than when the
        // operator was asked: a job it now names is on paper, or will be.
        if (verdict == Verdict::Release && answered && lookAgain) {
            const Finding again = lookAgain(note);
            if (VerdictOn(again) == Verdict::Record) {
                verdict = Verdict::Record;
                because = QStringLiteral("looked at once more before releasing it, ") + FindingText(note, again) +
                          QStringLiteral(", so it was recorded instead");
            }
        }
        // The note went while the operator was asked: another copy settled it.
        const auto settledElsewhere = [&] {
            if (!answered) return;
            const std::optional<Decision> how = HowSettled(db, note.id);
            settled.told << QStringLiteral(
                                "Already settled by another copy of the program (on this computer or "
                                "another), so your answer changed nothing: ") +
                                RunText(note) + QStringLiteral(": ") + DecisionText(note.kind, how) + QLatin1Char('.');
        };
        // Read before acting, because recording or releasing may end this copy's own record of the
        // run. ReleaseSeenRun receives the value.
        const bool own = OwnRunOf(path, note.id).has_value();
        switch (verdict) {
        case Verdict::Leave:
        case Verdict::Ask:
            ++settled.open;
            break;
        case Verdict::Finish:
            // A print run's held jobs are cancelled first: one that could not be stays to be finished later.
            if (note.toFile || found.detail.isEmpty())
                FinishRelease(db, note);
            else
                ++settled.open;
            break;
        case Verdict::Record: {
            // No result means another copy closed the note first. The lease is let go in either
            // case.
            const std::optional<Recorded> recorded = CloseSettledRun(db, note);
            LetGoRun(db, note.id);
            if (!recorded) {
                settledElsewhere();
                break;
            }
            ++settled.recorded;
            // "Nothing recorded" only when not one voucher was recorded and every one had changed.
            // For example, of 10 vouchers with 0 recorded and 10 changed, the line starts "Nothing
            // recorded".
            const bool none = recorded->vouchers == 0 && recorded->changed == recorded->of;
            QString line = (none ? QStringLiteral("Nothing recorded") : RecordedWord(note.kind)) +
                           QStringLiteral(": ") + RunText(note) + QStringLiteral(": ") + because + QLatin1Char('.');
            if (none)
                line += QStringLiteral(
                    " None of its vouchers is in the database as the run showed them any more "
                    "(flushed, or loaded again).");
            else if (recorded->changed)
                line += QStringLiteral(
                            " %1 of its vouchers were not recorded: they are no longer in the database as "
                            "the run showed them (flushed, or loaded again).")
                            .arg(recorded->changed);
            else if (!recorded->whole())
                line +=
                    QStringLiteral(" %1 of its vouchers were recorded already.").arg(recorded->of - recorded->vouchers);
            settled.told << line;
            break;
        }
        case Verdict::Release:
            switch (ReleaseSeenRun(db, note, own)) {
            case Release::SettledElsewhere:
                LetGoRun(db, note.id);
                settledElsewhere();
                break;
            // The writer came back or claimed the run while the operator was asked, so its cards
            // may still come out. The run is kept open and the operator is told why.
            case Release::ClaimedMeanwhile:
            case Release::WriterBack:
                ++settled.open;
                settled.told << QStringLiteral("Kept held: ") + RunText(note) +
                                    QStringLiteral(
                                        ": the copy of the program that wrote it went on with it while you were "
                                        "asked, so its cards may come out; it is not released, and is asked about "
                                        "again when that copy ends.");
                break;
            case Release::Released:
                LetGoRun(db, note.id);
                ++settled.released;
                settled.told << ReleasedWord(note.kind) + QStringLiteral(": ") + RunText(note) + QStringLiteral(": ") +
                                    because + QLatin1Char('.');
                break;
            }
            break;
        }
    };
    // `i` lives outside the try, so the catch knows where settling stopped. The note that threw
    // counts as open too. For example, if the throw comes at i = 2 of 5 notes, 3 more count as
    // open.
    size_t i = 0;
    try {
        // Stops at the shorter of the two lists, so a short `findings` leaves the extra notes
        // untouched and uncounted.
        for (; i < notes.size() && i < findings.size(); ++i) settleOne(notes[i], findings[i]);
    } catch (const DbError& e) {
        // What is settled so far stays settled and is told; the rest waits.
        qWarning().noquote() << "Print runs left open could not all be settled now:" << e.description();
        settled.open += int(notes.size() - i);
    }
    for (const QString& line : settled.told) qInfo().noquote() << "Print run settled:" << line;
    return settled;
}

// Describes the runs FinishOwnRuns settled for this copy. ToRecord runs were recorded, and every
// other state is told as released.
QStringList OwnRunsText(const std::vector<OwnRunDone>& done)
{
    QStringList told;
    for (const OwnRunDone& did : done) {
        const OpenNote note = NoteOf(did.run);
        if (did.was == OwnRun::ToRecord) {
            QString line = RecordedWord(note.kind) + QStringLiteral(": ") + RunText(note) +
                           QStringLiteral(
                               ": it left this copy of the program, whose record of it the database "
                               "refused then.");
            if (!did.recorded.whole())
                line += QStringLiteral(" %1 of its vouchers were recorded already, or are no longer in the database.")
                            .arg(did.recorded.of - did.recorded.vouchers);
            told << line;
        } else {
            told << ReleasedWord(note.kind) + QStringLiteral(": ") + RunText(note) +
                        QStringLiteral(
                            ": it never left this copy of the program, and the database refused to say so "
                            "then.");
        }
    }
    for (const QString& line : told) qInfo().noquote() << "Print run settled:" << line;
    return told;
}

std::vector<OpenNote> ReleasedPrintRuns(Database& db)
{
    std::vector<OpenNote> notes = OpenNotes(db);
    // Keeps only print notes that are in the middle of a release, because only those can have held
    // jobs left in a print system.
    notes.erase(std::remove_if(notes.begin(), notes.end(), [](const OpenNote& n) { return !n.releasing || n.toFile; }),
                notes.end());
    return notes;
}

// This copy's own pending runs are finished before the open notes are read, so a note they just
// closed is not asked about again.
Settled SettleOpenRuns(Database& db, const AskOperator& ask, const NoteScope& scope)
{
    const LeasePlace place = LeasePlaceOf(db);
    const QStringList own = OwnRunsText(FinishOwnRuns(place));
    const std::vector<OpenNote> notes = OpenNotes(db, scope);
    Settled settled;
    if (!notes.empty()) settled = ApplyFindings(db, notes, LookOutside(notes, place), ask, LookAgain);
    // The second pass has no `ask` and no `lookAgain`, so anything uncertain stays open. Its
    // Settled result is dropped, so only the first pass is reported.
    if (settled.released) {
        // What the runs released now left in their print systems (held jobs) goes at once.
        const std::vector<OpenNote> released = ReleasedPrintRuns(db);
        if (!released.empty()) ApplyFindings(db, released, LookOutside(released, place));
    }
    // Lines about this copy's own runs come first.
    settled.told = own + settled.told;
    return settled;
}

// A batch heading starts only when the batch changes from the previous range, so ranges of one
// batch are expected to be next to each other. `named` is never reset, so the limit of six applies
// to the whole run. For example, with 4 stretches in batch A and 5 in batch B, B names 2 and adds
// "and 3 more stretches".
QString RunText(const OpenNote& note)
{
    // The stretches of each batch, a few of them named.
    constexpr int kNamed = 6;
    QStringList batches;
    QString current;
    QStringList stretches;
    int named = 0, more = 0;
    const auto endBatch = [&] {
        if (current.isEmpty()) return;
        QString text = current + QStringLiteral(", vouchers ") + stretches.join(QStringLiteral(", "));
        if (more) text += QStringLiteral(" and %1 more stretches").arg(more);
        batches << text;
        stretches.clear();
        more = 0;
    };
    for (const NoteRange& r : note.ranges) {
        const QString batch = r.network + QStringLiteral(" batch ") + r.batch;
        if (batch != current) {
            endBatch();
            current = batch;
        }
        if (named++ < kNamed)
            stretches << Numbers(r.from, r.to);
        else
            ++more;
    }
    endBatch();
    const qint64 cards = note.voucherCount();
    QString text = batches.join(QStringLiteral("; ")) +
                   QStringLiteral(" (%1 card%2), ").arg(cards).arg(cards == 1 ? QString() : QStringLiteral("s")) +
                   (note.kind == RunKind::Reprint ? QStringLiteral("re-printed by ") : QStringLiteral("printed by ")) +
                   note.user;
    // Notes without a valid time get no date.
    if (note.written.isValid())
        text += QStringLiteral(" on ") + note.written.toLocalTime().toString(QStringLiteral("dd/MM/yyyy 'at' hh:mm"));
    text += note.toFile ? QStringLiteral(", exported to ") + QDir::toNativeSeparators(note.target)
                        : QStringLiteral(", sent to ") + PrinterText(note);
    return text;
}

QString FindingText(const OpenNote& note, const Finding& f)
{
    switch (f.what) {
    case Found::WriterAtWork:
        return QStringLiteral(
            "another copy of the program (on this computer or another) is printing it: its lease in the database "
            "moves");
    case Found::WriterNotKnown:
        return QStringLiteral(
            "whether another copy of the program is still printing it cannot be told yet: the database was busy "
            "whenever its lease was looked at");
    case Found::ThisCopyAtWork:
        return QStringLiteral("this copy of the program is still at work on it");
    case Found::Releasing:
        return note.toFile ? QStringLiteral("it was not printed, and its unfinished file is removed")
                           : QStringLiteral("it was not printed, and its held job is cancelled");
    case Found::JobThere:
        return QStringLiteral("the print system has it as ") + JobsText(f.jobs);
    case Found::JobCancelled:
        return QStringLiteral("the print system has it as ") + JobsText(f.jobs) +
               QStringLiteral(": some or all of its cards may have come out before that, or none");
    case Found::NoJob:
        return QStringLiteral(
            "the print system knows no job of it: the run never reached the print system, or the print system's list "
            "of jobs was cleared since");
    // With no jobs to show, warns that a held job may be waiting. This happens when the print
    // system cannot be asked from here, or when asking it failed and left an error as detail.
    case Found::NeverLetPrint: {
        QString text = QStringLiteral(
            "the copy of the program that wrote it never let its job print, so none of its cards came out");
        if (!f.jobs.isEmpty())
            text += QStringLiteral(" (the print system has it as %1)").arg(JobsText(f.jobs));
        else if (!PrintSystemOf(note) || !f.detail.isEmpty())
            text += QStringLiteral(
                        "; a job of it may wait held on %1, and prints only if let print there by hand: cancel it "
                        "there")
                        .arg(PrinterText(note));
        return text;
    }
    case Found::PrintSystemAway:
        return QStringLiteral("the print system could not be asked about it (%1)").arg(f.detail);
    case Found::PrintSystemElsewhere:
        return QStringLiteral("it was sent to %1, whose print system cannot be asked from this computer")
            .arg(PrinterText(note));
    case Found::NeverPublished:
        return QStringLiteral("the export never finished, and its unfinished file is removed");
    case Found::Published:
        return QStringLiteral("the file is there, and is the one this run wrote");
    case Found::FileGone:
        return QStringLiteral("there is no file %1: it was moved or deleted since, or the export never finished")
            .arg(QDir::toNativeSeparators(note.target));
    case Found::FileDiffers:
        return QStringLiteral(
                   "the file %1 is not the one this run wrote: it was replaced or changed since, or the "
                   "export never finished")
            .arg(QDir::toNativeSeparators(note.target));
    case Found::FileUnknown:
        return QStringLiteral(
                   "an older version of the program wrote it down, and whether %1 is the file it wrote "
                   "cannot be told")
            .arg(QDir::toNativeSeparators(note.target));
    // The detail is added only when it says more than the folder's own path, which LookAtFile
    // already puts there.
    case Found::FolderGone:
        return QStringLiteral("the folder %1 cannot be reached%2")
            .arg(QDir::toNativeSeparators(QFileInfo(note.target).absolutePath()),
                 f.detail.isEmpty() || f.detail == QFileInfo(note.target).absolutePath()
                     ? QString()
                     : QStringLiteral(" (%1)").arg(f.detail));
    }
    // Reached only for a Found value the switch does not list.
    return {};
}

// The "No" line depends on the finding. When the print system is unreachable, No keeps the
// vouchers held and leads to the release-anyway question.
QString QuestionText(const OpenNote& note, const Finding& finding)
{
    const bool reprint = note.kind == RunKind::Reprint;
    QString no;
    if (finding.what == Found::PrintSystemAway)
        no = QStringLiteral(
            "No: they stay held all the same, for the print system may still have the job and print it once it "
            "answers; you are then asked whether to release them anyway.\r\n");
    else if (finding.what == Found::PrintSystemElsewhere)
        no = QStringLiteral(
                 "No: they stay held all the same, for its job may still be waiting on %1, which cannot be asked "
                 "from here; you are then asked whether to release them anyway.\r\n")
                 .arg(PrinterText(note));
    else if (reprint)
        no = QStringLiteral("No: nothing is recorded.\r\n");
    else
        no = QStringLiteral(
            "No: they are offered for printing again. Answer No only when they can never come out (a job still "
            "waiting is cancelled first); a run whose cards have already come out must never be released.\r\n");
    return QStringLiteral(
               "A print run is still open (its hand-over to the print system was not settled, or a copy of "
               "the program stopped during it), and the program cannot tell whether its cards came out:\r\n\r\n") +
           RunText(note) + QStringLiteral(".\r\n") + Capitalised(FindingText(note, finding)) +
           QStringLiteral(".\r\n\r\nDid these cards come out (on paper, or in the file)?\r\n\r\n") +
           (reprint ? QStringLiteral("Yes: they are recorded as re-printed.\r\n")
                    : QStringLiteral("Yes: they are recorded as printed.\r\n")) +
           no + QStringLiteral("Cancel: decide later; until then these vouchers are held and not offered.");
}

// True when the print system could not be asked, so a job may still print later. ApplyFindings
// uses this to refuse an answer of "did not come out".
bool MayStillPrint(const Finding& finding)
{
    return finding.what == Found::PrintSystemAway || finding.what == Found::PrintSystemElsewhere;
}

QString ReleaseAnywayText(const OpenNote& note, const Finding& finding)
{
    const bool reprint = note.kind == RunKind::Reprint;
    const QString job = note.toFile ? QStringLiteral("the file %1").arg(QDir::toNativeSeparators(note.target))
                                    : QStringLiteral("the job named \"%1\"").arg(note.jobName);
    QString why;
    QString look;
    QString yes;
    // With another computer's print system, no second look can help, so the Yes line says the
    // release rests on the operator's word alone. The other wording promises the look again that
    // ApplyFindings makes before releasing.
    if (finding.what == Found::PrintSystemElsewhere) {
        why = QStringLiteral("This run was sent to %1, whose print system cannot be asked from this computer:\r\n\r\n")
                  .arg(PrinterText(note));
        look = QStringLiteral(
                   "Look for %1 on that printer and in that computer's list of jobs, and cancel it there if you "
                   "find it waiting. ")
                   .arg(job);
        yes = QStringLiteral("Yes: release it, on your word alone (that print system cannot be asked from here).");
    } else {
        why = QStringLiteral(
            "The print system has not answered about this run, so its job may still be waiting there and print "
            "once it answers:\r\n\r\n");
        look = QStringLiteral(
                   "Look for %1 on the printer and in the print system's list of jobs, and cancel it there if you "
                   "find it. ")
                   .arg(job);
        yes = QStringLiteral(
            "Yes: release it (the print system is asked once more first, and a job it names is recorded instead).");
    }
    return why + RunText(note) + QStringLiteral(".\r\n\r\n") + look +
           QStringLiteral(
               "A run whose job has already printed must not be released: its cards are out. Release it only when "
               "its cards can never come out: ") +
           (reprint ? QStringLiteral("nothing is recorded as re-printed, and if they still come out, these cards are "
                                     "out once more than the records say.")
                    : QStringLiteral("its vouchers are offered for printing again, and if they still come out, the "
                                     "same PINs come out twice.")) +
           QStringLiteral("\r\n\r\nRelease it now?\r\n\r\n") + yes +
           QStringLiteral("\r\nNo: keep these vouchers held; the program asks again later.");
}

// Paragraphs appear only for lists that have lines. The list of runs held for other copies appears
// only when `leftToOthers` is set.
QString ToldText(const Settled& settled, bool leftToOthers)
{
    QStringList paragraphs;
    if (!settled.told.isEmpty())
        paragraphs << QStringLiteral("Print runs left open are settled now:\r\n\r\n- ") +
                          settled.told.join(QStringLiteral("\r\n- "));
    if (leftToOthers && !settled.leftToOthers.isEmpty())
        paragraphs << QStringLiteral("Held, and not offered for printing meanwhile:\r\n\r\n- ") +
                          settled.leftToOthers.join(QStringLiteral("\r\n- "));
    return paragraphs.join(QStringLiteral("\r\n\r\n"));
}

}  // namespace lv::printing
