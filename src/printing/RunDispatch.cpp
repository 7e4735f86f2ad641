#include "printing/RunDispatch.h"

#include "platform/DurableFile.h"
#include "platform/print/PrintSystem.h"
#include "printing/PendingRuns.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace lv::printing {

using report::PageRenderer;

namespace {

// The private names an export is written under before it takes its own.
const TempName kStagingName{kStagingPrefix, kStagingSuffix};
// The private names a print job's document is written under.
const TempName kJobFileName{kJobFilePrefix, kJobFileSuffix};

// Writes a file whole under a private name beside `path` and only then gives
// it that name (replacing a file of that name): `begin` learns the private
// name before anything is written, `write` fills the file, `whole` sees it
// written and synced just before it takes the name. When one of them answers
// false, or the file cannot be written (`why` then holds the system's
// reason), the private file goes and `path` stays as it was.
bool WriteWhole(const QString& path, const std::function<bool(const QString& staging)>& begin,
                const std::function<bool(QIODevice& device)>& write,
                const std::function<bool(DurableFile& file)>& whole, QString& why)
{
    // Beside the file it becomes, so the rename that publishes it is one
    // step; the owner's alone from the start, for it holds PINs in clear.
    // Its lock tells another copy of the program, or another install
    // exporting into this folder, to leave it alone.
    const QFileInfo target(path);
    DurableFile staging(target.absolutePath(), kStagingName);
    const auto failed = [&] {
        why = staging.error();
        return false;
    };
    if (!staging.isOpen()) return failed();
    if (!begin(staging.tempPath()) || !write(staging.device()) || !staging.finish()) return failed();
    return (whole(staging) && staging.replace(target.absoluteFilePath())) || failed();
}

}  // namespace

RunDispatch::RunDispatch(const report::ReportRun& run, RunExitRecord handoff, QString title, QWidget* parent)
    : run_(run), renderer_(run), handoff_(std::move(handoff)), title_(std::move(title)), parent_(parent)
{
}

std::unique_ptr<Progress> RunDispatch::showProgress() const
{
    return Ui().ShowProgress(title_, QStringLiteral("Page %1 of %2"), renderer_.pageCount(), parent_);
}

void RunDispatch::tell(const QString& text, MsgIcon icon) const { Msg(text, icon, title_, MsgButtons::Ok, parent_); }

std::optional<QString> RunDispatch::writeDown(const RunExit& exit, bool& gone)
{
    if (!handoff_.writeDown) return exit.caption;
    const WrittenDown answer = handoff_.writeDown(exit);
    gone = answer.runGone;
    return answer.jobName;
}

void RunDispatch::stayed()
{
    if (handoff_.stayed) handoff_.stayed();
}

RunDispatch::Sent RunDispatch::left(PreviewOutcome how)
{
    if (leaving) leaving(how, jobId_);
    if (handoff_.left) handoff_.left(how, jobId_);
    return Sent::Left;
}

bool RunDispatch::fitsOwnPositions(const QRectF& reachable) const
{
    const int rows = std::min(run_.rows.size(), renderer_.rowsPerPage());
    return !run_.layout.preprinted || report::FitsOwnPositions(run_.layout, rows, reachable);
}

