// Two copies of the program on one database, as on two computers made from
// one disk image: copy A is a process of its own (handoff_driver) printing
// on its own print server, copy B is this test with another print server.
// They share the machine id (and, on this one computer, the boot). A run is
// left to its copy while its lease moves, whatever its note names; settling
// asks the print system the run was sent to, and names the computer when it
// cannot; a job is let print only once its copy has confirmed the run with
// it, so a copy frozen between its claim and its send never prints what
// another released. Each case ends with a census of the PINs in the jobs
// that printed, on both servers, against the voucher tables.
#include "DriverFixture.h"

#include "platform/ProcessIdentity.h"
#include "printing/PrintWindow.h"
#include "printing/OutputWindow.h"
#include "printing/PrintRun.h"
#include "printing/RunPreview.h"
#include "printing/SettleInWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <csignal>
#include <map>

namespace lv::test {
namespace {

using namespace printing;

const QString kTitle = QStringLiteral("Recharge Cards Printing Window");

// Prints each run from the real preview on this computer's queue.
class PrintHere : public ScriptedInteraction {
public:
    QString queue;
    PreviewOutcome PreviewReport(const report::ReportRun& run, const RunExitRecord& handoff, QWidget* parent) override
    {
        printing::RunPreview preview(run, parent, handoff);
        preview.printOn({queue, QPageSize(QPageSize::A4)});
        return preview.outcome();
    }
};

class TwoComputers : public DriverFixture {
protected:
    void SetUp() override
    {
        SetUpFor(RunKind::Print, OtherComputersPrintServer());
        here_.queue = queue_;
        SetInteraction(&here_);
    }
    void TearDown() override
    {
        if (driver_.state() != QProcess::NotRunning) ::kill(pid_t(driver_.processId()), SIGCONT);
        SetInteraction(&ui);
        DriverFixture::TearDown();
    }

    // A's note, as a computer made from the same disk image writes it: this
    // machine id, with another boot and another computer.
    void fromAnotherComputerOfThisImage()
    {
        const QString machine = ThisComputer().section(QLatin1Char('/'), 0, 0);
        db().exec(QStringLiteral("UPDATE PendingRun SET owner = ?, computer = ?, computername = 'till-1'"),
                  {machine + QStringLiteral("/another-boot/4242/99"),
                   machine + QStringLiteral("/0123456789abcdef0123456789abcdef")});
    }
    // The printing window of B opens (its activation settles, asks, counts),
    // the print servers served meanwhile.
    std::unique_ptr<PrintWindow> openPrintingWindow()
    {
        auto window = std::make_unique<PrintWindow>(session(QStringLiteral("ZAV")));
        window->Label9->setText(QStringLiteral("MTN"));
        window->show();
        QCoreApplication::processEvents();
        return window;
    }
    // B prints the whole batch on its own queue.
    OutputWindow::Outcome printHere()
    {
        const PreparedRun run = PreparePrintRun(db(), PrintAllOnTen(30), QStringLiteral("MTN"));
        if (run.refusal) return OutputWindow::Outcome::NotPrinted;
        OutputWindow out(run.run, run.printMode, db(), QStringLiteral("ZAV"));
        out.Proceed();
        return out.outcome();
    }
    bool asked() const
    {
        return std::any_of(ui.shown.begin(), ui.shown.end(),
                           [](const ShownMessage& m) { return m.buttons != MsgButtons::Ok; });
    }
    // Every PIN of the batch is on paper exactly once over both computers'
    // printed jobs, and the voucher tables say it is printed, by whom it
    // was: `byA` of the batch by A (Ko-Vren), the rest by B (ZAV).
    void census(const std::set<qint64>& byA, const std::set<qint64>& byB)
    {
        QString a, b;
        for (const QString& document : OtherComputersPrintServer().printedDocuments(queue_)) a += PdfText(document);
        for (const QString& document : TestPrintServer().printedDocuments(queue_)) b += PdfText(document);
        std::set<qint64> onA, onB;
        for (qint64 n = 1; n <= 30; ++n) {
            const QString pin = PinOf(QStringLiteral("B1"), n);
            const qsizetype times = a.count(pin) + b.count(pin);
            EXPECT_LE(times, 1) << "voucher " << n << " went out " << times << " times";
            if (a.contains(pin)) onA.insert(n);
            if (b.contains(pin)) onB.insert(n);
        }
        EXPECT_EQ(onA, byA);
        EXPECT_EQ(onB, byB);
        std::set<qint64> printedByA, printedByB;
        const ResultSet rows = db().query(
            QStringLiteral("SELECT counta, counta1, printedby, printedby1, pstatus, pstatus1 FROM LoadedPin"));
        for (int r = 0; r < rows.size(); ++r)
            for (const auto& [n, by, status] :
                 {std::tuple{"counta", "printedby", "pstatus"}, std::tuple{"counta1", "printedby1", "pstatus1"}}) {
                if (rows.text(r, QString::fromLatin1(status)) != QLatin1String("Printed")) continue;
                (rows.text(r, QString::fromLatin1(by)) == QLatin1String("Ko-Vren") ? printedByA : printedByB)
                    .insert(rows.integer(r, QString::fromLatin1(n)));
            }
        EXPECT_EQ(printedByA, byA);
        EXPECT_EQ(printedByB, byB);
        // Every table agrees.
        std::set<qint64> all = byA;
        all.insert(byB.begin(), byB.end());
        for (const char* table : {"LoadedPin_Suppl", "LoadedPin_Suppl_2"}) {
            const QList<qint64> printed = PrintedNumbers(db(), QString::fromLatin1(table), QStringLiteral("B1"));
            EXPECT_EQ(std::set<qint64>(printed.begin(), printed.end()), all) << table;
        }
    }
    // Holds A after its job was let print, its marks waiting for a reader,
    // and kills it there.
    void killBeforeTheMarks()
    {
        // Its questions about the queue pass; what follows its note is held.
        holdReading();
        startDriver();
        ASSERT_TRUE(waitFor([&] { return writerInside(); })) << driverSaid();
        proxy_->holdAnswers(true);
        stopReading();
        QString jobName;
        ASSERT_TRUE(waitFor([&] { return !(jobName = committedJobName()).isEmpty(); })) << driverSaid();
        holdAfterTheConfirm(jobName, true);
        ASSERT_TRUE(waitFor([&] { return jobState(jobName) == QLatin1String("completed"); })) << driverSaid();
        kill();
        stopReading();
    }

