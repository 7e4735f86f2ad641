// A copy of the program killed with SIGKILL at each step of a run's way to
// the print system, then the next start's settling: every voucher is either
// recorded and on paper (in a job the print system holds), or unrecorded and
// in no job, never both and never neither.
#include "CardFixtures.h"
#include "CupsProxy.h"
#include "CupsServer.h"
#include "VoucherFixture.h"
#include "support/ProgramFixture.h"
#include "support/VoucherRows.h"

#include "platform/Settings.h"
#include "platform/print/PrintSystem.h"
#include "printing/Form3.h"
#include "printing/FrmOut.h"
#include "printing/PendingRuns.h"
#include "printing/PrintRun.h"
#include "printing/RunPreview.h"
#include "printing/PrintChecks.h"
#include "printing/PrintHandover.h"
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
#include <functional>
#include <set>

namespace lv::test {
namespace {

using printing::RunKind;

// Where the copy of the program is when it is killed.
enum class Step {
    WritingTheNote,       // its note written but not committed (the commit waits for a reader)
    BeforeTheJob,         // the note committed, the job on its way but held back from the print system
    JobWithoutItsNumber,  // the print system took the job, its answer held back
    BeforeTheMarks,       // the job number came, the marks written but not committed
    AfterTheMarks,        // the run recorded
};

struct KillCase {
    const char* name;
    RunKind kind;
    Step step;
    bool onPaper;  // a job of the run exists afterwards
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

constexpr int kWait = 30000;

// A program folder with 30 MTN vouchers (printed already for a re-print run),
// a queue, and a socket between the copy of the program and the print server.
class DriverFixture : public ProgramFixture {
protected:
    void SetUp() override { SetUpFor(RunKind::Print); }
    void SetUpFor(RunKind kind)
    {
        kind_ = kind;
        ProgramFixture::SetUp();
        ASSERT_TRUE(TestPrintServer().running()) << TestPrintServer().error().toStdString();
        queue_ = QueueOfThisTest();
        ASSERT_FALSE(queue_.isEmpty());
        LoadBatch(db(), QStringLiteral("MTN"), QStringLiteral("B1"), 1, 30);
        if (kind_ == RunKind::Reprint) {
            std::vector<printing::VoucherKey> all;
            for (qint64 n = 1; n <= 30; ++n) all.push_back({QStringLiteral("MTN"), QStringLiteral("B1"), n});
            printing::MarkVouchersPrinted(db(), all, QStringLiteral("ZAV"));
        }
        proxy_ = std::make_unique<CupsProxy>(file(QStringLiteral("cups.sock")),
                                             QString::fromLocal8Bit(qgetenv("CUPS_SERVER")));
        ASSERT_TRUE(proxy_->listening());
        probe_ = Database::Open(file(QStringLiteral("Velmar.accdb")), Settings::DatabasePassword());
        probe_->setBusyTimeout(0);
    }
    void TearDown() override
    {
        if (driver_.state() != QProcess::NotRunning) {
            driver_.kill();
            driver_.waitForFinished();
        }
        proxy_.reset();
        probe_.reset();
        ProgramFixture::TearDown();
    }

    void startDriver()
    {
        start({}, {queue_, kind_ == RunKind::Reprint ? QStringLiteral("reprint") : QStringLiteral("print")});
    }
    // The copy of the program, under `wrapper` when one is given, with
    // <folder> <where> <mode> Ko-Vren <busy ms>.
    void start(const QStringList& wrapper, const QStringList& whereAndMode)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), proxy_->path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        driver_.setProcessEnvironment(env);
        QStringList args = wrapper;
        args << QStringLiteral(HANDOFF_DRIVER) << folder() << whereAndMode << QStringLiteral("Ko-Vren")
             << QString::number(kWait * 2);
        driver_.start(args.takeFirst(), args);
        ASSERT_TRUE(driver_.waitForStarted());
    }
    // Waits while the copy of the program runs; false when it ended or time ran out.
    bool waitFor(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor([&] { return condition() || driver_.state() == QProcess::NotRunning; }, kWait) &&
               driver_.state() != QProcess::NotRunning;
    }
    // Waits for the copy of the program to end by itself (the print
    // system's socket is served meanwhile).
    bool ended()
    {
        return QTest::qWaitFor([&] { return driver_.state() == QProcess::NotRunning; }, kWait);
    }
    std::string driverSaid()
    {
        return (driver_.readAllStandardOutput() + driver_.readAllStandardError()).toStdString();
    }
    void kill()
    {
        driver_.kill();
        driver_.waitForFinished();  // reaped: the note's owner no longer runs
        proxy_->dropAll();
    }