RunDispatch::Sent RunDispatch::print(const PrintChoice& choice)
{
    const QString& name = choice.printer;
    // Open from here until the print system has answered: every question to
    // it is asked on a worker, and writing the run down is long work too for
    // a large run.
    std::unique_ptr<Progress> progress = showProgress();
    const QByteArray server = print::PrintSystemInUse();
    print::QueueState state;
    std::optional<QMarginsF> margins;
    progress->waitFor(QStringLiteral("Asking the printer %1...").arg(name), [&] {
        print::UsePrintSystem(server);
        state = print::StateOf(name);
        if (state.found && state.error.isEmpty()) margins = print::PrinterMargins(name, choice.paper, &state.error);
    });
    const QMarginsF told = margins.value_or(QMarginsF());
    const QString because = state.message.isEmpty() ? QString() : QStringLiteral(": ") + state.message;
    const auto refuse = [&](const QString& text, MsgIcon icon = MsgIcon::Critical) {
        progress.reset();
        tell(text, icon);
        return Sent::Refused;
    };
    if (!state.error.isEmpty())
        return refuse(
            QStringLiteral("The printer %1 cannot be reached: %2. Nothing was printed.").arg(name, state.error));
    if (!state.found)
        return refuse(
            QStringLiteral("The printer %1 is not set up on this computer any more. Nothing was printed.").arg(name));
    if (!state.accepting)
        return refuse(QStringLiteral("The printer %1 does not accept jobs%2. Nothing was printed.").arg(name, because));
    if (state.stopped &&
        Msg(QStringLiteral("The printer %1 is stopped%2. Print anyway? The cards will come out when it is started "
                           "again.")
                .arg(name, because),
            MsgIcon::Question, title_, MsgButtons::YesNo, parent_) != MsgResult::Yes)
        return Sent::Refused;

    if (!fitsOwnPositions(PageRenderer::ReachableTwips(choice.paper.size(QPageSize::Point) * 20.0, told)))
        return refuse(
            QStringLiteral(
                "These cards are for pre-printed paper and must print exactly where the paper expects them, "
                "but the printer %1 cannot print that close to the edges of the paper (%2). Nothing was printed.\n\n"
                "Choose another printer or paper, or print the cards on plain paper.")
                .arg(name, choice.paper.name()),
            MsgIcon::Exclamation);
    // The job's document holds PINs in clear: owner-only, in the program's
    // own folder (never the shared temporary one), locked while it is in use
    // and gone as soon as the print system has its own copy; one a killed
    // copy left is removed at the next start.
    RemoveJobFileLeftovers();
    DurableFile pdf(JobFileFolder(), kJobFileName);
    bool cancelled = false;
    const bool ready = pdf.isOpen() &&
                       report::WritePdf(run_, pdf.device(), choice.paper, told,
                                        [&](int done) {
                                            cancelled = !progress->advance(done);
                                            return !cancelled;
                                        }) &&
                       pdf.finish();
    if (cancelled) return Sent::Cancelled;  // nothing was written down, nothing sent
    if (!ready)
        return refuse(
            QStringLiteral("The cards could not be made ready for the printer %1: %2. Nothing was printed.")
                .arg(name, pdf.error().isEmpty() ? QStringLiteral("the file could not be written") : pdf.error()));
    RunExit exit;
    exit.how = PreviewOutcome::Printed;
    exit.target = name;
    exit.caption = title_;
    exit.printSystem = QString::fromLocal8Bit(server);
    // The job is sent held and let print only once the run is confirmed with
    // it: a copy of the program that settles the run meanwhile (this one
    // taken for stopped) keeps it from ever printing.
    exit.jobHeld = true;
    bool gone = false;
    const std::optional<QString> jobName = writeDown(exit, gone);
    if (!jobName) return gone ? Sent::Gone : Sent::Refused;
    if (handoff_.claim) {
        const Claimed claimed = handoff_.claim();
        if (!claimed) return claimed.runGone ? Sent::Gone : Sent::Refused;
    }
    print::JobOutcome job;
    std::optional<print::JobSearch> found;
    // The print system is asked on a worker: the windows keep painting while
    // it takes a large document, and the question is bounded.
    const QString document = pdf.tempPath();
    progress->waitFor(QStringLiteral("Handing the cards to the printer %1...").arg(name), [&] {
        print::UsePrintSystem(server);
        job = print::SubmitPdf(name, document, *jobName, choice.paper, print::JobStart::WhenLet);
        // Unanswered, the job may still have been made: only the print
        // system can say, and it is asked once more.
        if (job.unanswered) found = print::FindJobs(*jobName);
    });
    if (job.unanswered && found && found->asked && found->jobIds.size() == 1) job.jobId = found->jobIds.front();
    if (!job.accepted() && job.unanswered) {
        progress.reset();
        return unknown(
            QStringLiteral("The printer %1 did not answer: %2. Whether it took the cards is not known, so they are "
                           "not counted as %3. The program asks the print system again when the %4 window or the "
                           "program next opens; until then these vouchers are not offered for %4.")
                .arg(name, job.reason, printedWord(), printingWord()));
    }
    if (!job.accepted()) {
        progress.reset();
        stayed();
        tell(QStringLiteral("The printer %1 did not take the cards: %2. Nothing was printed.").arg(name, job.reason));
        return Sent::Refused;
    }
    // The job waits, held: the run is claimed once more with it, and only
    // then is the job let print.
    const Claimed confirmed = handoff_.sent ? handoff_.sent(job.jobId) : Claimed{true, false, {}};
    if (!confirmed) {
        print::JobAnswer cancelled;
        progress->waitFor(QStringLiteral("Taking the cards back from the printer %1...").arg(name), [&] {
            print::UsePrintSystem(server);
            cancelled = print::CancelHeldJob(job.jobId);
        });
        progress.reset();
        if (!cancelled.done)
            return unknown(
                QStringLiteral("The print system holds these cards as job %2 on the printer %1, held, but the run "
                               "could not be recorded before they print%3, and the job could not be cancelled: %4. "
                               "It does not print unless let print there by hand: cancel it there. The program "
                               "cancels it and offers these vouchers again as soon as it can.")
                    .arg(name)
                    .arg(job.jobId)
                    .arg(confirmed.why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(confirmed.why),
                         cancelled.why));
        // Nothing of it printed.
        if (handoff_.jobCancelled) handoff_.jobCancelled();
        if (confirmed.runGone) return Sent::Gone;
        stayed();
        if (!confirmed.why.isEmpty())
            tell(QStringLiteral("The run could not be recorded before printing, so nothing was printed:\r\n") +
                 confirmed.why);
        return Sent::Refused;
    }
    print::JobAnswer let;
    progress->waitFor(QStringLiteral("Letting the printer %1 print the cards...").arg(name), [&] {
        print::UsePrintSystem(server);
        let = print::ReleaseJob(job.jobId);
    });
    progress.reset();
    if (!let.done)
        return unknown(
            QStringLiteral("The printer %1 has these cards as job %2 but did not let them print yet: %3. They are "
                           "not counted as %4 yet: the program lets the job print and records it when the %5 "
                           "window or the program next opens; until then these vouchers are not offered for %5.")
                .arg(name)
                .arg(job.jobId)
                .arg(let.why, printedWord(), printingWord()));
    jobId_ = job.jobId;
    return left(PreviewOutcome::Printed);
}

