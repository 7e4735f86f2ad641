#include "printing/RunSettling.h"

#include "platform/ProcessIdentity.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace lv::printing {

namespace {

enum class Verdict { Leave, Finish, Record, Release, Ask };

Verdict VerdictOn(const Finding& f)
{
    switch (f.what) {
    case Found::OwnerAtWork:
        return Verdict::Leave;
    case Found::Releasing:
        return Verdict::Finish;
    case Found::JobThere:
    case Found::Published:
        return Verdict::Record;
    case Found::NeverPublished:
        return Verdict::Release;
    default:
        return Verdict::Ask;
    }
}

// Whether the file at `path` is `size` bytes with the SHA-256 digest `sha256`.
bool IsTheFile(const QString& path, qint64 size, const QByteArray& sha256)
{
    QFile file(path);
    if (file.size() != size || !file.open(QIODevice::ReadOnly)) return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) && hash.result() == sha256;
}

Finding LookAtFile(const OpenNote& note)
{
    const QFileInfo place(note.staging.isEmpty() ? note.target : note.staging);
    if (!place.absoluteDir().exists()) return {Found::FolderGone, {}, place.absolutePath()};
    // The private file takes the chosen name in one step: while it is there
    // under its own name, the run never took the chosen one.
    if (!note.staging.isEmpty() && place.exists()) return {Found::NeverPublished, {}, {}};
    // Nor before its size was noted: the note says so first.
    if (note.fileSize == -1) return {Found::NeverPublished, {}, {}};
    if (note.fileSize < 0) return {Found::FileUnknown, {}, {}};
    if (!QFileInfo::exists(note.target)) return {Found::FileGone, {}, {}};
    return {IsTheFile(note.target, note.fileSize, note.fileDigest) ? Found::Published : Found::FileDiffers, {}, {}};
}

Finding FromJobs(const print::JobSearch& search)
{
    if (!search.asked) return {Found::PrintSystemAway, {}, search.error};
    if (search.jobs.isEmpty()) return {Found::NoJob, {}, {}};
    const bool kept = std::any_of(search.jobs.begin(), search.jobs.end(), [](const print::FoundJob& j) {
        return j.state != print::JobState::Cancelled && j.state != print::JobState::Aborted;
    });
    return {kept ? Found::JobThere : Found::JobCancelled, search.jobs, {}};
}

// Who is at work on the note, when that settles what becomes of it.
std::optional<Finding> ByOwner(const OpenNote& note)
{
    if (note.releasing) return Finding{Found::Releasing, {}, {}};
    switch (StateOfProcess(note.owner)) {
    case ProcessState::Running:
        return Finding{Found::OwnerAtWork, {}, {}};
    case ProcessState::Elsewhere:
        return Finding{Found::OtherMachine, {}, {}};
    default:
        return std::nullopt;
    }
}

QString Numbers(qint64 from, qint64 to)
{
    return from == to ? QString::number(from) : QStringLiteral("%1 to %2").arg(from).arg(to);
}