    // strace around the copy of the program, killing it at the n-th call of
    // `calls` (on `path` only, when one is given), before the call takes effect.
    static QStringList KilledAt(const QString& calls, const QString& path, int n)
    {
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        EXPECT_FALSE(strace.isEmpty()) << "strace is not installed (scripts/deps installs it)";
        QStringList args{strace, QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                         QStringLiteral("/dev/null")};
        if (!path.isEmpty()) args << QStringLiteral("-P") << path;
        return args << QStringLiteral("-e") << QStringLiteral("trace=") + calls << QStringLiteral("-e")
                    << QStringLiteral("inject=%1:error=EIO:signal=SIGKILL:when=%2").arg(calls).arg(n);
    }

    // Another copy of the program reading: a writer's commit waits for it.
    void holdReading()
    {
        otherCopy().execScript(QStringLiteral("BEGIN"));
        otherCopy().query(QStringLiteral("SELECT count(*) FROM LoadedPin"));
    }
    void stopReading() { otherCopy().execScript(QStringLiteral("COMMIT")); }
    // Whether someone is inside a write transaction.
    bool writerInside()
    {
        try {
            probe_->execScript(QStringLiteral("BEGIN IMMEDIATE"));
            probe_->execScript(QStringLiteral("ROLLBACK"));
            return false;
        } catch (const DbError& e) {
            return e.busy();
        }
    }
    QString committedJobName()
    {
        const ResultSet note = db().query(QStringLiteral("SELECT jobname FROM PendingRun"));
        return note.empty() ? QString() : note.text(0, QStringLiteral("jobname"));
    }

    // The running numbers the run recorded: marked printed by Ko-Vren, or
    // stamped with Ko-Vren as re-printer.
    std::set<qint64> recorded()
    {
        std::set<qint64> numbers;
        const bool reprint = kind_ == RunKind::Reprint;
        const ResultSet rows = db().query(
            reprint ? QStringLiteral("SELECT counta, counta1, rprintedby AS a, RPrintedby1 AS b FROM LoadedPin")
                    : QStringLiteral("SELECT counta, counta1, printedby AS a, printedby1 AS b FROM LoadedPin"));
        for (int r = 0; r < rows.size(); ++r) {
            if (rows.text(r, QStringLiteral("a")) == QLatin1String("Ko-Vren"))
                numbers.insert(rows.integer(r, QStringLiteral("counta")));
            if (rows.text(r, QStringLiteral("b")) == QLatin1String("Ko-Vren") &&
                rows.integer(r, QStringLiteral("counta1")) > 0)
                numbers.insert(rows.integer(r, QStringLiteral("counta1")));
        }
        if (!reprint) {
            // Every table agrees.
            for (const char* table : {"LoadedPin_Suppl", "LoadedPin_Suppl_2"}) {
                const QList<qint64> printed = PrintedNumbers(db(), QString::fromLatin1(table), QStringLiteral("B1"));
                EXPECT_EQ(std::set<qint64>(printed.begin(), printed.end()), numbers) << table;
            }
        }
        return numbers;
    }
    // The running numbers on paper: each PIN found in the documents of the
    // jobs on this test's queue, which must hold it once at most.
    std::set<qint64> onPaper(int& jobs)
    {
        jobs = 0;
        QString text;
        for (const int id : TestPrintServer().jobs()) {
            if (!TestPrintServer()
                     .jobAttributes(id)
                     .value(QStringLiteral("job-printer-uri"))
                     .endsWith(QLatin1Char('/') + queue_))
                continue;
            ++jobs;
            text += PdfText(TestPrintServer().jobDocument(id));
        }
        std::set<qint64> numbers;
        for (qint64 n = 1; n <= 30; ++n) {
            const qsizetype times = text.count(PinOf(QStringLiteral("B1"), n));
            EXPECT_LE(times, 1) << "voucher " << n << " went out twice";
            if (times) numbers.insert(n);
        }
        return numbers;
    }

