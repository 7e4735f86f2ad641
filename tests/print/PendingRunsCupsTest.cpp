// Runs written down before they go to the print server of the test's own:
// settling asks the print system for the run's job by its name, and a run
// that cannot be written down never reaches it.
#include "CardFixtures.h"
#include "CupsServer.h"
#include "VoucherFixture.h"
#include "support/ProgramFixture.h"

#include "platform/print/PrintSystem.h"
#include "printing/RunPreview.h"
#include "printing/PrintWindow.h"
#include "printing/OutputWindow.h"
#include "printing/LayoutPreparation.h"
#include "printing/PendingRuns.h"
#include "printing/PrintChecks.h"
#include "printing/PrintModes.h"
#include "printing/PrintSelection.h"
#include "printing/RunSettling.h"
#include "printing/VoucherMarking.h"
#include "support/VoucherRows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cups/cups.h>
#include <functional>
#include <set>

namespace lv::test {
namespace {

using namespace printing;

std::vector<VoucherKey> Thirty()
{
    std::vector<VoucherKey> v;
    for (qint64 n = 1; n <= 30; ++n) v.push_back({QStringLiteral("MTN"), QStringLiteral("B1"), n});
    return v;
}

// Prints from the real preview on the test's queue, as the operator would.
class PrintFromPreview : public ScriptedInteraction {
public:
    QString queue;
    int jobId = 0;
    PreviewOutcome PreviewReport(const report::ReportRun& run, const RunExitRecord& handoff, QWidget* parent) override
    {
        printing::RunPreview preview(run, parent, handoff);
        preview.printOn({queue, QPageSize(QPageSize::A4)});
        jobId = preview.jobId();
        return preview.outcome();
    }
};

class RunsThroughCups : public ProgramFixture {
public:
    static CupsServer& server() { return TestPrintServer(); }
    QString queue() const { return queue_; }
    QString jobState(int job) { return server().jobAttributes(job).value(QStringLiteral("job-state")); }
    // Puts a job of that name in the print system as another program would.
    int submit(const QString& jobName, const std::vector<std::pair<const char*, const char*>>& options = {})
    {
        cups_option_t* list = nullptr;
        int count = 0;
        for (const auto& [name, value] : options) count = cupsAddOption(name, value, count, &list);
        const int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue_.toUtf8().constData(),
                                      QFile::encodeName(pdf_).constData(), jobName.toUtf8().constData(), count, list);
        cupsFreeOptions(count, list);
        return id;
    }

protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(server().running()) << server().error().toStdString();
        queue_ = QueueOfThisTest();
        ASSERT_FALSE(queue_.isEmpty());
        preview_.queue = queue_;
        SetInteraction(&preview_);
        LoadBatch(db(), QStringLiteral("MTN"), QStringLiteral("B1"), 1, 30);
        pdf_ = file(QStringLiteral("cards.pdf"));
        report::ReportRun cards = handOver();
        ASSERT_TRUE(WriteCardsPdf(cards, pdf_));
    }
    void TearDown() override
    {
        SetInteraction(&ui);
        ProgramFixture::TearDown();
    }
    // The 10-a-page run of every voucher, as the printing window hands it over.
    report::ReportRun handOver()
    {
        CardPreparation prep =
            PrepareCards(QStringLiteral("Plain Paper (10/page)"), false, QStringLiteral("MTN"), ReadCompanyLine(db()));
        prep.layout.caption = QStringLiteral("MTN Vouchers @ N100.00 - 30 units.");
        return {std::move(prep.layout), db().query(QStringLiteral("SELECT * FROM LoadedPin ORDER BY counta"))};
    }
    WrittenRun note(RunKind kind, const QString& jobName)
    {
        RunExit exit;
        exit.target = queue_;
        return WriteDownRun(db(), kind, AsShown(db(), Thirty()), QStringLiteral("Ko-Vren"), jobName, exit);
    }
    // Jobs on this test's queue.
    QList<int> queueJobs() { return server().jobsOn(queue_); }
    // The vouchers of LoadedPin whose printer (or re-printer) is `user`.
    std::set<qint64> by(const QString& user, bool reprinter = false)
    {
        std::set<qint64> n;
        const ResultSet rows = db().query(
            reprinter ? QStringLiteral("SELECT counta, counta1, rprintedby AS a, RPrintedby1 AS b FROM LoadedPin")
                      : QStringLiteral("SELECT counta, counta1, printedby AS a, printedby1 AS b FROM LoadedPin"));
        for (int r = 0; r < rows.size(); ++r) {
            if (rows.text(r, QStringLiteral("a")) == user) n.insert(rows.integer(r, QStringLiteral("counta")));
            if (rows.text(r, QStringLiteral("b")) == user) n.insert(rows.integer(r, QStringLiteral("counta1")));
        }
        return n;
    }
    static std::set<qint64> AllThirty()
    {
        std::set<qint64> all;
        for (qint64 n = 1; n <= 30; ++n) all.insert(n);
        return all;
    }
    int notes() { return int(db().query(QStringLiteral("SELECT count(*) AS n FROM PendingRun")).integer(0, "n")); }

