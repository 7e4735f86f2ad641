// Printing as a shop does it, against a print server of the test's own: what
// the job carries, and that exactly the vouchers of an accepted job are marked.
#include "CardFixtures.h"
#include "CupsProxy.h"
#include "CupsServer.h"
#include "VoucherFixture.h"
#include "support/ProgramFixture.h"

#include "platform/Settings.h"
#include "platform/print/PrintSystem.h"
#include "printing/RunPreview.h"
#include "printing/OutputWindow.h"
#include "printing/LayoutPreparation.h"
#include "printing/PrintModes.h"
#include "printing/PrintWindow.h"
#include "printing/PrintSelection.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <cups/cups.h>
#include <functional>
#include <memory>
#include <optional>

namespace lv::test {
namespace {

int count(const QString& text, const QString& word)
{
    return static_cast<int>(text.count(
        QRegularExpression(QStringLiteral("(?<![\\w-])%1(?![\\w-])").arg(QRegularExpression::escape(word)))));
}

QList<qint64> Numbers(qint64 from, qint64 to)
{
    QList<qint64> n;
    for (qint64 i = from; i <= to; ++i) n << i;
    return n;
}

// Opens the real preview where the output window asks for it, and lets the
// test work in it while it is open.
class OpenPreview : public ScriptedInteraction {
public:
    PreviewOutcome PreviewReport(const report::ReportRun& run, const RunExitRecord& handoff, QWidget* parent) override
    {
        printing::RunPreview preview(run, parent, handoff);
        if (whileOpen) whileOpen(preview);
        return preview.outcome();
    }
    std::function<void(printing::RunPreview&)> whileOpen;
};

class PrintThroughCups : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(server().running()) << server().error().toStdString();
        queue_ = QueueOfThisTest();
        ASSERT_FALSE(queue_.isEmpty());
        SetInteraction(&preview_);
        LoadBatch(db(), QStringLiteral("MTN"), QStringLiteral("B1"), 1, 30);
    }
    void TearDown() override
    {
        SetInteraction(&ui);
        ProgramFixture::TearDown();
    }
    static CupsServer& server() { return TestPrintServer(); }

    // A 10-a-page run of the rows holding vouchers from..to, as the printing
    // window hands it over.
    void handOver(qint64 from, qint64 to, const QString& paper = QStringLiteral("Plain Paper (10/page)"))
    {
        printing::CardPreparation prep =
            printing::PrepareCards(paper, true, QStringLiteral("MTN"), printing::ReadCompanyLine(db()));
        prep.layout.caption = QStringLiteral("MTN Vouchers @ N100.00 - %1 units.").arg(to - from + 1);
        run_ = {std::move(prep.layout),
                db().query(QStringLiteral("SELECT * FROM LoadedPin WHERE counta BETWEEN ? AND ? ORDER BY counta"),
                           {from, to})};
    }
    // The output window of the handed-over run, recording as Ko-Vren.
    std::unique_ptr<OutputWindow> outputWindow()
    {
        return std::make_unique<OutputWindow>(run_, kPrintModeRange, db(), QStringLiteral("Ko-Vren"));
    }
    QList<qint64> printed(const QString& table = QStringLiteral("LoadedPin"))
    {
        return PrintedNumbers(db(), table, QStringLiteral("B1"));
    }

    report::ReportRun run_;
    QString queue_;
    OpenPreview preview_;
    ScriptedInteraction& ui = preview_;  // the answers of this test's questions
};