    // What the printing window would offer now.
    std::set<qint64> offered()
    {
        printing::SelectionRequest request;
        request.table = MainVoucherTable();
        request.network = QStringLiteral("MTN");
        std::set<qint64> numbers;
        for (const auto& v : printing::RunVouchers(printing::SelectRunRows(db(), request))) numbers.insert(v.number);
        return numbers;
    }
    static std::set<qint64> AllThirty()
    {
        std::set<qint64> all;
        for (qint64 n = 1; n <= 30; ++n) all.insert(n);
        return all;
    }

    RunKind kind_ = RunKind::Print;
    QString queue_;
    QProcess driver_;
    std::unique_ptr<CupsProxy> proxy_;
    std::shared_ptr<Database> probe_;
};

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
        // Only the run's own request is still to come.
        if (c.step == Step::BeforeTheJob) proxy_->holdRequests(true);
        if (c.step == Step::JobWithoutItsNumber || c.step == Step::BeforeTheMarks) proxy_->holdAnswers(true);
        stopReading();
        QString jobName;
        ASSERT_TRUE(waitFor([&] { return !(jobName = committedJobName()).isEmpty(); })) << driverSaid();
        switch (c.step) {
        case Step::BeforeTheJob:
            ASSERT_TRUE(waitFor([&] { return proxy_->heldRequestBytes() > 0; })) << driverSaid();
            break;
        case Step::JobWithoutItsNumber:
            ASSERT_TRUE(waitFor([&] { return !print::FindJobs(jobName).jobIds.isEmpty(); })) << driverSaid();
            break;
        case Step::BeforeTheMarks:
            // The job is made (its answer held back) once the run was claimed;
            // only the marks are still to come.
            ASSERT_TRUE(waitFor([&] { return !print::FindJobs(jobName).jobIds.isEmpty(); })) << driverSaid();
            holdReading();
            proxy_->holdAnswers(false);
            ASSERT_TRUE(waitFor([&] { return writerInside(); })) << driverSaid();
            EXPECT_EQ(print::FindJobs(jobName).jobIds.size(), 1);
            break;
        case Step::AfterTheMarks:
            ASSERT_TRUE(waitFor([&] { return driver_.canReadLine(); })) << driverSaid();
            EXPECT_TRUE(driver_.readLine().startsWith("done 2 ")) << "not recorded";
            break;
        case Step::WritingTheNote:
            break;
        }
        kill();
        if (c.step == Step::BeforeTheMarks) stopReading();
    }

    // Until it is settled, a run that may be on its way is not offered again.
    if (c.kind == RunKind::Print && !committedJobName().isEmpty()) {
        EXPECT_TRUE(offered().empty());
        EXPECT_EQ(printing::CountPrintStock(db(), QStringLiteral("MTN")).unprinted, 0);
    }

    // The next start. A run whose job the print system does not know may
    // have been cleared from its list: the operator, who saw nothing come
    // out, is asked.
    int asked = 0;
    const printing::Settled settled = printing::SettleOpenRuns(db(), [&](const auto&, const printing::Finding& f) {
        ++asked;
        EXPECT_EQ(f.what, printing::Found::NoJob);
        return printing::Answer::DidNotComeOut;
    });
    EXPECT_EQ(asked, c.step == Step::BeforeTheJob ? 1 : 0);
    EXPECT_EQ(settled.open, 0);
    EXPECT_TRUE(committedJobName().isEmpty());
    EXPECT_EQ(settled.recorded, c.onPaper && c.step != Step::AfterTheMarks ? 1 : 0);
    EXPECT_EQ(settled.released, c.step == Step::BeforeTheJob ? 1 : 0);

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

    const printing::Settled settled = printing::SettleOpenRuns(db());
    EXPECT_EQ(settled.open, 1);
    EXPECT_FALSE(committedJobName().isEmpty());
    Form3 window(session());
    window.Label9->setText(QStringLiteral("MTN"));
    window.show();
    QCoreApplication::processEvents();  // its first activation settles and counts
    EXPECT_EQ(window.Text3->text(), QStringLiteral("0"));
    // Held, not printed: nothing is said to be printed that is not.
    EXPECT_EQ(ui.texts(), QStringList{printing::AllPrintedOrHeldText(30)});
    EXPECT_TRUE(offered().empty());
    EXPECT_TRUE(recorded().empty());
    // A run this copy showed before the other wrote its own down sends nothing.
    report::ReportRun same;
    same.rows = db().query(QStringLiteral("SELECT * FROM LoadedPin ORDER BY counta"));
    FrmOut out(same, kPrintModeAll, db(), QStringLiteral("ZAV"));
    ui.PreviewThen(PreviewOutcome::Printed);
    out.Proceed();
    EXPECT_EQ(out.outcome(), FrmOut::Outcome::NotPrinted);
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
    PreviewOutcome PreviewReport(const report::ReportRun& run, const RunHandoff& handoff, QWidget* parent) override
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

    const printing::Settled settled = printing::SettleOpenRuns(db());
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
    FrmOut out(next.run, next.printMode, db(), QStringLiteral("Ko-Vren"));
    out.Proceed();
    SetInteraction(&ui);
    EXPECT_EQ(out.outcome(), FrmOut::Outcome::Recorded);
    EXPECT_EQ(QDir(file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("next.pdf")});
    EXPECT_EQ(recorded(), AllThirty());
}