    PrintHere here_;
    ScriptedInteraction& ui = here_;
};

std::set<qint64> Thirty()
{
    std::set<qint64> all;
    for (qint64 n = 1; n <= 30; ++n) all.insert(n);
    return all;
}

// A's job is taken by its print server, but its record is refused (the
// database held by another client) and it keeps trying while it runs. B,
// on a computer of the same disk image, opens its printing window: A's run
// is left to A (its lease moves, whatever machine, boot or process its note
// names), B's operator is asked nothing and told why the vouchers are held,
// and B cannot print them. Once the database lets A, A records its run.
TEST_F(TwoComputers, ALiveCopysRunIsLeftToItWhateverItsNoteNames)
{
    db().execScript(
        QStringLiteral("CREATE TRIGGER refuse_marks BEFORE UPDATE ON LoadedPin_Suppl "
                       "BEGIN SELECT RAISE(ABORT, 'database is locked'); END;"));
    startDriver();
    ASSERT_TRUE(waitFor([&] { return said().contains("could not be recorded yet"); })) << driverSaid();
    fromAnotherComputerOfThisImage();

    ui.AnswerNext(MsgResult::No);   // what B's operator would answer: nothing came out here
    ui.AnswerNext(MsgResult::Yes);  // and release it anyway
    const auto window = openPrintingWindow();
    EXPECT_FALSE(asked()) << ui.texts().join(QStringLiteral(" | ")).toStdString();
    ASSERT_GE(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.shown.front().text.contains(
        QStringLiteral("Being printed by another copy of the program (on this computer or another): MTN batch B1, "
                       "vouchers 1 to 30 (30 cards), printed by Ko-Vren")))
        << ui.shown.front().text.toStdString();
    EXPECT_TRUE(ui.shown.front().text.contains(QStringLiteral("of the computer till-1")))
        << ui.shown.front().text.toStdString();
    EXPECT_EQ(window->Text3->text(), QStringLiteral("0"));
    EXPECT_NE(printHere(), OutputWindow::Outcome::Recorded);
    EXPECT_FALSE(committedJobName().isEmpty());

    db().execScript(QStringLiteral("DROP TRIGGER refuse_marks"));
    ASSERT_TRUE(waitFor([&] { return committedJobName().isEmpty(); })) << driverSaid();
    census(Thirty(), {});
}

// A is killed after its print server let its job print and before its
// record. B settles once A's lease has stood still: it asks the print
// server the run was sent to (A's, not its own), finds the job, and
// records the run; nothing is asked, and B's own server has no job of it.
TEST_F(TwoComputers, SettlingAsksThePrintSystemTheRunWasSentTo)
{
    killBeforeTheMarks();
    const auto window = openPrintingWindow();
    EXPECT_FALSE(asked()) << ui.texts().join(QStringLiteral(" | ")).toStdString();
    ASSERT_GE(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.shown.front().text.contains(
        QStringLiteral("Recorded as printed: MTN batch B1, vouchers 1 to 30 (30 cards), printed by Ko-Vren")))
        << ui.shown.front().text.toStdString();
    EXPECT_TRUE(ui.shown.front().text.contains(QStringLiteral("the print system has it as job")));
    EXPECT_TRUE(committedJobName().isEmpty());
    EXPECT_TRUE(TestPrintServer().jobsOn(queue_).isEmpty());
    census(Thirty(), {});
}

// The same, but A's note says it was sent from another computer, whose
// print system cannot be asked from here: B's operator is asked, the
// question names that computer and its printer, "No" keeps the run held
// and so does the release step answered No; once the operator has looked
// at that printer and answers Yes, the run is recorded.
TEST_F(TwoComputers, ARunSentToAnotherComputersPrintSystemNamesItAndStaysHeld)
{
    killBeforeTheMarks();
    fromAnotherComputerOfThisImage();
    ui.AnswerNext(MsgResult::No);  // did these cards come out?
    ui.AnswerNext(MsgResult::No);  // release them anyway?
    {
        const auto window = openPrintingWindow();
        ASSERT_GE(ui.shown.size(), 2u) << ui.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(ui.shown[0].text.contains(
            QStringLiteral(
                "It was sent to the printer %1 of the computer till-1, whose print system cannot be asked from this "
                "computer")
                .arg(queue_)))
            << ui.shown[0].text.toStdString();
        EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("No: they stay held all the same")));
        EXPECT_TRUE(ui.shown[1].text.contains(QStringLiteral("Look for the job named")));
        EXPECT_TRUE(ui.shown[1].text.contains(QStringLiteral("Yes: release it, on your word alone")));
        EXPECT_EQ(window->Text3->text(), QStringLiteral("0"));
        EXPECT_FALSE(committedJobName().isEmpty());
    }
    ui.shown.clear();
    ui.AnswerNext(MsgResult::Yes);  // they came out: the operator saw them at till-1
    const auto window = openPrintingWindow();
    EXPECT_TRUE(committedJobName().isEmpty());
    census(Thirty(), {});
}