// The whole road: the output window's preview, the Print command, the
// printer's dialog, the job. The vouchers are marked the moment the job is
// accepted, while the preview is still open; closing it marks nothing more.
TEST_F(PrintThroughCups, AnAcceptedJobMarksExactlyItsVouchersWhileThePreviewIsOpen)
{
    handOver(5, 24);  // rows 5/6 .. 23/24: two pages
    ui.PrintOn({queue_, QPageSize(QPageSize::A4)});
    int job = 0;
    QList<qint64> whileOpen;
    preview_.whileOpen = [&](printing::RunPreview& p) {
        p.findChild<QAction*>(QStringLiteral("printAction"))->trigger();
        job = p.jobId();
        whileOpen = printed();
    };
    const auto out = outputWindow();
    out->kvbutton1->click();

    ASSERT_GT(job, 0) << ui.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(ui.shown.empty()) << ui.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(whileOpen, Numbers(5, 24));
    EXPECT_EQ(out->outcome(), OutputWindow::Outcome::Recorded);
    for (const char* table : {"LoadedPin", "LoadedPin_Suppl", "LoadedPin_Suppl_2"})
        EXPECT_EQ(printed(QString::fromLatin1(table)), Numbers(5, 24)) << table;
    EXPECT_EQ(
        db().query(QStringLiteral("SELECT count(*) AS n FROM LoadedPin WHERE printedby = 'Ko-Vren'")).integer(0, "n"),
        10);

    // The job carried every page once, each PIN once, and nothing else.
    const QString text = PdfText(server().jobDocument(job));
    EXPECT_EQ(text.split(QLatin1Char('\f'), Qt::SkipEmptyParts).size(), 2);
    for (qint64 n = 1; n <= 30; ++n)
        EXPECT_EQ(count(text, PinOf(QStringLiteral("B1"), n)), n >= 5 && n <= 24 ? 1 : 0) << n;
}

// Whatever the queue's own defaults, the job asks for one copy of every
// page, one page a sheet, as laid out, on the chosen paper.
TEST_F(PrintThroughCups, TheJobForcesOneCopyOfEveryPageAsLaidOut)
{
    handOver(1, 20);
    printing::RunPreview preview(run_);
    ASSERT_TRUE(preview.printOn({queue_, QPageSize(QPageSize::Letter)}));
    const QMap<QString, QString> job = server().jobAttributes(preview.jobId());
    EXPECT_EQ(job.value(QStringLiteral("copies")), QStringLiteral("1"));
    EXPECT_EQ(job.value(QStringLiteral("number-up")), QStringLiteral("1"));
    EXPECT_EQ(job.value(QStringLiteral("orientation-requested")), QStringLiteral("portrait"));
    EXPECT_EQ(job.value(QStringLiteral("media")), QStringLiteral("na_letter_8.5x11in"));
    EXPECT_EQ(job.value(QStringLiteral("print-scaling")), QStringLiteral("none"));
    EXPECT_FALSE(job.contains(QStringLiteral("page-ranges")));
    EXPECT_EQ(job.value(QStringLiteral("document-format")), QStringLiteral("application/pdf"));
    EXPECT_EQ(job.value(QStringLiteral("job-name")), QStringLiteral("MTN Vouchers @ N100.00 - 20 units."));
    EXPECT_EQ(PdfPaper(server().jobDocument(preview.jobId())), QStringLiteral("612 x 792"));
}

struct QueueFault {
    const char* name;
    std::function<bool(CupsServer&, const QString&)> make;
    std::optional<MsgResult> answer;  // to the question, when one is asked
    const char* message;              // %1: the queue
    bool printed;
};

void PrintTo(const QueueFault& f, std::ostream* os) { *os << f.name; }

class QueueFaults : public PrintThroughCups, public ::testing::WithParamInterface<QueueFault> {};