// A copy of the program settling an export that never took its name, killed
// after the release was committed and before its private file went: its
// vouchers are offered again, and the next settling removes the file, so no
// PINs stay on disk.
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
    db().exec(QStringLiteral("UPDATE PendingRun SET owner = ''"));  // the copy that exported has gone

    start(KilledAt(QStringLiteral("unlink,unlinkat"), exit.staging, 1),
          {QStringLiteral("-"), QStringLiteral("settle")});
    ASSERT_TRUE(ended()) << driverSaid();
    EXPECT_FALSE(driver_.readAllStandardOutput().contains("done")) << "it was not killed where meant";
    EXPECT_TRUE(QFile::exists(exit.staging));
    EXPECT_EQ(offered(), AllThirty());

    const printing::Settled settled = printing::SettleOpenRuns(db());
    EXPECT_EQ(settled.open, 0);
    EXPECT_TRUE(settled.told.isEmpty());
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
    FrmOut out(run.run, run.printMode, *theirs, QStringLiteral("ZAV"));
    out.Proceed();
    SetInteraction(&ui);
    EXPECT_EQ(out.outcome(), FrmOut::Outcome::Recorded);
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
                      KillCase{"PrintJobWithoutItsNumber", RunKind::Print, Step::JobWithoutItsNumber, true},
                      KillCase{"PrintBeforeTheMarks", RunKind::Print, Step::BeforeTheMarks, true},
                      KillCase{"PrintAfterTheMarks", RunKind::Print, Step::AfterTheMarks, true},
                      KillCase{"ReprintWritingTheNote", RunKind::Reprint, Step::WritingTheNote, false},
                      KillCase{"ReprintBeforeTheJob", RunKind::Reprint, Step::BeforeTheJob, false},
                      KillCase{"ReprintJobWithoutItsNumber", RunKind::Reprint, Step::JobWithoutItsNumber, true},
                      KillCase{"ReprintBeforeTheMarks", RunKind::Reprint, Step::BeforeTheMarks, true},
                      KillCase{"ReprintAfterTheMarks", RunKind::Reprint, Step::AfterTheMarks, true}),
    [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lv::test
