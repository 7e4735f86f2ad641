#pragma once
// A copy of the program cut down to one run (handoff_driver), started,
// held up and killed by a test on the test's own program folder, with a
// socket between it and its print server that the test can hold; and what
// the test then reads back: the note, the marks, the jobs' documents.
#include "CardFixtures.h"
#include "CupsProxy.h"
#include "CupsServer.h"
#include "VoucherFixture.h"
#include "support/ProgramFixture.h"
#include "support/VoucherRows.h"

#include "platform/Settings.h"
#include "platform/print/PrintSystem.h"
#include "printing/PendingRuns.h"
#include "printing/PrintSelection.h"
#include "printing/RunSettling.h"
#include "printing/VoucherMarking.h"

#include <QFuture>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <memory>
#include <set>

namespace lv::test {

using printing::RunKind;

inline constexpr int kWait = 30000;

// A program folder with 30 MTN vouchers (printed already for a re-print run),
// a queue, and a socket between the copy of the program and the print server.
class DriverFixture : public ProgramFixture {
protected:
    void SetUp() override { SetUpFor(RunKind::Print); }
    // `server`: the print server the copy of the program sends to (this
    // computer's, by default); the test's queue is set up on it too.
    void SetUpFor(RunKind kind, CupsServer& server = TestPrintServer())
    {
        kind_ = kind;
        server_ = &server;
        ProgramFixture::SetUp();
        ASSERT_TRUE(TestPrintServer().running()) << TestPrintServer().error().toStdString();
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        queue_ = QueueOfThisTest();
        ASSERT_FALSE(queue_.isEmpty());
        if (&server != &TestPrintServer()) {
            ASSERT_TRUE(server.addQueue(queue_));
        }
        LoadBatch(db(), QStringLiteral("MTN"), QStringLiteral("B1"), 1, 30);
        if (kind_ == RunKind::Reprint) {
            std::vector<printing::VoucherKey> all;
            for (qint64 n = 1; n <= 30; ++n) all.push_back({QStringLiteral("MTN"), QStringLiteral("B1"), n});
            printing::MarkVouchersPrinted(db(), all, QStringLiteral("ZAV"));
        }
        proxy_ = std::make_unique<CupsProxy>(file(QStringLiteral("cups.sock")), server.socket());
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
             << QString::number(driverBusyMs_);
        driver_.start(args.takeFirst(), args);
        ASSERT_TRUE(driver_.waitForStarted());
    }
    // Waits while the copy of the program runs; false when it ended or time ran out.
    bool waitFor(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor([&] { return condition() || driver_.state() == QProcess::NotRunning; }, kWait) &&
               driver_.state() != QProcess::NotRunning;
    }
    // Settles the runs left open as the next start does, on a worker while
    // this thread serves the socket to the print system, which settling asks.
    printing::Settled settle(const printing::AskOperator& ask = {})
    {
        const QFuture<printing::Settled> settling =
            QtConcurrent::run([this, ask] { return printing::SettleOpenRuns(db(), ask); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return settling.isFinished(); }, kWait * 2));
        return settling.result();
    }
    // Waits for the copy of the program to end by itself (the print
    // system's socket is served meanwhile).
    bool ended()
    {
        return QTest::qWaitFor([&] { return driver_.state() == QProcess::NotRunning; }, kWait);
    }
    // Everything the copy of the program said so far, on both its streams.
    const QByteArray& said()
    {
        said_ += driver_.readAllStandardOutput() + driver_.readAllStandardError();
        return said_;
    }
    std::string driverSaid() { return said().toStdString(); }
    void kill()
    {
        driver_.kill();
        driver_.waitForFinished();  // reaped: the note's owner no longer runs
        proxy_->dropAll();
        // Its print system answers whoever asks it next.
        proxy_->holdRequests(false);
        proxy_->holdAnswers(false);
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
    qint64 noteValue(const char* column)
    {
        const ResultSet note = db().query(QStringLiteral("SELECT %1 AS v FROM PendingRun").arg(QLatin1String(column)));
        return note.empty() ? 0 : note.integer(0, QStringLiteral("v"));
    }
    // The state of the run's job as the copy's print server tells it
    // ("pending-held", ...); empty while there is none.
    QString jobState(const QString& jobName)
    {
        for (const int id : server_->jobsOn(queue_)) {
            const QMap<QString, QString> job = server_->jobAttributes(id);
            if (job.value(QStringLiteral("job-name")) == jobName) return job.value(QStringLiteral("job-state"));
        }
        return {};
    }

    // With the answer to its job held back (holdAnswers), the copy's job is
    // made, held; the copy is let go on until the run is confirmed with it
    // and the request that lets the job print is held back (`let` false), or
    // further, until that request has passed and its marks wait for a
    // reader this holds (`let` true; stopReading lets them go).
    void holdAfterTheConfirm(const QString& jobName, bool let)
    {
        ASSERT_TRUE(waitFor([&] { return jobState(jobName) == QLatin1String("pending-held"); })) << driverSaid();
        // Its next request lets the job print: held back once the answer comes.
        proxy_->holdRequestsOfConnection(1);
        proxy_->holdAnswers(false);
        ASSERT_TRUE(waitFor([&] { return noteValue("sentjob") > 0 && proxy_->heldRequestBytes() > 0; }))
            << driverSaid();
        if (!let) return;
        holdReading();
        proxy_->holdRequests(false);
        ASSERT_TRUE(waitFor([&] { return writerInside() && jobState(jobName) != QLatin1String("pending-held"); }))
            << driverSaid();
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
    // jobs on this test's queue that were let print, which must hold it once
    // at most.
    std::set<qint64> onPaper(int& jobs)
    {
        jobs = 0;
        QString text;
        for (const QString& document : server_->printedDocuments(queue_)) {
            ++jobs;
            text += PdfText(document);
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
    CupsServer* server_ = nullptr;
    int driverBusyMs_ = kWait * 2;  // how long the copy's connection waits for a lock
    QString queue_;
    QProcess driver_;
    QByteArray said_;
    std::unique_ptr<CupsProxy> proxy_;
    std::shared_ptr<Database> probe_;
};

}  // namespace lv::test