// A queue that is gone or refuses jobs is named and nothing is marked; a
// stopped one is named before printing, and prints only when the operator says so.
TEST_P(QueueFaults, AreNamedBeforeAnythingIsMarked)
{
    const QueueFault& fault = GetParam();
    handOver(1, 10);
    ASSERT_TRUE(fault.make(server(), queue_));
    const QList<int> jobsBefore = server().jobs();
    if (fault.answer) ui.AnswerNext(*fault.answer);
    bool told = false;
    printing::RunPreview preview(run_, nullptr, {.left = [&](PreviewOutcome, int) { told = true; }});
    EXPECT_EQ(preview.printOn({queue_, QPageSize(QPageSize::A4)}), fault.printed);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, QString::fromUtf8(fault.message).arg(queue_));
    EXPECT_EQ(told, fault.printed);
    EXPECT_EQ(preview.outcome(), fault.printed ? PreviewOutcome::Printed : PreviewOutcome::Closed);
    if (fault.printed) {
        EXPECT_EQ(server().jobs().size(), jobsBefore.size() + 1);
        EXPECT_EQ(count(PdfText(server().jobDocument(preview.jobId())), PinOf(QStringLiteral("B1"), 10)), 1);
    } else {
        EXPECT_EQ(server().jobs(), jobsBefore);
        EXPECT_EQ(preview.jobId(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PrintThroughCups, QueueFaults,
    ::testing::Values(
        QueueFault{"Rejecting",
                   [](CupsServer& s, const QString& q) { return s.reject(q, QStringLiteral("out of paper")); },
                   std::nullopt, "The printer %1 does not accept jobs: out of paper. Nothing was printed.", false},
        QueueFault{"Removed", [](CupsServer& s, const QString& q) { return s.removeQueue(q); }, std::nullopt,
                   "The printer %1 is not set up on this computer any more. Nothing was printed.", false},
        QueueFault{
            "StoppedNotPrinted", [](CupsServer& s, const QString& q) { return s.stop(q, QStringLiteral("paper jam")); },
            MsgResult::No,
            "The printer %1 is stopped: paper jam. Print anyway? The cards will come out when it is started again.",
            false},
        QueueFault{
            "StoppedPrintedAnyway",
            [](CupsServer& s, const QString& q) { return s.stop(q, QStringLiteral("paper jam")); }, MsgResult::Yes,
            "The printer %1 is stopped: paper jam. Print anyway? The cards will come out when it is started again.",
            true}),
    [](const ::testing::TestParamInfo<QueueFault>& info) { return std::string(info.param.name); });

// Through the output window: a refused job leaves every voucher unprinted.
TEST_F(PrintThroughCups, ARefusedJobMarksNothing)
{
    handOver(1, 30);
    ASSERT_TRUE(server().reject(queue_, QString()));
    ui.PrintOn({queue_, QPageSize(QPageSize::A4)});
    preview_.whileOpen = [](printing::RunPreview& p) {
        p.findChild<QAction*>(QStringLiteral("printAction"))->trigger();
    };
    const auto out = outputWindow();
    out->kvbutton1->click();
    EXPECT_EQ(out->outcome(), OutputWindow::Outcome::NotPrinted);
    EXPECT_TRUE(printed().isEmpty());
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("The printer %1 does not accept jobs").arg(queue_)))
        << ui.last().text.toStdString();
}

