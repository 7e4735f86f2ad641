// A copy of the program killed with SIGKILL at each step of a run's way to
// the print system, then the next start's settling: every voucher is either
// recorded and on paper (in a job the print system let print), or
// unrecorded and in no such job, never both and never neither. A job is
// sent held and let print only once the run is confirmed with it, so a run
// whose copy stopped before that comes out nowhere and is offered again
// without a question.
#include "CardFixtures.h"
#include "CupsProxy.h"
#include "CupsServer.h"
#include "DriverFixture.h"
#include "VoucherFixture.h"
#include "support/ProgramFixture.h"
#include "support/VoucherRows.h"

#include "platform/Settings.h"
#include "platform/print/PrintSystem.h"
#include "printing/PrintWindow.h"
#include "printing/OutputWindow.h"
#include "printing/PendingRuns.h"
#include "printing/PrintRun.h"
#include "printing/RunPreview.h"
#include "printing/PrintChecks.h"
#include "printing/PrintModes.h"
#include "printing/PrintSelection.h"
#include "printing/RunSettling.h"
#include "printing/VoucherMarking.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <set>

namespace lv::test {
namespace {

// Where the copy of the program is when it is killed.
enum class Step {
    WritingTheNote,         // its note written but not committed (the commit waits for a reader)
    BeforeTheJob,           // the note committed, the job on its way but held back from the print system
    WhileRenewingItsLease,  // the same, its lease's renewal written but not committed (a reader holds it)
    JobWithoutItsNumber,    // the print system took the job, held, its answer held back
    ConfirmedStillHeld,     // the run confirmed with its job, the job not let print yet (that request held back)
    BeforeTheMarks,         // the job let print, the marks written but not committed
    AfterTheMarks,          // the run recorded
};

struct KillCase {
    const char* name;
    RunKind kind;
    Step step;
    bool onPaper;  // a job of the run exists afterwards
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class HandoffKill : public DriverFixture, public ::testing::WithParamInterface<KillCase> {
protected:
    void SetUp() override { SetUpFor(GetParam().kind); }
};

TEST_P(HandoffKill, LeavesEveryVoucherRecordedExactlyWhenItIsOnPaper)
{
    const KillCase& c = GetParam();
    holdReading();
    startDriver();
    ASSERT_TRUE(waitFor([&] { return writerInside(); })) << "the note was never written: " << driverSaid();

    if (c.step == Step::WritingTheNote) {
        kill();
        stopReading();
    } else {
        // Only the run's own requests are still to come.
        if (c.step == Step::BeforeTheJob || c.step == Step::WhileRenewingItsLease) proxy_->holdRequests(true);
        if (c.step == Step::JobWithoutItsNumber || c.step == Step::ConfirmedStillHeld || c.step == Step::BeforeTheMarks)
            proxy_->holdAnswers(true);
        stopReading();
        QString jobName;
        ASSERT_TRUE(waitFor([&] { return !(jobName = committedJobName()).isEmpty(); })) << driverSaid();
        switch (c.step) {
        case Step::BeforeTheJob:
            ASSERT_TRUE(waitFor([&] { return proxy_->heldRequestBytes() > 0; })) << driverSaid();
            // Its lease moves while it waits: renewed at least once beyond its claim.
            ASSERT_TRUE(waitFor([&] { return noteValue("lease") >= 2; })) << driverSaid();
            break;
        case Step::WhileRenewingItsLease:
            ASSERT_TRUE(waitFor([&] { return proxy_->heldRequestBytes() > 0; })) << driverSaid();
            holdReading();
            // Nothing else of it writes while its job waits: the writer inside renews the lease.
            ASSERT_TRUE(waitFor([&] { return writerInside(); })) << driverSaid();
            break;
        case Step::JobWithoutItsNumber:
            ASSERT_TRUE(waitFor([&] { return jobState(jobName) == QLatin1String("pending-held"); })) << driverSaid();
            break;
        case Step::ConfirmedStillHeld:
            holdAfterTheConfirm(jobName, false);
            EXPECT_EQ(jobState(jobName), QStringLiteral("pending-held"));
            break;
        case Step::BeforeTheMarks:
            // The job is made, held, and the run confirmed with it; only the
            // marks are still to come once the job is let print.
            holdAfterTheConfirm(jobName, true);
            break;
        case Step::AfterTheMarks:
            ASSERT_TRUE(waitFor([&] { return driver_.canReadLine(); })) << driverSaid();
            EXPECT_TRUE(driver_.readLine().startsWith("done 2 ")) << "not recorded";
            break;
        case Step::WritingTheNote:
            break;
        }
        kill();
        if (c.step == Step::BeforeTheMarks || c.step == Step::WhileRenewingItsLease) stopReading();
    }

    // Until it is settled, a run that may be on its way is not offered again.
    if (c.kind == RunKind::Print && !committedJobName().isEmpty()) {
        EXPECT_TRUE(offered().empty());
        EXPECT_EQ(printing::CountPrintStock(db(), QStringLiteral("MTN")).unprinted, 0);
    }
    const QString jobName = committedJobName();

    // The next start, once the killed copy's lease has stood still. Its job
    // never let print (none made, or one held) came out nowhere: released
    // without a question, and a held job cancelled.
    int asked = 0;
    const printing::Settled settled = settle([&](const auto&, const printing::Finding& f) {
        ++asked;
        ADD_FAILURE() << "asked: " << int(f.what);
        return printing::Answer::Later;
    });
    const bool letPrint = c.onPaper && c.step != Step::AfterTheMarks;
    const bool neverLetPrint =
        c.step == Step::BeforeTheJob || c.step == Step::WhileRenewingItsLease || c.step == Step::JobWithoutItsNumber;
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(settled.open, 0);
    EXPECT_TRUE(committedJobName().isEmpty());
    EXPECT_EQ(settled.recorded, letPrint ? 1 : 0);
    EXPECT_EQ(settled.released, neverLetPrint ? 1 : 0);
    if (c.step == Step::JobWithoutItsNumber) {
        EXPECT_EQ(jobState(jobName), QStringLiteral("canceled"));
    }

    int jobs = 0;
    const std::set<qint64> paper = onPaper(jobs);
    EXPECT_EQ(jobs, c.onPaper ? 1 : 0);
    EXPECT_EQ(paper, c.onPaper ? AllThirty() : std::set<qint64>());
    EXPECT_EQ(recorded(), paper);
    // What is not on paper is offered again, and only that.
    if (c.kind == RunKind::Print) {
        EXPECT_EQ(offered(), c.onPaper ? std::set<qint64>() : AllThirty());
    }
}

// Another copy of the program between writing its run down and handing it
// over: its run is not settled under it, and the printing window here
// offers none of it. Once the copy goes on, the run is recorded by it.
TEST_F(DriverFixture, ARunAnotherRunningCopyIsInTheMiddleOfIsLeftToIt)
{
    holdReading();
    startDriver();
    ASSERT_TRUE(waitFor([&] { return writerInside(); })) << driverSaid();
    proxy_->holdRequests(true);
    stopReading();
    ASSERT_TRUE(waitFor([&] { return proxy_->heldRequestBytes() > 0; })) << driverSaid();

    // Its lease moves: it is left to it, whatever its note names.
    const printing::Settled settled = printing::SettleOpenRuns(db());
    EXPECT_EQ(settled.open, 1);
    ASSERT_EQ(settled.leftToOthers.size(), 1);
    EXPECT_TRUE(settled.leftToOthers.front().startsWith(
        QStringLiteral("Being printed by another copy of the program (on this computer or another): MTN batch B1")))
        << settled.leftToOthers.front().toStdString();
    EXPECT_TRUE(settled.leftToOthers.front().endsWith(QStringLiteral("; asked again when it ends.")));
    EXPECT_FALSE(committedJobName().isEmpty());
    PrintWindow window(session());
    window.Label9->setText(QStringLiteral("MTN"));
    window.show();
    QCoreApplication::processEvents();  // its first activation settles and counts
    EXPECT_EQ(window.Text3->text(), QStringLiteral("0"));
    // Held, not printed: nothing is said to be printed that is not.
    ASSERT_EQ(ui.texts().size(), 2) << ui.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(ui.texts().front().contains(QStringLiteral("Being printed by another copy of the program")));
    EXPECT_EQ(ui.texts().back(), printing::AllPrintedOrHeldText(30));
    EXPECT_TRUE(offered().empty());
    EXPECT_TRUE(recorded().empty());
    // A run this copy showed before the other wrote its own down sends nothing.
    report::ReportRun same;
    same.rows = db().query(QStringLiteral("SELECT * FROM LoadedPin ORDER BY counta"));
    OutputWindow out(same, kPrintModeAll, db(), QStringLiteral("ZAV"));
    ui.PreviewThen(PreviewOutcome::Printed);
    out.Proceed();
    EXPECT_EQ(out.outcome(), OutputWindow::Outcome::NotPrinted);
    EXPECT_EQ(ui.last().text, printing::VouchersTaken(RunKind::Print, 30, 0, 30, 0).message());

    proxy_->holdRequests(false);
    ASSERT_TRUE(waitFor([&] { return driver_.canReadLine(); })) << driverSaid();
    EXPECT_TRUE(driver_.readLine().startsWith("done 2 "));
    EXPECT_TRUE(committedJobName().isEmpty());
    EXPECT_EQ(recorded(), AllThirty());
    int jobs = 0;
    EXPECT_EQ(onPaper(jobs), AllThirty());
    EXPECT_EQ(jobs, 1);
}

// Exports the run from the real preview into one file.
class ExportFromPreview : public ScriptedInteraction {
public:
    explicit ExportFromPreview(QString path) : path_(std::move(path)) {}
    PreviewOutcome PreviewReport(const report::ReportRun& run, const RunExitRecord& handoff, QWidget* parent) override
    {
        printing::RunPreview preview(run, parent, handoff);
        (void)preview.exportPdf(path_);
        return preview.outcome();
    }

private:
    QString path_;
};

enum class ExportStep {
    WritingTheNote,    // the note written, its commit waiting for a reader
    AtTheFileNote,     // the whole file written under its private name, killed as its size and digest are committed
    AtTheRename,       // the whole file written under its private name, killed as it takes the chosen one
    AtTheMarksCommit,  // the file published, the marks written, killed as they are committed
    AfterTheMarks,     // the run recorded
};

struct ExportCase {
    const char* name;
    ExportStep step;
    bool published;
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

class ExportKill : public DriverFixture, public ::testing::WithParamInterface<ExportCase> {};

// An export killed at each step (strace's fault injection kills it at the
// very system call): afterwards the chosen file holds exactly the recorded
// vouchers, or there is no file and nothing is recorded; no private file is
// left behind with PINs in it.
TEST_P(ExportKill, LeavesEveryVoucherRecordedExactlyWhenItIsInThePublishedFile)
{
    const ExportCase& c = GetParam();
    QDir().mkpath(file(QStringLiteral("out")));
    const QString target = file(QStringLiteral("out/cards.pdf"));
    const QStringList where{target, QStringLiteral("export")};
    const auto killedAt = &DriverFixture::KilledAt;
    switch (c.step) {
    case ExportStep::WritingTheNote:
        holdReading();
        start({}, where);
        ASSERT_TRUE(waitFor([&] { return writerInside(); })) << driverSaid();
        kill();
        stopReading();
        break;
    case ExportStep::AtTheRename:
        // Its only rename (strace cannot follow a path that does not exist yet).
        start(killedAt(QStringLiteral("rename,renameat,renameat2"), QString(), 1), where);
        ASSERT_TRUE(ended()) << driverSaid();
        break;
    case ExportStep::AtTheFileNote:
    case ExportStep::AtTheMarksCommit:
        // The journal goes at each commit: the note's first, its file's
        // second, the marks' third.
        start(killedAt(QStringLiteral("unlink,unlinkat"), file(QStringLiteral("Velmar.accdb-journal")),
                       c.step == ExportStep::AtTheFileNote ? 2 : 3),
              where);
        ASSERT_TRUE(ended()) << driverSaid();
        break;
    case ExportStep::AfterTheMarks:
        start({}, where);
        ASSERT_TRUE(waitFor([&] { return driver_.canReadLine(); })) << driverSaid();
        EXPECT_TRUE(driver_.readLine().startsWith("done 2 "));
        kill();
        break;
    }
    EXPECT_FALSE(driver_.readAllStandardOutput().contains("done")) << "it was not killed where meant";

    const printing::Settled settled = settle();
    EXPECT_EQ(settled.open, 0);
    EXPECT_TRUE(committedJobName().isEmpty());
    EXPECT_EQ(QFile::exists(target), c.published);
    // Only a copy killed before its note was committed leaves its private
    // file, empty; the next export there removes it.
    QStringList left = QDir(file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left.removeAll(QStringLiteral("cards.pdf")), c.published ? 1 : 0);
    EXPECT_EQ(left.size(), c.step == ExportStep::WritingTheNote ? 1 : 0) << left.join(QLatin1Char(' ')).toStdString();
    for (const QString& name : left) EXPECT_EQ(QFileInfo(file(QStringLiteral("out/") + name)).size(), 0);
    std::set<qint64> inFile;
    if (c.published) {
        const QString text = PdfText(target);
        for (qint64 n = 1; n <= 30; ++n)
            if (text.contains(PinOf(QStringLiteral("B1"), n))) inFile.insert(n);
    }
    EXPECT_EQ(inFile, c.published ? AllThirty() : std::set<qint64>());
    EXPECT_EQ(recorded(), inFile);
    EXPECT_EQ(offered(), c.published ? std::set<qint64>() : AllThirty());
    if (c.published) return;

    // What was offered again is exported whole by the next run.
    const printing::PreparedRun next = printing::PreparePrintRun(db(), PrintAllOnTen(30), QStringLiteral("MTN"));
    ASSERT_FALSE(next.refusal);
    ExportFromPreview exporter(file(QStringLiteral("out/next.pdf")));
    SetInteraction(&exporter);
    OutputWindow out(next.run, next.printMode, db(), QStringLiteral("Ko-Vren"));
    out.Proceed();
    SetInteraction(&ui);
    EXPECT_EQ(out.outcome(), OutputWindow::Outcome::Recorded);
    EXPECT_EQ(QDir(file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("next.pdf")});
    EXPECT_EQ(recorded(), AllThirty());
}

// A copy of the program settling an export that never took its name, killed
// as its private file goes: the file goes before the release counts (its
// writer could still give it its name otherwise), so its vouchers stay held,
// and the next settling releases them and removes the file: no PINs stay on
// disk.
TEST_F(DriverFixture, AReleaseKilledBeforeItsFileWentLeavesNoPinsOnDisk)
{
    QDir().mkpath(file(QStringLiteral("out")));
    RunExit exit;
    exit.how = PreviewOutcome::Exported;
    exit.target = file(QStringLiteral("out/cards.pdf"));
    exit.staging = file(QStringLiteral("out/.larkvane-Killed.part"));
    writeFile(QStringLiteral("out/.larkvane-Killed.part"), PinOf(QStringLiteral("B1"), 1).toUtf8());
    std::vector<printing::VoucherKey> thirty;
    for (qint64 n = 1; n <= 30; ++n) thirty.push_back({QStringLiteral("MTN"), QStringLiteral("B1"), n});
    printing::WriteDownRun(db(), RunKind::Print, AsShown(db(), thirty), QStringLiteral("Ko-Vren"),
                           QStringLiteral("MTN run #1"), exit);
    db().exec(QStringLiteral("UPDATE PendingRun SET lease = -1"));  // the copy that exported has ended

    start(KilledAt(QStringLiteral("unlink,unlinkat"), exit.staging, 1),
          {QStringLiteral("-"), QStringLiteral("settle")});
    ASSERT_TRUE(ended()) << driverSaid();
    EXPECT_FALSE(driver_.readAllStandardOutput().contains("done")) << "it was not killed where meant";
    EXPECT_TRUE(QFile::exists(exit.staging));
    EXPECT_TRUE(offered().empty());

    const printing::Settled settled = printing::SettleOpenRuns(db());
    EXPECT_EQ(settled.open, 0);
    EXPECT_EQ(settled.released, 1);
    EXPECT_FALSE(QFile::exists(exit.staging));
    EXPECT_TRUE(db().query(QStringLiteral("SELECT 1 FROM PendingRun")).empty());
    EXPECT_EQ(offered(), AllThirty());
}

// Another install (its own program folder and database) exports into the
// folder while a copy of the program is writing its export there: the
// copy's private file is left alone, and its run goes on to its file.
TEST_F(DriverFixture, AnotherInstallExportingIntoTheFolderLeavesALiveRunsFileAlone)
{
    QDir().mkpath(file(QStringLiteral("out")));
    const QString target = file(QStringLiteral("out/cards.pdf"));
    holdReading();
    start({}, {target, QStringLiteral("export")});
    ASSERT_TRUE(waitFor([&] { return writerInside(); })) << driverSaid();
    const QStringList live =
        QDir(file(QStringLiteral("out"))).entryList({QStringLiteral(".larkvane-*.part")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(live.size(), 1);

    QTemporaryDir otherInstall;
    const auto theirs = OpenAnotherInstall(otherInstall.path());
    ASSERT_TRUE(theirs);
    LoadBatch(*theirs, QStringLiteral("GLO"), QStringLiteral("G1"), 1, 10);
    const printing::PreparedRun run = printing::PreparePrintRun(*theirs, PrintAllOnTen(10), QStringLiteral("GLO"));
    ASSERT_FALSE(run.refusal);
    ExportFromPreview exporter(file(QStringLiteral("out/theirs.pdf")));
    SetInteraction(&exporter);
    OutputWindow out(run.run, run.printMode, *theirs, QStringLiteral("ZAV"));
    out.Proceed();
    SetInteraction(&ui);
    EXPECT_EQ(out.outcome(), OutputWindow::Outcome::Recorded);
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("out/") + live.front())));