QString JobsText(const QList<print::FoundJob>& jobs)
{
    QStringList parts;
    for (const print::FoundJob& job : jobs) {
        QString state;
        switch (job.state) {
        case print::JobState::Waiting:
            state = QStringLiteral("waiting to print");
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

QString RecordedWord(const OpenNote& note)
{
    return note.kind == RunKind::Reprint ? QStringLiteral("Recorded as re-printed")
                                         : QStringLiteral("Recorded as printed");
}

QString ReleasedWord(const OpenNote& note)
{
    return note.kind == RunKind::Reprint ? QStringLiteral("Not recorded as re-printed")
                                         : QStringLiteral("Offered for printing again");
}

// Why a run that may still come out was released, as the operator chose.
QString ReleasedAnywayText(const OpenNote& note, const Finding& found)
{
    const QString job = note.toFile ? QStringLiteral("its file %1").arg(QDir::toNativeSeparators(note.target))
                                    : QStringLiteral("its job \"%1\"").arg(note.jobName);
    if (found.what != Found::OtherMachine)
        return QStringLiteral("as you chose, released while the print system could not be asked; %1 may still be there")
            .arg(job);
    if (!note.claimed.isValid())
        return QStringLiteral(
            "as you chose, released before the program on another computer began to hand it over; that program "
            "sends nothing of it now");
    return QStringLiteral(
               "as you chose, released though the program on another computer had begun to hand it over; %1 may "
               "still come out there")
        .arg(job);
}

}  // namespace

std::vector<Finding> LookOutside(const std::vector<OpenNote>& notes)
{
    std::vector<Finding> found(notes.size());
    QStringList jobNames;
    std::vector<size_t> askPrintSystem;
    for (size_t i = 0; i < notes.size(); ++i) {
        if (const auto byOwner = ByOwner(notes[i])) {
            found[i] = *byOwner;
        } else if (notes[i].toFile) {
            found[i] = LookAtFile(notes[i]);
        } else {
            jobNames << notes[i].jobName;
            askPrintSystem.push_back(i);
        }
    }
    if (askPrintSystem.empty()) return found;
    const QList<print::JobSearch> searches = print::FindJobs(jobNames);
    for (size_t k = 0; k < askPrintSystem.size(); ++k) found[askPrintSystem[k]] = FromJobs(searches[qsizetype(k)]);
    return found;
}

Finding LookAgain(const OpenNote& note)
{
    if (note.toFile) return LookAtFile(note);
    return FromJobs(print::FindJobs(note.jobName));
}

std::vector<Finding> NotLookedAt(const std::vector<OpenNote>& notes, const QString& why)
{
    std::vector<Finding> found;
    for (const OpenNote& note : notes) {
        const std::optional<Finding> byOwner = ByOwner(note);
        if (byOwner)
            found.push_back(*byOwner);
        else
            found.push_back({note.toFile ? Found::FolderGone : Found::PrintSystemAway, {}, why});
    }
    return found;
}

Settled ApplyFindings(Database& db, const std::vector<OpenNote>& notes, const std::vector<Finding>& findings,
                      const AskOperator& ask, const LookAgainFn& lookAgain)
{
    Settled settled;
    const auto settleOne = [&](const OpenNote& note, const Finding& found) {
        Verdict verdict = VerdictOn(found);
        QString because = FindingText(note, found);
        bool answered = false;
        if (verdict == Verdict::Ask) {
            Answer answer = ask ? ask(note, found) : Answer::Later;
            // Nothing out yet proves nothing while the job may still be waiting in the print system.
            if (answer == Answer::DidNotComeOut && MayStillPrint(found)) answer = Answer::Later;
            if (answer == Answer::Later) {
                ++settled.open;
                return;
            }
            answered = true;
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
            const std::optional<SettledAs> how = HowSettled(db, note.id);
            settled.told << QStringLiteral(
                                "Already settled by another copy of the program (on this computer or "
                                "another), so your answer changed nothing: ") +
                                RunText(note) + QStringLiteral(": ") + DecisionText(note.kind, how) + QLatin1Char('.');
        };
        switch (verdict) {
        case Verdict::Leave:
        case Verdict::Ask:
            ++settled.open;
            break;
        case Verdict::Finish:
            FinishRelease(db, note);
            break;
        case Verdict::Record: {
            const std::optional<Recorded> recorded = CloseSettledRun(db, note);
            if (!recorded) {
                settledElsewhere();
                break;
            }
            ++settled.recorded;
            const bool none = recorded->vouchers == 0 && recorded->changed == recorded->of;
            QString line = (none ? QStringLiteral("Nothing recorded") : RecordedWord(note)) + QStringLiteral(": ") +
                           RunText(note) + QStringLiteral(": ") + because + QLatin1Char('.');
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
            switch (ReleaseSeenRun(db, note)) {
            case Release::SettledElsewhere:
                settledElsewhere();
                break;
            case Release::ClaimedMeanwhile:
                ++settled.open;
                settled.told << QStringLiteral("Kept held: ") + RunText(note) +
                                    QStringLiteral(
                                        ": the copy of the program that wrote it began to hand it over while you "
                                        "were asked, so its cards may come out; it is not released, and is asked "
                                        "about again later.");
                break;
            case Release::Released:
                ++settled.released;
                settled.told << ReleasedWord(note) + QStringLiteral(": ") + RunText(note) + QStringLiteral(": ") +
                                    because + QLatin1Char('.');
                break;
            }
            break;
        }
    };
    size_t i = 0;
    try {
        for (; i < notes.size() && i < findings.size(); ++i) settleOne(notes[i], findings[i]);
    } catch (const DbError& e) {
        // What is settled so far stays settled and is told; the rest waits.
        qWarning().noquote() << "Print runs left open could not all be settled now:" << e.description();
        settled.open += int(notes.size() - i);
    }
    for (const QString& line : settled.told) qInfo().noquote() << "Print run settled:" << line;
    return settled;
}

Settled SettleOpenRuns(Database& db, const AskOperator& ask, const NoteScope& scope)
{
    const std::vector<OpenNote> notes = OpenNotes(db, scope);
    if (notes.empty()) return {};
    return ApplyFindings(db, notes, LookOutside(notes), ask, LookAgain);
}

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
    if (note.written.isValid())
        text += QStringLiteral(" on ") + note.written.toLocalTime().toString(QStringLiteral("dd/MM/yyyy 'at' hh:mm"));
    text += note.toFile ? QStringLiteral(", exported to ") + QDir::toNativeSeparators(note.target)
                        : QStringLiteral(", sent to the printer ") + note.target;
    return text;
}

QString FindingText(const OpenNote& note, const Finding& f)
{
    switch (f.what) {
    case Found::OwnerAtWork:
        return QStringLiteral("another copy of the program on this computer is still at work on it");
    case Found::Releasing:
        return QStringLiteral("it was not printed, and its unfinished file is removed");
    case Found::JobThere:
        return QStringLiteral("the print system has it as ") + JobsText(f.jobs);
    case Found::JobCancelled:
        return QStringLiteral("the print system has it as ") + JobsText(f.jobs) +
               QStringLiteral(": some or all of its cards may have come out before that, or none");
    case Found::NoJob:
        return QStringLiteral(
            "the print system knows no job of it: the run never reached the print system, or the print system's list "
            "of jobs was cleared since");
    case Found::PrintSystemAway:
        return QStringLiteral("the print system could not be asked about it (%1)").arg(f.detail);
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
    case Found::FolderGone:
        return QStringLiteral("the folder %1 cannot be reached%2")
            .arg(QDir::toNativeSeparators(QFileInfo(note.target).absolutePath()),
                 f.detail.isEmpty() || f.detail == QFileInfo(note.target).absolutePath()
                     ? QString()
                     : QStringLiteral(" (%1)").arg(f.detail));
    case Found::OtherMachine: {
        const QString wrote = QStringLiteral(
            "the program on another computer wrote it down (this database was moved here, or is shared)");
        const QString where = note.toFile ? QStringLiteral("its file") : QStringLiteral("the printer");
        if (!note.claimed.isValid())
            return wrote + QStringLiteral(" and had not begun to hand it to %1 when it was looked at; it may still "
                                          "be at work on it there")
                               .arg(where);
        return wrote + QStringLiteral(" and began to hand it to %1 on %2 (by that computer's clock), so its cards may "
                                      "have come out there")
                           .arg(where, note.claimed.toLocalTime().toString(QStringLiteral("dd/MM/yyyy 'at' hh:mm")));
    }
    }
    return {};
}

QString QuestionText(const OpenNote& note, const Finding& finding)
{
    const bool reprint = note.kind == RunKind::Reprint;
    QString no;
    if (finding.what == Found::PrintSystemAway)
        no = QStringLiteral(
            "No: they stay held all the same, for the print system may still have the job and print it once it "
            "answers; you are then asked whether to release them anyway.\r\n");
    else if (MayStillPrint(finding))
        no = QStringLiteral(
            "No: they stay held all the same, for the program on the other computer may still hand them over; you "
            "are then asked whether to release them anyway.\r\n");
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

bool MayStillPrint(const Finding& finding)
{
    return finding.what == Found::PrintSystemAway || finding.what == Found::OtherMachine;
}

QString ReleaseAnywayText(const OpenNote& note, const Finding& finding)
{
    const bool reprint = note.kind == RunKind::Reprint;
    const QString job = note.toFile ? QStringLiteral("the file %1").arg(QDir::toNativeSeparators(note.target))
                                    : QStringLiteral("the job named \"%1\"").arg(note.jobName);
    QString why;
    QString look;
    if (finding.what == Found::OtherMachine) {
        why = QStringLiteral("The program on another computer wrote this run down and may still be at work on it "
                             "there:\r\n\r\n");
        look = note.claimed.isValid()
                   ? QStringLiteral("It began to hand the run over on %1: look for %2 there, and cancel the job if "
                                    "you find it waiting. ")
                         .arg(note.claimed.toLocalTime().toString(QStringLiteral("dd/MM/yyyy 'at' hh:mm")), job)
                   : QStringLiteral("It had not begun to hand the run over when it was looked at; once the run is "
                                    "released here, it sends nothing of it. ");
    } else {
        why = QStringLiteral(
            "The print system has not answered about this run, so its job may still be waiting there and print "
            "once it answers:\r\n\r\n");
        look = QStringLiteral(
                   "Look for %1 on the printer and in the print system's list of jobs, and cancel it there if you "
                   "find it. ")
                   .arg(job);
    }
    return why + RunText(note) + QStringLiteral(".\r\n\r\n") + look +
           QStringLiteral(
               "A run whose job has already printed must not be released: its cards are out. Release it only when "
               "its cards can never come out: ") +
           (reprint ? QStringLiteral("nothing is recorded as re-printed, and if they still come out, these cards are "
                                     "out once more than the records say.")
                    : QStringLiteral("its vouchers are offered for printing again, and if they still come out, the "
                                     "same PINs come out twice.")) +
           QStringLiteral(
               "\r\n\r\nRelease it now?\r\n\r\nYes: release it (the print system is asked once more first, "
               "and a job it names is recorded instead).\r\nNo: keep these vouchers held; the program asks again "
               "later.");
}

QString ToldText(const Settled& settled)
{
    if (settled.told.isEmpty()) return {};
    return QStringLiteral("Print runs left open are settled now:\r\n\r\n- ") +
           settled.told.join(QStringLiteral("\r\n- "));
}

}  // namespace lv::printing