// Cancelled while its pages are written, a run sends nothing and writes
// nothing down; printed again from the same preview it goes out whole.
TEST_F(PrintThroughCups, CancellingWhileThePagesAreWrittenSendsNothing)
{
    handOver(1, 30);  // three pages
    const QList<int> before = server().jobs();
    ui.PrintOn({queue_, QPageSize(QPageSize::A4)});
    ui.PrintOn({queue_, QPageSize(QPageSize::A4)});
    int job = 0;
    preview_.whileOpen = [&](printing::RunPreview& p) {
        ui.cancelProgressAt = 2;
        p.findChild<QAction*>(QStringLiteral("printAction"))->trigger();
        EXPECT_EQ(p.jobId(), 0);
        EXPECT_EQ(server().jobs(), before);
        EXPECT_TRUE(printed().isEmpty());
        EXPECT_EQ(db().query(QStringLiteral("SELECT count(*) AS n FROM PendingRun")).integer(0, "n"), 0);
        EXPECT_TRUE(ui.shown.empty()) << ui.texts().join(QStringLiteral(" | ")).toStdString();
        p.findChild<QAction*>(QStringLiteral("printAction"))->trigger();
        job = p.jobId();
    };
    const auto out = outputWindow();
    out->kvbutton1->click();
    ASSERT_EQ(ui.progress.size(), 2u);
    EXPECT_TRUE(ui.progress[0].cancelled);
    EXPECT_EQ(ui.progress[0].steps, (std::vector<qint64>{1, 2}));
    EXPECT_EQ(ui.progress[0].waits, QStringList{QStringLiteral("Asking the printer %1...").arg(queue_)});
    EXPECT_EQ(ui.progress[1].steps, (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(ui.progress[1].waits,
              (QStringList{QStringLiteral("Asking the printer %1...").arg(queue_),
                           QStringLiteral("Handing the cards to the printer %1...").arg(queue_),
                           QStringLiteral("Letting the printer %1 print the cards...").arg(queue_)}));
    ASSERT_GT(job, 0) << ui.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(server().jobs().size(), before.size() + 1);
    EXPECT_EQ(out->outcome(), OutputWindow::Outcome::Recorded);
    EXPECT_EQ(printed(), Numbers(1, 30));
}

// A preview opens while the print system is silent: its sheet asks nothing
// of it (Qt's own questions would wait a minute each on the window's thread).
TEST_F(PrintThroughCups, APreviewOpensWhileThePrintSystemIsSilent)
{
    handOver(1, 10);
    const QByteArray before = print::PrintSystemInUse();
    server().pause();
    QElapsedTimer clock;
    clock.start();
    {
        printing::RunPreview preview(run_);
        EXPECT_EQ(preview.pageCount(), 1);
    }
    const qint64 waited = clock.elapsed();
    server().resume();
    // Liveness, not speed: asking it, the preview would wait for as long as it hangs.
    EXPECT_LT(waited, print::kAskSeconds * 1000);
    EXPECT_EQ(print::PrintSystemInUse(), before);
}

// A print system that falls silent while it takes the job is given up on
// within a bound. The job may exist all the same: the run is not counted as
// printed, nor offered again, but stays written down to be settled, and the
// preview sends it nowhere else meanwhile.
TEST_F(PrintThroughCups, ASilentPrintSystemIsGivenUpOnAndTheRunStaysWrittenDown)
{
    handOver(1, 10);
    ui.PrintOn({queue_, QPageSize(QPageSize::A4)});
    bool paused = false;
    ui.beforeWait = [&] {
        if (!ui.progress.back().waits.last().startsWith(QStringLiteral("Handing"))) return;
        server().pause();
        paused = true;
    };
    qint64 waited = 0;
    bool printAgain = true;
    preview_.whileOpen = [&](printing::RunPreview& p) {
        QElapsedTimer clock;
        clock.start();
        p.findChild<QAction*>(QStringLiteral("printAction"))->trigger();
        waited = clock.elapsed();
        if (paused) server().resume();
        printAgain = p.findChild<QAction*>(QStringLiteral("printAction"))->isEnabled() ||
                     p.findChild<QAction*>(QStringLiteral("exportAction"))->isEnabled();
    };
    const auto out = outputWindow();
    out->kvbutton1->click();
    ASSERT_TRUE(paused);
    // Liveness, not speed: unbounded, it would wait for as long as the print system hangs.
    EXPECT_LT(waited, (print::kSubmitSeconds + 3 * print::kAskSeconds) * 1000);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("The printer %1 did not answer").arg(queue_)))
        << ui.last().text.toStdString();
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("not counted as printed")));
    EXPECT_FALSE(printAgain);
    EXPECT_NE(out->outcome(), OutputWindow::Outcome::Recorded);
    EXPECT_TRUE(printed().isEmpty());
    EXPECT_EQ(db().query(QStringLiteral("SELECT count(*) AS n FROM PendingRun")).integer(0, "n"), 1);
}