    stopReading();
    ASSERT_TRUE(waitFor([&] { return driver_.canReadLine(); })) << driverSaid();
    EXPECT_TRUE(driver_.readLine().startsWith("done 2 "));
    EXPECT_EQ(recorded(), AllThirty());
    EXPECT_EQ(QDir(file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("cards.pdf"), QStringLiteral("theirs.pdf")}));
}

INSTANTIATE_TEST_SUITE_P(Steps, ExportKill,
                         ::testing::Values(ExportCase{"WritingTheNote", ExportStep::WritingTheNote, false},
                                           ExportCase{"AtTheFileNote", ExportStep::AtTheFileNote, false},
                                           ExportCase{"AtTheRename", ExportStep::AtTheRename, false},
                                           ExportCase{"AtTheMarksCommit", ExportStep::AtTheMarksCommit, true},
                                           ExportCase{"AfterTheMarks", ExportStep::AfterTheMarks, true}),
                         [](const ::testing::TestParamInfo<ExportCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Steps, HandoffKill,
    ::testing::Values(KillCase{"PrintWritingTheNote", RunKind::Print, Step::WritingTheNote, false},
                      KillCase{"PrintBeforeTheJob", RunKind::Print, Step::BeforeTheJob, false},
                      KillCase{"PrintWhileRenewingItsLease", RunKind::Print, Step::WhileRenewingItsLease, false},
                      KillCase{"PrintJobWithoutItsNumber", RunKind::Print, Step::JobWithoutItsNumber, false},
                      KillCase{"PrintConfirmedStillHeld", RunKind::Print, Step::ConfirmedStillHeld, true},
                      KillCase{"PrintBeforeTheMarks", RunKind::Print, Step::BeforeTheMarks, true},
                      KillCase{"PrintAfterTheMarks", RunKind::Print, Step::AfterTheMarks, true},
                      KillCase{"ReprintWritingTheNote", RunKind::Reprint, Step::WritingTheNote, false},
                      KillCase{"ReprintBeforeTheJob", RunKind::Reprint, Step::BeforeTheJob, false},
                      KillCase{"ReprintJobWithoutItsNumber", RunKind::Reprint, Step::JobWithoutItsNumber, false},
                      KillCase{"ReprintConfirmedStillHeld", RunKind::Reprint, Step::ConfirmedStillHeld, true},
                      KillCase{"ReprintBeforeTheMarks", RunKind::Reprint, Step::BeforeTheMarks, true},
                      KillCase{"ReprintAfterTheMarks", RunKind::Reprint, Step::AfterTheMarks, true}),
    [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lv::test