// A has claimed its run and its job is on its way (held back on the way to
// its print server). While A lives, B's operator is asked nothing, whatever
// he would answer. Then A freezes (its computer suspended): its lease stands
// still, and B, which cannot see its job, releases the run without a
// question (A's job is sent held and can only print once A confirms the
// run with it) and prints the batch itself. A wakes up, its job reaches its
// server, held; A's confirm is refused, so A cancels its job and prints
// nothing.
TEST_F(TwoComputers, AWriterFrozenBetweenClaimAndSendNeverPrintsWhatAnotherReleased)
{
    holdReading();
    startDriver();
    ASSERT_TRUE(waitFor([&] { return writerInside(); })) << driverSaid();
    proxy_->holdRequests(true);
    stopReading();
    ASSERT_TRUE(waitFor([&] { return !committedJobName().isEmpty() && proxy_->heldRequestBytes() > 0; }))
        << driverSaid();
    ASSERT_TRUE(waitFor([&] {
        return !db().query(QStringLiteral("SELECT 1 FROM PendingRun WHERE claimed IS NOT NULL")).empty();
    })) << driverSaid();
    fromAnotherComputerOfThisImage();

    ui.AnswerNext(MsgResult::No);   // nothing came out here
    ui.AnswerNext(MsgResult::Yes);  // release it anyway
    const auto window = openPrintingWindow();
    EXPECT_FALSE(asked()) << ui.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(window->Text3->text(), QStringLiteral("0"));
    EXPECT_NE(printHere(), OutputWindow::Outcome::Recorded);
    EXPECT_FALSE(committedJobName().isEmpty());

    // A freezes. B's window, still open, looks again (every 30 seconds; more
    // often here): once A's lease has stood still, the run is settled.
    ::kill(pid_t(driver_.processId()), SIGSTOP);
    ui.shown.clear();
    window->findChild<QTimer*>(QStringLiteral("settleAgain"))->setInterval(200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.shown.empty(); }, kWait)) << driverSaid();
    window->findChild<QTimer*>(QStringLiteral("settleAgain"))->setInterval(kSettleAgainMs);
    EXPECT_FALSE(asked()) << ui.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(ui.shown.front().text.contains(
        QStringLiteral("Offered for printing again: MTN batch B1, vouchers 1 to 30 (30 cards), printed by Ko-Vren")))
        << ui.shown.front().text.toStdString();
    EXPECT_TRUE(
        ui.shown.front().text.contains(QStringLiteral("the copy of the program that wrote it never let its "
                                                      "job print")))
        << ui.shown.front().text.toStdString();
    EXPECT_EQ(printHere(), OutputWindow::Outcome::Recorded);

    ::kill(pid_t(driver_.processId()), SIGCONT);
    proxy_->holdRequests(false);
    ASSERT_TRUE(waitFor([&] { return said().contains("done "); })) << driverSaid();
    EXPECT_TRUE(
        said().contains("settled this run before it was sent to the printer: it offered them for printing "
                        "again. So nothing was printed"))
        << driverSaid();
    const QList<int> theirs = OtherComputersPrintServer().jobsOn(queue_);
    ASSERT_EQ(theirs.size(), 1);
    EXPECT_EQ(OtherComputersPrintServer().jobAttributes(theirs.front()).value(QStringLiteral("job-state")),
              QStringLiteral("canceled"));
    // What A's release left behind goes at the next look.
    const Settled tidied = settle();
    EXPECT_EQ(tidied.open, 0);
    EXPECT_TRUE(committedJobName().isEmpty());
    census({}, Thirty());
}

}  // namespace
}  // namespace lv::test
