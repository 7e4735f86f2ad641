// Two copies of the program on one database, another install exporting into
// the same folder, and a print system that hangs, against the print server
// of the test's own: no voucher goes out twice, no file of a live run is
// taken from under it, and no window waits on the print system.
#include "CardFixtures.h"
#include "CupsServer.h"
#include "PausedHandOver.h"
#include "VoucherFixture.h"
#include "support/ProgramFixture.h"
#include "support/VoucherRows.h"

#include "platform/Settings.h"
#include "platform/print/PrintSystem.h"
#include "printing/RunPreview.h"
#include "printing/PrintWindow.h"
#include "printing/OutputWindow.h"
#include "printing/PendingRuns.h"
#include "printing/PrintChecks.h"
#include "printing/PrintRun.h"
#include "printing/PrintSelection.h"
#include "printing/RunSettling.h"
#include "printing/SettleInWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <sys/file.h>

namespace lv::test {
namespace {

using namespace printing;

// Sends each run from the real preview: to the test's queue, or into the
// next file named.
class FromPreview : public ScriptedInteraction {
public:
    QString queue;
    QStringList files;  // the files the next exports go into
    bool closedItself = false;
    // Runs once, in the next run, between writing it down and handing it over.
    std::function<void()> beforeHandOver;
    PreviewOutcome PreviewReport(const report::ReportRun& run, const RunExitRecord& handoff, QWidget* parent) override
    {
        const RunExitRecord paused = PausedBeforeHandOver(handoff, beforeHandOver);
        printing::RunPreview preview(run, parent, paused);
        preview.open();
        if (files.isEmpty())
            preview.printOn({queue, QPageSize(QPageSize::A4)});
        else
            (void)preview.exportPdf(files.takeFirst());
        closedItself = !preview.isVisible();
        return preview.outcome();
    }
};

class TwoCopies : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(TestPrintServer().running()) << TestPrintServer().error().toStdString();
        queue_ = QueueOfThisTest();
        ASSERT_FALSE(queue_.isEmpty());
        preview_.queue = queue_;
        SetInteraction(&preview_);
        LoadBatch(db(), QStringLiteral("AIRTEL"), QStringLiteral("AT1"), 1, 40);
        QDir().mkpath(file(QStringLiteral("out")));
    }
    void TearDown() override
    {
        SetInteraction(&ui);
        ProgramFixture::TearDown();
    }

    // PRINT ALL on 10 a page, as the printing window prepares it on `copy`.
    PreparedRun prepare(Database& copy) { return PreparePrintRun(copy, PrintAllOnTen(40), QStringLiteral("AIRTEL")); }
    QList<int> queueJobs() { return TestPrintServer().jobsOn(queue_); }
    // How many times each of the batch's PINs went out, over every job and file.
    std::map<qint64, int> timesOut(const QStringList& pdfTexts)
    {
        std::map<qint64, int> times;
        for (qint64 n = 1; n <= 40; ++n)
            for (const QString& text : pdfTexts) times[n] += int(text.count(PinOf(QStringLiteral("AT1"), n)));
        return times;
    }
    QStringList outFolder() const { return QDir(file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden); }

    QString queue_;
    FromPreview preview_;
    ScriptedInteraction& ui = preview_;
};

struct OutletCase {
    const char* name;
    bool toFile;
};

void PrintTo(const OutletCase& c, std::ostream* os) { *os << c.name; }

class TwoCopiesOfOneRun : public TwoCopies, public ::testing::WithParamInterface<OutletCase> {};