// A proxy between the program and the print server on a thread of its own,
// so it passes (or holds) whatever this thread waits on.
class ProxyThread {
public:
    ProxyThread(const QString& path, const QString& serverPath)
    {
        thread_.start();
        home_.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &home_, [&] { proxy_ = std::make_unique<CupsProxy>(path, serverPath); }, Qt::BlockingQueuedConnection);
    }
    ~ProxyThread()
    {
        QMetaObject::invokeMethod(
            &home_, [&] { proxy_.reset(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    bool listening() const { return proxy_->listening(); }
    QString path() const { return proxy_->path(); }
    void holdAnswers(bool hold)
    {
        QMetaObject::invokeMethod(
            &home_, [&] { proxy_->holdAnswers(hold); }, Qt::BlockingQueuedConnection);
    }

private:
    QThread thread_;
    QObject home_;
    std::unique_ptr<CupsProxy> proxy_;
};

// The printing window prints vouchers 1 to 10 on 10 a page from the real
// preview; `proxy` holds back the print system's answers from the wait that
// starts with `from` on (the pages on their way, or the job let print), so
// the run stays open, and the window, opening again at once, settles it with
// the answers the test queued.
void PrintWithTheAnswerHeld(OpenPreview& shop, PrintWindow& window, ProxyThread& proxy, const QString& queue,
                            const QString& from)
{
    shop.PrintOn({queue, QPageSize(QPageSize::A4)});
    shop.beforeWait = [ui = &shop, held = &proxy, from] {
        if (ui->progress.back().waits.last().startsWith(from)) held->holdAnswers(true);
    };
    shop.whileOpen = [&](printing::RunPreview& p) { p.findChild<QAction*>(QStringLiteral("printAction"))->trigger(); };
    window.Label9->setText(QStringLiteral("MTN"));
    window.show();
    QCoreApplication::processEvents();  // the first activation
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(window.Combo2, &focus);
    window.Combo2->setCurrentIndex(window.Combo2->findText(QStringLiteral("Plain Paper (10/page)")));
    window.Check2->setChecked(true);
    window.TextF->setText(QStringLiteral("1"));
    window.TextT->setText(QStringLiteral("10"));
    window.kvbutton1->click();
    ASSERT_NE(window.outputWindow(), nullptr) << shop.texts().join(QStringLiteral(" | ")).toStdString();
    window.outputWindow()->kvbutton1->click();
    QCoreApplication::processEvents();  // the window activates again, and asks
}

// The print system takes the job, held, but its answer is held back, and
// the printing window opens again at once, its answers still held. The job
// was never let print, so nothing of it can come out: the run is released
// without a question and its vouchers offered again. Once the print system
// answers again, the window, still open, cancels the held job: no job
// printed, nothing marked.
TEST_F(PrintThroughCups, ARunWhoseJobWasNeverLetPrintIsOfferedAgainAndItsJobCancelled)
{
    const QList<int> before = server().jobs();
    const QByteArray direct = qgetenv("CUPS_SERVER");
    ProxyThread proxy(file(QStringLiteral("cups.sock")), QString::fromLocal8Bit(direct));
    ASSERT_TRUE(proxy.listening());
    cupsSetServer(QFile::encodeName(proxy.path()).constData());
    OpenPreview& shop = preview_;
    PrintWindow window(session(QStringLiteral("Ko-Vren")));
    PrintWithTheAnswerHeld(shop, window, proxy, queue_, QStringLiteral("Handing"));

    const QStringList told = shop.texts();
    ASSERT_GE(told.size(), 2) << told.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("The printer %1 did not answer").arg(queue_)))
        << told[0].toStdString();
    EXPECT_TRUE(told[1].contains(QStringLiteral("Offered for printing again: MTN batch B1, vouchers 1 to 10")))
        << told[1].toStdString();
    EXPECT_TRUE(told[1].contains(QStringLiteral("never let its job print, so none of its cards came out")))
        << told[1].toStdString();
    for (const ShownMessage& m : shop.shown) EXPECT_EQ(m.buttons, MsgButtons::Ok) << m.text.toStdString();
    EXPECT_TRUE(printed().isEmpty());
    EXPECT_EQ(printing::CountPrintStock(db(), QStringLiteral("MTN")).held, 0);
    EXPECT_EQ(window.Text3->text(), QStringLiteral("30"));

    // The print system answers again; the window, still open, cancels the held job.
    proxy.holdAnswers(false);
    auto* again = window.findChild<QTimer*>(QStringLiteral("settleAgain"));
    ASSERT_NE(again, nullptr);
    again->setInterval(50);
    QElapsedTimer waited;
    waited.start();
    while (db().query(QStringLiteral("SELECT count(*) AS n FROM PendingRun")).integer(0, "n") != 0 &&
           !waited.hasExpired(20000))
        QTest::qWait(50);
    cupsSetServer(direct.constData());
    EXPECT_EQ(db().query(QStringLiteral("SELECT count(*) AS n FROM PendingRun")).integer(0, "n"), 0);
    QList<int> made;
    for (const int id : server().jobs())
        if (!before.contains(id)) made << id;
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(server().jobAttributes(made.front()).value(QStringLiteral("job-state")), QStringLiteral("canceled"));
    EXPECT_TRUE(server().printedDocuments(queue_).isEmpty());
    for (const char* table : {"LoadedPin", "LoadedPin_Suppl", "LoadedPin_Suppl_2"})
        EXPECT_TRUE(printed(QString::fromLatin1(table)).isEmpty()) << table;
    window.close();
}

// The run is confirmed with its job, but the print system's answer to
// letting the job print is held back; when the window opens again the
// operator, seeing nothing come out of a printer that does not answer,
// answers No, and while the release step is on screen the print system
// answers again. The release the operator then agrees to asks it once more:
// it names the job, so the run is recorded instead, and said. One job, each
// of its vouchers marked once, none offered again.
TEST_F(PrintThroughCups, TheReleaseStepAsksThePrintSystemOnceMore)
{
    const QList<int> before = server().jobs();
    const QByteArray direct = qgetenv("CUPS_SERVER");
    ProxyThread proxy(file(QStringLiteral("cups.sock")), QString::fromLocal8Bit(direct));
    ASSERT_TRUE(proxy.listening());
    cupsSetServer(QFile::encodeName(proxy.path()).constData());
    OpenPreview& shop = preview_;
    shop.whileShown = [&](const ShownMessage& m) {
        if (m.text.contains(QStringLiteral("Release it now?"))) proxy.holdAnswers(false);
    };
    PrintWindow window(session(QStringLiteral("Ko-Vren")));
    shop.AnswerNext(MsgResult::No);   // did these cards come out? Nothing yet
    shop.AnswerNext(MsgResult::Yes);  // release them anyway? Yes
    PrintWithTheAnswerHeld(shop, window, proxy, queue_, QStringLiteral("Letting"));
    cupsSetServer(direct.constData());

    const QStringList told = shop.texts();
    ASSERT_GE(told.size(), 4) << told.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(told[1].contains(QStringLiteral("The print system could not be asked about it"))) << told[1].toStdString();
    EXPECT_TRUE(told[2].contains(QStringLiteral("A run whose job has already printed must not be released")))
        << told[2].toStdString();
    EXPECT_TRUE(told[3].contains(QStringLiteral("Recorded as printed: MTN batch B1, vouchers 1 to 10")))
        << told[3].toStdString();
    EXPECT_TRUE(told[3].contains(QStringLiteral("looked at once more before releasing it, the print system has it as job")))
        << told[3].toStdString();
    for (const char* table : {"LoadedPin", "LoadedPin_Suppl", "LoadedPin_Suppl_2"})
        EXPECT_EQ(printed(QString::fromLatin1(table)), Numbers(1, 10)) << table;
    EXPECT_EQ(db().query(QStringLiteral("SELECT count(*) AS n FROM PendingRun")).integer(0, "n"), 0);
    EXPECT_EQ(window.Text3->text(), QStringLiteral("20"));
    EXPECT_EQ(window.TextF->text(), QStringLiteral("11"));
    QList<int> made;
    for (const int id : server().jobs())
        if (!before.contains(id)) made << id;
    ASSERT_EQ(made.size(), 1);
    const QString text = PdfText(server().jobDocument(made.front()));
    for (qint64 n = 1; n <= 30; ++n) EXPECT_EQ(count(text, PinOf(QStringLiteral("B1"), n)), n <= 10 ? 1 : 0) << n;
    window.close();
}

// A print system that hangs before Print is not taken for one without
// printers: the operator is not sent to set one up, and nothing leaves.
TEST_F(PrintThroughCups, AHungPrintSystemIsNotTakenForOneWithoutPrinters)
{
    handOver(1, 10);
    ui.PrintOn({queue_, QPageSize(QPageSize::A4)});
    preview_.whileOpen = [&](printing::RunPreview& p) {
        server().pause();
        p.findChild<QAction*>(QStringLiteral("printAction"))->trigger();
        server().resume();
    };
    const auto out = outputWindow();
    out->kvbutton1->click();
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("The print system did not say which printers there are")))
        << ui.last().text.toStdString();
    EXPECT_NE(out->outcome(), OutputWindow::Outcome::Recorded);
    EXPECT_TRUE(printed().isEmpty());
    EXPECT_EQ(db().query(QStringLiteral("SELECT count(*) AS n FROM PendingRun")).integer(0, "n"), 0);
}