QString RunDispatch::printedWord() const
{
    return handoff_.reprint ? QStringLiteral("re-printed") : QStringLiteral("printed");
}

QString RunDispatch::printingWord() const
{
    return handoff_.reprint ? QStringLiteral("re-printing") : QStringLiteral("printing");
}

RunDispatch::Sent RunDispatch::unknown(const QString& told)
{
    if (handoff_.unknown) handoff_.unknown();
    tell(told);
    return Sent::Unknown;
}

RunDispatch::Sent RunDispatch::exportTo(const QString& path, const QPageSize& paper)
{
    exportError_.clear();
    RunExit exit;
    exit.how = PreviewOutcome::Exported;
    exit.target = QFileInfo(path).absoluteFilePath();
    exit.caption = title_;
    bool writtenDown = false;
    bool gone = false;  // settled by another copy meanwhile: nothing of it is ours to send
    Sent failed = Sent::Failed;
    // Open from before the run is written down, which is long work too for a
    // large run, until the file has its name.
    const std::unique_ptr<Progress> progress = showProgress();
    const auto begin = [&](const QString& staging) {
        exit.staging = staging;
        writtenDown = writeDown(exit, gone).has_value();
        if (!writtenDown) failed = Sent::Refused;
        return writtenDown;
    };
    const auto write = [&](QIODevice& device) {
        return report::WritePdf(run_, device, paper, QMarginsF(), [&](int done) {
            if (progress->advance(done)) return true;
            failed = Sent::Cancelled;
            return false;
        });
    };
    // Noted before the file takes its name, so the file under that name can
    // later be told to be this run's, or not.
    const auto whole = [&](DurableFile& file) {
        if (!handoff_.fileWritten) return true;
        QCryptographicHash digest(QCryptographicHash::Sha256);
        if (!file.readBack([&](QByteArrayView piece) { digest.addData(piece); })) return false;
        const Claimed claimed = handoff_.fileWritten(file.size(), digest.result());
        if (claimed) return true;
        failed = Sent::Refused;
        gone = claimed.runGone;
        return false;
    };
    if (!WriteWhole(path, begin, write, whole, exportError_)) {
        if (gone) return Sent::Gone;
        if (writtenDown) stayed();
        return failed;
    }
    return left(PreviewOutcome::Exported);
}

}  // namespace lv::printing