// Both copies show the same 40 vouchers; the first to send them has them,
// the second is refused in the transaction that would write its run down:
// nothing of it leaves, its preview closes, it reads why, and its window
// counts what is really left.
TEST_P(TwoCopiesOfOneRun, SendTheVouchersOnce)
{
    const bool toFile = GetParam().toFile;
    const PreparedRun first = prepare(db());
    const PreparedRun second = prepare(otherCopy());
    ASSERT_FALSE(first.refusal);
    ASSERT_FALSE(second.refusal);
    ASSERT_EQ(second.vouchers, 40);

    if (toFile) preview_.files = {file(QStringLiteral("out/one.pdf")), file(QStringLiteral("out/two.pdf"))};
    OutputWindow one(first.run, first.printMode, db(), QStringLiteral("ZAV"));
    one.Proceed();
    EXPECT_EQ(one.outcome(), OutputWindow::Outcome::Recorded);
    OutputWindow two(second.run, second.printMode, otherCopy(), QStringLiteral("Ko-Vren"));
    two.Proceed();
    EXPECT_EQ(two.outcome(), OutputWindow::Outcome::NotPrinted);
    EXPECT_TRUE(preview_.closedItself);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, VouchersTaken(RunKind::Print, 40, 40, 0, 0).message());
    EXPECT_TRUE(
        ui.last().text.startsWith(QStringLiteral("Another copy of the program printed or holds some of these "
                                                 "vouchers")));

    QStringList out;
    if (toFile) {
        EXPECT_EQ(outFolder(), QStringList{QStringLiteral("one.pdf")});
        out << PdfText(file(QStringLiteral("out/one.pdf")));
        EXPECT_TRUE(queueJobs().isEmpty());
    } else {
        ASSERT_EQ(queueJobs().size(), 1);
        out << PdfText(TestPrintServer().jobDocument(queueJobs().front()));
    }
    for (const auto& [n, times] : timesOut(out)) EXPECT_EQ(times, 1) << n;
    const ResultSet by = db().query(QStringLiteral(
        "SELECT count(*) AS n FROM LoadedPin WHERE printedby = 'ZAV' AND printedby1 = 'ZAV' AND pstatus1 = 'Printed'"));
    EXPECT_EQ(by.integer(0, QStringLiteral("n")), 20);
    EXPECT_TRUE(db().query(QStringLiteral("SELECT 1 FROM PendingRun")).empty());
    // The second copy's printing window, opening again, counts what is left.
    PrintWindow window(session(QStringLiteral("Ko-Vren")));
    window.Label9->setText(QStringLiteral("AIRTEL"));
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.Text3->text(), QStringLiteral("0"));
    EXPECT_EQ(ui.last().text, kAllPrinted);
}

INSTANTIATE_TEST_SUITE_P(Outlets, TwoCopiesOfOneRun,
                         ::testing::Values(OutletCase{"Printed", false}, OutletCase{"Exported", true}),
                         [](const ::testing::TestParamInfo<OutletCase>& info) { return std::string(info.param.name); });

// One database, two copies: copy A writes its run of the batch down and,
// before it hands it over, copy B settles and prints. A holds the run (its
// lease moves), so B's operator is asked nothing about it, whatever he would
// answer, and B's own run of the batch is refused as held; then A prints
// it. Each PIN goes out once. (Copies on two computers, each with its own
// print system: TwoComputersTest.)
TEST_F(TwoCopies, ARunItsWriterIsHandingOverIsNeitherAskedAboutNorSentTwice)
{
    const PreparedRun first = prepare(db());
    ASSERT_FALSE(first.refusal);
    ui.AnswerNext(MsgResult::No);   // did these cards come out? Nothing yet
    ui.AnswerNext(MsgResult::Yes);  // release it anyway
    std::optional<OutputWindow::Outcome> second;
    preview_.beforeHandOver = [&] {
        const Settled settled = SettleOpenRunsIn(nullptr, otherCopy(), QStringLiteral("Recharge Cards Printing Window"));
        EXPECT_EQ(settled.released, 0);
        EXPECT_EQ(settled.open, 1);
        const PreparedRun batch = prepare(otherCopy());
        if (!batch.refusal) {
            OutputWindow two(batch.run, batch.printMode, otherCopy(), QStringLiteral("Ko-Vren"));
            two.Proceed();
            second = two.outcome();
        }
    };
    OutputWindow one(first.run, first.printMode, db(), QStringLiteral("ZAV"));
    one.Proceed();

    EXPECT_EQ(one.outcome(), OutputWindow::Outcome::Recorded);
    EXPECT_NE(second, OutputWindow::Outcome::Recorded);
    for (const ShownMessage& shown : ui.shown)
        EXPECT_NE(shown.buttons, MsgButtons::YesNoCancel) << "asked: " << shown.text.toStdString();
    const QList<int> jobs = queueJobs();
    ASSERT_EQ(jobs.size(), 1);
    QStringList out;
    for (const QString& document : TestPrintServer().printedDocuments(queue_)) out << PdfText(document);
    for (const auto& [n, times] : timesOut(out)) EXPECT_EQ(times, 1) << n;
    const ResultSet by = db().query(
        QStringLiteral("SELECT count(*) AS n FROM LoadedPin WHERE printedby = 'ZAV' AND printedby1 = 'ZAV' AND "
                       "pstatus1 = 'Printed'"));
    EXPECT_EQ(by.integer(0, QStringLiteral("n")), 20);
    EXPECT_TRUE(db().query(QStringLiteral("SELECT 1 FROM PendingRun")).empty());
}