// "No job id" is a failure, whatever the reason.
TEST_F(PrintThroughCups, ASubmissionWithoutAJobIdIsAFailureWithItsReason)
{
    handOver(1, 10);
    const QString pdf = file(QStringLiteral("run.pdf"));
    ASSERT_TRUE(WriteCardsPdf(run_, pdf));
    ASSERT_TRUE(server().reject(queue_, QString()));
    const print::JobOutcome refused = print::SubmitPdf(queue_, pdf, QStringLiteral("t"), QPageSize(QPageSize::A4));
    EXPECT_FALSE(refused.accepted());
    EXPECT_TRUE(refused.reason.contains(QStringLiteral("not accepting jobs"))) << refused.reason.toStdString();
    const print::JobOutcome gone =
        print::SubmitPdf(QStringLiteral("NoSuchQueue"), pdf, QStringLiteral("t"), QPageSize(QPageSize::A4));
    EXPECT_FALSE(gone.accepted());
    EXPECT_FALSE(gone.reason.isEmpty());
}

// A printer that cannot print near the edges of a sheet gets the cards
// inside its own margins, still exactly ten a page, not shrunk by the filters.
TEST_F(PrintThroughCups, CardsStayInsideAPrintersWideMargins)
{
    const QString wide = queue_ + QStringLiteral("Wide");
    ASSERT_TRUE(server().addQueue(wide, SourceFolder() + QStringLiteral("/tests/print/WideMargins.ppd")));
    const QMarginsF margins = print::PrinterMargins(wide, QPageSize(QPageSize::A4)).value_or(QMarginsF());
    for (const double m : {margins.left(), margins.top(), margins.right(), margins.bottom()}) EXPECT_NEAR(m, 720, 2);
    EXPECT_EQ(print::PrinterMargins(queue_, QPageSize(QPageSize::A4)), QMarginsF());  // no driver: none told

    handOver(1, 20);
    printing::RunPreview preview(run_);
    ASSERT_TRUE(preview.printOn({wide, QPageSize(QPageSize::A4)}))
        << ui.texts().join(QStringLiteral(" | ")).toStdString();
    const QString pdf = server().jobDocument(preview.jobId());
    const QStringList pages = PdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(count(pages[0], PinOf(QStringLiteral("B1"), 10)), 1);
    const double dpi = 72;
    const QImage page = PdfPageImage(pdf, 1, dpi);
    ASSERT_FALSE(page.isNull());
    int outside = 0, inside = 0;
    const QRect printable = page.rect().adjusted(36, 36, -36, -36);  // half an inch at 72 dpi
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) (printable.contains(x, y) ? inside : outside)++;
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 1000);
}