    QString queue_;
    QString pdf_;
    PrintFromPreview preview_;
    ScriptedInteraction& ui = preview_;
};

struct JobCase {
    const char* name;
    // Puts the run's job (or another) in the print system; `jobName` is the run's.
    std::function<void(RunsThroughCups&, const QString& jobName)> make;
    bool found;         // recorded: the print system holds the job, waiting, held or done
    const char* asked;  // otherwise the operator is asked, told this
};

void PrintTo(const JobCase& c, std::ostream* os) { *os << c.name; }

class SettlingAsksThePrintSystem : public RunsThroughCups, public ::testing::WithParamInterface<JobCase> {};

// A run the print system holds a job of (printed, held, waiting) is on paper
// or may yet be: recorded, and said. Of one whose job was cancelled, or that
// the print system knows no job of by that exact name (it never got there, or
// its list of jobs was cleared), nothing can be known: the operator is asked,
// and until then its vouchers stay held.
TEST_P(SettlingAsksThePrintSystem, RecordsTheRunWhenItsJobIsThereAndAsksOtherwise)
{
    const JobCase& c = GetParam();
    const QString jobName = UniqueJobName(QStringLiteral("MTN Vouchers @ N100.00 - 30 units."));
    note(RunKind::Print, jobName);
    c.make(*this, jobName);

    QStringList asked;
    const Settled settled = SettleOpenRuns(db(), [&](const OpenNote& n, const Finding& f) {
        asked << FindingText(n, f);
        return Answer::Later;
    });
    EXPECT_EQ(settled.recorded, c.found ? 1 : 0);
    EXPECT_EQ(settled.released, 0);
    EXPECT_EQ(settled.open, c.found ? 0 : 1);
    EXPECT_EQ(notes(), c.found ? 0 : 1);
    if (c.found) {
        EXPECT_TRUE(asked.isEmpty());
        ASSERT_EQ(settled.told.size(), 1);
        EXPECT_TRUE(settled.told.front().startsWith(
            QStringLiteral("Recorded as printed: MTN batch B1, vouchers 1 to 30 (30 cards), printed by Ko-Vren")))
            << settled.told.front().toStdString();
    } else {
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked.front().startsWith(QString::fromUtf8(c.asked))) << asked.front().toStdString();
        EXPECT_EQ(CountPrintStock(db(), QStringLiteral("MTN")).unprinted, 0);
    }
    EXPECT_EQ(by(QStringLiteral("Ko-Vren")), c.found ? AllThirty() : std::set<qint64>());
    for (const VoucherTable& t : VoucherTables())
        EXPECT_EQ(PrintedNumbers(db(), t.name, QStringLiteral("B1")).size(), c.found ? 30 : 0) << t.name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, SettlingAsksThePrintSystem,
    ::testing::Values(
        JobCase{"Printed",
                [](RunsThroughCups& s, const QString& name) {
                    const int job = s.submit(name);
                    ASSERT_GT(job, 0);
                    ASSERT_TRUE(QTest::qWaitFor([&] { return s.jobState(job) == QLatin1String("completed"); }, 30000));
                },
                true, ""},
        JobCase{"HeldUntilReleased",
                [](RunsThroughCups& s, const QString& name) {
                    const int job = s.submit(name, {{"job-hold-until", "indefinite"}});
                    ASSERT_GT(job, 0);
                    EXPECT_EQ(s.jobState(job), QStringLiteral("pending-held"));
                },
                true, ""},
        JobCase{"WaitingOnAStoppedPrinter",
                [](RunsThroughCups& s, const QString& name) {
                    ASSERT_TRUE(s.server().stop(s.queue(), QStringLiteral("paper jam")));
                    ASSERT_GT(s.submit(name), 0);
                },
                true, ""},
        JobCase{"CancelledAtThePrinter",
                [](RunsThroughCups& s, const QString& name) {
                    const int job = s.submit(name, {{"job-hold-until", "indefinite"}});
                    ASSERT_GT(job, 0);
                    ASSERT_EQ(cupsCancelJob2(CUPS_HTTP_DEFAULT, s.queue().toUtf8().constData(), job, 0), IPP_STATUS_OK);
                },
                false, "the print system has it as job"},
        JobCase{"CancelledAndPurged",
                [](RunsThroughCups& s, const QString& name) {
                    const int job = s.submit(name, {{"job-hold-until", "indefinite"}});
                    ASSERT_GT(job, 0);
                    ASSERT_EQ(cupsCancelJob2(CUPS_HTTP_DEFAULT, s.queue().toUtf8().constData(), job, 1), IPP_STATUS_OK);
                },
                false, "the print system knows no job of it"},
        JobCase{"NoJob", [](RunsThroughCups&, const QString&) {}, false, "the print system knows no job of it"},
        JobCase{"OnlyAnotherRunsJob",
                [](RunsThroughCups& s, const QString&) {
                    ASSERT_GT(s.submit(UniqueJobName(QStringLiteral("MTN Vouchers @ N100.00 - 30 units."))), 0);
                },
                false, "the print system knows no job of it"}),
    [](const ::testing::TestParamInfo<JobCase>& info) { return std::string(info.param.name); });