// Stops the test's print server for as long as it lives.
class PrintSystemHangs {
public:
    PrintSystemHangs() { TestPrintServer().pause(); }
    ~PrintSystemHangs() { TestPrintServer().resume(); }
};

// A print system that hangs is given up on within a few seconds, by every
// question the program asks it.
TEST_F(TwoCopies, AHungPrintSystemIsGivenUpOn)
{
    const PrintSystemHangs hangs;
    QElapsedTimer waited;
    waited.start();
    const print::JobSearch search = print::FindJobs(QStringLiteral("MTN Vouchers #0123456789abcdef"));
    EXPECT_FALSE(search.asked);
    EXPECT_EQ(search.error, QStringLiteral("it did not answer within %1 seconds").arg(print::kAskSeconds));
    const print::QueueState state = print::StateOf(queue_);
    EXPECT_FALSE(state.error.isEmpty());
    // Liveness, not speed: without a bound each question waits for minutes.
    EXPECT_LT(waited.elapsed(), 6 * print::kAskSeconds * 1000);
}

// The printing window opens over a run left open while the print system
// hangs: it keeps painting (its event loop runs) while the print system is
// asked on another thread, then asks the operator, and counts the run's
// vouchers as held.
TEST_F(TwoCopies, APrintingWindowDoesNotWaitOnAHungPrintSystem)
{
    const std::vector<VoucherKey> ten = [] {
        std::vector<VoucherKey> v;
        for (qint64 n = 1; n <= 10; ++n) v.push_back({QStringLiteral("AIRTEL"), QStringLiteral("AT1"), n});
        return v;
    }();
    WriteDownRun(db(), RunKind::Print, AsShown(db(), ten), QStringLiteral("ZAV"),
                 UniqueJobName(QStringLiteral("AIRTEL")), {PreviewOutcome::Printed, queue_, {}, {}, {}, false});
    db().exec(QStringLiteral("UPDATE PendingRun SET lease = -1"));  // the copy that wrote it has ended
    const PrintSystemHangs hangs;
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(100);
    ui.AnswerNext(MsgResult::Cancel);
    PrintWindow window(session());
    window.Label9->setText(QStringLiteral("AIRTEL"));
    window.show();
    QCoreApplication::processEvents();  // its first activation
    EXPECT_GT(ticks, 5);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().buttons, MsgButtons::YesNoCancel);
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("The print system could not be asked about it")))
        << ui.last().text.toStdString();
    EXPECT_EQ(window.Text3->text(), QStringLiteral("30"));
    EXPECT_EQ(CountPrintStock(db(), QStringLiteral("AIRTEL")).held, 10);
    EXPECT_TRUE(window.isEnabled());
}

// A second install (its own program folder and database) exports into a
// folder where runs of another left their private files: one whose maker
// still holds it is left alone; one whose maker is gone is removed, so no
// PINs stay on disk.
TEST_F(TwoCopies, AnExportRemovesOnlyPrivateFilesWhoseMakerHasGone)
{
    const QString live = file(QStringLiteral("out/.larkvane-LiveRn.part"));
    QFile held(live);
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));
    held.write("%PDF- cards with PINs, half written");
    held.flush();
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);  // as its export holds it
    const QString abandoned = file(QStringLiteral("out/.larkvane-Gone01.part"));
    writeFile(QStringLiteral("out/.larkvane-Gone01.part"), "%PDF- cards of a copy killed while exporting");

    // The other install: the same folder, its own database.
    QTemporaryDir otherInstall;
    const auto theirs = OpenAnotherInstall(otherInstall.path());
    ASSERT_TRUE(theirs);
    LoadBatch(*theirs, QStringLiteral("MTN"), QStringLiteral("M1"), 1, 10);
    const PreparedRun run = PreparePrintRun(*theirs, PrintAllOnTen(10), QStringLiteral("MTN"));
    ASSERT_FALSE(run.refusal);
    preview_.files = {file(QStringLiteral("out/theirs.pdf"))};
    OutputWindow out(run.run, run.printMode, *theirs, QStringLiteral("ZAV"));
    out.Proceed();
    EXPECT_EQ(out.outcome(), OutputWindow::Outcome::Recorded);
    EXPECT_TRUE(QFile::exists(live));
    EXPECT_FALSE(QFile::exists(abandoned));
    held.close();
}

}  // namespace
}  // namespace lv::test