// Pre-printed paper: the job puts the cards exactly where the stock expects
// them. A printer that cannot print there is named before anything prints,
// and nothing is marked; plain paper on the same printer is still fitted.
TEST_F(PrintThroughCups, PreprintedCardsPrintAtTheirOwnPositionsOrNotAtAll)
{
    const QString customized = QStringLiteral("Customized Paper (10/page)");
    handOver(1, 10, customized);
    printing::RunPreview preview(run_);
    ASSERT_TRUE(preview.printOn({queue_, QPageSize(QPageSize::A4)}))
        << ui.texts().join(QStringLiteral(" | ")).toStdString();
    const QImage page = PdfPageImage(server().jobDocument(preview.jobId()), 1, 144);
    ASSERT_FALSE(page.isNull());
    for (const QPointF& at : TenAPageOwnInk()) EXPECT_TRUE(InkAt(page, 144, at)) << at.x() << "," << at.y();

    const QString wide = queue_ + QStringLiteral("Wide");
    ASSERT_TRUE(server().addQueue(wide, SourceFolder() + QStringLiteral("/tests/print/WideMargins.ppd")));
    handOver(11, 30, customized);
    const QList<int> jobsBefore = server().jobs();
    ui.PrintOn({wide, QPageSize(QPageSize::A4)});
    preview_.whileOpen = [](printing::RunPreview& p) {
        p.findChild<QAction*>(QStringLiteral("printAction"))->trigger();
    };
    const auto out = outputWindow();
    out->kvbutton1->click();
    EXPECT_EQ(out->outcome(), OutputWindow::Outcome::NotPrinted);
    EXPECT_EQ(server().jobs(), jobsBefore);
    EXPECT_TRUE(printed().isEmpty());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().icon, MsgIcon::Exclamation);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("These cards are for pre-printed paper")))
        << ui.last().text.toStdString();
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("the printer %1 cannot print").arg(wide)));
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("Nothing was printed.")));

    handOver(11, 30);
    ui.PrintOn({wide, QPageSize(QPageSize::A4)});
    preview_.whileOpen = [](printing::RunPreview& p) {
        p.findChild<QAction*>(QStringLiteral("printAction"))->trigger();
    };
    const auto plain = outputWindow();
    plain->kvbutton1->click();
    EXPECT_EQ(plain->outcome(), OutputWindow::Outcome::Recorded);
    EXPECT_EQ(printed(), Numbers(11, 30));
}