struct AnswerCase {
    const char* name;
    Answer answer;
    bool recorded;
    bool held;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class OperatorAnswers : public RunsThroughCups, public ::testing::WithParamInterface<AnswerCase> {};

// What the operator answers about a cancelled job is what is recorded: came
// out, recorded as printed; did not, offered again; later, held and asked
// again next time.
TEST_P(OperatorAnswers, AreRecorded)
{
    const AnswerCase& c = GetParam();
    const QString jobName = UniqueJobName(QStringLiteral("MTN Vouchers"));
    note(RunKind::Print, jobName);
    const int job = submit(jobName, {{"job-hold-until", "indefinite"}});
    ASSERT_GT(job, 0);
    ASSERT_EQ(cupsCancelJob2(CUPS_HTTP_DEFAULT, queue().toUtf8().constData(), job, 0), IPP_STATUS_OK);

    const Settled settled = SettleOpenRuns(db(), [&](const OpenNote&, const Finding& f) {
        EXPECT_EQ(f.what, Found::JobCancelled);
        return c.answer;
    });
    EXPECT_EQ(settled.recorded, c.recorded ? 1 : 0);
    EXPECT_EQ(by(QStringLiteral("Ko-Vren")), c.recorded ? AllThirty() : std::set<qint64>());
    EXPECT_EQ(notes(), c.held ? 1 : 0);
    EXPECT_EQ(CountPrintStock(db(), QStringLiteral("MTN")).unprinted, c.recorded || c.held ? 0 : 30);
    if (!c.held) {
        ASSERT_EQ(settled.told.size(), 1);
        EXPECT_TRUE(settled.told.front().contains(QStringLiteral("as you answered")));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, OperatorAnswers,
                         ::testing::Values(AnswerCase{"CameOut", Answer::CameOut, true, false},
                                           AnswerCase{"DidNotComeOut", Answer::DidNotComeOut, false, false},
                                           AnswerCase{"Later", Answer::Later, false, true}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// While the print system cannot be asked, nothing is known: the operator is
// asked, and until answered the run stays held; once the print system can be
// asked again, it says what it knows.
TEST_F(RunsThroughCups, ARunWaitsWhileThePrintSystemCannotBeAsked)
{
    note(RunKind::Print, UniqueJobName(QStringLiteral("MTN Vouchers")));
    const QByteArray server = qgetenv("CUPS_SERVER");
    const QByteArray gone = QFile::encodeName(file(QStringLiteral("no-cups.sock")));
    QList<Found> asked;
    const AskOperator later = [&](const OpenNote&, const Finding& f) {
        asked << f.what;
        return Answer::Later;
    };
    cupsSetServer(gone.constData());
    const Settled away = SettleOpenRuns(db(), later);
    cupsSetServer(server.constData());
    EXPECT_EQ(away.open, 1);
    EXPECT_EQ(notes(), 1);
    EXPECT_EQ(CountPrintStock(db(), QStringLiteral("MTN")).unprinted, 0);

    const Settled back = SettleOpenRuns(db(), later);
    EXPECT_EQ(back.open, 1);
    EXPECT_EQ(asked, (QList<Found>{Found::PrintSystemAway, Found::NoJob}));
}

struct LockCase {
    const char* name;
    RunKind kind;
    const char* inject;  // on the test's connection; empty: another copy holds the write lock
    const char* engine;
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class PrintNotWrittenDown : public RunsThroughCups, public ::testing::WithParamInterface<LockCase> {};

// A run that cannot be written down first is not sent: no job, no note,
// every voucher as it was, and the operator is told with the engine's words.
TEST_P(PrintNotWrittenDown, SendsNothing)
{
    const LockCase& c = GetParam();
    if (c.kind == RunKind::Reprint) MarkVouchersPrinted(db(), Thirty(), QStringLiteral("ZAV"));
    const report::ReportRun run = handOver();
    OutputWindow out(run, kPrintModeAll, db(), QStringLiteral("Ko-Vren"));
    if (c.kind == RunKind::Reprint) out.setReprintMark(kReprintMark);
    if (*c.inject) {
        db().execScript(QString::fromUtf8(c.inject));
    } else {
        otherCopy().execScript(QStringLiteral("BEGIN IMMEDIATE"));
        db().setBusyTimeout(100);  // instead of five seconds
    }
    out.Proceed();
    if (other) other->execScript(QStringLiteral("ROLLBACK"));
    db().execScript(QStringLiteral("PRAGMA query_only = OFF"));

    EXPECT_EQ(out.outcome(), OutputWindow::Outcome::NotPrinted);
    EXPECT_EQ(preview_.jobId, 0);
    EXPECT_TRUE(queueJobs().isEmpty());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text,
              QStringLiteral("The run could not be recorded before printing, so nothing was printed:\r\n") +
                  QString::fromUtf8(c.engine));
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_EQ(notes(), 0);
    EXPECT_TRUE(by(QStringLiteral("Ko-Vren")).empty());
    EXPECT_TRUE(by(QStringLiteral("Ko-Vren"), true).empty());
    EXPECT_EQ(by(QStringLiteral("ZAV")), c.kind == RunKind::Reprint ? AllThirty() : std::set<qint64>());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PrintNotWrittenDown,
    ::testing::Values(LockCase{"PrintWhileAnotherCopyWrites", RunKind::Print, "", "database is locked"},
                      LockCase{"PrintOnAReadOnlyDatabase", RunKind::Print, "PRAGMA query_only = ON",
                               "attempt to write a readonly database"},
                      LockCase{"ReprintWhileAnotherCopyWrites", RunKind::Reprint, "", "database is locked"},
                      LockCase{"ReprintOnAReadOnlyDatabase", RunKind::Reprint, "PRAGMA query_only = ON",
                               "attempt to write a readonly database"}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

// The print system took the job but the marks were refused: the operator is
// told, the run is held back, and the printing window records it when it
// next opens, for its job is there.
TEST_F(RunsThroughCups, ARunWhoseMarksFailedIsRecordedWhenThePrintingWindowOpens)
{
    db().execScript(QStringLiteral(
        "CREATE TRIGGER fail_mark BEFORE UPDATE ON LoadedPin_Suppl BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;"));
    const report::ReportRun run = handOver();
    OutputWindow out(run, kPrintModeAll, db(), QStringLiteral("Ko-Vren"));
    out.Proceed();
    EXPECT_EQ(out.outcome(), OutputWindow::Outcome::RecordFailed);
    ASSERT_GT(preview_.jobId, 0);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.last().text.startsWith(
        QStringLiteral("The run left the program but could not be recorded yet:\r\ndisk I/O error")))
        << ui.last().text.toStdString();
    EXPECT_EQ(notes(), 1);
    EXPECT_TRUE(by(QStringLiteral("Ko-Vren")).empty());
    EXPECT_EQ(CountPrintStock(db(), QStringLiteral("MTN")).unprinted, 0);

    db().execScript(QStringLiteral("DROP TRIGGER fail_mark"));
    PrintWindow window(session());
    window.Label9->setText(QStringLiteral("MTN"));
    window.show();
    QCoreApplication::processEvents();  // its first activation
    EXPECT_EQ(notes(), 0);
    EXPECT_EQ(by(QStringLiteral("Ko-Vren")), AllThirty());
    for (const VoucherTable& t : VoucherTables())
        EXPECT_EQ(PrintedNumbers(db(), t.name, QStringLiteral("B1")).size(), 30) << t.name.toStdString();
    EXPECT_EQ(window.Text3->text(), QStringLiteral("0"));
    // Said, then counted.
    ASSERT_EQ(ui.shown.size(), 3u) << ui.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(ui.shown[1].text.contains(
        QStringLiteral("Recorded as printed: MTN batch B1, vouchers 1 to 30 (30 cards), printed by Ko-Vren")))
        << ui.shown[1].text.toStdString();
    EXPECT_EQ(ui.shown[1].icon, MsgIcon::Information);
    EXPECT_EQ(ui.last().text, kAllPrinted);
}

}  // namespace
}  // namespace lv::test