// The printer and paper last used are offered first and remembered anew.
TEST_F(PrintThroughCups, TheLastPrinterAndPaperAreOfferedFirst)
{
    const QString other = queue_ + QStringLiteral("Other");
    ASSERT_TRUE(server().addQueue(other));
    Settings::SetLastPrinter(other);
    Settings::SetLastPaper(QPageSize(QPageSize::Letter));
    handOver(1, 10);
    printing::RunPreview preview(run_);
    QAction* print = preview.findChild<QAction*>(QStringLiteral("printAction"));
    print->trigger();  // cancelled: nothing printed, nothing remembered
    ASSERT_EQ(ui.printersOffered.size(), 1u);
    EXPECT_EQ(ui.printersOffered[0].first.printer, other);
    EXPECT_EQ(ui.printersOffered[0].first.paper.id(), QPageSize::Letter);
    EXPECT_TRUE(ui.printersOffered[0].second.contains(queue_));
    EXPECT_EQ(preview.outcome(), PreviewOutcome::Closed);

    ui.PrintOn({queue_, QPageSize(QPageSize::A4)});
    print->trigger();
    EXPECT_EQ(preview.outcome(), PreviewOutcome::Printed);
    EXPECT_EQ(Settings::LastPrinter(), queue_);
    EXPECT_EQ(Settings::LastPaper().id(), QPageSize::A4);
    EXPECT_EQ(preview.paper().id(), QPageSize::A4);
    // The run left once: the preview says where and does not send it again.
    EXPECT_FALSE(print->isEnabled());
    EXPECT_EQ(preview.findChild<QLabel*>(QStringLiteral("sent"))->text().trimmed(),
              QStringLiteral("Sent to %1 as job %2.").arg(queue_).arg(preview.jobId()));
}

}  // namespace
}  // namespace lv::test
